// The window's mounts of open archives: each archive is mounted at most once,
// by `pellory-cli mount`, in a folder of its own under the user's runtime
// folder. When the archive is closed or the manager goes, its mount is asked
// to go once idle, so copies under way finish; the mount then removes its
// folder itself, and it goes the same way when this process ends, even if
// killed. Mounts left behind by runs that have ended are cleaned away by
// CleanStale.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Mounting failed or is not available; the message says why.
class EMountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMountManager {
public:
    struct TConfig {
        QString CliProgram;  // pellory-cli
        QString Root;        // the folder of all runs' mounts
        QString DeviceFile = "/dev/fuse";
        QString Unmounter = "fusermount3";
        QString MountTable = "/proc/self/mountinfo";
        int StartTimeoutMs = 30000;
        int IdleMs = 5000;  // how long a mount asked to go waits for quiet
    };

    explicit TMountManager(TConfig config);
    ~TMountManager();
    TMountManager(const TMountManager&) = delete;
    TMountManager& operator=(const TMountManager&) = delete;

    // Why mounting cannot be used here; empty when it can.
    QString Unavailable() const;
    // The folder where the archive is mounted, mounting it first (blocks
    // until the mount answers). Raises EMountError.
    QString MountPointOf(const QString& archivePath);
    // The archive's mount point, or empty when it is not mounted.
    QString ExistingMountPoint(const QString& archivePath) const;
    void Unmount(const QString& archivePath);
    void UnmountAll();
    // Removes the folders of runs that have ended, unmounting mounts whose
    // server has died; a mount that still answers may be serving a copy and
    // goes by itself once idle. Returns how many run folders went.
    int CleanStale();

private:
    struct TMount {
        QString Point;
        qint64 Server = 0;  // the process serving it
    };
    void LetGo(const TMount& mount);
    void ForceUnmount(const QString& mountPoint);

    TConfig FConfig;
    QHash<QString, TMount> FMounts;  // canonical archive path -> its mount
    int FCount = 0;
};

// The default root: $XDG_RUNTIME_DIR/pellory2-mounts, or a folder of this
// user's in the temporary folder.
QString DefaultMountRoot();
// The mount points in /proc/self/mountinfo text that lie under `root`.
QStringList MountPointsUnder(const QByteArray& mountInfo, const QString& root);
