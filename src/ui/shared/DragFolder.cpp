#include "ui/shared/DragFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QString FolderPrefix = QStringLiteral("pellory2-drag-");
const QString LockSuffix = QStringLiteral(".lock");

bool OwnedByThisUser(const QFileInfo& info) {
#ifdef Q_OS_UNIX
    return info.ownerId() == ::getuid();
#else
    (void)info;
    return true;
#endif
}

// True when no running program holds `lock`'s file (a missing file counts
// as free); `lock` then holds it.
bool TakeFreeLock(QLockFile& lock) {
    // Only a dead owner makes a lock stale, never its age: a long drag's
    // folder stays in use.
    lock.setStaleLockTime(0);
    return lock.tryLock(0);
}
}  // namespace

TDragFolder::TDragFolder(const QString& tempFolder) {
    QTemporaryDir made(QDir(tempFolder).filePath(FolderPrefix + "XXXXXX"));
    if (!made.isValid()) return;
    made.setAutoRemove(false);
    FPath = made.path();
    FLock = std::make_unique<QLockFile>(FPath + LockSuffix);
    if (!TakeFreeLock(*FLock)) {
        QDir(FPath).removeRecursively();
        FPath.clear();
    }
}

TDragFolder::~TDragFolder() {
    if (!FPath.isEmpty()) QDir(FPath).removeRecursively();
    // The lock goes last, so that the folder is never seen without it.
}

int RemoveStaleDragFolders(const QString& tempFolder) {
    const QDir temp(tempFolder);
    int removed = 0;
    const QFileInfoList items = temp.entryInfoList(
        {FolderPrefix + "*"}, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        if (item.isSymLink() || !OwnedByThisUser(item)) continue;
        if (item.isDir()) {
            const QString lockPath = item.filePath() + LockSuffix;
            if (!QFileInfo::exists(lockPath)) continue;
            QLockFile lock(lockPath);
            if (TakeFreeLock(lock) && QDir(item.filePath()).removeRecursively()) ++removed;
        } else if (item.fileName().endsWith(LockSuffix)) {
            const QString folder = item.filePath().chopped(LockSuffix.size());
            if (QFileInfo::exists(folder)) continue;
            // A lock whose folder is gone: unlocking removes the file.
            QLockFile lock(item.filePath());
            TakeFreeLock(lock);
        }
    }
    return removed;
}
