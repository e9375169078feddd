#include "ui/dragout/DragOutFiles.h"

#include "app/browse/ErrorText.h"
#include "app/extract/ExtractClient.h"
#include "app/extract/ExtractOptions.h"
#include "app/extract/ThrottledProgress.h"
#include "ui/shared/ErrorBox.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

// The engine's client on the worker: existing files are replaced without a
// question (the folder is new), failures are kept for after the drop.
class TExtractedDragFiles::TClient : public TThrottledProgressClient {
public:
    explicit TClient(TExtractedDragFiles& files) : FFiles(files) {}

    int AskOverwrite(const TOverwriteQuestion&) override { return oaYesToAll; }
    // Named by the path in the archive: the drag's folder is private.
    void ReportError(const TExtractFailure& failure) override {
        TExtractFailure named = failure;
        if (!named.ArchivePath.isEmpty()) named.TargetPath = named.ArchivePath;
        Fail(CantExtractText(named));
    }
    bool CancelRequested() override { return FFiles.FCancel; }

    void Fail(const QString& message) {
        const std::lock_guard<std::mutex> lock(FFiles.FMutex);
        FFiles.FFailures << message;
    }

protected:
    void SendProgress(const QString& status, const TExtractProgress& progress) override {
        emit FFiles.progressed(status, progress);
    }

private:
    TExtractedDragFiles& FFiles;
};

TExtractedDragFiles::TExtractedDragFiles(const QString& tempFolder, const QStringList& rowNames,
                                         TExtractInto extract)
    : FFolder(std::make_unique<TDragFolder>(tempFolder)),
      FNames(OfferedNames(rowNames)),
      FExtract(std::move(extract)) {
    // Progress crosses from the worker to the window's thread.
    qRegisterMetaType<TExtractProgress>();
}

TExtractedDragFiles::~TExtractedDragFiles() {
    FCancel = true;
    if (FThread) FThread->wait();
    // The folder goes with FFolder, after the worker has stopped writing.
}

void TExtractedDragFiles::Start() {
    if (!FFolder->IsValid()) {
        const std::lock_guard<std::mutex> lock(FMutex);
        FFinished = true;
        return;
    }
    FThread.reset(QThread::create([this] { Work(); }));
    FThread->start();
}

void TExtractedDragFiles::Work() {
    TClient client(*this);
    try {
        FExtract(FFolder->Path(), client);
    } catch (const std::exception& error) {
        // A damaged tree ends the run; what was written is still offered.
        client.Fail(WithFullStop(ExceptionText(error)));
    }
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FFinished = true;
    }
    FDone.notify_all();
    emit finished();
}

QList<QUrl> TExtractedDragFiles::Urls(bool dropSent) {
    if (!FFolder->IsValid()) return {};
    const QDir folder(FFolder->Path());
    QList<QUrl> urls;
    if (!dropSent && !Finished()) {
        // Hovering: the target looks at the list (some keep it for the
        // drop, so once the work is done the list below is the one given).
        for (const QString& name : FNames) urls << QUrl::fromLocalFile(folder.filePath(name));
        return urls;
    }
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FDone.wait(lock, [this] { return FFinished; });
    }
    // Only what was written is offered: a failed entry leaves no path for
    // the target to stumble over.
    for (const QString& name : FNames)
        if (QFileInfo::exists(folder.filePath(name))) urls << QUrl::fromLocalFile(folder.filePath(name));
    return urls;
}

QString TExtractedDragFiles::Folder() const { return FFolder->Path(); }

QStringList TExtractedDragFiles::ItemsLeft() const {
    QStringList left;
    const QDir folder(FFolder->Path());
    for (const QString& name : FNames)
        if (QFileInfo::exists(folder.filePath(name))) left << name;
    return left;
}

bool TExtractedDragFiles::Finished() const {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FFinished;
}

QStringList TExtractedDragFiles::TakeFailures() {
    const std::lock_guard<std::mutex> lock(FMutex);
    QStringList failures;
    failures.swap(FFailures);
    return failures;
}
