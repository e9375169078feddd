// Start-up, shutdown, the wiring of the parts, the enabling of the commands
// and the status bar of the main window.
#include "ui/main/MainWindow.h"

#include "app/browse/ActionRules.h"
#include "app/browse/History.h"
#include "app/browse/OpenDialogFilter.h"
#include "app/settings/FolderOptions.h"
#include "app/settings/GenFunctions.h"
#include "app/settings/ProgramNames.h"
#include "app/settings/SettingsFile.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/FormOptions.h"
#include "ui/dialogs/FormProperties.h"
#include "ui/dialogs/FormSavePLC.h"
#include "ui/extract/DragOut.h"
#include "ui/extract/DragOutControl.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/extract/ExtractProgress.h"
#include "ui/extract/OpenWithControl.h"
#include "ui/mount/MountControl.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileListPane.h"
#include "ui/pictures/Thumbnails.h"
#include "viewers/ImageFormatForm.h"
#include "ui/filelist/ImageLists.h"
#include "ui/find/FindBar.h"
#include "ui/main/CommandGuard.h"
#include "ui/main/ErrorBox.h"
#include "ui/main/MainActions.h"
#include "ui/main/ScreenFit.h"
#include "ui/browse/BrowsePanes.h"
#include "ui/browse/PathLabel.h"
#include "viewers/ViewDispatch.h"

#include <QTreeView>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

TfrmMain::TfrmMain(const TMainWindowOptions& options, QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowIcon(AppIcon());
    setContextMenuPolicy(Qt::NoContextMenu);
    FFileHistory = new THistory(this);
    FSession = std::make_unique<TBrowseSession>(*FFileHistory);
    CreateLayout();
    CreateParts();
    WireActions();
    const double scale = DesignScale(fontMetrics());
    PlaceOnScreen(this, QSize(Scaled(696, scale), Scaled(480, scale)));

    FFileHistory->IfExistsPlaceFirst = true;
    connect(FFileHistory, &THistory::changed, this, &TfrmMain::FileHistoryChange);
    FileHistoryChange();

    try {
        FormCreate(options);
    } catch (const std::exception& error) {
        // Start-up goes on; the steps after the failing one are skipped.
        ShowErrorBox(ExceptionText(error));
    }
    // The dialogs, once each; the options dialog reads the "Folders" keys
    // and looks up the game folder.
    FOptionsDialog = new TfrmOptions(FFolderOptions, FSettingsFileName, GetAppFolder(), GetGamePath(), this);
    FSavePLCDialog = new TfrmSavePLC(this);
    FPropertiesDialog = new TfrmProperties(this);
    UpdateActions();
}

TfrmMain::~TfrmMain() {
    // A run under way stops after its entry, while the window is still whole.
    delete FExtract;
    FExtract = nullptr;
    FList->Thumbnails().Stop();  // the archives go before the list's workers would
    TForm1::SetSaveFolderSource({});
}

void TfrmMain::FormCreate(const TMainWindowOptions& options) {
    setWindowTitle(CaptionName);
    FSettingsFileName = options.SettingsFileName.isEmpty() ? SettingsFilePath() : options.SettingsFileName;
    lblVornPath->setText("(No vorn open)");
    FOpenFilter = QString::fromLatin1(OpenDialogFilter);
    FFileHistory->SetMaxItems(8);
    FFileHistory->LoadFromFile(FSettingsFileName, "history");
    {
        // Until the options dialog exists, its "Folders" keys are read here.
        const TSettingsFile settings(FSettingsFileName);
        FFolderOptions.Load(settings, GetAppFolder());
    }
    // Save Picture As proposes where the Extract dialog would start.
    TForm1::SetSaveFolderSource([this] {
        return ProposedExtractFolder(FFolderOptions.GetExtractFolder(), GetAppFolder(), QDir::homePath());
    });
    LoadPlugins(options.PluginFolder.isEmpty() ? GetAppFolder() + "plugins/" : options.PluginFolder);
    setAcceptDrops(true);
    FTempFolder = GetTempFolder();
    // Drag folders of runs that died are removed; those of running ones stay.
    RemoveStaleDragFolders(FTempFolder);
    for (const QString& argument : options.Arguments)
        if (QFileInfo(argument).isFile()) OpenFile(ExpandLongPath(argument));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (FSession->Extracting()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmMain::FormClose() {
    FList->Model()->ClearListing();
    CloseAllArchives();
    try {
        FFileHistory->SaveToFile(FSettingsFileName, "history");
        TSettingsFile settings(FSettingsFileName);
        FFolderOptions.Save(settings);
    } catch (const std::exception& error) {
        // The archives are closed already: report the failed write and let
        // the window finish closing rather than leave it half shut down.
        ShowErrorBox(ExceptionText(error));
    }
}

void TfrmMain::WireActions() {
    TMainActions& a = *FActions;
    const auto on = [this](QAction* action, auto command) {
        connect(action, &QAction::triggered, this, Guarded(command));
    };
    on(a.mniOpenVorn, [this] { mniOpenVornClick(); });
    on(a.actSavePLC, [this] { actSavePLCExecute(); });
    on(a.actClose, [this] { CloseCurrentArchive(); });
    on(a.actCloseAll, [this] { CloseAllArchives(); });
    on(a.mniExit, [this] { close(); });
    on(a.actExtract, [this] { FExtract->actExtractExecute(); });
    on(a.popmniExtract, [this] { FExtract->actExtractExecute(); });
    on(a.actView, [this] { ActivateSelection(); });
    on(a.popmniView, [this] { ActivateSelection(); });
    on(a.actOpenWith, [this] { FOpenWith->OpenWithDefaultApplication(); });
    on(a.actOpenAsFolder, [this] { FMount->OpenAsFolder(); });
    // An archive node's pop-up menu, for the archive it belongs to.
    trvFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvFolders, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint& at) {
                const QModelIndex node = trvFolders->indexAt(at);
                if (!node.isValid() || node.parent().isValid()) return;
                trvFolders->setCurrentIndex(node);
                FActions->mnuPopupArchive->popup(trvFolders->viewport()->mapToGlobal(at));
            }));
    on(a.mniVornInfo, [this] { actVornInfoExecute(); });
    on(a.popmniProperties, [this] { popmniPropertiesClick(); });
    on(a.popmniOpenContainingFolder, [this] { OpenContainingFolder(); });
    on(a.mniSelectAll, [this] { FList->SelectAll(); });
    on(a.mniInvertSelection, [this] { FList->InvertSelection(); });
    on(a.actFind, [this] { FFind->ShowFind(); });
    on(a.actCloseFind, [this] { FFind->CloseFind(); });
    on(a.mniViewHideFolderView, [this] { mniViewHideFolderViewClick(false); });
    on(a.mniPreferences, [this] { mniPreferencesClick(); });
    on(a.mniAbout, [this] { mniAboutClick(); });
    connect(a.mnuPopupMain, &QMenu::aboutToShow, this, &TfrmMain::UpdateActions);

    connect(FList, &TFileListPane::activateRequested, this, Guarded([this] { ActivateSelection(); }));
    connect(FList, &TFileListPane::parentRequested, this, Guarded([this] { GoToParentFolder(); }));
    connect(FList, &TFileListPane::dragOutRequested, this, Guarded([this] { FDragOut->StartDrag(); }));
    connect(FList, &TFileListPane::columnClicked, this, Guarded([this](int column) { ColumnClick(column); }));
    connect(FList, &TFileListPane::contextMenuRequested, FActions, &TMainActions::PopupAt);
    connect(FList, &TFileListPane::selectionChanged, this, &TfrmMain::UpdateActions);
    connect(FFind, &TFindBar::statusChanged, this, &TfrmMain::SetStatusText);
    connect(FFind, &TFindBar::shownChanged, this, &TfrmMain::UpdateActions);
    connect(FExtract, &TExtractCommand::extractionFinished, this, &TfrmMain::extractionFinished);
}

void TfrmMain::UpdateActions() { FActions->Apply(ComputeActions(*FSession, FList->Summary(FFind->Shown()))); }

void TfrmMain::SetRunState(TRunState state) {
    FSession->SetRunState(state);
    UpdateActions();
}

void TfrmMain::SetExtracting(bool extracting) {
    SetRunState(extracting ? TRunState::Extracting : TRunState::Idle);
}

TExtractSource TfrmMain::ExtractSourceNow() const { return FList->ExtractSource(FSession->CurrentFolder()); }

bool TfrmMain::RowsSelected() const { return FList->SelectedRowCountUpTo(1) > 0; }

void TfrmMain::SetStatusText(const QString& text) { stbPanel->setText(text); }

QString TfrmMain::StatusText() const { return stbPanel->text(); }

void TfrmMain::RestoreStatusText() {
    if (ShowsResults()) FFind->ShowFindStatus();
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

void TfrmMain::FileHistoryChange() {
    FActions->ShowHistory(*FFileHistory, [this](int i) { OpenFile(FFileHistory->GetItem(i)); });
}

void TfrmMain::mniViewHideFolderViewClick(bool fromHeaderButton) {
    // The splitter handle hides with the pane it belongs to.
    pnlFolders->setVisible(fromHeaderButton ? false : pnlFolders->isHidden());
}

void TfrmMain::mniAboutClick() {
    TfrmAbout about(this);
    about.exec();
}

QString TfrmMain::PathLabel() const { return lblVornPath->text(); }
QMenu* TfrmMain::PopupMenu() const { return FActions->mnuPopupMain; }
QMenu* TfrmMain::ReopenMenu() const { return FActions->mniReopen; }
bool TfrmMain::ShowsResults() const { return FList->Model()->ShowsResults(); }
