// The commands of the main window as QActions, with the menus, the toolbar
// and the file list's pop-up menu that show them. The window connects the
// commands and applies the enabling rules (ComputeActions) through Apply;
// the view toggles and the view style menu work here on their own.
#pragma once

#include <QObject>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;
class THistory;
class TFileListPane;
struct TActionStates;

class TMainActions : public QObject {
    Q_OBJECT
public:
    // `folderPane`: shown and hidden by "Folder tree"; `findScope`: where
    // Escape closes Find.
    TMainActions(QMainWindow& window, TFileListPane& list, QWidget* folderPane, QWidget* findScope);

    void Apply(const TActionStates& states);
    // The Reopen submenu: one item per history entry, opened through `open`.
    void ShowHistory(THistory& history, const std::function<void(int)>& open);
    void PopupAt(const QPoint& globalPosition);

    // File.
    QAction* mniOpenVorn;
    QMenu* mniReopen = nullptr;
    QAction* actSavePLC;
    QAction* actClose;
    QAction* actCloseAll;
    QAction* mniExit;
    // Actions.
    QAction* actExtract;
    QAction* actView;
    QAction* actOpenWith;
    QAction* actOpenAsFolder;
    QAction* actFind;
    QAction* actCloseFind;
    QAction* mniVornInfo;
    QAction* mniSelectAll;
    QAction* mniInvertSelection;
    // View and Help.
    QAction* mniViewHideFolderView;
    QAction* mniToolbar;
    QAction* mniPreferences;
    QAction* mniAbout;
    QToolBar* tbrMain = nullptr;
    // The list's pop-up menu.
    QMenu* mnuPopupMain = nullptr;
    QAction* popmniView = nullptr;
    QAction* popmniExtract = nullptr;
    QAction* popmniProperties = nullptr;
    QAction* popmniOpenContainingFolder = nullptr;
    // The folder tree's pop-up menu on an archive node.
    QMenu* mnuPopupArchive = nullptr;

private:
    void CreateViewStyleMenu();
    void CreateMenus(QMainWindow& window);
    void CreateToolbar(QMainWindow& window);
    void CreatePopupMenu();

    TFileListPane& FList;
    QWidget* FFolderPane;
    QAction* tbnViewStyle = nullptr;
    QMenu* mnuViewStyle = nullptr;
    std::array<QAction*, 4> FViewStyleItems{};
};
