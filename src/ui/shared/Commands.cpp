/*
 * Makes the actions and places them. SortByPlace orders commands by group, then by order.
 * FillWithCommands adds the commands of one menu to a menu or toolbar, with a separator between
 * groups. AddShortcuts attaches the actions to a widget, so their shortcuts work while the focus
 * is inside it.
 */
#include "ui/shared/Commands.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

QAction* MakeAction(QObject* owner, const char* objectName, const QString& caption, const QKeySequence& shortcut,
                    const QString& hint) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(shortcut);
    action->setStatusTip(hint);
    return action;
}

void SortByPlace(std::vector<TPlacedCommand>& commands) {
    std::stable_sort(commands.begin(), commands.end(), [](const TPlacedCommand& a, const TPlacedCommand& b) {
        // The sort is stable on the pair (Group, Order): (1,2) comes before (2,0), and equal
        // places keep their given order.
        return std::pair(a.Place.Group, a.Place.Order) < std::pair(b.Place.Group, b.Place.Order);
    });
}

void FillWithCommands(QWidget* menu, TCommandMenu place, const std::vector<TPlacedCommand>& commands) {
    auto* toolbar = qobject_cast<QToolBar*>(menu);
    // Starting at -1 puts no separator before the first command.
    int group = -1;
    for (const TPlacedCommand& command : commands) {
        if (command.Place.Menu != place) continue;
        // A separator goes in at each change of group, so a group that is not contiguous is split
        // by extra separators.
        if (group >= 0 && command.Place.Group != group) {
            auto* separator = new QAction(menu);
            separator->setSeparator(true);
            menu->addAction(separator);
        }
        group = command.Place.Group;
        // On a toolbar, a command with a ButtonMenu becomes a split button: clicking runs the
        // action and the arrow opens the menu.
        if (toolbar && command.ButtonMenu) {
            auto* button = new QToolButton(toolbar);
            button->setObjectName(command.Action->objectName() + "Button");
            button->setDefaultAction(command.Action);
            button->setMenu(command.ButtonMenu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            toolbar->addWidget(button);
        } else {
            menu->addAction(command.Action);
        }
        // Only a QMenu has a default action, which it shows in bold.
        if (auto* popup = qobject_cast<QMenu*>(menu); popup && command.Default) popup->setDefaultAction(command.Action);
    }
    // Once everything is added, every toolbar button except separators gets a minimum size of
    // 40×44.
    if (toolbar)
        for (QAction* action : toolbar->actions())
            if (QWidget* button = toolbar->widgetForAction(action); button && !action->isSeparator())
                button->setMinimumSize(40, 44);
}

void AddShortcuts(QWidget* widget, TCommandMenu place, const std::vector<TPlacedCommand>& commands) {
    for (const TPlacedCommand& command : commands) {
        if (command.Place.Menu != place) continue;
        // With WidgetWithChildrenShortcut, the shortcut fires only while the focus is in `widget`
        // or its children.
        command.Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        widget->addAction(command.Action);
    }
}
