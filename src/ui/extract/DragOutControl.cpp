#include "ui/extract/DragOutControl.h"

#include "app/browse/ErrorText.h"
#include "ui/extract/DragOut.h"
#include "ui/extract/ExtractHost.h"
#include "ui/extract/ExtractProgress.h"
#include "ui/main/ErrorBox.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {
// Progress is painted at most this often during a drag's extraction.
constexpr int PaintIntervalMs = 150;

// The engine's client inside a data request: existing files are replaced
// without a question, failures are kept for later, and the status bar is
// painted now and then, since no event loop runs to paint it.
class TDragOutClient : public IExtractionClient {
public:
    TDragOutClient(IExtractHost& host, QStringList& failures) : FHost(host), FFailures(failures) {}

    int AskOverwrite(const TOverwriteQuestion&) override { return oaYesToAll; }
    void ReportError(const TExtractFailure& failure) override { FFailures << CantExtractText(failure); }
    void SetStatusText(const QString& text) override { FStatus = text; }
    void ReportProgress(const TExtractProgress& progress) override {
        if (FClock.isValid() && FClock.elapsed() < PaintIntervalMs) return;
        FClock.start();
        FHost.ShowExtractProgress(FStatus, progress, true);
    }

private:
    IExtractHost& FHost;
    QStringList& FFailures;
    QString FStatus;
    QElapsedTimer FClock;
};

// The run state, the progress panel and the wait pointer for as long as a
// drag's extraction lasts, whatever way it ends.
class TDragBusyScope {
public:
    explicit TDragBusyScope(IExtractHost& host) : FHost(host), FBefore(host.Session().RunState()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FHost.SetRunState(TRunState::Extracting);
        FHost.ProgressPanel().Start();
        // Nothing could deliver a click on Cancel before the run is over.
        FHost.ProgressPanel().CancelButton()->setEnabled(false);
    }
    ~TDragBusyScope() {
        FHost.ProgressPanel().Finish();
        FHost.SetRunState(FBefore);
        QGuiApplication::restoreOverrideCursor();
        // Painted when the drag's loop, or the window's, next runs.
        FHost.HostWindow()->update();
    }

private:
    IExtractHost& FHost;
    TRunState FBefore;
};
}  // namespace

TDragOutControl::TDragOutControl(IExtractHost& host, QObject* parent) : QObject(parent), FHost(host) {}

std::shared_ptr<TDragOutRun> TDragOutControl::NewDragOutRun() {
    // The rows are taken when the drag starts: the drop extracts what was dragged.
    TExtractSource source = FHost.ExtractSourceNow();
    // Dragged results land flat where they are dropped, as listed rows do.
    for (TExtractRow& row : source.SelectedRows) row.FoundIn.reset();
    QStringList names;
    for (const TExtractRow& row : source.SelectedRows) names << row.Name;
    // A request may come after the window has gone.
    const QPointer<TDragOutControl> control(this);
    const TVornFile* archive = FHost.Session().Current();
    auto run = std::make_shared<TDragOutRun>(
        FHost.TempFolder(), names, [control, archive, source](const QString& folder, QStringList& failures) {
            return control && control->dfsMainDrop(archive, folder, source, failures);
        });
    run->ShowFailuresWith(this, [](const QStringList& failures) { ShowMessageList(failures); });
    return run;
}

void TDragOutControl::StartDrag() {
    if (!FHost.Session().CanStartRun() || !FHost.RowsSelected()) return;
    const std::shared_ptr<TDragOutRun> run = NewDragOutRun();
    // Qt deletes the drag, with its data, when it sees fit, which may be
    // before or after the target's last request; the run lives on.
    auto* drag = new QDrag(FHost.HostWindow());
    drag->setMimeData(new TDragOutMimeData(run));
    FHost.SetRunState(TRunState::DraggingOut);
    const Qt::DropAction action = drag->exec(Qt::MoveAction, Qt::MoveAction);
    FHost.SetRunState(TRunState::Idle);
    FinishDragOut(run, action == Qt::MoveAction);
}

void TDragOutControl::FinishDragOut(const std::shared_ptr<TDragOutRun>& run, bool dropped) {
    run->DragEnded(dropped);
    if (dropped) RemoveFolderLater(run, this, FLeftoverDelayMs);
}

bool TDragOutControl::dfsMainDrop(const TVornFile* archive, const QString& folder,
                                  const TExtractSource& source, QStringList& failures) {
    TBrowseSession& session = FHost.Session();
    const int index = session.Archives().IndexOf(archive);
    const TRunState state = session.RunState();
    if (index < 0 || (state != TRunState::Idle && state != TRunState::DraggingOut)) return false;
    ExtractOptions options;
    options.FolderNames = fnRelative;
    options.Overwrite = opYesToAll;
    options.Scope = esSelected;
    const TDragBusyScope busy(FHost);
    TDragOutClient client(FHost, failures);
    try {
        TExtractor(session.Archives().At(index), client).ExtractEntries(folder, options, source);
    } catch (const std::exception& error) {
        // A damaged tree ends the run; what was written is still offered.
        failures << WithFullStop(ExceptionText(error));
    }
    FHost.SetStatusText(QString());
    return true;
}
