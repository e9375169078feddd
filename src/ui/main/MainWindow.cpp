// The parts of the main window and their connections, the enabling of the
// commands, the status bar, closing the window and dropped files.
#include "ui/main/MainWindow.h"

#include "app/browse/History.h"
#include "app/mount/MountManager.h"
#include "ui/compare/CompareControl.h"
#include "ui/compare/OpenNodes.h"
#include "ui/dialogs/DialogCommands.h"
#include "ui/dragout/DragOut.h"
#include "ui/dragout/DragOutControl.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/ListCommands.h"
#include "ui/find/FindBar.h"
#include "ui/game/GameControl.h"
#include "ui/mount/MountControl.h"
#include "ui/openwith/OpenWithControl.h"
#include "ui/pictures/Thumbnails.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ErrorBox.h"
#include "ui/shared/ExtractProgress.h"
#include "ui/shared/ImageLists.h"
#include "ui/shared/ScreenFit.h"
#include "viewers/ImageFormatForm.h"
#include "viewers/ViewDispatch.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QUrl>

TfrmMain::TfrmMain(const TMainWindowOptions& options, QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowIcon(AppIcon());
    setContextMenuPolicy(Qt::NoContextMenu);
    FFileHistory = new THistory(this);
    FSession = std::make_unique<TBrowseSession>(*FFileHistory);
    CreateLayout();
    CreateParts();
    PlaceCommands();
    ConnectParts();
    const double scale = DesignScale(fontMetrics());
    PlaceOnScreen(this, QSize(Scaled(696, scale), Scaled(480, scale)));
    try {
        FBrowser->FormCreate(options);
    } catch (const std::exception& error) {
        // Start-up goes on; the steps after the failing one are skipped.
        ShowErrorBox(ExceptionText(error));
    }
    FDialogs->CreateDialogs(FBrowser->FolderOptions(), FBrowser->SettingsFileName());
    UpdateActions();
}

TfrmMain::~TfrmMain() {
    FCommandOwners.clear();  // no command is enabled again while the parts go
    // A run under way stops after its entry, while the window is still whole.
    delete FExtract;
    FExtract = nullptr;
    // A comparison under way ends while the nodes it was given still exist.
    delete FCompare;
    FCompare = nullptr;
    FList->Thumbnails().Stop();  // the archives go before the list's workers would
    TForm1::SetSaveFolderSource({});
}

void TfrmMain::CreateParts() {
    FBrowser = new TBrowser(*FSession, *FFileHistory, *pnlFolders, *lblVornPath, *FListPorts, *this);
    FBrowser->SetFind(*FFind);
    FListCommands = new TListCommands(*FList, this);
    FExtract = new TExtractCommand(*this, this);
    FDragOut = new TDragOutControl(*this, this);
    FOpenWith = new TOpenWithControl(*this, *FExtract, this);
    FMount = new TMountControl(*this, TMountControl::DefaultMounts(), this);
    FDialogs = new TDialogCommands(*FSession, *FListPorts, *this);
    FGame = new TGameControl(this, *FSession, *FBrowser, *FListPorts, *FExtract);
    FBrowser->SetLayeredNodes(*FGame);
    FExtract->SetLayeredExtraction([this] { FGame->ExtractSelected(); });
    FOpenWith->SetLayeredSelection(*FGame);
    FFind->SetLayeredFind(*FGame);
    FDragOut->SetLayeredSelection(*FGame);
    auto nodes = std::make_unique<TOpenNodes>(*FSession, *FBrowser, *FGame);
    FCompare = new TCompareControl(this, std::move(nodes), *FListPorts, OpenEntryViewer);
    FDragOut->SetMountLookup([this](const QString& archivePath) { return FMount->MountPointOf(archivePath); });
    FMount->SetLayeredFolderLookup([this] { return FBrowser->CurrentLayeredFolder(); });
    FCommandOwners = {FBrowser, FListCommands, FFind, FExtract, FOpenWith, FMount, FDialogs, FGame, FCompare};
    // Told of a close in this order: no search reads the closing archive,
    // then its rows, tree node and thumbnails go, then its mount.
    FSession->AddObserver(*FFind);
    FSession->AddObserver(*FBrowser);
    FSession->AddObserver(*FMount);
}

void TfrmMain::ConnectParts() {
    connect(FBrowser, &TBrowser::currentChanged, this, &TfrmMain::UpdateActions);
    connect(FList, &TFileListPane::activateRequested, FBrowser,
            Guarded([this] { FBrowser->ActivateSelection(); }));
    connect(FList, &TFileListPane::parentRequested, FBrowser,
            Guarded([this] { FBrowser->GoToParentFolder(); }));
    connect(FList, &TFileListPane::columnClicked, FBrowser,
            Guarded([this](int column) { FBrowser->ColumnClick(column); }));
    connect(FList, &TFileListPane::dragOutRequested, this, Guarded([this] { FDragOut->StartDrag(); }));
    connect(FList, &TFileListPane::contextMenuRequested, mnuPopupMain,
            [this](const QPoint& at) { mnuPopupMain->popup(at); });
    connect(FList, &TFileListPane::selectionChanged, this, &TfrmMain::UpdateActions);
    connect(FFind, &TFindBar::statusChanged, this, &TfrmMain::SetStatusText);
    connect(FGame, &TGameControl::statusChanged, this, &TfrmMain::SetStatusText);
    connect(FBrowser, &TBrowser::layeredClosing, FMount, &TMountControl::LayeredClosing);
    connect(FFind, &TFindBar::shownChanged, this, &TfrmMain::UpdateActions);
    connect(FExtract, &TExtractCommand::extractionFinished, this, &TfrmMain::extractionFinished);
    connect(FCompare, &TCompareControl::statusChanged, this, &TfrmMain::SetStatusText);
    FCompare->CloseWhenSelected(*trvFolders);
}

void TfrmMain::UpdateActions() {
    const TCommandContext context{FSession->Status(), FList->Summary(FFind->Shown())};
    for (ICommandOwner* owner : FCommandOwners) owner->UpdateCommands(context);
}

void TfrmMain::closeEvent(QCloseEvent* event) { event->setAccepted(FBrowser->FormClose()); }

void TfrmMain::SetRunState(TRunState state) {
    FSession->SetRunState(state);
    UpdateActions();
}

void TfrmMain::SetExtracting(bool extracting) { SetRunState(extracting ? TRunState::Extracting : TRunState::Idle); }

TExtractSource TfrmMain::ExtractSourceNow() const { return FList->ExtractSource(FSession->CurrentFolder()); }

bool TfrmMain::RowsSelected() const { return FList->SelectedRowCountUpTo(1) > 0; }

void TfrmMain::SetStatusText(const QString& text) { stbPanel->setText(text); }

QString TfrmMain::StatusText() const { return stbPanel->text(); }

void TfrmMain::RestoreStatusText() { FFind->RestoreFindStatus(); }

void TfrmMain::ShowExtractProgress(const QString& status, const TExtractProgress& progress, bool paintNow) {
    stbPanel->setText(status);
    FProgressPanel->Update(progress);
    if (paintNow) FProgressPanel->PaintNow();
}

bool TfrmMain::ShowsResults() const { return FList->Model()->ShowsResults(); }

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Rows dragged out of this program are no archives to open.
    if (event->mimeData()->hasUrls() && !IsDragOutData(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    if (IsDragOutData(event->mimeData())) return;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // Opened once the drop has been delivered: the source is not kept
    // waiting, and no box opens inside the drop.
    QMetaObject::invokeMethod(
        this, [this, paths] { RunCommand([&] { FBrowser->DropFiles(paths); }); }, Qt::QueuedConnection);
}
