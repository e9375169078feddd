/*
 * Builds the main window's commands as QActions owned by this object, then places them in the menu
 * bar, a fixed toolbar with a split view-style button, and two pop-up menus. The constructor
 * creates the actions first and then runs the four Create steps, which only place actions that
 * already exist, so that order matters. Only the toolbar toggle and the view style button and
 * items get handlers here. Apply sets enabled and visible states from one TActionStates, and
 * ShowHistory rebuilds the Reopen submenu on each call.
 */
#include "ui/main/MainActions.h"

#include "app/browse/ActionRules.h"
#include "app/browse/History.h"
#include "ui/filelist/FileListPane.h"
#include "ui/filelist/ImageLists.h"
#include "ui/main/CommandGuard.h"
#include "ui/main/PopupBanner.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {
// The owner becomes the QObject parent, so Qt deletes the action along with it. The defaults leave
// no shortcut and no status tip.
QAction* MakeAction(QObject* owner, const char* objectName, const QString& caption,
                    const QKeySequence& shortcut = {}, const QString& hint = {}) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(shortcut);
    action->setStatusTip(hint);
    return action;
}
}  // namespace

TMainActions::TMainActions(QMainWindow& window, TFileListPane& list, QWidget* folderPane, QWidget* findScope)
    : QObject(&window), FList(list), FFolderPane(folderPane) {
    mniOpenVorn =
        MakeAction(this, "mniOpenVorn", "&Open", QKeySequence("Ctrl+O"), "Open an existing vorn file.");
    mniOpenVorn->setIcon(ToolbarIcon("open"));
    actSavePLC = MakeAction(this, "actSavePLC", "Save PLC", {}, "Save a list of vorn files for easy access");
    actClose = MakeAction(this, "actClose", "&Close", QKeySequence("Ctrl+F4"), "Close active vorn");
    actClose->setIcon(ToolbarIcon("close"));
    actCloseAll = MakeAction(this, "actCloseAll", "Close &All", {}, "Close all open vorns");
    mniExit = MakeAction(this, "mniExit", "&Exit", QKeySequence("Alt+F4"), "Exit this application");

    actExtract = MakeAction(this, "actExtract", "Extract", QKeySequence("Shift+E"), "Extract file(s)");
    actExtract->setIcon(ToolbarIcon("extract"));
    actView = MakeAction(this, "actView", "View", QKeySequence("Shift+V"), "View selected file");
    actView->setIcon(ToolbarIcon("view"));
    actOpenWith =
        MakeAction(this, "actOpenWith", "Open &With Default Application", QKeySequence("Shift+Return"),
                   "Open the selected files with the desktop's application for their type");
    // This replaces the single shortcut from MakeAction, so both the main Return key and the
    // keypad Enter key trigger Open With.
    actOpenWith->setShortcuts({QKeySequence("Shift+Return"), QKeySequence("Shift+Enter")});
    actOpenAsFolder = MakeAction(this, "actOpenAsFolder", "Open as &Folder", {},
                                 "Show the active vorn as a read-only folder in the file manager");
    mniVornInfo = MakeAction(this, "mniVornInfo", "Vorn Info", QKeySequence("F1"),
                             "View detailed information about the active vorn");
    mniSelectAll = MakeAction(this, "mniSelectAll", "Select All", QKeySequence("Ctrl+A"));
    mniInvertSelection =
        MakeAction(this, "mniInvertSelection", "Invert Selection", QKeySequence("Ctrl+Shift+I"));
    actFind = MakeAction(this, "actFind", "&Find...", QKeySequence::Find,
                         "Find entries by name in every folder of the active vorn");
    actCloseFind = MakeAction(this, "actCloseFind", "Close Find", QKeySequence(Qt::Key_Escape));
    // The shortcut is live only while the focus is inside findScope, and only after the action is
    // added to that widget. Without this, Escape would fire anywhere in the window.
    actCloseFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    findScope->addAction(actCloseFind);  // Escape leaves Find from the field and from the results

    mniViewHideFolderView = MakeAction(this, "mniViewHideFolderView", "Folder tree", QKeySequence("F4"),
                                       "Show / Hide the folder tree");
    mniViewHideFolderView->setCheckable(true);
    mniToolbar = MakeAction(this, "mniToolbar", "Toolbar", {}, "Show / Hide the toolbar");
    mniToolbar->setCheckable(true);
    // tbrMain is still null at this point. The lambda reads it only when triggered, after
    // CreateToolbar has set it. It flips the toolbar's real visibility, not the action's check
    // state.
    connect(mniToolbar, &QAction::triggered, this,
            Guarded([this] { tbrMain->setVisible(tbrMain->isHidden()); }));
    mniPreferences =
        MakeAction(this, "mniPreferences", "Options", {}, "Change various options for this application");
    mniAbout = MakeAction(this, "mniAbout", "About");

    // CreateToolbar uses tbnViewStyle and mnuViewStyle, which are made in CreateViewStyleMenu, so
    // this call must come first.
    CreateViewStyleMenu();
    CreateMenus(window);
    CreateToolbar(window);
    CreatePopupMenu();
}

void TMainActions::CreateViewStyleMenu() {
    tbnViewStyle = MakeAction(this, "tbnViewStyle", "Style", {}, "Change the style of the listview");
    tbnViewStyle->setIcon(ToolbarIcon("style"));
    // Clicking the button part steps to the next style, while the menu items pick one directly.
    connect(tbnViewStyle, &QAction::triggered, this, Guarded([this] { FList.CycleViewStyle(); }));
    // A QMenu needs a QWidget parent, and this object's parent is the QMainWindow passed to the
    // constructor.
    mnuViewStyle = new QMenu(static_cast<QWidget*>(parent()));
    mnuViewStyle->setObjectName("mnuViewStyle");
    // QActionGroup is exclusive by default, so only one of the four styles shows a check.
    auto* group = new QActionGroup(this);
    const char* const styleCaptions[4] = {"Big Icons", "Small Icons", "List", "Details"};
    for (int style = 0; style < 4; ++style) {
        QAction* item = mnuViewStyle->addAction(QString::fromLatin1(styleCaptions[style]));
        item->setCheckable(true);
        // The loop index is the style number passed to SetViewStyle and the index into
        // FViewStyleItems, so caption 0 (Big Icons) is style 0 and caption 3 (Details) is style 3.
        item->setData(style);
        group->addAction(item);
        connect(item, &QAction::triggered, this, Guarded([this, style] { FList.SetViewStyle(style); }));
        FViewStyleItems[style] = item;
    }
    // The check is synced each time the menu opens, so a style reached by cycling with the button
    // is also marked. This relies on ViewStyle returning a value from 0 to 3.
    connect(mnuViewStyle, &QMenu::aboutToShow, this,
            [this] { FViewStyleItems[FList.ViewStyle()]->setChecked(true); });
}

void TMainActions::CreateMenus(QMainWindow& window) {
    QMenu* file = window.menuBar()->addMenu("&File");
    file->addAction(mniOpenVorn);
    // Reopen starts disabled until ShowHistory finds entries.
    mniReopen = file->addMenu("&Reopen");
    mniReopen->setObjectName("mniReopen");
    mniReopen->menuAction()->setEnabled(false);
    file->addSeparator();
    file->addAction(actSavePLC);
    file->addSeparator();
    file->addAction(actClose);
    file->addAction(actCloseAll);
    file->addSeparator();
    file->addAction(mniExit);

    QMenu* actions = window.menuBar()->addMenu("Actions");
    actions->addAction(actExtract);
    actions->addAction(actView);
    actions->addAction(actOpenWith);
    actions->addAction(actOpenAsFolder);
    actions->addSeparator();
    actions->addAction(actFind);
    actions->addSeparator();
    actions->addAction(mniVornInfo);
    actions->addSeparator();
    actions->addAction(mniSelectAll);
    actions->addAction(mniInvertSelection);

    QMenu* view = window.menuBar()->addMenu("&View");
    view->addAction(mniViewHideFolderView);
    view->addAction(mniToolbar);
    view->addSeparator();
    view->addAction(mniPreferences);
    // Check marks are read from the widgets themselves each time the menu opens, so visibility
    // changed by any means stays in step.
    connect(view, &QMenu::aboutToShow, this, [this] {
        mniToolbar->setChecked(!tbrMain->isHidden());
        mniViewHideFolderView->setChecked(!FFolderPane->isHidden());
    });

    QMenu* help = window.menuBar()->addMenu("&Help");
    help->addAction(mniAbout);
}

void TMainActions::CreateToolbar(QMainWindow& window) {
    tbrMain = window.addToolBar("Toolbar");
    tbrMain->setObjectName("tbrMain");
    // PreventContextMenu also stops the main window's right-click menu that would let the user
    // hide the toolbar.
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
    // In MenuButtonPopup mode, the main part triggers tbnViewStyle and the arrow opens
    // mnuViewStyle.
    auto* style = new QToolButton(tbrMain);
    style->setObjectName("tbnViewStyleButton");
    style->setDefaultAction(tbnViewStyle);
    style->setMenu(mnuViewStyle);
    style->setPopupMode(QToolButton::MenuButtonPopup);
    style->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbrMain->addWidget(style);
    // Separators also have widgets, so they are skipped. The style button, added as a widget, is
    // also given the minimum size.
    for (QAction* action : tbrMain->actions())
        if (QWidget* button = tbrMain->widgetForAction(action); button && !action->isSeparator())
            button->setMinimumSize(40, 44);
}

void TMainActions::CreatePopupMenu() {
    mnuPopupMain = new QMenu(static_cast<QWidget*>(parent()));
    mnuPopupMain->setObjectName("mnuPopupMain");
    // These actions are parented to the pop-up menu, so they are deleted along with it.
    popmniView = MakeAction(mnuPopupMain, "popmniView", "View", QKeySequence(Qt::Key_Enter));
    popmniExtract = MakeAction(mnuPopupMain, "popmniExtract", "Extract", QKeySequence("Ctrl+E"));
    popmniProperties = MakeAction(mnuPopupMain, "popmniProperties", "Properties");
    // Both the keypad Enter and the main Return key, held with Ctrl, open Properties.
    popmniProperties->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::CTRL | Qt::Key_Return)});
    popmniOpenContainingFolder =
        MakeAction(mnuPopupMain, "popmniOpenContainingFolder", "Open Containing &Folder");

    mnuPopupMain->addAction(new TPopupBannerAction("Actions", mnuPopupMain));
    mnuPopupMain->addAction(popmniView);
    // actOpenWith is shared with the Actions menu, so Apply's state shows in both places.
    mnuPopupMain->addAction(actOpenWith);
    mnuPopupMain->addAction(popmniExtract);
    mnuPopupMain->addAction(popmniOpenContainingFolder);
    mnuPopupMain->addSeparator();
    mnuPopupMain->addAction(popmniProperties);
    // The default action is the one the menu style draws in bold.
    mnuPopupMain->setDefaultAction(popmniView);

    mnuPopupArchive = new QMenu(static_cast<QWidget*>(parent()));
    mnuPopupArchive->setObjectName("mnuPopupArchive");
    mnuPopupArchive->addAction(actOpenAsFolder);
    mnuPopupArchive->addSeparator();
    mnuPopupArchive->addAction(actClose);

    // The pop-up's shortcuts work while the list has the focus.
    for (QAbstractItemView* view : FList.Views()) {
        // Only Extract and Properties get list-scoped shortcuts. The same two actions are added to
        // every view FList returns.
        for (QAction* action : {popmniExtract, popmniProperties}) {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            view->addAction(action);
        }
    }
}

void TMainActions::PopupAt(const QPoint& globalPosition) { mnuPopupMain->popup(globalPosition); }

// Each flag maps to one action. Open Containing Folder takes two flags: one hides the item and one
// greys it out.
void TMainActions::Apply(const TActionStates& states) {
    actClose->setEnabled(states.Close);
    actCloseAll->setEnabled(states.CloseAll);
    actSavePLC->setEnabled(states.SavePLC);
    mniVornInfo->setEnabled(states.VornInfo);
    mniSelectAll->setEnabled(states.SelectAll);
    mniInvertSelection->setEnabled(states.InvertSelection);
    actExtract->setEnabled(states.Extract);
    actOpenWith->setEnabled(states.OpenWith);
    actOpenAsFolder->setEnabled(states.OpenAsFolder);
    actFind->setEnabled(states.Find);
    actCloseFind->setEnabled(states.CloseFind);
    actView->setEnabled(states.View);
    popmniView->setEnabled(states.PopupView);
    popmniExtract->setEnabled(states.PopupExtract);
    popmniProperties->setEnabled(states.PopupProperties);
    popmniOpenContainingFolder->setVisible(states.OpenContainingFolderShown);
    popmniOpenContainingFolder->setEnabled(states.OpenContainingFolder);
}

void TMainActions::ShowHistory(THistory& history, const std::function<void(int)>& open) {
    mniReopen->clear();
    for (int i = 0; i < history.Count(); ++i) {
        QString path = history.GetItem(i);
        // "&" in a path is shown as it is, not as an access key.
        path.replace('&', QLatin1String("&&"));
        // The leading & makes the index digit the access key. With two entries, the menu reads "0
        // path" and "1 path", then a separator and Clear History.
        QAction* item = mniReopen->addAction("&" + QString::number(i) + " " + path);
        // Queued: opening rebuilds this menu, which deletes the item.
        connect(item, &QAction::triggered, this, Guarded([open, i] { open(i); }), Qt::QueuedConnection);
    }
    // An empty history still gets the separator and Clear History, but the disabled submenu cannot
    // be opened.
    mniReopen->menuAction()->setEnabled(history.Count() > 0);
    mniReopen->addSeparator();
    QAction* clear = mniReopen->addAction("Clear History");
    // This is queued like the items, so the clear runs only after the menu's trigger has returned.
    connect(clear, &QAction::triggered, &history, &THistory::Clear, Qt::QueuedConnection);
}
