// The files of one drag, extracted by a worker thread that starts with the
// drag into the drag's own folder under the temporary folder. A request
// while hovering is answered at once; one after the drop waits for what is
// left of the work, a plain wait on a condition the worker signals, never an
// event loop, so the target copies complete files. (The window holds the
// drop back until the work is done, so that wait is short or nothing.)
#pragma once

#include "ui/dragout/DragOut.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class IExtractionClient;
class QThread;
struct TExtractProgress;

class TExtractedDragFiles : public QObject, public IDraggedFiles {
    Q_OBJECT
public:
    // Extracts the dragged rows into `folder` on the worker, through
    // `client` (which gathers failures and tells when to stop). An
    // exception ends the run and counts as a failure.
    using TExtractInto = std::function<void(const QString& folder, IExtractionClient& client)>;

    TExtractedDragFiles(const QString& tempFolder, const QStringList& rowNames, TExtractInto extract);
    // Stops the worker after the piece under way, waits for it, and
    // removes the folder with whatever is left in it.
    ~TExtractedDragFiles() override;

    void Start();
    QList<QUrl> Urls(bool dropSent) override;
    bool Complete() const override { return Finished(); }

    QString Folder() const;
    // The offered items still in the folder (the target has not taken them).
    QStringList ItemsLeft() const;
    bool Finished() const;
    // The failure messages gathered so far, once.
    QStringList TakeFailures();

signals:
    // From the worker: a few times a second, and when the work is over.
    void progressed(const QString& status, const TExtractProgress& progress);
    void finished();

private:
    class TClient;
    void Work();

    std::unique_ptr<TDragFolder> FFolder;
    QStringList FNames;
    TExtractInto FExtract;
    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FCancel{false};
    mutable std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    QStringList FFailures;
};
