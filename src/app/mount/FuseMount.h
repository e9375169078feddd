// Serving an archive as a read-only folder through FUSE: the checks before
// mounting, and the mount's life in the foreground or in a background
// process that the caller hears from only once the mount answers.
#pragma once

#include "app/mount/MountLinger.h"
#include "app/mount/MountSource.h"
#include "archive/VornFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// A reason the mount cannot be made; the message is shown as it is.
class EMountSetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TMountRequest {
    static constexpr uint64_t DefaultCacheBytes = uint64_t{64} << 20;
    std::string MountPoint;
    bool Foreground = false;
    uint64_t CacheBytes = DefaultCacheBytes;
    uint64_t SpillBytes = uint64_t{4} << 30;  // DefaultSpillLimit() is the command's default
    std::string ProgramName;                  // the prefix of messages and the system log's name
    TLingerRules Linger;                      // when it goes by itself
};

// The absolute path of `mountPoint` once it is known to be an empty folder
// and /dev/fuse can be opened; raises EMountSetupError.
std::string CheckMountPoint(const std::string& mountPoint);

// Mounts `archive` and serves it until it is unmounted, SIGINT, SIGTERM or
// SIGHUP arrives, or it is asked to go (TMountLinger) and is idle, then
// unmounts. In the foreground, failed reads are reported on standard error as
// "PROGRAM: PATH: message"; in the background a child process serves,
// reporting to the system log, and this call returns as soon as the mount
// answers. Returns the id of the serving process. Raises EMountSetupError
// when the mount cannot be made.
pid_t ServeMount(const TVornFile& archive, const TMountRequest& request);

// Makes what a mount serves, in the process that serves it: `umask` gives
// the modes, `now` the time that stands in for one that cannot be read, and
// `report` receives its reports.
using TMountSourceMaker =
    std::function<std::unique_ptr<TMountSource>(mode_t umask, int64_t now, TMountReport report)>;

// The same for any source (a game folder's layered view: TUnionTree).
pid_t ServeMount(const TMountSourceMaker& makeSource, const TMountRequest& request);
