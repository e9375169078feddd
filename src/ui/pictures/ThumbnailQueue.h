// The bookkeeping of thumbnail jobs, without threads: keys wait in the
// order they were asked for, at most `maxRunning` run at once, and keys
// that are no longer wanted are dropped from the queue or, when running,
// flagged so that their worker stops early. Counts every key asked for,
// started and cancelled.
#pragma once

#include "ui/shared/ThumbnailKey.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

using TCancelFlag = std::shared_ptr<std::atomic<bool>>;

class TThumbnailQueue {
public:
    explicit TThumbnailQueue(int maxRunning) : FMaxRunning(maxRunning) {}

    // Asks for `key`; nothing happens when it waits or runs already (a
    // cancelled running one is asked for again once it ends).
    void Want(const TThumbnailKey& key);
    // Keeps the waiting and running keys `keep` accepts and cancels the others.
    void KeepOnly(const std::function<bool(const TThumbnailKey&)>& keep);
    void CancelAll() {
        KeepOnly([](const TThumbnailKey&) { return false; });
    }

    struct TJob {
        TThumbnailKey Key;
        TCancelFlag Cancel;
    };
    // The next key to start, now counted as running; none while `maxRunning`
    // run or none waits.
    std::optional<TJob> Next();
    // The job of `key` has ended; `produced`: it made a thumbnail or found
    // the entry undecodable (a cancelled job that made nothing is asked for
    // again when it was wanted meanwhile).
    void Finished(const TThumbnailKey& key, bool produced);
    // Forgets every running job (their workers have all ended).
    void ForgetRunning() { FRunning.clear(); }

    bool Idle() const { return FWaiting.empty() && FRunning.empty(); }
    // True while `key` waits or runs.
    bool Holds(const TThumbnailKey& key) const { return FRunning.count(key) != 0 || IsWaiting(key); }
    size_t Waiting() const { return FWaiting.size(); }
    size_t Running() const { return FRunning.size(); }
    // Keys asked for (each once per wait), started, and cancelled while
    // waiting or running.
    size_t Requested() const { return FRequested; }
    size_t Started() const { return FStarted; }
    size_t Cancelled() const { return FCancelled; }

private:
    struct TRunningJob {
        TCancelFlag Cancel;
        bool WantedAgain = false;
    };
    bool IsWaiting(const TThumbnailKey& key) const;

    int FMaxRunning;
    std::deque<TThumbnailKey> FWaiting;
    std::unordered_map<TThumbnailKey, TRunningJob, TThumbnailKeyHash> FRunning;
    size_t FRequested = 0;
    size_t FStarted = 0;
    size_t FCancelled = 0;
};
