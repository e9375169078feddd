#include "ui/extract/DragOut.h"

#include "app/extract/ExtractNames.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>

#include <set>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const QString UriList = QStringLiteral("text/uri-list");
const QString FolderPrefix = QStringLiteral("pellory2-drag-");
const QString LockSuffix = QStringLiteral(".lock");

// Letters a to z as capitals, everything else as it is.
QString FoldedName(const QString& name) {
    QString folded = name;
    for (QChar& c : folded)
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return folded;
}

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

bool DragThresholdPassed(const QPoint& pressedAt, const QPoint& now) {
    return std::abs(now.x() - pressedAt.x()) >= DragThreshold ||
           std::abs(now.y() - pressedAt.y()) >= DragThreshold;
}

QStringList OfferedNames(const QStringList& rowNames) {
    QStringList names;
    std::set<QString> seen;
    for (const QString& name : rowNames) {
        if (UnsafeNameReason(name)) continue;
        if (seen.insert(FoldedName(name)).second) names << name;
    }
    return names;
}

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

TDragOutRun::TDragOutRun(const QString& tempFolder, const QStringList& rowNames, TExtractInto extract)
    : FFolder(std::make_unique<TDragFolder>(tempFolder)),
      FNames(OfferedNames(rowNames)),
      FExtract(std::move(extract)) {}

QString TDragOutRun::Folder() const { return FFolder ? FFolder->Path() : QString(); }

const QList<QUrl>& TDragOutRun::Urls() {
    if (FExtractions > 0 || !FFolder || !FFolder->IsValid()) return FUrls;
    const QDir folder(FFolder->Path());
    ++FExtractions;
    if (!FExtract(folder.path(), FFailures)) {
        // Refused for now (the window is busy): a later request tries again.
        --FExtractions;
        return FUrls;
    }
    // Only what was written is offered: a failed or skipped entry leaves no
    // path for the target to stumble over.
    for (const QString& name : FNames)
        if (QFileInfo::exists(folder.filePath(name))) FUrls << QUrl::fromLocalFile(folder.filePath(name));
    ShowFailuresWhenDue();
    return FUrls;
}

void TDragOutRun::ShowFailuresWith(QObject* receiver, TShowFailures show) {
    FReceiver = receiver;
    FShowFailures = std::move(show);
}

void TDragOutRun::DragEnded(bool dropped) {
    FDropped = dropped;
    if (dropped)
        ShowFailuresWhenDue();
    else
        RemoveFolder();
}

void TDragOutRun::ShowFailuresWhenDue() {
    if (!FDropped || FExtractions == 0 || FFailures.isEmpty() || !FReceiver || !FShowFailures) return;
    // Queued: the box waits until Qt has finished the call it is in (a data
    // request, the end of a drag).
    QMetaObject::invokeMethod(
        FReceiver, [show = FShowFailures, failures = FFailures] { show(failures); }, Qt::QueuedConnection);
    FFailures.clear();
}

void TDragOutRun::RemoveFolder() {
    FFolder.reset();
    FUrls.clear();
}

TDragOutMimeData::TDragOutMimeData(std::shared_ptr<TDragOutRun> run) : FRun(std::move(run)) {}

QStringList TDragOutMimeData::formats() const { return {UriList}; }

QVariant TDragOutMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != UriList) return {};
    // A copy: the answer stays whole whatever happens to the run later.
    const QList<QUrl> urls = FRun->Urls();
    if (type.id() == QMetaType::QByteArray) {
        QByteArray lines;
        for (const QUrl& url : urls) lines += url.toEncoded() + "\r\n";
        return lines;
    }
    QVariantList list;
    for (const QUrl& url : urls) list << url;
    return list;
}

void RemoveFolderLater(std::shared_ptr<TDragOutRun> run, QObject* owner, int delayMs) {
    auto* keeper = new QObject(owner);
    QObject::connect(keeper, &QObject::destroyed, [run] { run->RemoveFolder(); });
    QTimer::singleShot(delayMs, keeper, [keeper] { keeper->deleteLater(); });
}
