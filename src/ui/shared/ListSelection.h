// What a command acting on one row needs of the file list (ui/filelist).
#pragma once

struct TVornChildItem;

class IListSelection {
public:
    // The row when exactly one is selected, null otherwise.
    virtual const TVornChildItem* SingleSelectedRow() const = 0;

protected:
    ~IListSelection() = default;
};
