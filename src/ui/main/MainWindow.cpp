// The parts of the main window and their connections, the enabling of the
// commands, the status bar, closing the window and dropped files.
#include "ui/main/MainWindow.h"

#include "app/browse/History.h"
#include "app/mount/MountManager.h"
#include "ui/compare/CompareControl.h"
#include "ui/dialogs/DialogCommands.h"
#include "ui/dragout/DragOut.h"
#include "ui/dragout/DragOutControl.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/ListCommands.h"
#include "ui/find/FindBar.h"
#include "ui/game/GameControl.h"
#include "ui/main/CompareWiring.h"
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
    // A run under way stops after its entry, while the window is still whole.
    delete FExtract;
    FExtract = nullptr;
    // A comparison under way ends while the nodes it was given still exist.
    FCommandOwners.erase(std::remove(FCommandOwners.begin(), FCommandOwners.end(), FCompare), FCommandOwners.end());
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
    FGame = new TGameControl(this, GameServices());
    FBrowser->SetLayeredNodes(*FGame);
    FExtract->SetLayeredExtraction([this] { FGame->ExtractSelected(); });
    FOpenWith->SetLayeredSelection(*FGame);
    FFind->SetLayeredFind(*FGame);
    FDragOut->SetLayeredSelection(*FGame);
    FCompareNodes = std::make_unique<TWindowCompareNodes>(*FSession, *FBrowser, *FGame);
    FCompareListPlace = std::make_unique<TWindowCompareListPlace>(*FList);
    FCompare = new TCompareControl(this, *FCompareNodes, *FCompareListPlace, OpenEntryViewer);
    FDragOut->SetMountLookup([this](const QString& archivePath) { return FMount->MountPointOf(archivePath); });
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
    connect(FGame, &TGameControl::layeredViewReady, this, [this](TLayeredKey view) {
        FBrowser->AddLayeredNode(view, FGame->Caption(view), FGame->FolderPath(view), FGame->TakeFolderNodes(view));
    });
    FMount->SetLayeredFolderLookup([this] {
        const TLayeredKey view = FBrowser->CurrentLayered();
        return view ? FGame->FolderPath(view) : QString();
    });
    connect(FBrowser, &TBrowser::layeredClosing, this,
            [this](TLayeredKey view) { FMount->LayeredClosing(FGame->FolderPath(view)); });
    connect(FGame, &TGameControl::listingChanged, this, Guarded([this] { FBrowser->ListLayeredFolder(); }));
    connect(FFind, &TFindBar::shownChanged, this, &TfrmMain::UpdateActions);
    connect(FExtract, &TExtractCommand::extractionFinished, this, &TfrmMain::extractionFinished);
    // The differences stay in the list's place until a tree node is selected again.
    connect(FCompare, &TCompareControl::statusChanged, this, &TfrmMain::SetStatusText);
    connect(trvFolders->selectionModel(), &QItemSelectionModel::currentChanged, FCompare,
            [this] { FCompare->CloseDifferences(); });
    connect(trvFolders, &QTreeView::clicked, FCompare, [this] { FCompare->CloseDifferences(); });
}

TGameServices TfrmMain::GameServices() {
    TGameServices services;
    services.ShownFolder = [this] { return FList->Model()->Layered(); };
    services.SelectedRows = [this] { return FList->SelectedRows(); };
    services.StartExtraction = [this](std::function<std::vector<TPlannedArchive>()> planner,
                                      const QString& destination) {
        ExtractOptions options;
        options.TexturesAsPng = FBrowser->FolderOptions().ExtractTexturesAsPng;
        return FExtract->StartPlannedExtraction(std::move(planner), destination, options) != nullptr;
    };
    services.RunIdle = [this] { return FSession->RunState() == TRunState::Idle; };
    services.CurrentView = [this] { return FBrowser->CurrentLayered(); };
    services.ShowFound = [this](std::shared_ptr<const ILayeredFolder> found) {
        FListPorts->SetLayeredListing(std::move(found));
    };
    services.FoundAdded = [this] { FList->Model()->LayeredRowsAdded(); };
    return services;
}

void TfrmMain::UpdateActions() {
    const TCommandContext context{FSession->Status(), FList->Summary(FFind->Shown())};
    for (ICommandOwner* owner : FCommandOwners) owner->UpdateCommands(context);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (FSession->Extracting()) {
        event->ignore();
        return;
    }
    FBrowser->FormClose();
    event->accept();
}

void TfrmMain::SetRunState(TRunState state) {
    FSession->SetRunState(state);
    UpdateActions();
}

void TfrmMain::SetExtracting(bool extracting) { SetRunState(extracting ? TRunState::Extracting : TRunState::Idle); }

TExtractSource TfrmMain::ExtractSourceNow() const { return FList->ExtractSource(FSession->CurrentFolder()); }

bool TfrmMain::RowsSelected() const { return FList->SelectedRowCountUpTo(1) > 0; }

void TfrmMain::SetStatusText(const QString& text) { stbPanel->setText(text); }

QString TfrmMain::StatusText() const { return stbPanel->text(); }

void TfrmMain::RestoreStatusText() {
    // Find's results, of an archive or a layered node, say how many matched.
    const ILayeredFolder* layered = FList->Model()->Layered();
    if (ShowsResults() || (layered && layered->Found())) FFind->ShowFindStatus();
}

void TfrmMain::ShowExtractProgress(const QString& status, const TExtractProgress& progress, bool paintNow) {
    stbPanel->setText(status);
    FProgressPanel->Update(progress);
    if (!paintNow) return;
    // No event loop runs to lay out and paint: both now.
    FProgressPanel->layout()->activate();
    statusBar()->layout()->activate();
    statusBar()->repaint();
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
