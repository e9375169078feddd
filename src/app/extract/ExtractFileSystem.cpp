#include "app/extract/ExtractFileSystem.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns one file descriptor.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    int Release() {
        int fd = FFd;
        FFd = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (FFd >= 0) ::close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

[[noreturn]] void RaiseErrno(int error) { throw EExtractError(SystemErrorText(error)); }

// How many folder handles a tree may hold: a deep tree keeps one per level,
// so the process may have as many files open as the system lets it, less a
// reserve for the files being written and everything else.
size_t HeldFolderLimit() {
    static const size_t limit = [] {
        struct rlimit files;
        if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return size_t{256};
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &files) != 0) ::getrlimit(RLIMIT_NOFILE, &files);
        }
        const rlim_t usable = std::min<rlim_t>(files.rlim_cur, rlim_t{1} << 20);
        return usable > 512 ? static_cast<size_t>(usable - 256) : size_t{256};
    }();
    return limit;
}

// Opens the folder `name` inside `parentFd` without following a link.
// Returns -1 with errno ENOENT when it does not exist.
int OpenChildFolder(int parentFd, const QByteArray& name, const QString& shownName) {
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    const int error = errno;
    if (error == ENOENT) return -1;
    struct stat st;
    if ((error == ELOOP || error == ENOTDIR) &&
        ::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        throw EExtractError(
            QStringLiteral("The folder \"%1\" is a symbolic link; it is not followed").arg(shownName));
    RaiseErrno(error);
}

void WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            RaiseErrno(errno);
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void SetModifiedTime(int fd, std::optional<int64_t> seconds) {
    if (!seconds) return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(*seconds);
    times[1].tv_nsec = 0;
    if (::futimens(fd, times) != 0) RaiseErrno(errno);
}

QByteArray TemporaryName() {
    return QByteArray(".pellory-") + QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
           ".tmp";
}

// Gives an unnamed file (O_TMPFILE) the name `name`. Returns 0, the errno
// of the failure, or -1 when the system offers no way to name such a file.
int LinkUnnamedFile(int fd, int folderFd, const QByteArray& name) {
    static bool emptyPathWorks = true;
    if (emptyPathWorks) {
        if (::linkat(fd, "", folderFd, name.constData(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) return errno;
        emptyPathWorks = false;  // needs a capability this process lacks
    }
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, procPath, folderFd, name.constData(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) return -1;
    return error;
}

// Moves the complete file at `tempName` to `name`, removing it on failure.
void MoveIntoPlace(int folderFd, const QByteArray& tempName, const QByteArray& name, bool replace) {
    int result;
    if (replace) {
        result = ::renameat(folderFd, tempName.constData(), folderFd, name.constData());
    } else {
        result = ::renameat2(folderFd, tempName.constData(), folderFd, name.constData(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL)
            result = ::renameat(folderFd, tempName.constData(), folderFd, name.constData());
    }
    if (result != 0) {
        const int error = errno;
        ::unlinkat(folderFd, tempName.constData(), 0);
        RaiseErrno(error);
    }
}

// Copies the whole of `from` (an unnamed file already written) into `to`.
void CopyFileData(int from, int to) {
    std::vector<uint8_t> piece(1 << 20);
    for (off_t position = 0;;) {
        const ssize_t got = ::pread(from, piece.data(), piece.size(), position);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) RaiseErrno(errno);
        if (got == 0) return;
        WriteAll(to, piece.data(), static_cast<size_t>(got));
        position += got;
    }
}

// Fallback for file systems without unnamed files: a named temporary file,
// removed again on any failure.
void PublishThroughTemporaryFile(int folderFd, const QByteArray& name, const TFileWriter& write,
                                 const TFileFinish& finish, bool replace) {
    QByteArray tempName;
    TFd fd;
    for (int attempt = 0; fd.Get() < 0; ++attempt) {
        tempName = TemporaryName();
        fd.Reset(::openat(folderFd, tempName.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.Get() < 0 && (errno != EEXIST || attempt == 10)) RaiseErrno(errno);
    }
    try {
        write(fd.Get());
        finish(fd.Get());
        if (::close(fd.Release()) != 0) RaiseErrno(errno);
    } catch (...) {
        fd.Reset();
        ::unlinkat(folderFd, tempName.constData(), 0);
        throw;
    }
    MoveIntoPlace(folderFd, tempName, name, replace);
}

TTemporaryFiles& TemporaryFilesInUse() {
    static TTemporaryFiles way = TTemporaryFiles::Unnamed;
    return way;
}

}  // namespace

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray FileSystemName(const QString& name) { return name.toUtf8(); }

TDestinationTree::TDestinationTree(const QString& root)
    : FRoot(root.isEmpty() ? QStringLiteral("/") : root), FHeldLimit(HeldFolderLimit()) {}

TDestinationTree::~TDestinationTree() {
    LeaveTo(0);
    CloseDeep();
    if (FRootFd >= 0) ::close(FRootFd);
}

void TDestinationTree::SetFolders(const QStringList& folders) {
    qsizetype same = 0;
    while (same < FFolders.size() && same < folders.size() && FFolders[same] == folders[same]) ++same;
    LeaveTo(same);
    for (qsizetype i = same; i < folders.size(); ++i) Enter(folders[i]);
}

void TDestinationTree::Enter(const QString& folder) {
    CloseDeep();
    FFolders.push_back(folder);
}

void TDestinationTree::CloseDeep() {
    if (FDeepFd >= 0) ::close(FDeepFd);
    FDeepFd = -1;
}

void TDestinationTree::LeaveTo(qsizetype depth) {
    if (depth < FFolders.size()) CloseDeep();
    while (FFds.size() > static_cast<size_t>(depth)) {
        ::close(FFds.back());
        FFds.pop_back();
    }
    if (FFolders.size() > depth) FFolders.resize(depth);
}

int TDestinationTree::OpenRoot(bool create) {
    if (FRootFd >= 0) return FRootFd;
    if (create) QDir().mkpath(FRoot);  // a failure shows when the root is opened
    const int fd = ::open(QFile::encodeName(FRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && !create) return -1;
        RaiseErrno(errno);
    }
    FRootFd = fd;
    return fd;
}

int TDestinationTree::OpenLevel(int parentFd, qsizetype level, bool create) const {
    const QString& folder = FFolders[level];
    const QByteArray name = FileSystemName(folder);
    int fd = OpenChildFolder(parentFd, name, folder);
    if (fd < 0) {
        if (!create) return -1;
        if (::mkdirat(parentFd, name.constData(), 0777) != 0 && errno != EEXIST) RaiseErrno(errno);
        fd = OpenChildFolder(parentFd, name, folder);
        if (fd < 0) RaiseErrno(ENOENT);
    }
    return fd;
}

int TDestinationTree::Open(bool create) {
    const int rootFd = OpenRoot(create);
    if (rootFd < 0) return -1;
    const size_t depth = static_cast<size_t>(FFolders.size());
    while (FFds.size() < std::min(depth, FHeldLimit)) {
        const int fd =
            OpenLevel(FFds.empty() ? rootFd : FFds.back(), static_cast<qsizetype>(FFds.size()), create);
        if (fd < 0) return -1;
        FFds.push_back(fd);
    }
    const int heldFd = FFds.empty() ? rootFd : FFds.back();
    if (FFds.size() == depth) return heldFd;
    // Deeper than the handles the process may hold: the levels below the
    // deepest held one are opened on the way and only the last one is kept.
    if (FDeepFd >= 0) return FDeepFd;
    TFd current;
    for (size_t level = FFds.size(); level < depth; ++level) {
        const int fd =
            OpenLevel(level == FFds.size() ? heldFd : current.Get(), static_cast<qsizetype>(level), create);
        if (fd < 0) return -1;
        current.Reset(fd);
    }
    FDeepFd = current.Release();
    return FDeepFd;
}

TExistingEntry StatEntry(int folderFd, const QByteArray& name) {
    TExistingEntry entry;
    struct stat st;
    if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return entry;
        RaiseErrno(errno);
    }
    if (S_ISLNK(st.st_mode))
        entry.Kind = TExistingEntry::SymbolicLink;
    else if (S_ISDIR(st.st_mode))
        entry.Kind = TExistingEntry::Directory;
    else
        entry.Kind = TExistingEntry::File;
    entry.ModifiedSeconds = st.st_mtim.tv_sec;
    return entry;
}

uint64_t ExistingFileSize(int folderFd, const QByteArray& name) {
    // Non-blocking, so that a named pipe in the way cannot stall the run.
    TFd fd(::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) RaiseErrno(errno);
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) RaiseErrno(errno);
    return static_cast<uint64_t>(st.st_size);
}

void UseTemporaryFiles(TTemporaryFiles way) { TemporaryFilesInUse() = way; }

void WriteToFile(int fd, const uint8_t* data, size_t size) { WriteAll(fd, data, size); }

void PublishFile(int folderFd, const QByteArray& name, const TFileWriter& write,
                 std::optional<int64_t> modifiedSeconds, bool replace) {
    // A replaced file hands its permission bits on; one this user may not
    // write is left alone.
    std::optional<mode_t> keptMode;
    if (replace) {
        struct stat st;
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (::faccessat(folderFd, name.constData(), W_OK, AT_EACCESS) != 0)
                RaiseErrno(errno == ENOENT ? EACCES : errno);
            keptMode = st.st_mode & 07777;
        }
    }
    const TFileFinish finish = [&](int fd) {
        if (keptMode && ::fchmod(fd, *keptMode) != 0) RaiseErrno(errno);
        SetModifiedTime(fd, modifiedSeconds);
    };
    if (TemporaryFilesInUse() == TTemporaryFiles::Named) {
        PublishThroughTemporaryFile(folderFd, name, write, finish, replace);
        return;
    }
    TFd fd(::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (fd.Get() < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            PublishThroughTemporaryFile(folderFd, name, write, finish, replace);
            return;
        }
        RaiseErrno(errno);
    }
    write(fd.Get());
    finish(fd.Get());
    // No /proc and no right to link an open file: its bytes go to a named file.
    const auto throughNamedFile = [&] {
        PublishThroughTemporaryFile(
            folderFd, name, [&](int to) { CopyFileData(fd.Get(), to); }, finish, replace);
    };

    if (!replace) {
        const int result = LinkUnnamedFile(fd.Get(), folderFd, name);
        if (result == -1)
            throughNamedFile();
        else if (result != 0)
            RaiseErrno(result);
        return;
    }
    // Name the complete file beside the target, then swap it in at once: a
    // process killed between the two steps leaves the ".pellory-*.tmp" name.
    for (int attempt = 0;; ++attempt) {
        const QByteArray tempName = TemporaryName();
        const int result = LinkUnnamedFile(fd.Get(), folderFd, tempName);
        if (result == 0) {
            MoveIntoPlace(folderFd, tempName, name, true);
            return;
        }
        if (result == -1) {
            throughNamedFile();
            return;
        }
        if (result != EEXIST || attempt == 10) RaiseErrno(result);
    }
}
