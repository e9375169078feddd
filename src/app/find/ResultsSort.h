// Ordering Find's results off the window's thread: one sort at a time on a
// worker, its order delivered on the owner's thread as positions into the
// results it was given. Starting a new sort drops the one under way without
// waiting for it. The rows an order by name, type, size or date needs are
// built on the worker from the archive's index; their type texts and
// pictures are asked of the lookup on the owner's thread, once per extension
// (a format handler is not called from a worker; its answers depend on the
// name's extension only).
//
// The reader must stay open until Stop() has returned.
#pragma once

#include "app/browse/SortFunctions.h"
#include "app/find/ArchiveSearch.h"

#include <QObject>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The results' order by their folders' paths (letters in either case equal),
// each folder's results keeping their present order. `folderOf[i]` is the
// number of result i's folder in `folderPaths`.
std::vector<uint32_t> FolderOrder(const std::vector<uint32_t>& folderOf,
                                  const std::vector<QString>& folderPaths, bool descending);
// The extensions (GetExtension) of the file entries among `offsets`; none
// once `cancel` is set.
std::set<std::string> FileExtensions(const TVornFile& vorn, const std::vector<uint32_t>& offsets,
                                     const std::atomic<bool>& cancel);
// The entries' order by `order`, as the file list's rows of them compare
// (StableSortOrder); nothing once `cancel` is set.
std::optional<std::vector<uint32_t>> RowOrder(const TVornFile& vorn, const std::vector<uint32_t>& offsets,
                                              const TSortOrder& order, const TFileTypeLookup& types,
                                              const std::atomic<bool>& cancel);

class TResultsSort : public QObject {
    Q_OBJECT
public:
    explicit TResultsSort(QObject* parent = nullptr) : QObject(parent) {}
    ~TResultsSort() override;

    // Orders the results by their folders' paths; `folderOf` as for FolderOrder.
    void StartByFolder(std::vector<uint32_t> folderOf, std::vector<QString> folderPaths, bool descending);
    // Orders the entries at `offsets` (the results in their present order) by `order`.
    void StartByRows(const TVornFile* vorn, std::vector<uint32_t> offsets, const TSortOrder& order,
                     TFileTypeLookup types);
    // Drops the sort under way; no sorted() follows for it.
    void Cancel();
    // Cancels and waits until no worker reads the reader.
    void Stop();
    bool Running() const { return FRunning; }

signals:
    // The new order of the last sort started: positions into the results given.
    void sorted(const std::vector<uint32_t>& order);

private:
    // Asked on the owner's thread with the extensions found by the worker.
    void OrderRows(uint64_t generation, const std::set<std::string>& extensions);
    void Deliver(uint64_t generation, std::vector<uint32_t>& order);
    std::shared_ptr<std::atomic<bool>> Renew();

    uint64_t FGeneration = 0;  // the current sort; older ones are stale
    std::shared_ptr<std::atomic<bool>> FCancel;
    std::vector<std::future<void>> FWorkers;
    bool FRunning = false;
    // The sort by rows between its two steps.
    const TVornFile* FVorn = nullptr;
    std::shared_ptr<const std::vector<uint32_t>> FOffsets;
    TSortOrder FOrder;
    TFileTypeLookup FTypes;
};
