/*
 * Builds the file list's commands on a TFileListPane: Select All, Invert Selection, Copy Path, and
 * the view-style button with its menu. It places them in the menus, popup and toolbar, and enables
 * them from the list rules. Every handler runs through Guarded. Copy Path turns the selected rows'
 * entries into archive paths for the clipboard.
 */
#include "ui/filelist/ListCommands.h"

#include "app/browse/ListRules.h"
#include "app/formats/NameDecoding.h"
#include "archive/VornFile.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileListPane.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ImageLists.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

// Gives one decoded line per entry, in the order given, joined by newlines; an empty list gives an
// empty string. A path that does not start with the root's name and separator is kept whole.
QString PathsBelowArchive(const TVornFile& vorn, const QList<uint32_t>& entries) {
    // GetPath starts with the root's name, which is not part of the path below it.
    const std::string rootPrefix = vorn.GetName(vorn.GetRootOffset()) + '\\';
    QStringList lines;
    for (uint32_t entry : entries) {
        std::string path = vorn.GetPath(entry);
        if (path.compare(0, rootPrefix.size(), rootPrefix) == 0) path.erase(0, rootPrefix.size());
        lines << DecodeArchiveText(path + vorn.GetName(entry));
    }
    return lines.join('\n');
}

TListCommands::TListCommands(TFileListPane& list, QWidget* menuParent) : QObject(menuParent), FList(list) {
    mniSelectAll = MakeAction(this, "mniSelectAll", "Select All", QKeySequence("Ctrl+A"));
    connect(mniSelectAll, &QAction::triggered, this, Guarded([this] { FList.SelectAll(); }));
    mniInvertSelection = MakeAction(this, "mniInvertSelection", "Invert Selection", QKeySequence("Ctrl+Shift+I"));
    connect(mniInvertSelection, &QAction::triggered, this, Guarded([this] { FList.InvertSelection(); }));

    popmniCopyPath = MakeAction(this, "popmniCopyPath", "Copy &Path", QKeySequence("Ctrl+Shift+C"),
                                "Copy the paths of the selected files in the vorn");
    connect(popmniCopyPath, &QAction::triggered, this, Guarded([this] {
                const TVornFile* vorn = FList.Model()->Archive();
                // SelectedRowCountUpTo(1) tests for any selection without listing a large one.
                // With no archive or no selection the clipboard is left as it was.
                if (!vorn || FList.SelectedRowCountUpTo(1) == 0) return;
                QList<uint32_t> entries;
                // The row's Offset is the entry that GetPath and GetName read.
                for (int row : FList.SelectedRows()) entries << FList.Model()->Row(row).Offset;
                QGuiApplication::clipboard()->setText(PathsBelowArchive(*vorn, entries));
            }));

    tbnViewStyle = MakeAction(this, "tbnViewStyle", "Style", {}, "Change the style of the listview");
    tbnViewStyle->setIcon(ToolbarIcon("style"));
    connect(tbnViewStyle, &QAction::triggered, this, Guarded([this] { FList.CycleViewStyle(); }));
    mnuViewStyle = new QMenu(menuParent);
    mnuViewStyle->setObjectName("mnuViewStyle");
    auto* group = new QActionGroup(this);
    // The captions follow the TViewStyle values 0 to 4, so an item's data and its FViewStyleItems
    // slot equal the style SetViewStyle takes.
    const char* const styleCaptions[5] = {"Big Icons", "Small Icons", "List", "Details", "Thumbnails"};
    for (int style = 0; style < 5; ++style) {
        QAction* item = mnuViewStyle->addAction(QString::fromLatin1(styleCaptions[style]));
        item->setCheckable(true);
        item->setData(style);
        group->addAction(item);
        connect(item, &QAction::triggered, this, Guarded([this, style] { FList.SetViewStyle(style); }));
        FViewStyleItems[style] = item;
    }
    // The check is set each time the menu opens, because CycleViewStyle changes the style without
    // triggering an item. The exclusive group unchecks the others.
    connect(mnuViewStyle, &QMenu::aboutToShow, this,
            [this] { FViewStyleItems[FList.ViewStyle()]->setChecked(true); });
}

std::vector<TPlacedCommand> TListCommands::Commands() const {
    return {{{TCommandMenu::Actions, 3, 0}, mniSelectAll},
            {{TCommandMenu::Actions, 3, 1}, mniInvertSelection},
            {{TCommandMenu::ListPopup, 0, 4}, popmniCopyPath},
            {{TCommandMenu::ListKeys}, popmniCopyPath},
            {{TCommandMenu::Toolbar, 2, 0}, tbnViewStyle, mnuViewStyle}};
}

// Only these three are enabled or disabled here; the style button and menu stay enabled.
void TListCommands::UpdateCommands(const TCommandContext& context) {
    const TListCommandStates states = ListCommandRules(context);
    mniSelectAll->setEnabled(states.SelectAll);
    mniInvertSelection->setEnabled(states.InvertSelection);
    popmniCopyPath->setEnabled(states.CopyPath);
}
