// What differs between two layered views, or between two archives: every
// file path of either is added, removed, changed or the same, judged by the
// winning entries' sizes and stored CRCs. A path that is a file on one side
// and a folder on the other counts as changed, and the files below the
// folder as added or removed; folders are not compared themselves.
#pragma once

#include "app/game/LayeredView.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

enum class TDiffKind { Added, Removed, Changed, Same };

// One side of a path: the entry that wins it. Vorn is null where the path is not.
struct TDiffSide {
    const TVornFile* Vorn = nullptr;
    uint32_t Offset = 0;
    uint32_t Layer = 0;  // the view's archive (0 for an archive)
    bool IsDirectory() const { return Vorn->IsDirectory(Offset); }
};

struct TDiffRow {
    TDiffKind Kind;
    const std::string& Path;  // stored names joined by "/"
    TDiffSide Old, New;
};

struct TDiffCounts {
    uint64_t Added = 0, Removed = 0, Changed = 0, Same = 0;
    bool AnyDifference() const { return Added + Removed + Changed != 0; }
};

using TDiffVisitor = std::function<void(const TDiffRow&)>;

// Depth-first over the new view's tree; the paths only the old view has
// follow at the end, in its node order.
TDiffCounts DiffViews(const TLayeredView& oldView, const TLayeredView& newView, const TDiffVisitor& visit);

// Raised by DiffArchives when a folder of either archive holds a name twice
// (letters a-z in either case): only the layered views compare those.
class ENeedsLayeredView : public std::runtime_error {
public:
    ENeedsLayeredView() : std::runtime_error("a name held twice in one folder") {}
};

// Two archives folder by folder, without building views: the same verdicts
// as DiffViews of their one-archive views, in the new archive's walk order,
// each folder's removed paths after its children. Raises EVornError for a
// damaged tree and ENeedsLayeredView as above.
TDiffCounts DiffArchives(const TVornFile& oldVorn, const TVornFile& newVorn, const TDiffVisitor& visit);

// Decodes both entries and compares their bytes. Raises EVornError when
// either cannot be decoded.
bool SameContents(const TDiffSide& oldSide, const TDiffSide& newSide);
