/*
 * Runs one Find search at a time on a std::async worker and posts its batches and its end back to
 * the owner's thread as queued calls. A generation number, raised by each Start and by Stop, tells
 * the current search's posts from those of earlier searches, which are ignored when they run.
 */
#include "app/find/FindRun.h"

#include "app/find/EndedWorkers.h"

TFindRun::~TFindRun() { Stop(); }

void TFindRun::Start(const TVornFile* vorn, const QString& pattern) {
    // The old search is only flagged here. Its worker stays in FWorkers until it ends, so Stop can
    // still wait for it.
    if (FCancel) FCancel->store(true);
    ForgetEndedWorkers(FWorkers);
    const uint64_t generation = ++FGeneration;
    // Each search gets its own flag, which its worker holds through a shared_ptr, so a later Start
    // never clears an older search's cancel.
    FCancel = std::make_shared<std::atomic<bool>>(false);
    FRunning = true;
    FVorn = vorn;
    FMatches = 0;
    auto cancel = FCancel;
    const TFindPattern compiled(pattern);
    FWorkers.push_back(std::async(std::launch::async, [this, vorn, cancel, compiled, generation] {
        const TFindSummary summary = SearchArchive(
            *vorn, compiled,
            [&](TFindBatch&& batch) {
                QMetaObject::invokeMethod(
                    this, [this, generation, b = std::move(batch)]() mutable { Deliver(generation, b); },
                    Qt::QueuedConnection);
            },
            *cancel);
        if (!summary.Cancelled)
            QMetaObject::invokeMethod(
                this, [this, generation, summary] { Finish(generation, summary); }, Qt::QueuedConnection);
    }));
}

void TFindRun::Stop() {
    if (FCancel) FCancel->store(true);
    // Raising the generation makes any Deliver or Finish call already queued for an earlier search
    // return unused.
    ++FGeneration;
    for (std::future<void>& worker : FWorkers) worker.wait();
    FWorkers.clear();
    FRunning = false;
    FVorn = nullptr;
}

bool TFindRun::ReadsArchive() const {
    return std::any_of(FWorkers.begin(), FWorkers.end(), [](const std::future<void>& worker) {
        return worker.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    });
}

void TFindRun::Deliver(uint64_t generation, TFindBatch& batch) {
    if (generation != FGeneration) return;
    FMatches += batch.Entries.size();
    emit batchFound(batch);
}

void TFindRun::Finish(uint64_t generation, const TFindSummary& summary) {
    if (generation != FGeneration) return;
    FRunning = false;
    emit finished(summary);
}
