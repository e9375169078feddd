// What the comparison needs of the window, which passes adapters in: the
// open nodes to compare, and the place of the file list to show the
// differences in.
#pragma once

#include "app/compare/Comparison.h"

#include <vector>

class QWidget;

class ICompareNodes {
public:
    virtual ~ICompareNodes() = default;
    // Every open archive and layered view, in the order the window shows them.
    virtual std::vector<TCompareOperand> OpenNodes() const = 0;
    // The position in OpenNodes() of the node the command acts on; -1 for none.
    virtual int CurrentNode() const = 0;
};

class ICompareListPlace {
public:
    virtual ~ICompareListPlace() = default;
    // Shows `differences` where the file list is, the list hidden.
    virtual void ShowInsteadOfList(QWidget* differences) = 0;
    // The file list back, `differences` hidden.
    virtual void ShowListAgain(QWidget* differences) = 0;
};
