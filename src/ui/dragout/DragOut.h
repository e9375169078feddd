// Dragging file-list rows out to a file manager: the drag offers file URLs
// that a target asks for while the pointer hovers and again at the drop,
// often after QDrag::exec has returned. No request may take long: targets
// give up on a source that keeps them waiting, and the window's thread is
// held meanwhile. Where the files are comes from an IDraggedFiles.
#pragma once

#include "ui/shared/DragFolder.h"
#include "ui/shared/DragThreshold.h"

#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QMouseEvent;

// The names offered by a drag, in order: one per name, names that differ
// only in the letters a to z counted once; names that cannot be a file name
// are left out.
QStringList OfferedNames(const QStringList& rowNames);

// Where the files of one drag are, as its data requests see them. One kind
// extracts them into a folder of the drag's own on worker threads
// (TExtractedDragFiles); another could point into a mount of the archive.
class IDraggedFiles {
public:
    virtual ~IDraggedFiles() = default;
    // The file URLs a data request is answered with. `dropSent`: the target
    // is about to copy, so the files behind the URLs must be complete.
    // Never runs an event loop.
    virtual QList<QUrl> Urls(bool dropSent) = 0;
    // True once the files behind the URLs are whole.
    virtual bool Complete() const = 0;
    // What the drag offers: a move out of files made for it, a copy out of
    // files that stay (a move would have the target delete the source).
    virtual Qt::DropAction Action() const { return Qt::MoveAction; }
};

// One drag, shared by its data and the window: Qt may delete the drag, with
// its data, whenever it likes (on X11, once the target has finished after
// the drop); the run and its files live on until the window is done.
class TDragOutRun {
public:
    explicit TDragOutRun(std::shared_ptr<IDraggedFiles> files);

    // Answers a data request (see IDraggedFiles); empty once the run ended.
    QList<QUrl> Urls(bool dropSent);
    // Requests answered after the drop had been sent.
    int DropRequests() const { return FDropRequests; }
    // The button holding the drag was released: a target asks from now on
    // because of the drop.
    void MarkDropSent() { FDropSent = true; }
    // QDrag::exec has returned: any later request comes from the drop.
    void DragReturned() { FReturned = true; }
    bool DropSent() const { return FDropSent || FReturned; }
    // The files go; extracted ones with their folder.
    void End() { FFiles.reset(); }
    const std::shared_ptr<IDraggedFiles>& Files() const { return FFiles; }

private:
    std::shared_ptr<IDraggedFiles> FFiles;
    int FDropRequests = 0;
    bool FDropSent = false;
    bool FReturned = false;
};

// Watches the release of the button that holds a drag. Installed on the
// application from inside the drag's loop, it comes after the drag's own
// filter and so sees the release first. While the files are not complete,
// the release is held back, and with it the drop: some targets copy what
// they were told while hovering without asking again. FilesComplete() lets
// it go on; the window's loop runs meanwhile, and Escape still cancels.
class TDragReleaseWatch : public QObject {
    Q_OBJECT
public:
    TDragReleaseWatch(std::shared_ptr<TDragOutRun> run, QObject* parent);
    ~TDragReleaseWatch() override;
    // The files are complete: a held release goes on to the drag now.
    void FilesComplete();
    // Whether the target under the pointer takes the drop; a release over
    // one that does not is never held (it drops nothing).
    void SetTargetAccepts(bool accepts) { FTargetAccepts = accepts; }
    bool HoldsRelease() const { return FHeldRelease != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<TDragOutRun> FRun;
    QPointer<QObject> FHeldReceiver;
    std::unique_ptr<QMouseEvent> FHeldRelease;
    bool FPassing = false;
    bool FTargetAccepts = true;
};

// The data of a drag: "text/uri-list" answered from the shared run. A
// request before the drop was sent (the target looks while the pointer
// hovers) gets the list at once; later ones wait for the files.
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

// True when `data` is a drag of rows out of this program: dropped back on
// a window of it, it is no archive to open.
bool IsDragOutData(const QMimeData* data);
