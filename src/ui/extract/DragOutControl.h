// Dragging file-list rows out of the window: a move-only drag whose files
// are extracted on worker threads from the moment it starts (see
// TExtractedDragFiles). Its data requests never extract and never run an
// event loop; the drop waits for the files (TDragReleaseWatch). After it:
// failures in one box, and a word to the user when a drop ended without
// the files arriving; a drag that ends without a drop stops the work and
// leaves nothing behind.
#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class IExtractHost;
class TDragOutRun;
class TExtractedDragFiles;

class TDragOutControl : public QObject {
    Q_OBJECT
public:
    TDragOutControl(IExtractHost& host, QObject* parent);

    // A dropped drag's folder is removed this long after the drag (targets
    // move the items after it has ended); a cancelled one's at once.
    void SetLeftoverDelayMs(int delayMs) { FLeftoverDelayMs = delayMs; }
    // A drag of the selected rows, taken now, its extraction under way.
    std::shared_ptr<TDragOutRun> NewDragOutRun();
    // Drags the selected rows out (lsvMainStartDrag); returns when the drag ends.
    void StartDrag();
    // QDrag::exec has returned; `moved`: the target took the drop.
    void FinishDragOut(const std::shared_ptr<TDragOutRun>& run, bool moved);

private:
    void ShowFailuresWhenDone(const std::shared_ptr<TExtractedDragFiles>& files);
    // After a drop that left the files where they were.
    void TellNotArrived();

    IExtractHost& FHost;
    int FLeftoverDelayMs = 120000;
};
