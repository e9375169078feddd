// Menus, toolbar, the file list's pop-up menu, and the rules that enable
// them. Enabled states are recomputed whenever the state they depend on
// changes: the current archive, the selection, the rows, the busy flag.
#include "ui/main/MainWindow.h"

#include "ui/main/CommandGuard.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/filelist/ImageLists.h"
#include "ui/main/PopupBanner.h"

#include <QActionGroup>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {
// Builds one QAction owned by owner. The objectName is set from Latin-1 so the action can be found
// by that name later. The default empty shortcut and hint leave an action with no key and no
// status tip, as with actSavePLC's shortcut or mniAbout's hint.
QAction* MakeAction(QObject* owner, const char* objectName, const QString& caption,
                    const QKeySequence& shortcut = {}, const QString& hint = {}) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(shortcut);
    action->setStatusTip(hint);
    return action;
}
}  // namespace

// Creates every main-window action and connects each trigger through Guarded. This must run before
// CreateMenus, CreateToolbar and CreatePopupMenu, which only place these pointers. It must also
// run after pnlList exists, because the Escape action is added to pnlList.
void TfrmMain::CreateActions() {
    mniOpenVorn =
        MakeAction(this, "mniOpenVorn", "&Open", QKeySequence("Ctrl+O"), "Open an existing vorn file.");
    mniOpenVorn->setIcon(ToolbarIcon("open"));
    connect(mniOpenVorn, &QAction::triggered, this, Guarded(this, &TfrmMain::mniOpenVornClick));
    actSavePLC = MakeAction(this, "actSavePLC", "Save PLC", {}, "Save a list of vorn files for easy access");
    connect(actSavePLC, &QAction::triggered, this, Guarded(this, &TfrmMain::actSavePLCExecute));
    actClose = MakeAction(this, "actClose", "&Close", QKeySequence("Ctrl+F4"), "Close active vorn");
    actClose->setIcon(ToolbarIcon("close"));
    connect(actClose, &QAction::triggered, this, Guarded([this] { CloseCurrentArchive(); }));
    actCloseAll = MakeAction(this, "actCloseAll", "Close &All", {}, "Close all open vorns");
    connect(actCloseAll, &QAction::triggered, this, Guarded([this] { CloseAllArchives(); }));
    mniExit = MakeAction(this, "mniExit", "&Exit", QKeySequence("Alt+F4"), "Exit this application");
    connect(mniExit, &QAction::triggered, this, Guarded([this] { close(); }));

    actExtract = MakeAction(this, "actExtract", "Extract", QKeySequence("Shift+E"), "Extract file(s)");
    actExtract->setIcon(ToolbarIcon("extract"));
    connect(actExtract, &QAction::triggered, this, Guarded(this, &TfrmMain::actExtractExecute));
    actView = MakeAction(this, "actView", "View", QKeySequence("Shift+V"), "View selected file");
    actView->setIcon(ToolbarIcon("view"));
    connect(actView, &QAction::triggered, this, Guarded([this] { ActivateSelection(); }));
    actOpenWith =
        MakeAction(this, "actOpenWith", "Open &With Default Application", QKeySequence("Shift+Return"),
                   "Open the selected files with the desktop's application for their type");
    // setShortcuts replaces the single key given to MakeAction, so both the main Return key and
    // the keypad Enter key open files.
    actOpenWith->setShortcuts({QKeySequence("Shift+Return"), QKeySequence("Shift+Enter")});
    connect(actOpenWith, &QAction::triggered, this, Guarded([this] { OpenWithDefaultApplication(); }));
    mniVornInfo = MakeAction(this, "mniVornInfo", "Vorn Info", QKeySequence("F1"),
                             "View detailed information about the active vorn");
    connect(mniVornInfo, &QAction::triggered, this, Guarded(this, &TfrmMain::actVornInfoExecute));
    mniSelectAll = MakeAction(this, "mniSelectAll", "Select All", QKeySequence("Ctrl+A"));
    connect(mniSelectAll, &QAction::triggered, this, Guarded([this] { SelectAll(); }));
    mniInvertSelection =
        MakeAction(this, "mniInvertSelection", "Invert Selection", QKeySequence("Ctrl+Shift+I"));
    connect(mniInvertSelection, &QAction::triggered, this, Guarded([this] { InvertSelection(); }));

    actFind = MakeAction(this, "actFind", "&Find...", QKeySequence::Find,
                         "Find entries by name in every folder of the active vorn");
    connect(actFind, &QAction::triggered, this, Guarded([this] { ShowFind(); }));
    actCloseFind = MakeAction(this, "actCloseFind", "Close Find", QKeySequence(Qt::Key_Escape));
    // This scoping makes Escape work only while the focus is inside pnlList, so the key is not
    // taken from the rest of the window.
    actCloseFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actCloseFind, &QAction::triggered, this, Guarded([this] { CloseFind(); }));
    pnlList->addAction(actCloseFind);  // Escape leaves Find from the field and from the results

    mniViewHideFolderView = MakeAction(this, "mniViewHideFolderView", "Folder tree", QKeySequence("F4"),
                                       "Show / Hide the folder tree");
    // The check mark is not read on trigger: the handler is always called with false, and
    // mniViewClick sets the mark again from pnlFolders when the View menu opens.
    mniViewHideFolderView->setCheckable(true);
    connect(mniViewHideFolderView, &QAction::triggered, this,
            Guarded([this] { mniViewHideFolderViewClick(false); }));
    mniToolbar = MakeAction(this, "mniToolbar", "Toolbar", {}, "Show / Hide the toolbar");
    mniToolbar->setCheckable(true);
    // This toggles by the toolbar's current visibility, not by the action's checked flag. A
    // toolbar hidden some other way is still shown on the next click.
    connect(mniToolbar, &QAction::triggered, this,
            Guarded([this] { tbrMain->setVisible(tbrMain->isHidden()); }));
    mniPreferences =
        MakeAction(this, "mniPreferences", "Options", {}, "Change various options for this application");
    connect(mniPreferences, &QAction::triggered, this, Guarded(this, &TfrmMain::mniPreferencesClick));
    mniAbout = MakeAction(this, "mniAbout", "About");
    connect(mniAbout, &QAction::triggered, this, Guarded(this, &TfrmMain::mniAboutClick));

    // A click on the style button cycles through the styles, while its drop-down mnuViewStyle
    // picks one directly.
    tbnViewStyle = MakeAction(this, "tbnViewStyle", "Style", {}, "Change the style of the listview");
    tbnViewStyle->setIcon(ToolbarIcon("style"));
    connect(tbnViewStyle, &QAction::triggered, this, Guarded([this] { CycleViewStyle(); }));
    mnuViewStyle = new QMenu(this);
    mnuViewStyle->setObjectName("mnuViewStyle");
    // The group makes the four style items exclusive, so checking one unchecks the others.
    FViewStyleGroup = new QActionGroup(this);
    // A caption's index is the style number stored as the item's data and passed to SetViewStyle;
    // for example, "List" is 2. FViewStyleItems uses the same index, so this order must match the
    // values of FViewStyle.
    const char* const styleCaptions[4] = {"Big Icons", "Small Icons", "List", "Details"};
    for (int style = 0; style < 4; ++style) {
        QAction* item = mnuViewStyle->addAction(QString::fromLatin1(styleCaptions[style]));
        item->setCheckable(true);
        item->setData(style);
        FViewStyleGroup->addAction(item);
        // style is captured by value, so each item's handler keeps its own number rather than the
        // loop's last value.
        connect(item, &QAction::triggered, this, Guarded([this, style] { SetViewStyle(style); }));
        FViewStyleItems[style] = item;
    }
    // The checked item is synced to FViewStyle each time the menu opens, because the style can
    // change without going through these items.
    connect(mnuViewStyle, &QMenu::aboutToShow, this, &TfrmMain::mnuViewStylePopup);
}

// Places the actions created by CreateActions into the menu bar. These actions are the same
// objects used by the toolbar and the pop-up, so enabling one here enables it in every place it
// appears.
void TfrmMain::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(mniOpenVorn);
    mniReopen = file->addMenu("&Reopen");
    mniReopen->setObjectName("mniReopen");
    // Reopen is an empty submenu at this point, disabled through its menuAction.
    mniReopen->menuAction()->setEnabled(false);
    file->addSeparator();
    file->addAction(actSavePLC);
    file->addSeparator();
    file->addAction(actClose);
    file->addAction(actCloseAll);
    file->addSeparator();
    file->addAction(mniExit);

    QMenu* actions = menuBar()->addMenu("Actions");
    actions->addAction(actExtract);
    actions->addAction(actView);
    actions->addAction(actOpenWith);
    actions->addSeparator();
    actions->addAction(actFind);
    actions->addSeparator();
    actions->addAction(mniVornInfo);
    actions->addSeparator();
    actions->addAction(mniSelectAll);
    actions->addAction(mniInvertSelection);

    mniView = menuBar()->addMenu("&View");
    mniView->addAction(mniViewHideFolderView);
    mniView->addAction(mniToolbar);
    mniView->addSeparator();
    mniView->addAction(mniPreferences);
    // The View menu's check marks are read back from the widgets each time the menu opens.
    connect(mniView, &QMenu::aboutToShow, this, &TfrmMain::mniViewClick);

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(mniAbout);
}

void TfrmMain::CreateToolbar() {
    tbrMain = addToolBar("Toolbar");
    tbrMain->setObjectName("tbrMain");
    tbrMain->setMovable(false);
    tbrMain->setFloatable(false);
    tbrMain->setFixedHeight(52);
    tbrMain->setIconSize(QSize(24, 24));
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbrMain->setContextMenuPolicy(Qt::PreventContextMenu);
    tbrMain->addAction(mniOpenVorn);
    tbrMain->addAction(actClose);
    tbrMain->addSeparator();
    tbrMain->addAction(actExtract);
    tbrMain->addAction(actView);
    tbrMain->addSeparator();
    // A QToolButton widget is used instead of a plain action so that one button joins two things:
    // its main part triggers tbnViewStyle, and in MenuButtonPopup mode its arrow opens
    // mnuViewStyle.
    auto* style = new QToolButton(tbrMain);
    style->setObjectName("tbnViewStyleButton");
    style->setDefaultAction(tbnViewStyle);
    style->setMenu(mnuViewStyle);
    style->setPopupMode(QToolButton::MenuButtonPopup);
    style->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbrMain->addWidget(style);
    // widgetForAction gives the button for each toolbar action. Separators are skipped, so every
    // button, including the style button, is at least 40×44 inside the 52-pixel-high bar.
    for (QAction* action : tbrMain->actions())
        if (QWidget* button = tbrMain->widgetForAction(action); button && !action->isSeparator())
            button->setMinimumSize(40, 44);
}

// Builds the file list's context menu. Four of its actions are owned by the menu itself;
// actOpenWith is shared with the Actions menu, so it keeps the enabled state that UpdateActions
// gives it.
void TfrmMain::CreatePopupMenu() {
    mnuPopupMain = new QMenu(this);
    mnuPopupMain->setObjectName("mnuPopupMain");
    popmniView = MakeAction(mnuPopupMain, "popmniView", "View", QKeySequence(Qt::Key_Enter));
    popmniExtract = MakeAction(mnuPopupMain, "popmniExtract", "Extract", QKeySequence("Ctrl+E"));
    popmniProperties = MakeAction(mnuPopupMain, "popmniProperties", "Properties");
    // Both Ctrl+Enter on the keypad and Ctrl+Return open the properties dialog.
    popmniProperties->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return)});
    connect(popmniView, &QAction::triggered, this, Guarded([this] { ActivateSelection(); }));
    connect(popmniExtract, &QAction::triggered, this, Guarded(this, &TfrmMain::actExtractExecute));
    connect(popmniProperties, &QAction::triggered, this, Guarded(this, &TfrmMain::popmniPropertiesClick));
    popmniOpenContainingFolder =
        MakeAction(mnuPopupMain, "popmniOpenContainingFolder", "Open Containing &Folder");
    connect(popmniOpenContainingFolder, &QAction::triggered, this,
            Guarded([this] { OpenContainingFolder(); }));

    mnuPopupMain->addAction(new TPopupBannerAction("Actions", mnuPopupMain));
    mnuPopupMain->addAction(popmniView);
    mnuPopupMain->addAction(actOpenWith);
    mnuPopupMain->addAction(popmniExtract);
    mnuPopupMain->addAction(popmniOpenContainingFolder);
    mnuPopupMain->addSeparator();
    mnuPopupMain->addAction(popmniProperties);
    // QMenu shows the default action in bold.
    mnuPopupMain->setDefaultAction(popmniView);
    // Enabled states are recomputed each time the pop-up opens, because the selection may have
    // changed after UpdateActions last ran.
    connect(mnuPopupMain, &QMenu::aboutToShow, this, &TfrmMain::UpdatePopupActions);

    // The pop-up's shortcuts work while the list has the focus.
    for (QWidget* view : {static_cast<QWidget*>(lsvDetails), static_cast<QWidget*>(lsvIcons)}) {
        // Adding the actions to both views with this scope keeps Extract and Properties keys
        // active in whichever list view has the focus.
        for (QAction* action : {popmniExtract, popmniProperties}) {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            view->addAction(action);
        }
    }
}

void TfrmMain::lsvMainContextPopup(const QPoint& position) {
    // position arrives in the current list view's viewport coordinates; popup needs screen
    // coordinates.
    mnuPopupMain->popup(ListView()->viewport()->mapToGlobal(position));
}

void TfrmMain::UpdateActions() {
    // canChangeSet is false while the session is busy. During an extraction, Close, Save PLC and
    // Extract go grey, but Find and View stay enabled because they need only an open archive.
    const bool haveArchive = FSession->Current() != nullptr;
    const bool canChangeSet = haveArchive && !FSession->Busy();
    for (QAction* action : {actClose, actCloseAll, actSavePLC, mniVornInfo, mniSelectAll, mniInvertSelection})
        action->setEnabled(canChangeSet);
    // One run at a time: Extract waits until the run under way has ended.
    actExtract->setEnabled(canChangeSet);
    actFind->setEnabled(haveArchive);
    actCloseFind->setEnabled(FindShown());
    // Comparing the count with 1 means View needs exactly one selected row, whether it is a folder
    // or a file.
    actView->setEnabled(haveArchive && SelectedRowCountUpTo(2) == 1);
    // Open With needs at least one selected row that is not a folder, and no run under way.
    actOpenWith->setEnabled(haveArchive && !FSession->Busy() && SelectedFileRowExists());
    // The pop-up states are refreshed here too, so its shortcuts follow the same state while the
    // menu is closed.
    UpdatePopupActions();
}

void TfrmMain::UpdatePopupActions() {
    const bool oneSelected = SelectedRowCountUpTo(2) == 1;
    popmniView->setEnabled(oneSelected);
    // The pop-up's Extract checks only that the list has rows and that no run is busy. It does not
    // check for an archive or a selection.
    popmniExtract->setEnabled(FFileModel->rowCount() > 0 && !FSession->Busy());
    popmniProperties->setEnabled(oneSelected);
    // Open Containing Folder is present only while the list shows Find results; otherwise it is
    // hidden rather than greyed out.
    popmniOpenContainingFolder->setVisible(ShowsResults());
    popmniOpenContainingFolder->setEnabled(oneSelected && ShowsResults());
}

// FViewStyle must be 0 to 3, because it indexes the four items built in CreateActions.
void TfrmMain::mnuViewStylePopup() { FViewStyleItems[FViewStyle]->setChecked(true); }

void TfrmMain::mniViewClick() {
    // Both check marks are taken from the widgets' visibility, so they are correct however the
    // toolbar or the pane was hidden.
    mniToolbar->setChecked(!tbrMain->isHidden());
    mniViewHideFolderView->setChecked(!pnlFolders->isHidden());
}

// Returns at the first selected row that IsFolderForActivation rejects. For example, a selection
// of rows 0 to 999999 where row 0 is a file returns after one row. It reads lsvDetails' selection
// model.
bool TfrmMain::SelectedFileRowExists() const {
    // Range by range up to the first file row: runs on every selection
    // change, so Select All over a million rows must not list them.
    for (const QItemSelectionRange& range : lsvDetails->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (!IsFolderForActivation(FFileModel->Row(row))) return true;
    // An empty selection, or one made only of folders, gives false.
    return false;
}

// Every start and end of an extraction sets the busy flag first and then recomputes all enabled
// states that depend on it.
void TfrmMain::SetExtracting(bool extracting) {
    FSession->SetBusy(extracting);
    UpdateActions();
}
