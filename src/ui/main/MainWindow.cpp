// Start-up, shutdown, layout toggles and the About box of the main window.
#include "ui/main/MainWindow.h"

#include "app/settings/GenFunctions.h"
#include "app/browse/History.h"
#include "app/browse/OpenDialogFilter.h"
#include "app/settings/SettingsFile.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/extract/DragOut.h"
#include "ui/main/ErrorBox.h"
#include "ui/extract/ExtractRun.h"
#include "ui/extract/FormExtractDialog.h"
#include "ui/dialogs/FormOptions.h"
#include "ui/dialogs/FormProperties.h"
#include "ui/dialogs/FormSavePLC.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/filelist/ImageLists.h"
#include "viewers/ViewDispatch.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>

TfrmMain::TfrmMain(const TMainWindowOptions& options, QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowIcon(AppIcon());
    setContextMenuPolicy(Qt::NoContextMenu);
    FFileHistory = new THistory(this);
    FSession = std::make_unique<TBrowseSession>(*FFileHistory);
    CreateLayout();
    CreateActions();
    CreateMenus();
    CreateToolbar();
    CreatePopupMenu();
    const double scale = DesignScale(fontMetrics());
    resize(Scaled(696, scale), Scaled(480, scale));
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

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
    FExtractDialog = new TfrmExtractDialog(this);
    FOptionsDialog = new TfrmOptions(FFolderOptions, FSettingsFileName, GetAppFolder(), GetGamePath(), this);
    FSavePLCDialog = new TfrmSavePLC(this);
    FPropertiesDialog = new TfrmProperties(this);
    UpdateActions();
}

TfrmMain::~TfrmMain() {
    // A run under way stops after its entry, while the window is still whole.
    delete FExtractRun;
}

void TfrmMain::FormCreate(const TMainWindowOptions& options) {
    setWindowTitle("Pellory 2");
    FSettingsFileName = options.SettingsFileName.isEmpty() ? SettingsFilePath() : options.SettingsFileName;
    lblVornPath->setText("(No vorn open)");
    FOpenFilter = QString::fromLatin1(OpenDialogFilter);
    // Column captions are the model's header texts; sorting finds the order by them.
    FFileHistory->SetMaxItems(8);
    FFileHistory->LoadFromFile(FSettingsFileName, "history");
    {
        // Until the options dialog exists, its "Folders" keys are read here.
        const TSettingsFile settings(FSettingsFileName);
        FFolderOptions.Load(settings, GetAppFolder());
    }
    LoadPlugins(options.PluginFolder.isEmpty() ? GetAppFolder() + "plugins/" : options.PluginFolder);
    setAcceptDrops(true);
    FTempFolder = GetTempFolder();
    // Drag folders of runs that died are removed; those of running ones stay.
    RemoveStaleDragFolders(FTempFolder);
    for (const QString& argument : options.Arguments)
        if (QFileInfo(argument).isFile()) OpenFile(ExpandLongPath(argument));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (FSession->Busy()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmMain::FormClose() {
    FFileModel->ClearListing();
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

void TfrmMain::mniViewHideFolderViewClick(bool fromHeaderButton) {
    // The splitter handle hides with the pane it belongs to.
    pnlFolders->setVisible(fromHeaderButton ? false : pnlFolders->isHidden());
}

void TfrmMain::mniAboutClick() {
    TfrmAbout about(this);
    about.exec();
}

QAbstractItemView* TfrmMain::ListView() const {
    return FViewStyle == vsDetails ? static_cast<QAbstractItemView*>(lsvDetails)
                                   : static_cast<QAbstractItemView*>(lsvIcons);
}

QString TfrmMain::PathLabel() const { return lblVornPath->text(); }
