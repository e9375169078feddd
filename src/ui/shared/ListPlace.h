// What a view shown in the file list's place (the comparison's differences)
// needs of the file list (ui/filelist).
#pragma once

class QWidget;

class ICompareListPlace {
public:
    // Shows `differences` where the file list is, the list hidden.
    virtual void ShowInsteadOfList(QWidget* differences) = 0;
    // The file list back, `differences` hidden.
    virtual void ShowListAgain(QWidget* differences) = 0;

protected:
    ~ICompareListPlace() = default;
};
