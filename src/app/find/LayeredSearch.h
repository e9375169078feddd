// Find over a layered node: every shown path of the merged tree (hidden
// nodes and what lies below them are left out), depth-first from the root,
// giving the matching nodes in batches as the archive search does, so a
// window shows the first screen at once and can cancel between batches.
// Path patterns see the merged path ("\art\maps\grass.raw").
//
// The view is only read, so the search may run on a worker thread while the
// view lives.
#pragma once

#include "app/find/ArchiveSearch.h"
#include "app/game/FolderExtraction.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

using TLayeredDelivery = std::function<void(std::vector<uint32_t>&& nodes)>;

// Runs the search on the calling thread; `deliver` gets each non-empty
// batch in walk order. Returns the number of matches; stops delivering once
// `cancel` is set.
uint64_t SearchLayered(const TLayeredView& view, const TChildLists& children, const TFindPattern& pattern,
                       const TLayeredDelivery& deliver, const std::atomic<bool>& cancel,
                       const TFindBatchSizes& sizes = {});
