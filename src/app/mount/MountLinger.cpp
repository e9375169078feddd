#include "app/mount/MountLinger.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

std::atomic<bool> GoSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnGoSignal(int) { GoSignalled.store(true); }

constexpr std::chrono::milliseconds Tick{100};
// The least wait before asking a mount in use again: each asking may start a process.
constexpr std::chrono::milliseconds BusyRetry{1000};

}  // namespace

TMountLinger::TMountLinger(TLingerRules rules) : FRules(rules), FLastRequest(Now()) {
    struct sigaction action {};
    action.sa_handler = OnGoSignal;
    action.sa_flags = SA_RESTART;  // the mount's reads carry on undisturbed
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, nullptr);
    if (FRules.Owner > 0) {
        // A pidfd tells the owner's end even once its number is reused.
        FOwnerFd = static_cast<int>(::syscall(SYS_pidfd_open, FRules.Owner, 0));
        if (FOwnerFd < 0 && errno == ESRCH) FAsked = true;
    }
}

TMountLinger::~TMountLinger() {
    StopWatching();
    if (FOwnerFd >= 0) ::close(FOwnerFd);
}

void TMountLinger::StopWatching() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    if (FWatcher.joinable()) FWatcher.join();
}

int64_t TMountLinger::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool TMountLinger::Asked() {
    if (FAsked || GoSignalled.load()) return FAsked = true;
    if (FOwnerFd >= 0) {
        pollfd owner{FOwnerFd, POLLIN, 0};
        FAsked = ::poll(&owner, 1, 0) > 0;
    } else if (FRules.Owner > 0) {
        FAsked = ::kill(FRules.Owner, 0) != 0 && errno == ESRCH;
    }
    return FAsked;
}

void TMountLinger::Watch(std::function<bool()> leave) {
    FWatcher = std::thread([this, leave = std::move(leave)] { Run(leave); });
}

void TMountLinger::Run(std::function<bool()> leave) {
    using std::chrono::nanoseconds;
    const int64_t idle = std::chrono::duration_cast<nanoseconds>(FRules.Idle).count();
    const int64_t retry = std::chrono::duration_cast<nanoseconds>(BusyRetry).count();
    int64_t notBefore = 0;
    std::unique_lock<std::mutex> lock(FLock);
    while (!FWake.wait_for(lock, Tick, [this] { return FStop; })) {
        if (!Asked() || FOpen.load(std::memory_order_relaxed) > 0) continue;
        const int64_t now = Now();
        if (now - FLastRequest.load(std::memory_order_relaxed) < idle || now < notBefore) continue;
        if (leave()) return;
        // In use: asked again after a further quiet spell.
        notBefore = Now() + retry;
        Request();
    }
}

void TMountLinger::Finish(const std::string& mountPoint) const {
    if (!FRules.RemoveMountPoint) return;
    // rmdir removes only empty folders: nothing the user put there is lost.
    if (::rmdir(mountPoint.c_str()) != 0) return;
    const size_t slash = mountPoint.find_last_of('/');
    if (slash != std::string::npos && slash > 0) ::rmdir(mountPoint.substr(0, slash).c_str());
}
