// The widgets of the main window, top to bottom: toolbar, path bar, folder
// pane beside the file list, status bar; and the
// menus, the toolbar and the pop-up menus, filled with the rooms' commands at
// the places they state.
#include "ui/main/MainWindow.h"

#include "ui/browse/BrowsePanes.h"
#include "ui/browse/PathLabel.h"
#include "ui/find/FindBar.h"
#include "ui/pictures/Thumbnails.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ElidingLabel.h"
#include "ui/shared/ExtractProgress.h"
#include "ui/shared/PopupBanner.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// These are sizes in design pixels at scale 1. FolderPaneWidth is multiplied by DesignScale before
// use.
constexpr int FolderPaneWidth = 161;
constexpr int SplitterWidth = 4;
constexpr int StatusBarHeight = 19;
constexpr int StatusPanelWidth = 50;
}  // namespace

double DesignScale(const QFontMetrics& metrics) {
    // The widths were laid out for an 8-point font 5 pixels wide on average.
    return std::clamp(metrics.averageCharWidth() / 5.0, 1.0, 2.0);
}

// Rounds to the nearest pixel for non-negative sizes; for example, 161 × 1.4 = 225.4 gives 225.
int Scaled(int designPixels, double scale) { return static_cast<int>(designPixels * scale + 0.5); }

// Builds the path bar above a splitter holding the folder pane and the list column, then the
// status bar. The pointers stored here, such as FFolderModel, trvFolders, FList, FFind, stbPanel
// and FProgressPanel, are used by the other main-window files.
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
    // The file list with Find's field above it.
    pnlList = new QWidget(sptMain);
    pnlList->setObjectName("pnlList");
    auto* listColumn = new QVBoxLayout(pnlList);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    // max ensures at least one thumbnail worker even when idealThreadCount reports less than one.
    const int thumbnailWorkers = std::max(1, QThread::idealThreadCount());
    FList = new TFileListPane(DesignScale(fontMetrics()), new TThumbnails(thumbnailWorkers), pnlList);
    FListPorts = std::make_unique<TFileListPorts>(*FList);
    FFind = new TFindBar(
        *FSession, *FListPorts, RegistryTypes(), [this](uint32_t folder) { FBrowser->ListFolderAgain(folder); },
        pnlList);
    listColumn->addWidget(FFind);
    listColumn->addWidget(FList, 1);
    sptMain->addWidget(pnlFolders);
    sptMain->addWidget(pnlList);
    sptMain->setStretchFactor(1, 1);
    // The folder pane starts at its scaled width. Because the list has the stretch factor, it
    // takes the rest of the width and any later growth.
    sptMain->setSizes({Scaled(FolderPaneWidth, DesignScale(fontMetrics())), 1000});
    column->addWidget(sptMain, 1);
    setCentralWidget(central);

    statusBar()->setObjectName("stbMain");
    // The bar is four pixels taller than the 19-pixel design height of its panel.
    statusBar()->setFixedHeight(StatusBarHeight + 4);
    stbPanel = new TElidingLabel(statusBar());
    stbPanel->setMinimumWidth(StatusPanelWidth);
    statusBar()->addWidget(stbPanel, 1);
    FProgressPanel = new TExtractProgressPanel(statusBar());
    statusBar()->addPermanentWidget(FProgressPanel);
}

// Creates the window's own two actions and gathers every owner's placed commands. It sorts them
// once and fills the menus, toolbar, both pop-ups and the list views' keys from that list. FList,
// FBrowser and FCommandOwners must be set before this runs.
void TfrmMain::PlaceCommands() {
    // The window's own commands: leaving it and showing its toolbar.
    mniExit = MakeAction(this, "mniExit", "&Exit", QKeySequence("Alt+F4"), "Exit this application");
    connect(mniExit, &QAction::triggered, this, Guarded([this] { close(); }));
    mniToolbar = MakeAction(this, "mniToolbar", "Toolbar", {}, "Show / Hide the toolbar");
    mniToolbar->setCheckable(true);
    connect(mniToolbar, &QAction::triggered, this, Guarded([this] { tbrMain->setVisible(tbrMain->isHidden()); }));
    std::vector<TPlacedCommand> commands = {{{TCommandMenu::File, 3, 0}, mniExit},
                                            {{TCommandMenu::View, 0, 1}, mniToolbar}};
    for (const ICommandOwner* owner : FCommandOwners)
        for (const TPlacedCommand& command : owner->Commands()) commands.push_back(command);
    SortByPlace(commands);

    const std::pair<const char*, TCommandMenu> menus[] = {{"&File", TCommandMenu::File},
                                                          {"Actions", TCommandMenu::Actions},
                                                          {"&View", TCommandMenu::View},
                                                          {"&Help", TCommandMenu::Help}};
    for (const auto& [caption, place] : menus) {
        QMenu* menu = menuBar()->addMenu(caption);
        FillWithCommands(menu, place, commands);
        // Only the View menu refreshes the toolbar's check mark and all enabled states when it
        // opens.
        if (place == TCommandMenu::View)
            connect(menu, &QMenu::aboutToShow, this, [this] {
                mniToolbar->setChecked(!tbrMain->isHidden());
                UpdateActions();
            });
    }

    tbrMain = addToolBar("Toolbar");
    tbrMain->setObjectName("tbrMain");
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setFixedHeight(52);
    tbrMain->setIconSize(QSize(24, 24));
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbrMain->setContextMenuPolicy(Qt::PreventContextMenu);
    FillWithCommands(tbrMain, TCommandMenu::Toolbar, commands);

    mnuPopupMain = new QMenu(this);
    mnuPopupMain->setObjectName("mnuPopupMain");
    mnuPopupMain->addAction(new TPopupBannerAction("Actions", mnuPopupMain));
    FillWithCommands(mnuPopupMain, TCommandMenu::ListPopup, commands);
    // Enabled states are recomputed before the list pop-up is shown.
    connect(mnuPopupMain, &QMenu::aboutToShow, this, &TfrmMain::UpdateActions);
    mnuPopupArchive = new QMenu(this);
    mnuPopupArchive->setObjectName("mnuPopupArchive");
    FillWithCommands(mnuPopupArchive, TCommandMenu::ArchivePopup, commands);
    // The archive pop-up is handed to FBrowser.
    FBrowser->SetNodePopup(mnuPopupArchive);
    // The pop-up's shortcuts work while the list has the focus.
    for (QAbstractItemView* view : FList->Views()) AddShortcuts(view, TCommandMenu::ListKeys, commands);
}

// Returns the text currently shown in the path bar's label.
QString TfrmMain::PathLabel() const { return lblVornPath->text(); }
