// Dragging file-list rows out of the window: a move-only drag whose file
// URLs are extracted into the drag's own folder when a target first asks
// for them. The extraction runs inside that data request, so it opens no
// event loop and no box: failures are gathered and shown once the drag has
// ended, and progress is painted straight away.
#pragma once

#include "app/extract/ExtractEngine.h"

#include <QObject>
#include <QStringList>

#include <memory>

class IExtractHost;
class TDragOutRun;
class TVornFile;

class TDragOutControl : public QObject {
    Q_OBJECT
public:
    TDragOutControl(IExtractHost& host, QObject* parent);

    // A dropped drag's folder is removed this long after the drag (targets
    // move the items after it has ended); a cancelled one's at once.
    void SetLeftoverDelayMs(int delayMs) { FLeftoverDelayMs = delayMs; }
    // The state of a drag of the selected rows, taken now.
    std::shared_ptr<TDragOutRun> NewDragOutRun();
    // Drags the selected rows out (lsvMainStartDrag); returns when the drag ends.
    void StartDrag();
    void FinishDragOut(const std::shared_ptr<TDragOutRun>& run, bool dropped);
    // The drag's extraction into `folder`, inside a data request: runs to
    // its end without an event loop or a box; failures are gathered. False
    // when the archive has gone or another run is under way.
    bool dfsMainDrop(const TVornFile* archive, const QString& folder, const TExtractSource& source,
                     QStringList& failures);

private:
    IExtractHost& FHost;
    int FLeftoverDelayMs = 120000;
};
