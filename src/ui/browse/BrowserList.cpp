// The file list's side of browsing: listing a folder, activation, going up,
// header clicks and the folder of a result; the browsing commands.
#include "ui/browse/Browser.h"

#include "app/browse/BrowseRules.h"
#include "app/browse/History.h"
#include "app/extract/ExtractEngine.h"
#include "app/formats/NameDecoding.h"
#include "ui/browse/BrowsePanes.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/ImageLists.h"
#include "ui/shared/UiScopes.h"
#include "viewers/BuiltinViewers.h"
#include "viewers/ViewDispatch.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QTreeView>

#include <stdexcept>

// The listing is cleared before the session check, so with no archive open the list ends up empty
// instead of still showing the previous rows. The wait cursor stays up for the whole ListFolder
// call.
void TBrowser::FillFileList(uint32_t folder) {
    TWaitCursor wait;
    FList.ClearListing();
    if (!FSession.Current()) return;
    FList.SetListing(FSession.Current(), FSession.ListFolder(folder, RegistryTypes()));
}

bool TBrowser::ShowsResults() const { return FList.ShowsResults(); }

// There are two paths. While a layered node is current and the list holds a layered listing, rows
// come from that listing. Otherwise they come from the session's current archive. In both, a row
// that counts as a folder is entered and anything else is opened in a viewer.
void TBrowser::ActivateSelection() {
    if (FLayeredCurrent && FList.LayeredListing()) {
        // A layered row: a folder is entered, a file's winning entry viewed.
        const int selected = FList.SingleSelectedRowNumber();
        // A negative number means there is no single selected row, so nothing is activated.
        if (selected < 0) return;
        const TLayeredRow layered = FList.LayeredListing()->Row(selected);
        // Selecting the tree node that is already current would not change the tree's selection.
        // The listing is therefore rebuilt directly and its first row marked.
        if (IsFolderForActivation(*FList.SingleSelectedRow()) && layered.Node == FLayeredFolder) {
            // A found folder the tree shows already: Find goes, the folder is listed again.
            if (FFind) FFind->DropFind();
            ListLayeredFolder();
            FList.MarkFirstRow();
        } else if (IsFolderForActivation(*FList.SingleSelectedRow())) {
            SelectFolder(layered.Node, FCurrentRootNode);
        } else {
            // The row's own archive is passed, not the session's current one, because a layered
            // row carries the archive its entry came from.
            ViewEntryOf(*layered.Archive, layered.Offset);
        }
        return;
    }
    // Needs both an open archive and exactly one selected row.
    if (!FSession.Current() || !FList.SingleSelectedRow()) return;
    const TVornChildItem& row = *FList.SingleSelectedRow();
    if (IsFolderForActivation(row) && ShowsResults())
        ListFolderOf(row.Offset, 0);  // a found folder: enter it and leave Find
    else if (IsFolderForActivation(row))
        SelectFolder(row.Offset, FCurrentRootNode);
    else
        ViewEntry(row.Offset);
}

// Does nothing when no archive is open.
void TBrowser::ViewEntry(uint32_t offset) {
    if (FSession.Current()) ViewEntryOf(*FSession.Current(), offset);
}

// Any std::exception from the viewer is rethrown as a std::runtime_error. Its message is prefixed
// with the entry's archive path, so the original exception type does not reach the caller.
void TBrowser::ViewEntryOf(const TVornFile& vorn, uint32_t offset) {
    try {
        OpenEntryViewer(vorn, offset);
    } catch (const std::exception& error) {
        // The error box names the entry by its path in the archive.
        const QString text = ArchivePathOf(vorn, offset) + QStringLiteral(": ") + DecodeArchiveText(error.what());
        throw std::runtime_error(text.toStdString());
    }
}

// In a layered view, only the tree's current node moves up a level. At a top-level node the parent
// index is invalid and nothing happens.
void TBrowser::GoToParentFolder() {
    if (FLayeredCurrent) {
        const QModelIndex parent = trvFolders.currentIndex().parent();
        if (parent.isValid()) trvFolders.setCurrentIndex(parent);
        return;
    }
    if (!FSession.Current()) return;
    const uint32_t parent = FSession.Current()->GetParentOffset(FSession.CurrentFolder());
    // A parent offset of 0 is taken as no parent, so at the root nothing happens.
    if (parent != 0) SelectFolder(parent, FCurrentRootNode);
}

// Header clicks are handled in three ways. Layered Find results ignore them. Other results are
// sorted in place. A plain folder listing is built again when the session says its order changed.
void TBrowser::ColumnClick(int column) {
    // Find's results on a layered node keep the order they were found in.
    if (FList.LayeredListing() && FList.LayeredListing()->Found()) return;
    if (ShowsResults()) {
        // An unsortable result column is rejected before the session records the click, so the
        // stored results order stays as it was.
        if (!FList.ResultsSortable(column)) return;
        FSession.ResultsHeaderClicked(column);
        // ResultsHeaderClicked updates ResultsOrder first and SortResults reads its direction
        // afterwards, so these two calls must stay in this order.
        FList.SortResults(column, FSession.ResultsOrder().Descending);
        return;
    }
    // Goes through ListFolderAgain so that a layered view is rebuilt as well.
    if (FSession.HeaderClicked(column)) ListFolderAgain(FSession.CurrentFolder());
}

// In a layered view the `folder` argument is not used; ListLayeredFolder lists the layered folder
// instead.
void TBrowser::ListFolderAgain(uint32_t folder) {
    if (FLayeredCurrent)
        ListLayeredFolder();
    else
        FillFileList(folder);
}

// Find is dropped before the lookup, so it is gone even when `folder` is not found under the
// current root and nothing else changes. FindOffset searches only the current root's tree.
void TBrowser::ListFolderOf(uint32_t folder, uint32_t entry) {
    if (FFind) FFind->DropFind();
    const QModelIndex node = FFolderModel.FindOffset(FCurrentRootNode, folder);
    if (!node.isValid()) return;
    // Making the current node current again would not emit selectionChanged, so trvFoldersChange
    // is called directly to refill the list.
    if (trvFolders.currentIndex() == node)
        trvFoldersChange();  // the tree already shows it: list it again
    else
        SelectFolder(folder, FCurrentRootNode);
    // The entry is selected after the list is refilled, so `entry` is looked up among the new
    // listing's rows.
    FList.SelectEntry(entry);
    FList.FocusList();
}

void TBrowser::OpenContainingFolder() {
    const std::optional<uint32_t> folder = FList.SelectedResultFolder();
    if (!folder) return;
    // The selected result's own offset becomes the entry to select once its folder is listed.
    ListFolderOf(*folder, FList.SingleSelectedRow()->Offset);
}

void TBrowser::CreateCommands() {
    // Every command is connected through Guarded, so all handlers run under the same guard.
    const auto on = [this](QAction* action, auto command) {
        connect(action, &QAction::triggered, this, Guarded(command));
    };
    mniOpenVorn = MakeAction(this, "mniOpenVorn", "&Open", QKeySequence("Ctrl+O"), "Open an existing vorn file.");
    mniOpenVorn->setIcon(ToolbarIcon("open"));
    on(mniOpenVorn, [this] { mniOpenVornClick(); });
    mniReopen = new QMenu("&Reopen", &FWindow);
    mniReopen->setObjectName("mniReopen");
    // Starts disabled; FileHistoryChange enables it whenever the history has items.
    mniReopen->menuAction()->setEnabled(false);
    actClose = MakeAction(this, "actClose", "&Close", QKeySequence("Ctrl+F4"), "Close active vorn");
    actClose->setIcon(ToolbarIcon("close"));
    on(actClose, [this] { CloseCurrentArchive(); });
    actCloseAll = MakeAction(this, "actCloseAll", "Close &All", {}, "Close all open vorns");
    on(actCloseAll, [this] { CloseAllArchives(); });
    actView = MakeAction(this, "actView", "View", QKeySequence("Shift+V"), "View selected file");
    actView->setIcon(ToolbarIcon("view"));
    on(actView, [this] { ActivateSelection(); });
    // Bound to Enter and running the same handler as actView, for the list's popup menu.
    popmniView = MakeAction(this, "popmniView", "View", QKeySequence(Qt::Key_Enter));
    on(popmniView, [this] { ActivateSelection(); });
    popmniOpenContainingFolder = MakeAction(this, "popmniOpenContainingFolder", "Open Containing &Folder");
    on(popmniOpenContainingFolder, [this] { OpenContainingFolder(); });
    mniViewHideFolderView =
        MakeAction(this, "mniViewHideFolderView", "Folder tree", QKeySequence("F4"), "Show / Hide the folder tree");
    mniViewHideFolderView->setCheckable(true);
    on(mniViewHideFolderView, [this] { mniViewHideFolderViewClick(false); });
    connect(&FFolders, &TFolderPane::hideRequested, this, Guarded([this] { mniViewHideFolderViewClick(true); }));
    connect(trvFolders.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(this, &TBrowser::trvFoldersChange));
}

std::vector<TPlacedCommand> TBrowser::Commands() const {
    using M = TCommandMenu;
    // One action can be placed in several menus. mniOpenVorn appears twice and actClose three
    // times, so UpdateCommands enabling an action once updates every place it is shown.
    return {{{M::File, 0, 0}, mniOpenVorn},
            {{M::File, 0, 1}, mniReopen->menuAction()},
            {{M::File, 2, 0}, actClose},
            {{M::File, 2, 1}, actCloseAll},
            {{M::Actions, 0, 1}, actView},
            {{M::View, 0, 0}, mniViewHideFolderView},
            {{M::Toolbar, 0, 0}, mniOpenVorn},
            {{M::Toolbar, 0, 1}, actClose},
            {{M::Toolbar, 1, 1}, actView},
            {{M::ListPopup, 0, 0}, popmniView, nullptr, true},
            {{M::ListPopup, 0, 3}, popmniOpenContainingFolder},
            {{M::ArchivePopup, 1, 0}, actClose}};
}

void TBrowser::UpdateCommands(const TCommandContext& context) {
    const TBrowseCommandStates states = BrowseCommandRules(context);
    actClose->setEnabled(states.Close);
    actCloseAll->setEnabled(states.CloseAll);
    actView->setEnabled(states.View);
    popmniView->setEnabled(states.PopupView);
    popmniOpenContainingFolder->setVisible(states.OpenContainingFolderShown);
    popmniOpenContainingFolder->setEnabled(states.OpenContainingFolder);
    // The menu item's check mark is brought in line with the pane here, because the pane can also
    // be hidden from its own header button.
    mniViewHideFolderView->setChecked(!FFolders.isHidden());
}

void TBrowser::mniViewHideFolderViewClick(bool fromHeaderButton) {
    // The splitter handle hides with the pane it belongs to.
    FFolders.setVisible(fromHeaderButton ? false : FFolders.isHidden());
}

void TBrowser::FileHistoryChange() {
    // The whole menu is rebuilt each time. The access keys &0, &1 and so on follow the history's
    // order, and a path such as "a&b.vorn" appears as "&0 a&&b.vorn".
    mniReopen->clear();
    for (int i = 0; i < FHistory.Count(); ++i) {
        QString path = FHistory.GetItem(i);
        // "&" in a path is shown as it is, not as an access key.
        path.replace('&', QLatin1String("&&"));
        QAction* item = mniReopen->addAction("&" + QString::number(i) + " " + path);
        // Queued: opening rebuilds this menu, which deletes the item.
        connect(item, &QAction::triggered, this, Guarded([this, i] { OpenFile(FHistory.GetItem(i)); }),
                Qt::QueuedConnection);
    }
    // The separator and Clear History are added even when the history is empty; the submenu is
    // simply disabled then.
    mniReopen->menuAction()->setEnabled(FHistory.Count() > 0);
    mniReopen->addSeparator();
    QAction* clear = mniReopen->addAction("Clear History");
    // Queued like the items, so Clear runs only after the triggered signal has returned.
    connect(clear, &QAction::triggered, &FHistory, &THistory::Clear, Qt::QueuedConnection);
}
