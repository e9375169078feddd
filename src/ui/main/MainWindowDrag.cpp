// Dragging file-list rows out of the window: a move-only drag whose file
// URLs are extracted into the drag's own folder when a target first asks
// for them. The extraction runs inside that data request, so it opens no
// event loop and no box: failures are gathered and shown once the drag has
// ended, and progress is painted straight away.
#include "ui/main/MainWindow.h"

#include "ui/extract/DragOut.h"
#include "ui/main/ErrorBox.h"
#include "ui/extract/ExtractProgress.h"

#include "app/browse/ErrorText.h"

#include <QDrag>
#include <QPushButton>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScopedValueRollback>

namespace {
// Progress is painted at most this often during a drag's extraction.
constexpr int PaintIntervalMs = 150;

// The engine's client inside a data request: existing files are replaced
// without a question, failures are kept for later, and the status bar is
// painted now and then, since no event loop runs to paint it.
class TDragOutClient : public IExtractionClient {
public:
    TDragOutClient(TfrmMain& window, QStringList& failures) : FWindow(window), FFailures(failures) {}

    int AskOverwrite(const TOverwriteQuestion&) override { return oaYesToAll; }
    void ReportError(const TExtractFailure& failure) override { FFailures << CantExtractText(failure); }
    void SetStatusText(const QString& text) override { FStatus = text; }
    void ReportProgress(const TExtractProgress& progress) override {
        if (FClock.isValid() && FClock.elapsed() < PaintIntervalMs) return;
        FClock.start();
        FWindow.ShowExtractProgress(FStatus, progress, true);
    }

private:
    TfrmMain& FWindow;
    QStringList& FFailures;
    QString FStatus;
    QElapsedTimer FClock;
};

// The busy flag, the progress panel and the wait pointer for as long as a
// drag's extraction lasts, whatever way it ends.
class TDragBusyScope {
public:
    TDragBusyScope(TfrmMain& window, TExtractProgressPanel& panel) : FWindow(window), FPanel(panel) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FWindow.SetExtracting(true);
        FPanel.Start();
        // Nothing could deliver a click on Cancel before the run is over.
        FPanel.CancelButton()->setEnabled(false);
    }
    ~TDragBusyScope() {
        FPanel.Finish();
        FWindow.SetExtracting(false);
        QGuiApplication::restoreOverrideCursor();
        // Painted when the drag's loop, or the window's, next runs.
        FWindow.update();
    }

private:
    TfrmMain& FWindow;
    TExtractProgressPanel& FPanel;
};
}  // namespace

std::shared_ptr<TDragOutRun> TfrmMain::NewDragOutRun() {
    // The rows are taken when the drag starts: the drop extracts what was dragged.
    TExtractSource source = ExtractSourceNow();
    // Dragged results land flat where they are dropped, as listed rows do.
    for (TExtractRow& row : source.SelectedRows) row.FoundIn.reset();
    QStringList names;
    for (const TExtractRow& row : source.SelectedRows) names << row.Name;
    // A request may come after the window has gone.
    const QPointer<TfrmMain> window(this);
    const TVornFile* archive = FSession->Current();
    auto run = std::make_shared<TDragOutRun>(
        FTempFolder, names, [window, archive, source](const QString& folder, QStringList& failures) {
            return window && window->dfsMainDrop(archive, folder, source, failures);
        });
    run->ShowFailuresWith(this, [](const QStringList& failures) { ShowMessageList(failures); });
    return run;
}

void TfrmMain::lsvMainStartDrag() {
    if (!FSession->Current() || FSession->Busy() || FDraggingOut || SelectedRowCountUpTo(1) == 0) return;
    const std::shared_ptr<TDragOutRun> run = NewDragOutRun();
    // Qt deletes the drag, with its data, when it sees fit, which may be
    // before or after the target's last request; the run lives on.
    auto* drag = new QDrag(this);
    drag->setMimeData(new TDragOutMimeData(run));
    Qt::DropAction action;
    {
        const QScopedValueRollback<bool> dragging(FDraggingOut, true);
        action = drag->exec(Qt::MoveAction, Qt::MoveAction);
    }
    FinishDragOut(run, action == Qt::MoveAction);
}

void TfrmMain::FinishDragOut(const std::shared_ptr<TDragOutRun>& run, bool dropped) {
    run->DragEnded(dropped);
    if (dropped) RemoveFolderLater(run, this, DragLeftoverDelayMs);
}

bool TfrmMain::dfsMainDrop(const TVornFile* archive, const QString& folder, const TExtractSource& source,
                           QStringList& failures) {
    const int index = FSession->Archives().IndexOf(archive);
    if (index < 0 || FSession->Busy()) return false;
    ExtractOptions options;
    options.FolderNames = fnRelative;
    options.Overwrite = opYesToAll;
    options.Scope = esSelected;
    const TDragBusyScope busy(*this, *FProgressPanel);
    TDragOutClient client(*this, failures);
    try {
        TExtractor(FSession->Archives().At(index), client).ExtractEntries(folder, options, source);
    } catch (const std::exception& error) {
        // A damaged tree ends the run; what was written is still offered.
        failures << WithFullStop(ExceptionText(error));
    }
    SetStatusText(QString());
    return true;
}
