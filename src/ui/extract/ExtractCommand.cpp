/*
 * Runs the Extract command and starts extraction runs. The two actions open the dialog, which is
 * made once and reused, and a run starts only when the user accepts it. Each Start entry point
 * builds a TExtractRun in one of three ways: on the current archive, on an archive named by path,
 * or from a planner. It then hands the run to Run. Run connects the run's queued questions,
 * failures, texture notices, progress and end to the window, sets the run state and busy pointer,
 * and starts the worker. FRun holds the run from Run until its finished handler clears it.
 */
#include "ui/extract/ExtractCommand.h"

#include "app/extract/ExtractRules.h"
#include "app/settings/FolderOptions.h"
#include "app/settings/GenFunctions.h"
#include "ui/shared/ExtractHost.h"
#include "ui/shared/ExtractProgress.h"
#include "ui/extract/ExtractRun.h"
#include "ui/extract/FormExtractDialog.h"
#include "ui/extract/FormOverwriteDlg.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ErrorBox.h"
#include "ui/shared/ImageLists.h"

#include <QAction>

#include <QCheckBox>
#include <QDir>

#include <memory>

// Used in place of CantExtractText by Run's failure box when the run writes into a folder of its
// own (Open With).
QString CantExtractEntryText(const TExtractFailure& failure) {
    return QStringLiteral("Can't extract: ") + failure.ArchivePath + QStringLiteral("\r\nError: ") +
           failure.Message;
}

// One line per texture. Run collects these lines during the run and shows them together after it
// ends.
QString NotConvertedText(const TExtractFailure& notice) {
    return notice.ArchivePath + QStringLiteral(": kept as stored, not converted to PNG: ") + notice.Message;
}

// The dialog is parented to the host window and kept for the command's life, so each showing
// starts from what the user last left in it.
TExtractCommand::TExtractCommand(IExtractHost& host, QObject* parent)
    : QObject(parent), FHost(host), FDialog(new TfrmExtractDialog(host.HostWindow())) {
    actExtract = MakeAction(this, "actExtract", "Extract", QKeySequence("Shift+E"), "Extract file(s)");
    actExtract->setIcon(ToolbarIcon("extract"));
    popmniExtract = MakeAction(this, "popmniExtract", "Extract", QKeySequence("Ctrl+E"));
    // Both actions run the same handler; they differ only in shortcut and placement.
    for (QAction* action : {actExtract, popmniExtract})
        connect(action, &QAction::triggered, this, Guarded([this] { actExtractExecute(); }));
}

// Places actExtract in the Actions menu and on the toolbar, and popmniExtract in the list's pop-up
// and among the list's keys.
std::vector<TPlacedCommand> TExtractCommand::Commands() const {
    return {{{TCommandMenu::Actions, 0, 0}, actExtract},
            {{TCommandMenu::Toolbar, 1, 0}, actExtract},
            {{TCommandMenu::ListPopup, 0, 2}, popmniExtract},
            {{TCommandMenu::ListKeys}, popmniExtract}};
}

// The two actions are enabled separately, from the two states ExtractCommandRules derives from the
// context.
void TExtractCommand::UpdateCommands(const TCommandContext& context) {
    const TExtractCommandStates states = ExtractCommandRules(context);
    actExtract->setEnabled(states.Extract);
    popmniExtract->setEnabled(states.PopupExtract);
}

// FRun is non-null only while a run is under way, because the finished handler clears it. Deleting
// it runs TExtractRun's destructor, which cancels the run and waits for the worker.
TExtractCommand::~TExtractCommand() { delete FRun; }

void TExtractCommand::actExtractExecute() {
    TBrowseSession& session = FHost.Session();
    // On a layered node the lent extraction takes the dialog's place. If none has been set,
    // Extract does nothing there.
    if (session.Status().LayeredNode) {
        if (FLayeredExtraction) FLayeredExtraction();
        return;
    }
    // Checked before the dialog is shown so that a run can't be asked for when none may start.
    if (!session.CanStartRun()) return;
    // The remembered folder stays as the options keep it; the dialog starts
    // in the nearest folder of it that exists.
    FDialog->SelectFolder(
        ProposedExtractFolder(FHost.FolderOptions().GetExtractFolder(), GetAppFolder(), QDir::homePath()));
    // Selected rows pick Selected. Otherwise a parent offset of 0 for the current folder picks
    // All, and any other offset picks Current Dir.
    if (FHost.RowsSelected())
        FDialog->SetScope(esSelected);
    else
        FDialog->SetScope(session.Current()->GetParentOffset(session.CurrentFolder()) == 0 ? esAll
                                                                                           : esCurrentDir);
    // The PNG choice is seeded from the folder options and written back only when the dialog is
    // accepted, even if the run then can't start.
    FDialog->chkTexturesAsPng->setChecked(FHost.FolderOptions().ExtractTexturesAsPng);
    if (FDialog->exec() != QDialog::Accepted) return;
    FHost.FolderOptions().ExtractTexturesAsPng = FDialog->ResultOptions.TexturesAsPng;
    // The dialog's loop may have let the archive go or another run start.
    if (!session.CanStartRun()) return;
    // The source is taken after the dialog closes, so it reflects the selection as it is at that
    // moment.
    StartExtraction(FDialog->ResultPath, FDialog->ResultOptions, FHost.ExtractSourceNow());
}

// Null when the session refuses a run. Otherwise the run gets a reader of its own, opened afresh
// from the current archive's path, and is parented to the command.
TExtractRun* TExtractCommand::StartExtraction(const QString& destination, const ExtractOptions& options,
                                              const TExtractSource& source, bool rememberFolder,
                                              TRunState state,
                                              const std::function<void(TExtractRun&)>& beforeStart) {
    TBrowseSession& session = FHost.Session();
    if (!session.CanStartRun()) return nullptr;
    auto* run = new TExtractRun(OpenVornFile(session.CurrentPath()), destination, options, source, this);
    return Run(run, destination, rememberFolder, state, beforeStart);
}

namespace {
// Connects `watch` to a run before its worker starts.
std::function<void(TExtractRun&)> WatchConnector(const TExtractWatch& watch) {
    // The watch is copied into the connector. Each handler is connected only when it is set, with
    // watch.Context as receiver, so Qt drops the connection if that object is destroyed. The
    // finished handler receives ok only; the error text is left out.
    return [watch](TExtractRun& run) {
        if (watch.EntryFailed) QObject::connect(&run, &TExtractRun::entryFailed, watch.Context, watch.EntryFailed);
        if (watch.Finished)
            QObject::connect(&run, &TExtractRun::finished, watch.Context,
                             [finished = watch.Finished](bool ok, const QString&) { finished(ok); });
    };
}
}  // namespace

// Open With runs never become the next run's suggested folder.
bool TExtractCommand::StartExtractRun(const QString& destination, const ExtractOptions& options,
                                      const TExtractSource& source, TRunState state,
                                      const TExtractWatch& watch) {
    return StartExtraction(destination, options, source, false, state, WatchConnector(watch)) != nullptr;
}

// Checks the run state rather than CanStartRun, because a planned run opens its own archives and
// needs no current one.
bool TExtractCommand::StartPlannedRun(std::function<std::vector<TPlannedArchive>()> planner,
                                      const QString& destination, const ExtractOptions& options, TRunState state,
                                      const TExtractWatch& watch) {
    if (FHost.Session().RunState() != TRunState::Idle) return false;
    auto* run = new TExtractRun(std::move(planner), options, this);
    return Run(run, destination, false, state, WatchConnector(watch)) != nullptr;
}

// Like StartExtraction, but on archivePath, with the folder remembered and no caller handlers.
TExtractRun* TExtractCommand::StartExtractionOf(const QString& archivePath, const QString& destination,
                                                const ExtractOptions& options, const TExtractSource& source) {
    if (FHost.Session().RunState() != TRunState::Idle) return nullptr;
    auto* run = new TExtractRun(OpenVornFile(archivePath), destination, options, source, this);
    return Run(run, destination, true, TRunState::Extracting, {});
}

bool TExtractCommand::StartPlannedExtract(std::function<std::vector<TPlannedArchive>()> planner,
                                          const QString& destination) {
    if (FHost.Session().RunState() != TRunState::Idle) return false;
    // Default options, apart from the PNG choice, which comes from the folder options.
    ExtractOptions options;
    options.TexturesAsPng = FHost.FolderOptions().ExtractTexturesAsPng;
    auto* run = new TExtractRun(std::move(planner), options, this);
    return Run(run, destination, true, TRunState::Extracting, {}) != nullptr;
}

TExtractRun* TExtractCommand::Run(TExtractRun* run, const QString& destination, bool rememberFolder,
                                  TRunState state, const std::function<void(TExtractRun&)>& beforeStart) {
    // The run reads through a reader of its own: nothing the window does
    // with the archive meanwhile can reach the worker's reads.
    QWidget* window = FHost.HostWindow();
    // Set before anything else, so the destructor can reach a run that has not yet finished.
    FRun = run;
    // Queued: the worker waits for the answer, and the dialog and the box run
    // from the window's event loop, never inside another call of Qt.
    connect(
        run, &TExtractRun::overwriteAsked, this,
        [window, run](const TOverwriteQuestion& question) {
            // A fresh modal dialog for each question, on the window's thread. Its exec result is
            // mapped to the code the blocked worker is waiting for.
            TfrmOverwriteDlg dialog(window);
            dialog.SetQuestion(question);
            run->Answer(ToOverwriteAnswer(dialog.exec()));
        },
        Qt::QueuedConnection);
    // A folder of the run's own (Open With) means nothing to the user.
    const bool privateFolder = state == TRunState::OpeningWith;
    connect(
        run, &TExtractRun::entryFailed, this,
        [run, privateFolder](const TExtractFailure& failure) {
            ShowMessageBox(privateFolder ? CantExtractEntryText(failure) : CantExtractText(failure));
            // The worker waits until the box is closed; the value passed is not used.
            run->Answer(0);
        },
        Qt::QueuedConnection);
    // Textures written as stored are told once the run is over, in one list.
    auto notConverted = std::make_shared<QStringList>();
    connect(run, &TExtractRun::textureNotConverted, this, [notConverted](const TExtractFailure& notice) {
        notConverted->append(NotConvertedText(notice));
    });
    connect(run, &TExtractRun::progressed, this,
            [this](const QString& status, const TExtractProgress& progress) {
                FHost.ShowExtractProgress(status, progress, false);
            });
    connect(run, &TExtractRun::finished, this,
            [this, window, run, destination, rememberFolder, notConverted](bool ok, const QString& error) {
                // Cleared first so the command's destructor can't delete a run already handed to
                // deleteLater. deleteLater is used because the run's destructor waits for its
                // worker thread.
                FRun = nullptr;
                run->deleteLater();
                FHost.ProgressPanel().Finish();
                window->unsetCursor();
                FHost.SetRunState(TRunState::Idle);
                if (ok) {
                    FHost.SetStatusText(QString());
                    // The destination is remembered only after a good end, and only when the
                    // caller asked for it.
                    if (rememberFolder) FHost.FolderOptions().RememberExtractFolder(destination);
                } else {
                    ShowErrorBox(error);
                }
                // Shown after any error box, so a run that failed partway still reports the
                // textures it kept as stored.
                if (!notConverted->isEmpty()) ShowMessageList(*notConverted);
                emit extractionFinished();
            });
    // Cancel reaches the run directly. The connection goes away when the run is deleted.
    connect(&FHost.ProgressPanel(), &TExtractProgressPanel::cancelRequested, run, &TExtractRun::Cancel);
    // The window stays usable: the busy pointer, not the hourglass.
    window->setCursor(Qt::BusyCursor);
    // The state and panel are set before the worker starts, so the first progress signal finds
    // them ready.
    FHost.SetRunState(state);
    FHost.ProgressPanel().Start();
    // Called before Start, so none of the worker's signals can come before the caller's handlers
    // are connected.
    if (beforeStart) beforeStart(*run);
    run->Start();
    return run;
}
