#include "app/mount/MountManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// mountinfo writes space, tab, newline and backslash as octal escapes.
QString UnescapeMountField(const QByteArray& field) {
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

bool ProcessAlive(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Whether process `pid` is the server of `mountPoint`: a number alone may
// have passed to another process once the server ended.
bool ServesMount(qint64 pid, const QString& mountPoint) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid <= 0 || !cmdline.open(QIODevice::ReadOnly)) return false;
    return cmdline.readAll().split('\0').contains(QFile::encodeName(mountPoint));
}

// Removes `path` and the empty folders below it, `depth` levels deep,
// leaving mount points alone; true when `path` went.
bool RemoveEmptyFolders(const QString& path, int depth, const QStringList& mounted) {
    if (mounted.contains(path)) return false;
    if (depth > 0)
        for (const QString& name : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            RemoveEmptyFolders(path + '/' + name, depth - 1, mounted);
    return QDir().rmdir(path);
}

// Detaches the mount at `point` at once; files open in it stay readable.
void LazyUnmount(const QString& unmounter, const QString& point) {
    QProcess::execute(unmounter, {QStringLiteral("-u"), QStringLiteral("-z"), QStringLiteral("-q"), point});
}

// The root must be this user's alone: another user could otherwise place
// links or mounts where the window looks for its own.
void PrepareRoot(const QString& root) {
    const QByteArray path = QFile::encodeName(root);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw EMountError(QStringLiteral("Can't create %1: %2")
                              .arg(root, QString::fromLocal8Bit(strerror(errno)))
                              .toStdString());
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 0077) != 0)
        throw EMountError(QStringLiteral("%1 is not a private folder of this user").arg(root).toStdString());
}

}  // namespace

QString DefaultMountRoot() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QStringLiteral("/pellory2-mounts");
    return QDir::tempPath() + QStringLiteral("/pellory2-mounts-%1").arg(::getuid());
}

QStringList MountPointsUnder(const QByteArray& mountInfo, const QString& root) {
    QStringList points;
    const QString prefix = QDir::cleanPath(root) + '/';
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5) continue;
        const QString point = UnescapeMountField(fields[4]);
        if (point.startsWith(prefix)) points << point;
    }
    return points;
}

TMountManager::TMountManager(TConfig config) : FConfig(std::move(config)) {}

TMountManager::~TMountManager() { UnmountAll(); }

QString TMountManager::Unavailable() const {
    if (::access(QFile::encodeName(FConfig.DeviceFile).constData(), R_OK | W_OK) != 0)
        return QStringLiteral("%1 is not available").arg(FConfig.DeviceFile);
    if (QStandardPaths::findExecutable(FConfig.Unmounter).isEmpty() &&
        !QFileInfo(FConfig.Unmounter).isExecutable())
        return QStringLiteral("%1 is not installed").arg(FConfig.Unmounter);
    if (!QFileInfo(FConfig.CliProgram).isExecutable())
        return QStringLiteral("%1 is missing").arg(FConfig.CliProgram);
    return {};
}

QString TMountManager::ExistingMountPoint(const QString& archivePath) const {
    return FMounts.value(QFileInfo(archivePath).canonicalFilePath()).Point;
}

QString TMountManager::MountPointOf(const QString& archivePath) {
    const QString key = QFileInfo(archivePath).canonicalFilePath();
    if (key.isEmpty()) throw EMountError(QStringLiteral("%1 does not exist").arg(archivePath).toStdString());
    if (FMounts.contains(key)) return FMounts.value(key).Point;
    const QString why = Unavailable();
    if (!why.isEmpty()) throw EMountError(why.toStdString());

    // Root/<pid>-<n>/<archive name>: the mount removes both folders when it goes.
    PrepareRoot(FConfig.Root);
    const QString folder = FConfig.Root + QStringLiteral("/%1-%2").arg(::getpid()).arg(++FCount);
    const QString mountPoint = folder + '/' + QFileInfo(key).fileName();
    if (!QDir().mkpath(mountPoint))
        throw EMountError(QStringLiteral("Can't create %1").arg(mountPoint).toStdString());

    QProcess mount;
    mount.start(FConfig.CliProgram,
                {QStringLiteral("mount"), QStringLiteral("--owner"), QString::number(::getpid()),
                 QStringLiteral("--idle"), QString::number(FConfig.IdleMs / 1000.0),
                 QStringLiteral("--rmdir"), key, mountPoint});
    // The command returns once the mount answers, printing the server's id;
    // a failure says why on standard error.
    const bool finished = mount.waitForStarted() && mount.waitForFinished(FConfig.StartTimeoutMs);
    const qint64 server = mount.readAllStandardOutput().trimmed().toLongLong();
    // Exit status 1 with a server: a game folder mounted without the
    // archives it left out (named on standard error, as the window names them).
    const bool mounted = finished && mount.exitStatus() == QProcess::NormalExit &&
                         (mount.exitCode() == 0 || (mount.exitCode() == 1 && server > 0));
    if (!mounted || server <= 0) {
        QString message = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
        if (!finished) {
            mount.kill();
            mount.waitForFinished(1000);
            message = QStringLiteral("the mount did not answer");
        } else if (mounted) {
            message = QStringLiteral("%1 did not say which process serves the mount").arg(FConfig.CliProgram);
        }
        if (!finished || mounted) ForceUnmount(mountPoint);
        QDir().rmdir(mountPoint);
        QDir().rmdir(folder);
        if (message.isEmpty()) message = mount.errorString();
        throw EMountError(QStringLiteral("Can't mount %1: %2").arg(key, message).toStdString());
    }
    FMounts.insert(key, {mountPoint, server});
    return mountPoint;
}

void TMountManager::LetGo(const TMount& mount) {
    // Asked to go, the mount stays while anything in it is open or in use,
    // so a file manager's copy from it finishes.
    if (ServesMount(mount.Server, mount.Point))
        ::kill(pid_t(mount.Server), SIGUSR1);
    else
        ForceUnmount(mount.Point);  // its server is gone: nothing can be read from it anyway
}

void TMountManager::ForceUnmount(const QString& mountPoint) {
    LazyUnmount(FConfig.Unmounter, mountPoint);
    QDir().rmdir(mountPoint);
    QDir().rmdir(QFileInfo(mountPoint).path());
}

void TMountManager::Unmount(const QString& archivePath) {
    const QString key = QFileInfo(archivePath).canonicalFilePath();
    if (FMounts.contains(key)) LetGo(FMounts.take(key));
}

void TMountManager::UnmountAll() {
    for (const TMount& mount : std::as_const(FMounts)) LetGo(mount);
    FMounts.clear();
}

int TMountManager::CleanStale() {
    QFile mountTable(FConfig.MountTable);
    const QByteArray table = mountTable.open(QIODevice::ReadOnly) ? mountTable.readAll() : QByteArray();
    int removed = 0;
    const QDir root(FConfig.Root);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "<pid>-<n>", or "<pid>" from earlier versions.
        bool ok = false;
        const qint64 pid = name.section('-', 0, 0).toLongLong(&ok);
        if (!ok || ProcessAlive(pid)) continue;
        const QString runFolder = root.filePath(name);
        const QStringList points = MountPointsUnder(table, runFolder);
        QStringList mounted = points;
        for (const QString& point : points) {
            // A server that answers goes by itself once idle: its owner has ended.
            struct stat info {};
            if (::stat(QFile::encodeName(point).constData(), &info) == 0) continue;
            LazyUnmount(FConfig.Unmounter, point);
            mounted.removeAll(point);
        }
        // Only empty folders are removed: nothing is ever deleted inside a
        // mount or a folder that holds files.
        if (RemoveEmptyFolders(runFolder, 2, mounted)) ++removed;
    }
    return removed;
}
