/*
 * Holds the thumbnail job bookkeeping. FWaiting is a FIFO deque, and FRunning maps each started
 * key to its cancel flag. Next moves the front key to FRunning with a new flag. KeepOnly erases
 * refused waiting keys and raises the flags of refused running ones. A Want for a cancelled
 * running key sets WantedAgain, and Finished puts such a key back at the front when its job made
 * nothing.
 */
#include "ui/pictures/ThumbnailQueue.h"

#include <algorithm>

bool TThumbnailQueue::IsWaiting(const TThumbnailKey& key) const {
    // The queue holds the rows of about one screen: a scan is cheap.
    return std::find(FWaiting.begin(), FWaiting.end(), key) != FWaiting.end();
}

void TThumbnailQueue::Want(const TThumbnailKey& key) {
    if (const auto running = FRunning.find(key); running != FRunning.end()) {
        // A running key that was not cancelled is already being made, so there is nothing to
        // remember.
        if (*running->second.Cancel) running->second.WantedAgain = true;
        return;
    }
    if (IsWaiting(key)) return;
    FWaiting.push_back(key);
    ++FRequested;
}

void TThumbnailQueue::KeepOnly(const std::function<bool(const TThumbnailKey&)>& keep) {
    const auto dropped = std::remove_if(FWaiting.begin(), FWaiting.end(),
                                        [&](const TThumbnailKey& key) { return !keep(key); });
    // For example, 5 waiting keys of which `keep` accepts 2 add 3 to FCancelled.
    FCancelled += size_t(FWaiting.end() - dropped);
    FWaiting.erase(dropped, FWaiting.end());
    for (auto& [key, job] : FRunning) {
        if (keep(key)) continue;
        job.WantedAgain = false;
        // exchange returns the earlier value, so a job cancelled twice is counted once.
        if (!job.Cancel->exchange(true)) ++FCancelled;
    }
}

std::optional<TThumbnailQueue::TJob> TThumbnailQueue::Next() {
    // With a maxRunning of 0 or less, no job ever starts.
    if (FWaiting.empty() || int(FRunning.size()) >= FMaxRunning) return std::nullopt;
    const TThumbnailKey key = FWaiting.front();
    FWaiting.pop_front();
    TCancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    FRunning[key] = {cancel, false};
    ++FStarted;
    return TJob{key, cancel};
}

void TThumbnailQueue::Finished(const TThumbnailKey& key, bool produced) {
    const auto running = FRunning.find(key);
    if (running == FRunning.end()) return;
    // A produced result is already cached, so it is not asked for again.
    const bool again = running->second.WantedAgain && !produced;
    FRunning.erase(running);
    if (again) {
        // Put back at the front, so it starts before later requests.
        FWaiting.push_front(key);
        ++FRequested;
    }
}
