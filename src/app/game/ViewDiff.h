// What differs between two layered views (or two archives, each a view of
// one): every file path of either is added, removed, changed or the same,
// judged by the winning entries' sizes and stored CRCs. A path that is a
// file on one side and a folder on the other counts as changed; folders are
// not compared themselves, their files are.
#pragma once

#include "app/game/LayeredView.h"

#include <cstdint>
#include <functional>

enum class TDiffKind { Added, Removed, Changed, Same };

struct TDiffRow {
    TDiffKind Kind;
    uint32_t OldNode;  // TLayeredView::None when added
    uint32_t NewNode;  // TLayeredView::None when removed
};

struct TDiffCounts {
    uint64_t Added = 0, Removed = 0, Changed = 0, Same = 0;
    bool AnyDifference() const { return Added + Removed + Changed != 0; }
};

// Calls `visit` for every path: first those of the new view in its node
// order, then those only the old view has, in its node order.
TDiffCounts DiffViews(const TLayeredView& oldView, const TLayeredView& newView,
                      const std::function<void(const TDiffRow&)>& visit);

// Decodes both winning entries and compares their bytes. Raises EVornError
// when either cannot be decoded.
bool SameContents(const TLayeredView& oldView, uint32_t oldNode, const TLayeredView& newView, uint32_t newNode);
