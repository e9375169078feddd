// The order of many rows at once (a million Find results): the same order as
// a stable sort with CompareRows, reached mostly through integer keys made
// once per row, so that comparisons rarely follow a row pointer.
#pragma once

#include "app/browse/SortFunctions.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Positions into `rows` in the order of `order` (by name when it has no
// key); rows that compare equal keep their relative places. Gives up and
// returns no positions soon after `cancel` is set.
std::vector<uint32_t> StableSortOrder(const std::vector<const TVornChildItem*>& rows, const TSortOrder& order,
                                      const std::atomic<bool>* cancel = nullptr);
