/*
 * Runs the extraction engine on a QThread and turns the engine's client calls into signals.
 * TClient is the engine's client on the worker. Its questions and failures go through
 * WaitForAnswer, which emits while holding FMutex and then blocks on FAnswered. It wakes when
 * Answer, called from the window's thread, stores a code, or when the destructor sets FStopping.
 * Work always ends by emitting finished, carrying the exception's text when one ended the run.
 */
#include "ui/extract/ExtractRun.h"

#include "app/browse/OpenArchives.h"
#include "app/extract/ThrottledProgress.h"
#include "archive/VornFile.h"
#include "ui/shared/ErrorBox.h"

#include <QThread>

// The engine's client on the worker thread.
class TExtractRun::TClient : public TThrottledProgressClient {
public:
    explicit TClient(TExtractRun& run) : FRun(run) {}

    // Returns the code the window passes to Answer, or oaNo if the run is being destroyed.
    int AskOverwrite(const TOverwriteQuestion& question) override {
        return FRun.WaitForAnswer([&] { emit FRun.overwriteAsked(question); });
    }
    void ReportError(const TExtractFailure& failure) override {
        FRun.WaitForAnswer([&] { emit FRun.entryFailed(failure); });
    }
    void ReportNotConverted(const TExtractFailure& notice) override { emit FRun.textureNotConverted(notice); }
    // The engine polls this atomic flag, which Cancel and the destructor set.
    bool CancelRequested() override { return FRun.FCancel; }

protected:
    void SendProgress(const QString& status, const TExtractProgress& progress) override {
        emit FRun.progressed(status, progress);
    }

private:
    TExtractRun& FRun;
};

TExtractRun::TExtractRun(std::unique_ptr<TVornFile> archive, const QString& destination,
                         const ExtractOptions& options, const TExtractSource& source, QObject* parent)
    : QObject(parent),
      FArchive(std::move(archive)),
      FDestination(destination),
      FOptions(options),
      FSource(source) {
    // Progress crosses from the worker to the window in queued calls.
    qRegisterMetaType<TExtractProgress>();
}

TExtractRun::TExtractRun(std::function<std::vector<TPlannedArchive>()> planner, const ExtractOptions& options,
                         QObject* parent)
    : QObject(parent), FOptions(options), FPlanner(std::move(planner)) {
    qRegisterMetaType<TExtractProgress>();
}

TExtractRun::~TExtractRun() {
    // A run that was never started has no worker to stop.
    if (!FThread) return;
    FCancel = true;
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        // Set under the lock, so a worker inside WaitForAnswer either sees it before asking or is
        // woken by the notify that follows.
        FStopping = true;
    }
    FAnswered.notify_all();
    FThread->wait();
}

void TExtractRun::Start() {
    FThread.reset(QThread::create([this] { Work(); }));
    FThread->start();
}

void TExtractRun::Work() {
    bool ok = false;
    QString error;
    try {
        TClient client(*this);
        if (FPlanner) {
            // The planner runs on the worker. Cancel is checked between archives, and each archive
            // is opened and released within its own turn.
            for (const TPlannedArchive& planned : FPlanner()) {
                if (FCancel) break;
                const std::unique_ptr<TVornFile> archive = OpenVornFile(planned.Path);
                TExtractor(*archive, client).Run(planned.Plan, FOptions);
            }
        } else {
            TExtractor(*FArchive, client).ExtractEntries(FDestination, FOptions, FSource);
        }
        ok = true;
    } catch (const std::exception& e) {
        error = ExceptionText(e);
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    emit finished(ok, error);
}

int TExtractRun::WaitForAnswer(const std::function<void()>& ask) {
    std::unique_lock<std::mutex> lock(FMutex);
    // Once stopping, no further question is emitted; the answer counts as No.
    if (FStopping) return oaNo;
    FAnswer.reset();
    // Emitted while the lock is held, so Answer blocks until wait releases the lock and the answer
    // can't be lost. The reset above keeps a stale answer from being taken for this question.
    ask();
    FAnswered.wait(lock, [this] { return FAnswer.has_value() || FStopping; });
    // Woken by FStopping with no answer, the result is oaNo.
    return FAnswer.value_or(oaNo);
}

void TExtractRun::Answer(int code) {
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FAnswer = code;
    }
    FAnswered.notify_all();
}
