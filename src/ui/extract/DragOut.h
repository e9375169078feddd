// Dragging file-list rows out to a file manager. Each drag offers file URLs
// inside a folder of its own under the temporary folder. The rows are
// extracted there when a target first asks for the URLs; file managers ask
// while the pointer hovers and again at the drop, often after QDrag::exec
// has returned. That first request runs the extraction to its end without
// an event loop, so no request can arrive half-way and every request gets
// the same complete list.
//
// The state of one drag (TDragOutRun) is shared by the offered data and the
// window: Qt may delete the drag, and its data, whenever it likes; the run,
// its folder and its failures live on until the window is done with them.
#pragma once

#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QLockFile;

// A move of 10 pixels or more along either axis starts a drag.
constexpr int DragThreshold = 10;
bool DragThresholdPassed(const QPoint& pressedAt, const QPoint& now);

// The names offered by a drag, in order: one per name, names that differ
// only in the letters a to z counted once; names that cannot be a file name
// are left out.
QStringList OfferedNames(const QStringList& rowNames);

// The folder of one drag, "pellory2-drag-XXXXXX" in the temporary folder.
// A lock file beside it ("pellory2-drag-XXXXXX.lock") tells other instances
// that a running program owns it. Removed with everything in it, lock last,
// when this object goes.
class TDragFolder {
public:
    explicit TDragFolder(const QString& tempFolder);
    ~TDragFolder();
    TDragFolder(const TDragFolder&) = delete;
    TDragFolder& operator=(const TDragFolder&) = delete;

    bool IsValid() const { return !FPath.isEmpty(); }
    QString Path() const { return FPath; }

private:
    QString FPath;
    std::unique_ptr<QLockFile> FLock;
};

// Removes the drag folders in `tempFolder` left by programs that died: a
// "pellory2-drag-*" folder of this user whose lock file no running program
// holds, and such lock files without a folder. Folders without a lock file
// are not known to be ours and stay. Returns how many folders went.
int RemoveStaleDragFolders(const QString& tempFolder);

// One drag: the names it offers, its folder, and what the extraction gave.
class TDragOutRun {
public:
    // Extracts the dragged rows into `folder`, adding a message per failed
    // entry to `failures`; false when it cannot run now.
    using TExtractInto = std::function<bool(const QString& folder, QStringList& failures)>;
    using TShowFailures = std::function<void(const QStringList& failures)>;

    TDragOutRun(const QString& tempFolder, const QStringList& rowNames, TExtractInto extract);

    // The URLs of the offered items that were written; the first call
    // extracts. Empty once the folder is gone.
    const QList<QUrl>& Urls();
    QString Folder() const;
    // 0 before the first request that could extract, then 1.
    int ExtractionCount() const { return FExtractions; }

    // Failures are shown through `show`, queued to `receiver`'s thread, once
    // the drag has ended with a drop and the extraction is done (which may
    // come in that order or the other).
    void ShowFailuresWith(QObject* receiver, TShowFailures show);
    // The drag has ended. Without a drop the folder goes at once.
    void DragEnded(bool dropped);
    // Removes the folder and what the target left in it.
    void RemoveFolder();

private:
    void ShowFailuresWhenDue();

    std::unique_ptr<TDragFolder> FFolder;
    QStringList FNames;
    TExtractInto FExtract;
    QList<QUrl> FUrls;
    QStringList FFailures;
    int FExtractions = 0;
    bool FDropped = false;
    QPointer<QObject> FReceiver;
    TShowFailures FShowFailures;
};

// The data of a drag: "text/uri-list" answered from the shared run.
class TDragOutMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit TDragOutMimeData(std::shared_ptr<TDragOutRun> run);

    QStringList formats() const override;
    const std::shared_ptr<TDragOutRun>& Run() const { return FRun; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<TDragOutRun> FRun;
};

// Removes the run's folder after `delayMs`, or when `owner` is destroyed,
// whichever comes first.
void RemoveFolderLater(std::shared_ptr<TDragOutRun> run, QObject* owner, int delayMs);
