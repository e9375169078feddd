// The widgets of the main window, top to bottom: toolbar, path bar, folder
// pane beside the file list, status bar.
#include "ui/main/MainWindow.h"

#include "ui/browse/BrowsePanes.h"
#include "ui/extract/DragOutControl.h"
#include "ui/extract/ElidingLabel.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/extract/ExtractProgress.h"
#include "ui/extract/OpenWithControl.h"
#include "ui/find/FindBar.h"
#include "ui/main/CommandGuard.h"
#include "ui/main/MainActions.h"
#include "app/mount/MountManager.h"
#include "ui/mount/MountControl.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int FolderPaneWidth = 161;
constexpr int SplitterWidth = 4;
constexpr int StatusBarHeight = 19;
constexpr int StatusPanelWidth = 50;
}  // namespace

double DesignScale(const QFontMetrics& metrics) {
    // The widths were laid out for an 8-point font 5 pixels wide on average.
    return std::clamp(metrics.averageCharWidth() / 5.0, 1.0, 2.0);
}

int Scaled(int designPixels, double scale) { return static_cast<int>(designPixels * scale + 0.5); }

void TfrmMain::CreateLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* pathBar = new TPathBar(central);
    lblVornPath = pathBar->Label();
    column->addWidget(pathBar);

    sptMain = new QSplitter(Qt::Horizontal, central);
    sptMain->setObjectName("sptMain");
    sptMain->setHandleWidth(SplitterWidth);
    sptMain->setChildrenCollapsible(false);
    pnlFolders = new TFolderPane(sptMain);
    FFolderModel = pnlFolders->Model();
    trvFolders = pnlFolders->Tree();
    connect(pnlFolders, &TFolderPane::hideRequested, this,
            Guarded([this] { mniViewHideFolderViewClick(true); }));
    connect(trvFolders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(this, &TfrmMain::trvFoldersChange));
    // The file list with Find's field above it.
    pnlList = new QWidget(sptMain);
    pnlList->setObjectName("pnlList");
    auto* listColumn = new QVBoxLayout(pnlList);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    FList = new TFileListPane(DesignScale(fontMetrics()), pnlList);
    FFind = new TFindBar(
        *FSession, *FList, RegistryTypes(), [this](uint32_t folder) { FillFileList(folder); }, pnlList);
    listColumn->addWidget(FFind);
    listColumn->addWidget(FList, 1);
    sptMain->addWidget(pnlFolders);
    sptMain->addWidget(pnlList);
    sptMain->setStretchFactor(1, 1);
    sptMain->setSizes({Scaled(FolderPaneWidth, DesignScale(fontMetrics())), 1000});
    column->addWidget(sptMain, 1);
    setCentralWidget(central);

    statusBar()->setObjectName("stbMain");
    statusBar()->setFixedHeight(StatusBarHeight + 4);
    stbPanel = new TElidingLabel(statusBar());
    stbPanel->setMinimumWidth(StatusPanelWidth);
    statusBar()->addWidget(stbPanel, 1);
    FProgressPanel = new TExtractProgressPanel(statusBar());
    statusBar()->addPermanentWidget(FProgressPanel);
}

void TfrmMain::CreateParts() {
    FActions = new TMainActions(*this, *FList, pnlFolders, pnlList);
    FExtract = new TExtractCommand(*this, this);
    FDragOut = new TDragOutControl(*this, this);
    FOpenWith = new TOpenWithControl(*this, *FExtract, this);
    FMount = new TMountControl(*this, TMountControl::DefaultMounts(), this);
    FDragOut->SetMountLookup(
        [this](const QString& archivePath) { return FMount->MountPointOf(archivePath); });
}
