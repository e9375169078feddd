// A room's commands as the main window takes them: each room's controller
// makes its QActions, connects them and enables them from its rule (a plain
// function in its src/app room); it names the place of each, and the window
// puts it there. Places are stated as menu, group and order: the window
// sorts a menu's items by group, then order, with a separator between groups.
#pragma once

#include "app/browse/CommandContext.h"

#include <QKeySequence>
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QObject;
class QWidget;

enum class TCommandMenu {
    File,
    Actions,
    View,
    Help,
    Toolbar,
    ListPopup,     // the file list's pop-up menu
    ArchivePopup,  // the folder tree's pop-up menu on an archive node
    ListKeys,      // no item: the shortcut works while the file list has the focus
};

struct TCommandPlace {
    TCommandMenu Menu;
    int Group = 0;
    int Order = 0;
};

struct TPlacedCommand {
    TCommandPlace Place;
    QAction* Action;
    QMenu* ButtonMenu = nullptr;  // on the toolbar: a button with this drop-down menu
    bool Default = false;         // the pop-up's default item (bold)
};

class ICommandOwner {
public:
    virtual ~ICommandOwner() = default;
    virtual std::vector<TPlacedCommand> Commands() const = 0;
    virtual void UpdateCommands(const TCommandContext& context) = 0;
};

// Sorts by group, then order; commands of the same place keep their order.
void SortByPlace(std::vector<TPlacedCommand>& commands);
// Adds the commands placed in `place` to a menu or a toolbar, in the order
// given, with a separator between groups.
void FillWithCommands(QWidget* menu, TCommandMenu place, const std::vector<TPlacedCommand>& commands);
// Gives `widget` the shortcuts of the commands placed in `place`, working
// while it or a child of it has the focus.
void AddShortcuts(QWidget* widget, TCommandMenu place, const std::vector<TPlacedCommand>& commands);

QAction* MakeAction(QObject* owner, const char* objectName, const QString& caption,
                    const QKeySequence& shortcut = {}, const QString& hint = {});
