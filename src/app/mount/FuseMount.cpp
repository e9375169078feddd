#define FUSE_USE_VERSION 35
#include "app/mount/FuseMount.h"

#include "app/extract/ExtractNames.h"
#include "app/mount/ListingAttributes.h"
#include "app/mount/MountTree.h"
#include "app/mount/OpenEntries.h"

#include <fuse3/fuse_lowlevel.h>

#include <malloc.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// The archive never changes under a mount: the kernel may keep what it learns.
constexpr double CacheSeconds = 86400;

struct THandle {
    std::shared_ptr<TOpenEntry> Entry;
    uint64_t Inode;
};

struct TServer {
    TServer(const TMountSourceMaker& makeSource, const TMountRequest& request, TMountReport report)
        : Tree(makeSource(CurrentUmask(), std::time(nullptr), report)),
          Files(request.CacheBytes, request.SpillBytes),
          Linger(request.Linger),
          Report(std::move(report)),
          FileSize(Tree->StoredBytes()),
          Uid(getuid()),
          Gid(getgid()) {}

    static mode_t CurrentUmask() {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }

    ~TServer() {
        // A release the kernel had not sent yet when the session ended.
        for (THandle* handle : Handles) delete handle;
    }
    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    std::unique_ptr<TMountSource> Tree;
    TOpenEntries Files;
    TListingAttributes Listings;
    TMountLinger Linger;
    TMountReport Report;
    uint64_t FileSize;
    uid_t Uid;
    gid_t Gid;
    // The kernel opens and closes folders without asking (set at start).
    std::atomic<bool> FoldersOpenUnasked{false};
    // The open files' handles, owned here until released.
    std::mutex HandlesLock;
    std::unordered_set<THandle*> Handles;
};

TServer& ServerOf(fuse_req_t req) { return *static_cast<TServer*>(fuse_req_userdata(req)); }

struct stat StatOf(const TServer& server, uint64_t inode, const TMountAttributes& a) {
    struct stat st;
    std::memset(&st, 0, sizeof st);
    st.st_ino = inode;
    st.st_mode = (a.IsDir ? S_IFDIR : S_IFREG) | a.Mode;
    st.st_nlink = 1;  // folders too: their count of subfolders is not known up front
    st.st_uid = server.Uid;
    st.st_gid = server.Gid;
    st.st_size = static_cast<off_t>(a.Size);
    st.st_blksize = 65536;
    st.st_blocks = static_cast<blkcnt_t>((a.Size + 511) / 512);
    st.st_mtim.tv_sec = a.ModifiedSeconds;
    st.st_atim = st.st_mtim;
    st.st_ctim = st.st_mtim;
    return st;
}

// The attributes of an inode the tree handed out; false after reporting.
bool EntryOf(TServer& server, uint64_t inode, fuse_entry_param& e) {
    std::memset(&e, 0, sizeof e);
    try {
        e.attr = StatOf(server, inode, server.Tree->Attributes(inode));
    } catch (const std::exception& error) {
        server.Report(server.Tree->PathOf(inode), error.what());
        return false;
    }
    e.ino = inode;
    e.attr_timeout = CacheSeconds;
    e.entry_timeout = CacheSeconds;
    return true;
}

void OnInit(void* userdata, fuse_conn_info* conn) {
    // Reads of one file may come several at a time and out of order (the
    // kernel's read-ahead, answered on several threads): the entry's CRC
    // verdict does not depend on their order.
    conn->want |= FUSE_CAP_ASYNC_READ;
    // Every listing asks for attributes; each one decides whether to give them.
    conn->want |= FUSE_CAP_READDIRPLUS;
    conn->want &= ~FUSE_CAP_READDIRPLUS_AUTO;
    // A walk opens each folder twice (going down, and back up through ".."):
    // each open and close asked of the server would add four requests per
    // folder to the two of its listing. An open folder then keeps the mount
    // from leaving through the kernel's refusal to unmount it (UnmountUnlessBusy).
    if (conn->capable & FUSE_CAP_NO_OPENDIR_SUPPORT) {
        conn->want |= FUSE_CAP_NO_OPENDIR_SUPPORT;
        static_cast<TServer*>(userdata)->FoldersOpenUnasked = true;
    }
}

void OnLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    TServer& server = ServerOf(req);
    const std::optional<TMountChild> child = server.Tree->Lookup(parent, name);
    fuse_entry_param e;
    if (!child) {
        std::memset(&e, 0, sizeof e);
        e.entry_timeout = CacheSeconds;  // remembered as missing
        fuse_reply_entry(req, &e);
        return;
    }
    if (!child->IsDir) server.Listings.FileLookedUp(parent);
    if (!EntryOf(server, child->Inode, e)) {
        fuse_reply_err(req, EIO);
        return;
    }
    fuse_reply_entry(req, &e);
}

void OnGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    TServer& server = ServerOf(req);
    fuse_entry_param e;
    if (!EntryOf(server, ino, e)) {
        fuse_reply_err(req, EIO);
        return;
    }
    fuse_reply_attr(req, &e.attr, CacheSeconds);
}

void OnOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    if (ServerOf(req).FoldersOpenUnasked) {
        fuse_reply_err(req, ENOSYS);  // the kernel stops asking from now on
        return;
    }
    if (!ServerOf(req).Tree->Folder(ino)) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    fi->cache_readdir = 1;
    fi->keep_cache = 1;
    TMountLinger& linger = ServerOf(req).Linger;
    linger.Opened();
    if (fuse_reply_open(req, fi) != 0) linger.Released();  // the opener has gone: no releasedir comes
}

void OnReleasedir(fuse_req_t req, fuse_ino_t, fuse_file_info*) {
    ServerOf(req).Linger.Released();
    fuse_reply_err(req, 0);
}

// Lists children from `offset` (the index of the next child) into one reply.
// With `plus`, a reply to READDIRPLUS: with each entry's attributes where
// `attributes`, else only with names and types (the kernel then makes no inode).
// Folders always come with theirs: a walk that lists a folder goes into its
// folders, and so saves their lookups.
void ReplyListing(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, bool plus, bool attributes) {
    TServer& server = ServerOf(req);
    const TMountFolder* folder = server.Tree->Folder(ino);
    if (!folder) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    // Kept per thread and never cleared: a listing reply is built in it
    // for every folder, and fresh zeroed pages cost more than the listing.
    thread_local std::vector<char> buffer;
    if (buffer.size() < size) buffer.resize(size);
    size_t used = 0;
    for (size_t i = static_cast<size_t>(offset); i < folder->Children.size(); ++i) {
        const TMountChild& child = folder->Children[i];
        const off_t next = static_cast<off_t>(i + 1);
        size_t need;
        if (plus) {
            fuse_entry_param e;
            if (!attributes && !child.IsDir) {
                std::memset(&e, 0, sizeof e);
                e.attr.st_ino = child.Inode;
                e.attr.st_mode = S_IFREG;
            } else if (!EntryOf(server, child.Inode, e)) {
                continue;
            }
            need =
                fuse_add_direntry_plus(req, buffer.data() + used, size - used, child.Name.c_str(), &e, next);
        } else {
            struct stat st;
            std::memset(&st, 0, sizeof st);
            st.st_ino = child.Inode;
            st.st_mode = child.IsDir ? S_IFDIR : S_IFREG;
            need = fuse_add_direntry(req, buffer.data() + used, size - used, child.Name.c_str(), &st, next);
        }
        if (need > size - used) break;
        used += need;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void OnReaddir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
    ReplyListing(req, ino, size, offset, false, false);
}

void OnReaddirplus(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset, fuse_file_info*) {
    TListingAttributes& listings = ServerOf(req).Listings;
    const bool attributes = offset == 0 ? listings.ForListing(ino) : listings.Continuing(ino);
    ReplyListing(req, ino, size, offset, true, attributes);
}

void DropHandle(TServer& server, fuse_file_info* fi) {
    std::unique_ptr<THandle> handle(reinterpret_cast<THandle*>(fi->fh));
    {
        std::lock_guard<std::mutex> hold(server.HandlesLock);
        server.Handles.erase(handle.get());
    }
    const uint32_t key = handle->Entry->Key;
    handle.reset();
    server.Files.Release(key);
    server.Linger.Released();
}

void OnOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    TServer& server = ServerOf(req);
    if ((fi->flags & O_ACCMODE) != O_RDONLY || (fi->flags & O_TRUNC)) {
        fuse_reply_err(req, EROFS);
        return;
    }
    bool verified = false;
    try {
        auto handle = std::make_unique<THandle>();
        handle->Entry = server.Files.Open(server.Tree->FileOf(ino));
        handle->Inode = ino;
        verified = handle->Entry->Reader.Verified();
        std::lock_guard<std::mutex> hold(server.HandlesLock);
        server.Handles.insert(handle.get());
        fi->fh = reinterpret_cast<uint64_t>(handle.release());
    } catch (const std::bad_alloc&) {
        fuse_reply_err(req, ENOMEM);
        return;
    } catch (const EReportedDamage&) {
        fuse_reply_err(req, EIO);
        return;
    } catch (const std::exception& error) {
        server.Report(server.Tree->PathOf(ino), error.what());
        fuse_reply_err(req, EIO);
        return;
    }
    // The kernel keeps the pages of an entry whose CRC matched. Every read of
    // any other entry reaches the reader, whichever process reads, so that no
    // reading of it to its end passes by the CRC verdict.
    fi->keep_cache = verified ? 1 : 0;
    fi->direct_io = verified ? 0 : 1;
    server.Linger.Opened();
    if (fuse_reply_open(req, fi) != 0) DropHandle(server, fi);  // the opener has gone: no release comes
}

void OnRead(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* fi) {
    TServer& server = ServerOf(req);
    THandle& handle = *reinterpret_cast<THandle*>(fi->fh);
    TOpenEntry& entry = *handle.Entry;
    thread_local std::vector<uint8_t> buffer;
    try {
        if (buffer.size() < size) buffer.resize(size);
        const size_t got = entry.Reader.Read(static_cast<uint64_t>(offset), buffer.data(), size);
        if (entry.Reader.Verified() && !entry.VerifiedNoted.exchange(true))
            server.Files.NoteVerified(entry.Key);
        fuse_reply_buf(req, reinterpret_cast<const char*>(buffer.data()), got);
    } catch (const std::bad_alloc&) {
        fuse_reply_err(req, ENOMEM);
    } catch (const std::exception& error) {
        // A bad verdict is reported once for the entry, and its later opens fail.
        const std::string damage = entry.Reader.Damage();
        if (!damage.empty() ? server.Files.NoteDamaged(entry.Key, damage) : !entry.Reported.exchange(true))
            server.Report(server.Tree->PathOf(handle.Inode), error.what());
        fuse_reply_err(req, EIO);
    }
}

void OnRelease(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    DropHandle(ServerOf(req), fi);
    fuse_reply_err(req, 0);
}

void OnStatfs(fuse_req_t req, fuse_ino_t) {
    const TServer& server = ServerOf(req);
    struct statvfs st;
    std::memset(&st, 0, sizeof st);
    st.f_bsize = 4096;
    st.f_frsize = 4096;
    st.f_blocks = (server.FileSize + 4095) / 4096;  // the archive's own size; nothing free
    st.f_namemax = FileNameMax;
    st.f_flag = ST_RDONLY | ST_NOSUID | ST_NODEV;
    fuse_reply_statfs(req, &st);
}

// A request that keeps a mount asked to go from going while it comes often.
template <auto Handler, typename... Args>
void Noted(fuse_req_t req, Args... args) {
    ServerOf(req).Linger.Request();
    Handler(req, args...);
}

const fuse_lowlevel_ops& Operations() {
    static const fuse_lowlevel_ops ops = [] {
        fuse_lowlevel_ops o;
        std::memset(&o, 0, sizeof o);
        o.init = OnInit;
        o.lookup = Noted<OnLookup>;
        o.getattr = Noted<OnGetattr>;
        o.opendir = Noted<OnOpendir>;
        o.readdir = Noted<OnReaddir>;
        o.readdirplus = Noted<OnReaddirplus>;
        o.releasedir = OnReleasedir;
        o.open = Noted<OnOpen>;
        o.read = Noted<OnRead>;
        o.release = OnRelease;
        o.statfs = OnStatfs;  // a desktop polling for free space is no copy
        return o;
    }();
    return ops;
}

// A session mounted at the mount point, unmounted and freed with this object.
class TSession {
public:
    TSession(TServer& server, const std::string& programName, const std::string& mountPoint) {
        std::vector<std::string> words = {programName, "-o",
                                          "ro,default_permissions,fsname=pellory,subtype=pellory"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        fuse_args args = FUSE_ARGS_INIT(static_cast<int>(argv.size()), argv.data());
        FSession = fuse_session_new(&args, &Operations(), sizeof(fuse_lowlevel_ops), &server);
        // The session may have copied the arguments to add its own.
        fuse_opt_free_args(&args);
        if (!FSession) throw EMountSetupError("cannot start a FUSE session");
        if (fuse_set_signal_handlers(FSession) != 0) {
            fuse_session_destroy(FSession);
            throw EMountSetupError("cannot set the signal handlers");
        }
        if (fuse_session_mount(FSession, mountPoint.c_str()) != 0) {
            fuse_remove_signal_handlers(FSession);
            fuse_session_destroy(FSession);
            throw EMountSetupError("cannot mount on '" + mountPoint + "'");
        }
    }
    ~TSession() {
        fuse_session_unmount(FSession);
        fuse_remove_signal_handlers(FSession);
        fuse_session_destroy(FSession);
    }
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Serves on several threads until unmounted or signalled.
    void Serve() {
        fuse_loop_config config;
        std::memset(&config, 0, sizeof config);
        config.clone_fd = 0;
        config.max_idle_threads = 10;
        fuse_session_loop_mt(FSession, &config);
    }

private:
    fuse_session* FSession = nullptr;
};

// Every serving thread allocates decoded blocks; one heap keeps the memory
// freed by one thread for the next (per-thread heaps held about 30 MiB more
// with 8 readers).
void UseOneHeap() { ::mallopt(M_ARENA_MAX, 1); }

// Unmounts unless a file or folder in the mount is open or is a process's
// working folder: the kernel refuses a plain (not lazy) unmount then. False
// while in use.
bool UnmountUnlessBusy(const std::string& mountPoint) {
    if (::umount2(mountPoint.c_str(), 0) == 0) return true;
    if (errno == EBUSY) return false;
    // Gone already, or the point cannot be reached: the session's own unmount follows.
    if (errno != EPERM) return true;
    // Not allowed to unmount directly: the helper that mounted it may.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", O_RDWR, 0);
    std::string program = "fusermount3", unmount = "-u", point = mountPoint;
    char* argv[] = {program.data(), unmount.data(), point.data(), nullptr};
    pid_t helper = 0;
    const int failed = ::posix_spawnp(&helper, program.c_str(), &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (failed) return true;  // no helper: the session's own (lazy) unmount is all there is
    int status = 0;
    while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Serves until the session ends; a mount asked to go ends it as SIGTERM would
// once idle.
void ServeUntilGone(TServer& server, TSession& session, const std::string& mountPoint) {
    server.Linger.Watch([&server, mountPoint] {
        if (server.FoldersOpenUnasked && !UnmountUnlessBusy(mountPoint)) return false;
        ::kill(::getpid(), SIGTERM);
        return true;
    });
    session.Serve();
    server.Linger.StopWatching();
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(chunk, static_cast<size_t>(n));
    }
}

// The background child: mounts, tells the parent "ok" or why not through
// `ready`, then serves with its standard streams on /dev/null.
[[noreturn]] void ServeInChild(const TMountSourceMaker& makeSource, const TMountRequest& request, int ready) {
    ::setsid();
    UseOneHeap();
    const std::string program = request.ProgramName;
    openlog(program.c_str(), LOG_PID, LOG_USER);
    TServer server(makeSource, request, [](const std::string& path, const std::string& message) {
        syslog(LOG_ERR, "%s: %s", path.c_str(), message.c_str());
    });
    int status = 0;
    try {
        TSession session(server, program, request.MountPoint);
        if (::chdir("/") != 0) {
        }
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int fd = 0; fd <= 2 && null >= 0; ++fd) ::dup2(null, fd);
        if (null > 2) ::close(null);
        WriteAll(ready, "ok");
        ::close(ready);
        ServeUntilGone(server, session, request.MountPoint);
    } catch (const std::exception& error) {
        WriteAll(ready, error.what());
        status = 2;
    }
    if (status == 0) server.Linger.Finish(request.MountPoint);
    closelog();
    std::_Exit(status);
}

}  // namespace

std::string CheckMountPoint(const std::string& mountPoint) {
    struct stat st;
    if (::stat(mountPoint.c_str(), &st) != 0)
        throw EMountSetupError("MOUNTPOINT '" + mountPoint + "': " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) throw EMountSetupError("MOUNTPOINT '" + mountPoint + "' is not a folder");
    DIR* dir = ::opendir(mountPoint.c_str());
    if (!dir) throw EMountSetupError("MOUNTPOINT '" + mountPoint + "': " + std::strerror(errno));
    bool empty = true;
    while (const dirent* entry = ::readdir(dir))
        empty = empty && (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0);
    ::closedir(dir);
    if (!empty) throw EMountSetupError("MOUNTPOINT '" + mountPoint + "' is not an empty folder");

    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        if (errno == ENOENT)
            throw EMountSetupError(
                "/dev/fuse is missing: this system cannot mount (load the fuse module, or "
                "give a container the device)");
        throw EMountSetupError(std::string("cannot open /dev/fuse: ") + std::strerror(errno));
    }
    ::close(fuse);

    char absolute[PATH_MAX];
    if (!::realpath(mountPoint.c_str(), absolute))
        throw EMountSetupError("MOUNTPOINT '" + mountPoint + "': " + std::strerror(errno));
    return absolute;
}

pid_t ServeMount(const TMountSourceMaker& makeSource, const TMountRequest& request) {
    if (request.Foreground) {
        UseOneHeap();
        const std::string program = request.ProgramName;
        TServer server(makeSource, request, [program](const std::string& path, const std::string& message) {
            std::fprintf(stderr, "%s: %s: %s\n", program.c_str(), path.c_str(), message.c_str());
        });
        {
            TSession session(server, program, request.MountPoint);
            ServeUntilGone(server, session, request.MountPoint);
        }
        server.Linger.Finish(request.MountPoint);
        return ::getpid();
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw EMountSetupError(std::string("pipe: ") + std::strerror(errno));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw EMountSetupError(std::string("fork: ") + std::strerror(errno));
    if (child == 0) {
        ::close(pipeFds[0]);
        ServeInChild(makeSource, request, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    const std::string answer = ReadAll(pipeFds[0]);
    ::close(pipeFds[0]);
    if (answer != "ok")
        throw EMountSetupError(answer.empty() ? "the mount process ended before the mount was made" : answer);
    // Returns once the mount answers: the first stat waits for the server.
    struct stat st;
    if (::stat(request.MountPoint.c_str(), &st) != 0)
        throw EMountSetupError("the mount does not answer: " + std::string(std::strerror(errno)));
    return child;
}

pid_t ServeMount(const TVornFile& archive, const TMountRequest& request) {
    return ServeMount(
        [&archive](mode_t umask, int64_t now, TMountReport report) -> std::unique_ptr<TMountSource> {
            return std::make_unique<TMountTree>(archive, umask, now, std::move(report));
        },
        request);
}
