#include "app/find/ArchiveSearch.h"

#include "app/formats/NameDecoding.h"
#include "archive/TreeWalk.h"
#include "archive/VornError.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using TClock = std::chrono::steady_clock;

// Entries between two looks at the cancel flag and the clock.
constexpr uint64_t CheckEvery = 1024;
// Children whose records are fetched ahead of the one being matched.
constexpr uint32_t PrefetchAhead = 8;

class TSearchRun {
public:
    TSearchRun(const TVornFile& vorn, const TFindPattern& pattern, const TFindDelivery& deliver,
               const std::atomic<bool>& cancel, const TFindBatchSizes& sizes)
        : FVorn(vorn), FMatcher(pattern), FDeliver(deliver), FCancel(cancel), FSizes(sizes) {}

    TFindSummary Run();

private:
    // One folder on the way down from the root.
    struct TFrame {
        uint32_t Dir = 0;
        const uint8_t* Children = nullptr;  // checked child list
        uint32_t Count = 0;
        uint32_t Next = 0;
        std::string_view Name;  // the folder's own name, raw
        TFolderText Text;       // for path patterns only
        QString Path;           // filled when a result first needs it
        bool PathKnown = false;
        int64_t Number = -1;  // its number among the folders sent; -1: not sent yet
    };

    void EnterFolder(uint32_t dir, std::string_view name);
    void VisitEntry(uint32_t offset);
    bool TakeFolder(uint32_t dir, std::string_view name);
    void AddResult(uint32_t offset);
    uint32_t CurrentFolderNumber();
    const QString& FolderPath(size_t depth);
    bool CheckPoint();
    void Deliver();

    const TVornFile& FVorn;
    TFindMatcher FMatcher;
    const TFindDelivery& FDeliver;
    const std::atomic<bool>& FCancel;
    const TFindBatchSizes& FSizes;

    std::vector<TFrame> FFrames;
    std::vector<bool> FFoldersSeen;  // by entry offset; only directory offsets are marked
    TFindBatch FBatch;
    uint32_t FFoldersSent = 0;
    size_t FBatchLimit = 0;  // results that send the batch being filled
    TClock::time_point FLastDelivery = TClock::now();
    TFindSummary FSummary;
};

TFindSummary TSearchRun::Run() {
    // Directory offsets lie below the file set (and inside the index).
    const TVornHeader& header = FVorn.Header();
    const uint64_t dirSet = uint64_t{header.m_FileSetOffset} - header.m_DirSetOffset;
    FFoldersSeen.assign(static_cast<size_t>(std::min<uint64_t>(dirSet, FVorn.IndexSize())), false);
    FBatchLimit = FSizes.FirstRows;
    const uint32_t root = FVorn.GetRootOffset();
    TakeFolder(root, {});
    std::string_view rootName;
    try {
        rootName = FVorn.GetNameView(root);
    } catch (const EVornError&) {
        // The root's name is only used in messages.
    }
    EnterFolder(root, rootName);

    while (!FFrames.empty() && !FSummary.Cancelled) {
        TFrame& frame = FFrames.back();
        if (frame.Next == frame.Count) {
            FFrames.pop_back();
            continue;
        }
        uint32_t child;
        std::memcpy(&child, frame.Children + uint64_t{frame.Next++} * 4, sizeof child);
        if (frame.Count - frame.Next > PrefetchAhead) {
            uint32_t ahead;
            const uint64_t aheadIndex = uint64_t{frame.Next} + PrefetchAhead;
            std::memcpy(&ahead, frame.Children + aheadIndex * 4, sizeof ahead);
            FVorn.PrefetchEntry(ahead);
        }
        VisitEntry(child);
        if (++FSummary.EntriesSearched % CheckEvery == 0 && CheckPoint()) break;
    }
    if (!FSummary.Cancelled) Deliver();
    return std::move(FSummary);
}

void TSearchRun::EnterFolder(uint32_t dir, std::string_view name) {
    TFrame frame;
    try {
        frame.Children = FVorn.GetChildList(dir, frame.Count);
    } catch (const EVornError& error) {
        FSummary.Damage.emplace_back(error.what());
        return;
    }
    if (frame.Count == 0) return;
    frame.Dir = dir;
    frame.Name = name;
    if (FFrames.empty()) {
        frame.PathKnown = true;  // the root: ""
    } else if (FMatcher.Pattern().OnPath()) {
        frame.Text = FFrames.back().Text.Child(name);
    }
    FFrames.push_back(std::move(frame));
}

void TSearchRun::VisitEntry(uint32_t offset) {
    std::string_view name;
    try {
        name = FVorn.GetNameView(offset);
    } catch (const EVornError& error) {
        FSummary.Damage.emplace_back(error.what());
        return;
    }
    const bool isDir = FVorn.IsDirectory(offset);
    if (isDir && !TakeFolder(offset, name)) return;
    if (FMatcher.Matches(FFrames.back().Text, name)) AddResult(offset);
    if (isDir) EnterFolder(offset, name);
}

// False, with a message, for a folder met before: one on the way down is a
// loop, any other is listed twice. Either way it is searched only once.
bool TSearchRun::TakeFolder(uint32_t dir, std::string_view name) {
    if (dir >= FFoldersSeen.size()) return true;  // its records cannot be read: reported there
    if (!FFoldersSeen[dir]) {
        FFoldersSeen[dir] = true;
        return true;
    }
    std::vector<uint32_t> ancestors;
    for (const TFrame& frame : FFrames) ancestors.push_back(frame.Dir);
    for (const uint32_t ancestor : ancestors)
        if (ancestor == dir) {
            FSummary.Damage.push_back(DirectoryLoopMessage(FVorn, ancestors, dir));
            return false;
        }
    std::string path;
    for (const TFrame& frame : FFrames) path.append(frame.Name).append(1, '\\');
    path.append(name);
    FSummary.Damage.push_back(
        FormatMessage("Error in directory structure! (%s is listed twice)", path.c_str()));
    return false;
}

// The entry's name was read, so its fixed fields (they come before the name)
// lie inside the index too: a row can be built for it whenever it is shown.
void TSearchRun::AddResult(uint32_t offset) {
    if (FBatch.Entries.empty()) FBatch.Entries.reserve(FBatchLimit);
    const uint32_t folder = CurrentFolderNumber();
    // Field by field: a whole-entry copy through the stack stalls on the two
    // 4-byte halves just stored, and this runs once per result.
    TFoundEntry& entry = FBatch.Entries.emplace_back();
    entry.Offset = offset;
    entry.Folder = folder;
    if (FBatch.Entries.size() >= FBatchLimit) Deliver();
}

// The number of the folder being searched; sent with this batch when new.
uint32_t TSearchRun::CurrentFolderNumber() {
    TFrame& frame = FFrames.back();
    if (frame.Number < 0) {
        frame.Number = FFoldersSent++;
        FBatch.Folders.push_back({frame.Dir, FolderPath(FFrames.size() - 1)});
    }
    return static_cast<uint32_t>(frame.Number);
}

// Each folder's path is decoded once, from its parent's.
const QString& TSearchRun::FolderPath(size_t depth) {
    size_t known = depth;
    while (!FFrames[known].PathKnown) --known;
    for (size_t i = known + 1; i <= depth; ++i) {
        TFrame& frame = FFrames[i];
        const QString name = DecodeArchiveText(std::string(frame.Name));
        frame.Path = i == 1 ? name : FFrames[i - 1].Path + QLatin1Char('\\') + name;
        frame.PathKnown = true;
    }
    return FFrames[depth].Path;
}

// True when the search is to stop. Sends a batch that has waited long enough.
bool TSearchRun::CheckPoint() {
    if (FCancel.load(std::memory_order_relaxed)) {
        FSummary.Cancelled = true;
        return true;
    }
    if (!FBatch.Entries.empty() && TClock::now() - FLastDelivery >= FSizes.Interval) Deliver();
    return FSummary.Cancelled;
}

void TSearchRun::Deliver() {
    if (FCancel.load(std::memory_order_relaxed)) {
        FSummary.Cancelled = true;
        return;
    }
    if (FBatch.Entries.empty()) return;
    FSummary.Matches += FBatch.Entries.size();
    FDeliver(std::move(FBatch));
    FBatch = TFindBatch();
    FBatchLimit = FSizes.Rows;
    FLastDelivery = TClock::now();
}

}  // namespace

TFindSummary SearchArchive(const TVornFile& vorn, const TFindPattern& pattern, const TFindDelivery& deliver,
                           const std::atomic<bool>& cancel, const TFindBatchSizes& sizes) {
    return TSearchRun(vorn, pattern, deliver, cancel, sizes).Run();
}

bool TWalkMatcher::Matches(const TVornFile& vorn, uint32_t offset, const std::vector<uint32_t>& ancestors) {
    const std::string_view name = vorn.GetNameView(offset);
    static const TFolderText root;
    if (!FMatcher.Pattern().OnPath()) return FMatcher.Matches(root, name);
    // A walk meets each folder once, so the way down shared with the last
    // call ends at the deepest folder both name; found from below, the cost
    // is the levels left since then.
    size_t same = std::min(FDirs.size(), ancestors.size());
    if (same > 0 && FDirs[0] != ancestors[0]) same = 0;
    while (same > 0 && FDirs[same - 1] != ancestors[same - 1]) --same;
    FDirs.resize(same);
    FMarks.resize(same);
    FText.Restore(same > 0 ? FMarks.back() : TFolderText::TMark());
    for (size_t i = same; i < ancestors.size(); ++i) {
        if (i > 0) FText.Enter(vorn.GetNameView(ancestors[i]));
        FMarks.push_back(FText.Mark());
        FDirs.push_back(ancestors[i]);
    }
    return FMatcher.Matches(FText, name);
}

std::vector<uint32_t> MatchingEntries(const TVornFile& vorn, const TFindPattern& pattern) {
    TWalkMatcher matcher(pattern);
    std::vector<uint32_t> entries;
    const auto visit = [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
        if (!matcher.Matches(vorn, offset, ancestors)) return true;
        entries.push_back(offset);
        return false;  // a matching folder brings its contents
    };
    WalkTree(vorn, vorn.GetRootOffset(), visit);
    return entries;
}
