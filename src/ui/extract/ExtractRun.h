// One run of the extraction engine on a worker thread, for the Extract
// command, so that the window stays responsive without an event loop of
// the run's own. The engine's questions and failures reach the window's
// thread as queued signals; the worker waits for the window's answer (the
// overwrite question's code, or the OK of a failure's box), so they come
// one at a time, in archive order. Status and progress come as signals a
// few times a second.
#pragma once

#include "app/extract/ExtractEngine.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;
class TVornFile;

class TExtractRun : public QObject {
    Q_OBJECT
public:
    // `archive` is the run's own reader: the worker is its only user, so
    // the window may go on reading, or even close, its own.
    TExtractRun(std::unique_ptr<TVornFile> archive, const QString& destination, const ExtractOptions& options,
                const TExtractSource& source, QObject* parent = nullptr);
    // A run of planned jobs on several archives, one after another, each
    // opened afresh: `planner` makes the plans on the worker first (what it
    // raises ends the run as an error).
    TExtractRun(std::function<std::vector<TPlannedArchive>()> planner, const ExtractOptions& options,
                QObject* parent = nullptr);
    // Stops the run after the entry under way (a waiting question counts
    // as No) and waits for the worker.
    ~TExtractRun() override;

    void Start();
    // Stops the run after the entry under way.
    void Cancel() { FCancel = true; }
    // Lets the worker go on: the answer to overwriteAsked, or any value
    // once entryFailed has been shown.
    void Answer(int code);

signals:
    void overwriteAsked(const TOverwriteQuestion& question);
    void entryFailed(const TExtractFailure& failure);
    // A texture written as stored because it failed the checks; the run
    // does not wait for it.
    void textureNotConverted(const TExtractFailure& notice);
    void progressed(const QString& status, const TExtractProgress& progress);
    // The run is over: `ok` after a normal end or a cancel, otherwise
    // `error` is the text of the error that ended it (a damaged tree).
    void finished(bool ok, const QString& error);

private:
    class TClient;

    void Work();
    // Emits through `ask` and waits for Answer (or the end of the run).
    int WaitForAnswer(const std::function<void()>& ask);

    std::unique_ptr<TVornFile> FArchive;
    QString FDestination;
    ExtractOptions FOptions;
    TExtractSource FSource;
    std::function<std::vector<TPlannedArchive>()> FPlanner;
    std::unique_ptr<QThread> FThread;
    std::atomic<bool> FCancel{false};
    std::mutex FMutex;
    std::condition_variable FAnswered;
    std::optional<int> FAnswer;
    bool FStopping = false;
};
