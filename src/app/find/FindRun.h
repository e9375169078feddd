// Find as a window uses it: one search at a time on a worker thread, its
// batches and its end delivered on the owner's thread. Starting a new search
// cancels the one under way without waiting for it (typing never stalls);
// batches of a cancelled search are dropped on arrival.
//
// The reader must stay open until Stop() has returned: call it before
// closing the archive searched.
#pragma once

#include "app/find/ArchiveSearch.h"

#include <QObject>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

class TFindRun : public QObject {
    Q_OBJECT
public:
    explicit TFindRun(QObject* parent = nullptr) : QObject(parent) {}
    ~TFindRun() override;

    // Searches every folder of `vorn` for `pattern`, cancelling the search under way.
    void Start(const TVornFile* vorn, const QString& pattern);
    // Cancels the search under way and waits until no worker reads the reader.
    void Stop();
    bool Running() const { return FRunning; }
    // Whether a worker, of the current search or a cancelled one, still reads
    // the archive; its results may still wait in the event queue when not.
    bool ReadsArchive() const;
    // The archive of the search last started; null after Stop().
    const TVornFile* Searched() const { return FVorn; }
    uint64_t Matches() const { return FMatches; }

signals:
    // Results of the current search, in walk order.
    void batchFound(const TFindBatch& batch);
    // The current search has ended (not sent for a cancelled one).
    void finished(const TFindSummary& summary);

private:
    void Deliver(uint64_t generation, TFindBatch& batch);
    void Finish(uint64_t generation, const TFindSummary& summary);

    const TVornFile* FVorn = nullptr;
    uint64_t FGeneration = 0;  // the current search; older ones are stale
    std::shared_ptr<std::atomic<bool>> FCancel;
    std::vector<std::future<void>> FWorkers;
    bool FRunning = false;
    uint64_t FMatches = 0;
};
