/*
 * Computes orders for Find's results and runs them off the owner's thread. Ordering by folder is a
 * single worker step. Ordering by rows takes two: a worker gathers the file extensions, then
 * OrderRows on the owner's thread asks the type lookup once per extension, and a second worker
 * builds and sorts the rows using that table. A shared cancel flag and a generation number, raised
 * by Cancel, drop every post of an earlier sort. FVorn and FOffsets carry the row sort between its
 * two steps.
 */
#include "app/find/ResultsSort.h"

#include "app/browse/SortOrder.h"
#include "app/find/EndedWorkers.h"
#include "app/formats/FormatRegistry.h"

#include <algorithm>
#include <map>
#include <numeric>

// Folders are few: they are ordered once by path, then the results are
// dealt into their folders' places, each folder's results in present order.
std::vector<uint32_t> FolderOrder(const std::vector<uint32_t>& folderOf,
                                  const std::vector<QString>& folderPaths, bool descending) {
    std::vector<uint32_t> folders(folderPaths.size());
    std::iota(folders.begin(), folders.end(), uint32_t(0));
    const auto comparePaths = [&](uint32_t a, uint32_t b) {
        return folderPaths[a].compare(folderPaths[b], Qt::CaseInsensitive);
    };
    std::stable_sort(folders.begin(), folders.end(),
                     [&](uint32_t a, uint32_t b) { return comparePaths(a, b) < 0; });
    // Equal paths take the rank of the first of them, and descending maps place p to size-1-p. For
    // example, paths "\b", "\A", "\a" sort as folders 1, 2, 0. That gives folders 1 and 2 rank 0
    // and folder 0 rank 2, or ranks 2, 2 and 0 when descending.
    std::vector<uint32_t> rank(folders.size());  // equal paths share a rank
    for (size_t place = 0; place < folders.size(); ++place)
        rank[folders[place]] = place > 0 && comparePaths(folders[place], folders[place - 1]) == 0
                                   ? rank[folders[place - 1]]
                                   : static_cast<uint32_t>(descending ? folders.size() - 1 - place : place);
    // This is a counting sort by rank: start[r+1] first counts the results of rank r, and the
    // running sum then makes start[r] the first slot of rank r. With rank 1 for folder 0 and rank
    // 0 for folder 1, folderOf {0, 1, 0} gives start {0, 1, 3} and order {1, 0, 2}.
    std::vector<uint32_t> start(folders.size() + 1, 0);
    for (const uint32_t folder : folderOf) ++start[rank[folder] + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<uint32_t> order(folderOf.size());
    // Results are placed in increasing i, so each folder's results keep their present order.
    for (size_t i = 0; i < folderOf.size(); ++i) order[start[rank[folderOf[i]]]++] = static_cast<uint32_t>(i);
    return order;
}

std::set<std::string> FileExtensions(const TVornFile& vorn, const std::vector<uint32_t>& offsets,
                                     const std::atomic<bool>& cancel) {
    std::set<std::string> extensions;
    for (size_t i = 0; i < offsets.size(); ++i) {
        // A cancelled call returns an empty set, never a partial one.
        if (i % 4096 == 0 && cancel.load(std::memory_order_relaxed)) return {};
        // An entry whose kind or name can't be read adds no extension.
        try {
            if (!vorn.IsDirectory(offsets[i])) extensions.insert(GetExtension(vorn.GetName(offsets[i])));
        } catch (const std::exception&) {
            // FoundRow gives such an entry no type.
        }
    }
    return extensions;
}

std::optional<std::vector<uint32_t>> RowOrder(const TVornFile& vorn, const std::vector<uint32_t>& offsets,
                                              const TSortOrder& order, const TFileTypeLookup& types,
                                              const std::atomic<bool>& cancel) {
    TRows rows;
    rows.reserve(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (i % 4096 == 0 && cancel.load(std::memory_order_relaxed)) return std::nullopt;
        rows.push_back(FoundRow(vorn, offsets[i], types));
    }
    // Pointers are taken only once rows is complete, since growing the vector would move its rows.
    std::vector<const TVornChildItem*> pointers(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) pointers[i] = &rows[i];
    std::vector<uint32_t> positions = StableSortOrder(pointers, order, &cancel);
    // Whatever the sort returns once the flag is set is discarded.
    if (cancel.load()) return std::nullopt;
    return positions;
}

TResultsSort::~TResultsSort() { Stop(); }

// Every start goes through here. The sort under way is cancelled and its generation dropped, and
// the new flag is shared by both steps of a row sort.
std::shared_ptr<std::atomic<bool>> TResultsSort::Renew() {
    Cancel();
    ForgetEndedWorkers(FWorkers);
    FCancel = std::make_shared<std::atomic<bool>>(false);
    FRunning = true;
    return FCancel;
}

void TResultsSort::StartByFolder(std::vector<uint32_t> folderOf, std::vector<QString> folderPaths,
                                 bool descending) {
    auto cancel = Renew();
    const uint64_t generation = FGeneration;
    FWorkers.push_back(
        std::async(std::launch::async, [this, cancel, generation, descending, folderOf = std::move(folderOf),
                                        paths = std::move(folderPaths)] {
            std::vector<uint32_t> order = FolderOrder(folderOf, paths, descending);
            // A cancelled sort posts nothing. Deliver's generation check covers a cancel that
            // comes after the post.
            if (cancel->load()) return;
            QMetaObject::invokeMethod(
                this, [this, generation, order = std::move(order)]() mutable { Deliver(generation, order); },
                Qt::QueuedConnection);
        }));
}

void TResultsSort::StartByRows(const TVornFile* vorn, std::vector<uint32_t> offsets, const TSortOrder& order,
                               TFileTypeLookup types) {
    auto cancel = Renew();
    const uint64_t generation = FGeneration;
    FVorn = vorn;
    // The offsets are kept once in a shared_ptr. Each worker step holds its own reference, and
    // Deliver or Stop releases the member's.
    FOffsets = std::make_shared<const std::vector<uint32_t>>(std::move(offsets));
    FOrder = order;
    FTypes = std::move(types);
    FWorkers.push_back(std::async(std::launch::async, [this, vorn, cancel, generation, offsets = FOffsets] {
        std::set<std::string> extensions = FileExtensions(*vorn, *offsets, *cancel);
        if (cancel->load()) return;
        QMetaObject::invokeMethod(
            this, [this, generation, e = std::move(extensions)] { OrderRows(generation, e); },
            Qt::QueuedConnection);
    }));
}

void TResultsSort::OrderRows(uint64_t generation, const std::set<std::string>& extensions) {
    // This runs on the owner's thread, so FTypes is called only here and never from a worker.
    if (generation != FGeneration) return;
    // Each extension's type text and picture, asked here with a name of that
    // extension; the worker's rows take theirs from this table.
    struct TType {
        std::string Description;
        int32_t IconIndex;
    };
    auto table = std::make_shared<std::map<std::string, TType>>();
    for (const std::string& extension : extensions) {
        // The lookup is asked with a name made of "x" and the extension, once per extension
        // however many results share it.
        const std::string name = "x" + extension;
        (*table)[extension] = {FTypes.Description(name), FTypes.IconIndex(name)};
    }
    // The worker's lookup reads only the shared table. An extension missing from it gives
    // "Unknown" and the document icon.
    const TFileTypeLookup tableTypes{
        [table](const std::string& name) {
            const auto it = table->find(GetExtension(name));
            return it == table->end() ? std::string("Unknown") : it->second.Description;
        },
        [table](const std::string& name) {
            const auto it = table->find(GetExtension(name));
            return it == table->end() ? int32_t(ListIconIndex::Document) : it->second.IconIndex;
        }};
    FWorkers.push_back(std::async(std::launch::async, [this, vorn = FVorn, offsets = FOffsets, order = FOrder,
                                                       tableTypes, cancel = FCancel, generation] {
        std::optional<std::vector<uint32_t>> positions =
            RowOrder(*vorn, *offsets, order, tableTypes, *cancel);
        if (!positions) return;
        QMetaObject::invokeMethod(
            this, [this, generation, p = std::move(*positions)]() mutable { Deliver(generation, p); },
            Qt::QueuedConnection);
    }));
}

void TResultsSort::Deliver(uint64_t generation, std::vector<uint32_t>& order) {
    if (generation != FGeneration) return;
    FRunning = false;
    FOffsets.reset();
    emit sorted(order);
}

void TResultsSort::Cancel() {
    if (FCancel) FCancel->store(true);
    // Raising the generation also makes a queued OrderRows of the old sort return, so that sort's
    // second step never starts.
    ++FGeneration;
    FRunning = false;
}

void TResultsSort::Stop() {
    Cancel();
    for (std::future<void>& worker : FWorkers) worker.wait();
    FWorkers.clear();
    FVorn = nullptr;
    FOffsets.reset();
}
