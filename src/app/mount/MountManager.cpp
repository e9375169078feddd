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

TMountManager::TMountManager(TConfig config) : FConfig(std::move(config)) {
    FRunFolder = FConfig.Root + '/' + QString::number(::getpid());
}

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
    return FMounts.value(QFileInfo(archivePath).canonicalFilePath());
}

QString TMountManager::MountPointOf(const QString& archivePath) {
    const QString key = QFileInfo(archivePath).canonicalFilePath();
    if (key.isEmpty()) throw EMountError(QStringLiteral("%1 does not exist").arg(archivePath).toStdString());
    if (FMounts.contains(key)) return FMounts.value(key);
    const QString why = Unavailable();
    if (!why.isEmpty()) throw EMountError(why.toStdString());

    PrepareRoot(FConfig.Root);
    QDir().mkpath(FRunFolder);
    const QString folder = FRunFolder + '/' + QString::number(++FCount);
    const QString mountPoint = folder + '/' + QFileInfo(key).fileName();
    if (!QDir().mkpath(mountPoint))
        throw EMountError(QStringLiteral("Can't create %1").arg(mountPoint).toStdString());

    QProcess mount;
    mount.setStandardOutputFile(QProcess::nullDevice());
    mount.start(FConfig.CliProgram, {QStringLiteral("mount"), key, mountPoint});
    // The command returns once the mount answers; a failure says why on
    // standard error.
    const bool finished = mount.waitForStarted() && mount.waitForFinished(FConfig.StartTimeoutMs);
    if (!finished || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
        QString message = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
        if (!finished) {
            mount.kill();
            mount.waitForFinished(1000);
            UnmountFolder(mountPoint);
            message = QStringLiteral("the mount did not answer");
        }
        QDir().rmdir(mountPoint);
        QDir().rmdir(folder);
        if (message.isEmpty()) message = mount.errorString();
        throw EMountError(QStringLiteral("Can't mount %1: %2").arg(key, message).toStdString());
    }
    FMounts.insert(key, mountPoint);
    return mountPoint;
}

void TMountManager::UnmountFolder(const QString& mountPoint) {
    // Lazily: the mount leaves the tree at once and ends when the last
    // copy from it has finished.
    QProcess::execute(FConfig.Unmounter,
                      {QStringLiteral("-u"), QStringLiteral("-z"), QStringLiteral("-q"), mountPoint});
    QDir().rmdir(mountPoint);
    QDir().rmdir(QFileInfo(mountPoint).path());
}

void TMountManager::Unmount(const QString& archivePath) {
    const QString key = QFileInfo(archivePath).canonicalFilePath();
    const QString mountPoint = FMounts.take(key);
    if (!mountPoint.isEmpty()) UnmountFolder(mountPoint);
}

void TMountManager::UnmountAll() {
    for (const QString& mountPoint : std::as_const(FMounts)) UnmountFolder(mountPoint);
    FMounts.clear();
    QDir().rmdir(FRunFolder);
}

int TMountManager::CleanStale() {
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    const QByteArray info = mountInfo.open(QIODevice::ReadOnly) ? mountInfo.readAll() : QByteArray();
    int removed = 0;
    const QDir root(FConfig.Root);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok || ProcessAlive(pid)) continue;
        const QString runFolder = root.filePath(name);
        for (const QString& point : MountPointsUnder(info, runFolder))
            QProcess::execute(FConfig.Unmounter,
                              {QStringLiteral("-u"), QStringLiteral("-z"), QStringLiteral("-q"), point});
        // Only empty folders are removed: nothing is ever deleted inside a
        // mount that would not go.
        const QDir run(runFolder);
        for (const QString& mount : run.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir folder(run.filePath(mount));
            for (const QString& point : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                folder.rmdir(point);
            run.rmdir(mount);
        }
        if (root.rmdir(name)) ++removed;
    }
    return removed;
}
