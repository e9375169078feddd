// What the comparison needs of the window: the open nodes to compare
// (TOpenNodes), and the place of the file list to show the differences in.
#pragma once

#include "app/compare/Comparison.h"
#include "ui/shared/ListPlace.h"

#include <vector>

class ICompareNodes {
public:
    virtual ~ICompareNodes() = default;
    // Every open archive and layered view, in the order the window shows them.
    virtual std::vector<TCompareOperand> OpenNodes() const = 0;
    // The position in OpenNodes() of the node the command acts on; -1 for none.
    virtual int CurrentNode() const = 0;
};
