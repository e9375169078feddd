// What differs between two open nodes, each an archive or a layered view:
// the paths added, removed or changed (ViewDiff's verdicts), each with the
// entry of either side, to list and to read. Paths judged the same are only
// counted, so memory grows with the differences, not with the entries.
#pragma once

#include "app/game/ViewDiff.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One side as the window has it open.
struct TCompareOperand {
    std::string Caption;                        // the node's name, for messages
    std::string ArchivePath;                    // an archive: its file, opened afresh
    std::shared_ptr<const TLayeredView> View;   // a layered view: kept while compared
};

// Raised by Compare when `cancel` was set.
class ECompareCancelled : public std::runtime_error {
public:
    ECompareCancelled() : std::runtime_error("comparison cancelled") {}
};

struct TDifference {
    TDiffKind Kind;
    uint32_t PathStart, PathLength;  // in TComparison's path text
    TDiffSide Old, New;              // Vorn null on the side the path is not
};

class TComparison {
public:
    size_t Count() const { return FRows.size(); }
    const TDifference& At(size_t row) const { return FRows[row]; }
    // Stored names joined by "/" (raw bytes).
    std::string_view Path(size_t row) const {
        return std::string_view(FPaths).substr(FRows[row].PathStart, FRows[row].PathLength);
    }
    const TDiffCounts& Counts() const { return FCounts; }
    // The archive file a side's entry comes from.
    const std::string& ArchiveOf(const TDiffSide& side, bool oldSide) const;
    const TCompareOperand& OldOperand() const { return FOld; }
    const TCompareOperand& NewOperand() const { return FNew; }

private:
    friend class TComparer;
    TCompareOperand FOld, FNew;
    // What the rows' sides point into.
    std::unique_ptr<TVornFile> FOldVorn, FNewVorn;
    std::shared_ptr<const TLayeredView> FOldView, FNewView;
    std::vector<TDifference> FRows;
    std::string FPaths;
    TDiffCounts FCounts;
};

// Compares `oldSide` with `newSide`: two archives folder by folder, else as
// layered views (an archive becomes a view of itself). `cancel` is polled
// for every path. Raises std::runtime_error naming the side that cannot be
// read ("CAPTION: reason"), ECompareCancelled when cancelled.
std::unique_ptr<TComparison> Compare(const TCompareOperand& oldSide, const TCompareOperand& newSide,
                                     const std::atomic<bool>& cancel);
