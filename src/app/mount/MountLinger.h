// When a mount asked to go may go: once no file in it is open and no request
// has come for a while, so a copy under way (a file manager opening one file
// after another) finishes first. A mount is asked by SIGUSR1, or by the end
// of the process it was made for. Where the kernel opens folders without
// asking the server, the one leaving tells whether a folder is still in use.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct TLingerRules {
    pid_t Owner = 0;  // once this process has ended the mount is asked to go; 0: none
    std::chrono::milliseconds Idle{5000};
    bool RemoveMountPoint = false;  // remove the folder (and its empty parent) once unmounted
};

class TMountLinger {
public:
    // Takes SIGUSR1 as the request to go from now on.
    explicit TMountLinger(TLingerRules rules);
    ~TMountLinger();
    TMountLinger(const TMountLinger&) = delete;
    TMountLinger& operator=(const TMountLinger&) = delete;

    // Any request to the mount, an open file or folder handle made, and one
    // given back; called from the mount's threads.
    void Request() { FLastRequest.store(Now(), std::memory_order_relaxed); }
    void Opened() {
        FOpen.fetch_add(1, std::memory_order_relaxed);
        Request();
    }
    void Released() {
        FOpen.fetch_sub(1, std::memory_order_relaxed);
        Request();
    }

    // Watches on a thread of its own and calls `leave` when the mount has
    // been asked to go and is idle, until StopWatching. `leave` returns false
    // when the mount is still in use; it is asked again after a further quiet
    // spell of --idle (at least a second).
    void Watch(std::function<bool()> leave);
    void StopWatching();
    // After the unmount: removes the mount point, and the folder holding it
    // when that is left empty, if the rules say so.
    void Finish(const std::string& mountPoint) const;

private:
    static int64_t Now();
    bool Asked();
    void Run(std::function<bool()> leave);

    TLingerRules FRules;
    int FOwnerFd = -1;  // a pidfd of the owner, where the system has them
    bool FAsked = false;
    std::atomic<int64_t> FOpen{0};
    std::atomic<int64_t> FLastRequest;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FWatcher;
};
