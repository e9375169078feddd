// The Extract command: the extract dialog, then one run of the extraction
// engine on a worker thread with the window answering its questions.
#include "ui/main/MainWindow.h"

#include "ui/main/ErrorBox.h"
#include "ui/extract/ExtractProgress.h"
#include "ui/extract/ExtractRun.h"
#include "ui/filelist/FileListModel.h"
#include "ui/extract/FormExtractDialog.h"
#include "ui/extract/FormOverwriteDlg.h"

#include "app/formats/NameDecoding.h"

#include <QLabel>
#include <QLayout>
#include <QStatusBar>

TExtractSource TfrmMain::ExtractSourceNow() const {
    TExtractSource source;
    source.CurrentFolder = FSession->CurrentFolder();
    source.RowCount = static_cast<size_t>(FFileModel->rowCount());
    for (int index : SelectedRows()) {
        const TVornChildItem& row = FFileModel->Row(index);
        source.SelectedRows.push_back({row.Offset, row.IconIndex, DecodeArchiveText(row.Name), {}});
        if (ShowsResults()) source.SelectedRows.back().FoundIn = FFileModel->FolderOf(index).Offset;
    }
    return source;
}

void TfrmMain::actExtractExecute() {
    if (!FSession->Current() || FSession->Busy() || FDraggingOut) return;
    FExtractDialog->SelectFolder(FFolderOptions.GetExtractFolder());
    if (SelectedRowCountUpTo(1) > 0)
        FExtractDialog->SetScope(esSelected);
    else
        FExtractDialog->SetScope(
            FSession->Current()->GetParentOffset(FSession->CurrentFolder()) == 0 ? esAll : esCurrentDir);
    if (FExtractDialog->exec() != QDialog::Accepted) return;
    // The dialog's loop may have let the archive go or another run start.
    if (!FSession->Current() || FSession->Busy()) return;
    StartExtraction(FExtractDialog->ResultPath, FExtractDialog->ResultOptions, ExtractSourceNow());
}

TExtractRun* TfrmMain::StartExtraction(const QString& destination, const ExtractOptions& options,
                                       const TExtractSource& source, bool rememberFolder) {
    if (!FSession->Current() || FSession->Busy()) return nullptr;
    // The run reads through a reader of its own: nothing the window does
    // with the archive meanwhile can reach the worker's reads.
    const QString path = FSession->Archives().PathAt(FSession->Archives().IndexOf(FSession->Current()));
    auto* run = new TExtractRun(OpenVornFile(path), destination, options, source, this);
    FExtractRun = run;
    // Queued: the worker waits for the answer, and the dialog and the box run
    // from the window's event loop, never inside another call of Qt.
    connect(
        run, &TExtractRun::overwriteAsked, this,
        [this, run](const TOverwriteQuestion& question) {
            TfrmOverwriteDlg dialog(this);
            dialog.SetQuestion(question);
            run->Answer(ToOverwriteAnswer(dialog.exec()));
        },
        Qt::QueuedConnection);
    connect(
        run, &TExtractRun::entryFailed, this,
        [run](const TExtractFailure& failure) {
            ShowMessageBox(CantExtractText(failure));
            run->Answer(0);
        },
        Qt::QueuedConnection);
    connect(run, &TExtractRun::progressed, this,
            [this](const QString& status, const TExtractProgress& progress) {
                ShowExtractProgress(status, progress, false);
            });
    connect(run, &TExtractRun::finished, this,
            [this, run, destination, rememberFolder](bool ok, const QString& error) {
                FExtractRun = nullptr;
                run->deleteLater();
                FProgressPanel->Finish();
                unsetCursor();
                SetExtracting(false);
                if (ok) {
                    SetStatusText(QString());
                    if (rememberFolder) FFolderOptions.RememberExtractFolder(destination);
                } else {
                    ShowErrorBox(error);
                }
                emit extractionFinished();
            });
    connect(FProgressPanel, &TExtractProgressPanel::cancelRequested, run, &TExtractRun::Cancel);
    // The window stays usable: the busy pointer, not the hourglass.
    setCursor(Qt::BusyCursor);
    SetExtracting(true);
    FProgressPanel->Start();
    run->Start();
    return run;
}

void TfrmMain::SetStatusText(const QString& text) { stbPanel->setText(text); }

QString TfrmMain::StatusText() const { return stbPanel->text(); }

void TfrmMain::ShowExtractProgress(const QString& status, const TExtractProgress& progress, bool paintNow) {
    stbPanel->setText(status);
    FProgressPanel->Update(progress);
    if (!paintNow) return;
    // No event loop runs to lay out and paint: both now.
    FProgressPanel->layout()->activate();
    statusBar()->layout()->activate();
    statusBar()->repaint();
}
