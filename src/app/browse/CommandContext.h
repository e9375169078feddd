// What the enabling rules of the window's commands are computed from: the
// browsing state and a summary of the file list. Each room keeps its own
// rule beside its logic (BrowseRules.h, ListRules.h, ExtractRules.h, ...),
// a plain function of this context, table-tested without widgets.
#pragma once

// What runs on the archives: at most one run at a time.
enum class TRunState {
    Idle,
    Extracting,   // the Extract command's run, or a drag's extraction
    DraggingOut,  // rows are being dragged out of the window
    OpeningWith,  // Open With's extraction
};

// The state of the browsing session the command rules depend on.
struct TBrowseStatus {
    bool HaveArchive = false;
    TRunState Run = TRunState::Idle;
    // A layered node (a game folder's merged archives) is current instead.
    bool LayeredNode = false;
};

// A run may start: an archive is current and nothing runs.
constexpr bool CanStartRun(const TBrowseStatus& status) {
    return status.HaveArchive && status.Run == TRunState::Idle;
}

// A run on the current node's rows may start (Extract, Open With, a drag):
// an archive or a layered node is current and nothing runs.
constexpr bool CanStartRunOnNode(const TBrowseStatus& status) {
    return (status.HaveArchive || status.LayeredNode) && status.Run == TRunState::Idle;
}

// What the rules need to know of the file list.
struct TSelectionSummary {
    int RowCount = 0;
    int SelectedCount = 0;         // counted up to 2: none, one, or more
    bool FileRowSelected = false;  // a selected row is a file, not a folder
    bool ResultsShown = false;     // the list shows Find's results
    bool FindShown = false;        // Find's field is open
};

struct TCommandContext {
    TBrowseStatus Status;
    TSelectionSummary Selection;
};
