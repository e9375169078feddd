// Find over a whole archive: every folder from the root, depth-first in
// stored order, giving the matching files and folders by entry offset with
// the folder each lies in. A result is 8 bytes: the file list builds a row
// only when it is shown, so a search where every name matches costs little
// more than the comparisons. Results come in batches, so a window can show
// the first screen before the search ends, and the search can be cancelled
// between batches from another thread.
//
// A damaged folder is stepped over with a message and the search goes on; a
// folder that a child list names a second time (a loop, or a shared subtree)
// is searched only once.
//
// The reader is only read (index queries), so the search may run on a worker
// thread while the reader lives and stays open. A window runs it like this:
//
//   auto cancel = std::make_shared<std::atomic<bool>>(false);   // one per search
//   QtConcurrent::run([=] {
//       return SearchArchive(*vorn, pattern, [=](TFindBatch&& batch) {
//           QMetaObject::invokeMethod(window, [=, b = std::move(batch)]() mutable {
//               if (!*cancel) window->AppendResults(std::move(b));
//           }, Qt::QueuedConnection);
//       }, *cancel);
//   });
//   // next keystroke: *cancel = true, then start a new search;
//   // before closing the archive: *cancel = true and wait for the future.
#pragma once

#include "app/find/FindPattern.h"
#include "archive/VornFile.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A folder that holds results; each is sent once per search, with the batch
// of its first result.
struct TFoundFolder {
    uint32_t Offset = 0;  // entry offset of the folder (the root for top-level entries)
    QString Path;         // "art\maps": names below the root joined by "\"; "" for the root
};

struct TFoundEntry {
    uint32_t Offset = 0;  // entry offset of the result
    uint32_t Folder = 0;  // its folder: the number of that folder among all sent so far
};

struct TFindBatch {
    std::vector<TFoundEntry> Entries;
    // Folders first holding a result in this batch, numbered on from the
    // earlier batches' (an entry may name a folder of an earlier batch).
    std::vector<TFoundFolder> Folders;
};

struct TFindSummary {
    uint64_t Matches = 0;
    uint64_t EntriesSearched = 0;
    bool Cancelled = false;
    std::vector<std::string> Damage;  // one message per folder or entry stepped over
};

// When a batch goes out: once it holds FirstRows rows (the first) or Rows
// rows (the later ones), or when Interval has passed since the last batch
// and it holds any, so slow, sparse results still show.
struct TFindBatchSizes {
    size_t FirstRows = 64;
    size_t Rows = 4096;
    std::chrono::milliseconds Interval{50};
};

using TFindDelivery = std::function<void(TFindBatch&& batch)>;

// Runs the search on the calling thread. `deliver` is called on that thread
// with each non-empty batch, in walk order. `cancel` is read before every
// batch and every few thousand entries; once it is set no further batch is
// delivered and the summary says Cancelled.
TFindSummary SearchArchive(const TVornFile& vorn, const TFindPattern& pattern, const TFindDelivery& deliver,
                           const std::atomic<bool>& cancel, const TFindBatchSizes& sizes = {});

// For passes that walk the tree themselves (WalkTree, as pellory-cli does):
// tests each entry met against a pattern, keeping the path texts of the
// folders on the way down for path patterns. One per thread.
class TWalkMatcher {
public:
    explicit TWalkMatcher(const TFindPattern& pattern) : FMatcher(pattern) {}
    // `ancestors` as WalkTree passes them, from the root.
    bool Matches(const TVornFile& vorn, uint32_t offset, const std::vector<uint32_t>& ancestors);

private:
    TFindMatcher FMatcher;
    std::vector<uint32_t> FDirs;             // the ancestors last seen
    TFolderText FText;                       // the path text of the last of them
    std::vector<TFolderText::TMark> FMarks;  // where FText stood at each of them
};

// The matching entries of a walk from the root, in walk order. Nothing below
// a matching folder is listed: the folder brings it along, as when it is
// named. Raises WalkTree's errors for a damaged tree.
std::vector<uint32_t> MatchingEntries(const TVornFile& vorn, const TFindPattern& pattern);
