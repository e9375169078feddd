/*
 * Orders two archives by rank, then by folded path, then by raw bytes; the earlier path wins, so
 * distinct paths never tie.
 */
#include "app/game/ArchiveOrder.h"

#include "app/game/FoldedNames.h"

bool LayeredAbove(uint32_t priorityA, const std::string& pathA, uint32_t priorityB, const std::string& pathB) {
    const uint32_t rankA = PriorityRank(priorityA);
    const uint32_t rankB = PriorityRank(priorityB);
    if (rankA != rankB) return rankA > rankB;
    const int folded = FoldedCompare(pathA, pathB);
    if (folded != 0) return folded < 0;
    return pathA < pathB;
}
