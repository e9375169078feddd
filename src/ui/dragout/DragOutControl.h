// Dragging file-list rows out of the window: a move-only drag whose files
// are extracted on worker threads from the moment it starts (see
// TExtractedDragFiles). Its data requests never extract and never run an
// event loop; the drop waits for the files (TDragReleaseWatch). After it:
// failures in one box, and a word to the user when a drop ended without
// the files arriving; a drag that ends without a drop stops the work and
// leaves nothing behind.
#pragma once

#include "app/extract/DragOutWay.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class IExtractHost;
class ILayeredSelection;
class TDragOutRun;
class TExtractedDragFiles;
class IDraggedFiles;
struct TExtractSource;

class TDragOutControl : public QObject {
    Q_OBJECT
public:
    TDragOutControl(IExtractHost& host, QObject* parent);

    // A dropped drag's folder is removed once the target has moved the items
    // out of it, or once nothing has read from it for this long (targets move
    // the items after the drag has ended); a cancelled one's at once.
    void SetLeftoverDelayMs(int delayMs) { FLeftoverDelayMs = delayMs; }
    // The mount point of an archive (by its file name), mounting it when
    // needed; empty where it can't be mounted. With it, drags that the rule
    // does not extract at once copy from the mount; without it (or when a
    // row is not in the mount) they extract.
    using TMountLookup = std::function<QString(const QString& archivePath)>;
    void SetMountLookup(TMountLookup lookup) { FMountLookup = std::move(lookup); }
    // Which selections are extracted at the drag's start (ExtractAtDragStart).
    void SetDragWayRule(const TDragWayRule& rule) { FWayRule = rule; }
    // The rows of a listed layered folder (the game room's): their winning
    // entries are extracted from their archives as an archive's rows are.
    void SetLayeredSelection(const ILayeredSelection& layered) { FLayered = &layered; }
    // A drag of the selected rows, taken now: the files in the mount, or
    // their extraction under way.
    std::shared_ptr<TDragOutRun> NewDragOutRun();
    // Drags the selected rows out (lsvMainStartDrag); returns when the drag ends.
    void StartDrag();
    // QDrag::exec has returned; `moved`: the target took the drop.
    void FinishDragOut(const std::shared_ptr<TDragOutRun>& run, bool moved);

private:
    void ShowFailuresWhenDone(const std::shared_ptr<TExtractedDragFiles>& files);
    // After a drop that left the files where they were.
    void TellNotArrived();

    // The extraction of the selected layered rows, started; null when none.
    std::shared_ptr<TDragOutRun> NewLayeredDragOutRun();
    // Starts `files` with its progress shown while the drag lasts.
    std::shared_ptr<TDragOutRun> StartExtracted(const std::shared_ptr<TExtractedDragFiles>& files);
    std::shared_ptr<IDraggedFiles> MountedFiles(const QString& archivePath, const TExtractSource& source);
    // Whether the rows are extracted at the drag's start rather than offered in the mount.
    bool QuickToExtract(const TExtractSource& source) const;

    IExtractHost& FHost;
    const ILayeredSelection* FLayered = nullptr;
    TMountLookup FMountLookup;
    TDragWayRule FWayRule;
    int FLeftoverDelayMs = 120000;
};
