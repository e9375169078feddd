// The window's mounts of open archives: each archive is mounted at most once,
// by `pellory-cli mount`, in a folder of this run under the user's runtime
// folder, and unmounted lazily (copies under way finish first) when it is
// closed or the manager goes. Mounts left behind by runs that have ended are
// cleaned away by CleanStale.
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
        int StartTimeoutMs = 30000;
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
    // Unmounts and removes the folders of runs that have ended; returns
    // how many folders went.
    int CleanStale();

private:
    void UnmountFolder(const QString& mountPoint);

    TConfig FConfig;
    QString FRunFolder;               // Root/<pid>
    QHash<QString, QString> FMounts;  // canonical archive path -> mount point
    int FCount = 0;
};

// The default root: $XDG_RUNTIME_DIR/pellory2-mounts, or a folder of this
// user's in the temporary folder.
QString DefaultMountRoot();
// The mount points in /proc/self/mountinfo text that lie under `root`.
QStringList MountPointsUnder(const QByteArray& mountInfo, const QString& root);
