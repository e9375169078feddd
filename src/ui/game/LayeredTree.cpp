/*
 * Builds, for one game folder, the shared tree the window lists from, and the row lists of its
 * folders. BuildLayeredTree reads the layered view, fills its child lists (Children.Start[n] to
 * Children.Start[n + 1] is node n's range in Children.List), marks the conflict nodes and lays out
 * the folder tree's nodes. TLayeredFolderRows holds that tree by shared pointer and keeps only a
 * node number per row, reading names, winners and archive texts from the view when a row is asked
 * for. Find's lists use the one-argument constructor and grow only through Append.
 */
#include "ui/game/LayeredTree.h"

#include "app/browse/FileRows.h"
#include "app/game/FoldedNames.h"
#include "app/game/VersionRows.h"
#include "app/formats/NameDecoding.h"

#include <QString>

#include <algorithm>

namespace {
// The merged tree's folders for the folder tree: parents before children,
// each folder's subfolders by name.
std::vector<TFolderNode> FolderNodesOf(const TLayeredTree& tree) {
    const TLayeredView& view = *tree.View;
    std::vector<TFolderNode> nodes(1);
    nodes[0].Offset = TLayeredView::Root;
    // Breadth first: nodes grows while this loop walks it, so each appended folder is visited
    // later and parents always precede children. Example: root at 0, its folders "a" and "b" land
    // at 1 and 2, then a's subfolders at 3 and on.
    for (size_t at = 0; at < nodes.size(); ++at) {
        const uint32_t node = nodes[at].Offset;
        std::vector<uint32_t> folders;
        // Only directories among the node's children become folder nodes; files are skipped.
        for (uint32_t i = tree.Children.Start[node]; i < tree.Children.Start[node + 1]; ++i)
            if (view.IsDirectory(tree.Children.List[i])) folders.push_back(tree.Children.List[i]);
        std::sort(folders.begin(), folders.end(),
                  [&view](uint32_t a, uint32_t b) { return FoldedCompare(view.Name(a), view.Name(b)) < 0; });
        for (const uint32_t folder : folders) {
            TFolderNode child;
            child.Offset = folder;
            child.Parent = static_cast<int>(at);
            // Row is the child's place among its siblings, read before the push so the first child
            // gets 0.
            child.Row = static_cast<int>(nodes[at].Children.size());
            child.Name = std::string(view.Name(folder));
            // The child's index is nodes.size() before the push_back below, which is exactly where
            // it lands.
            nodes[at].Children.push_back(static_cast<int>(nodes.size()));
            nodes.push_back(std::move(child));
        }
    }
    return nodes;
}

// What a list order compares of a child: for Type and Date orders the row's
// index fields (its type text and time), else only its name and size.
struct TSortKeyRow {
    uint32_t Node = 0;
    TVornChildItem Row;
};
}  // namespace

// The steps must run in this order: the child lists and conflict flags need View, and
// FolderNodesOf needs the child lists. Nothing here catches, so a failing step yields no tree.
std::shared_ptr<TLayeredTree> BuildLayeredTree(const std::string& folder) {
    auto tree = std::make_shared<TLayeredTree>();
    tree->Folder = folder;
    tree->View = TLayeredView::OfFolder(folder);
    tree->View->BuildChildLists(tree->Children.Start, tree->Children.List);
    tree->Conflicts = ConflictsBelow(*tree->View);
    tree->FolderNodes = FolderNodesOf(*tree);
    return tree;
}

TLayeredFolderRows::TLayeredFolderRows(std::shared_ptr<const TLayeredTree> tree, uint32_t node,
                                       const TSortOrder& order, bool onlyConflicts)
    : FTree(std::move(tree)), FFolder(node) {
    const TLayeredView& view = *FTree->View;
    std::vector<TSortKeyRow> keys;
    keys.reserve(FTree->Children.Start[node + 1] - FTree->Children.Start[node]);
    // Only Type and Date orders pay for PendingRow, which reads the winner's whole entry; other
    // orders compare name and size alone.
    const bool fullRows = order.Key == TSortKey::Type || order.Key == TSortKey::Date;
    for (uint32_t i = FTree->Children.Start[node]; i < FTree->Children.Start[node + 1]; ++i) {
        const uint32_t child = FTree->Children.List[i];
        if (onlyConflicts && !FTree->Conflicts[child]) continue;
        TSortKeyRow key;
        key.Node = child;
        // FirstVersion is the winning version; its archive and offset supply the row and the size.
        const uint32_t winner = view.FirstVersion(child);
        if (fullRows) {
            try {
                key.Row = PendingRow(view.VornOf(winner), view.OffsetOf(winner), RegistryTypes());
            } catch (const std::exception&) {
                // A damaged entry sorts by what the view read of it.
            }
        }
        // Set after PendingRow so they overwrite what it filled and still hold when it threw.
        key.Row.Name = std::string(view.Name(child));
        key.Row.IsDirectory = view.IsDirectory(child);
        key.Row.IconIndex = key.Row.IsDirectory ? ListIconIndex::Folder : ListIconIndex::Document;
        if (!key.Row.IsDirectory) {
            // A size that can't be read keeps the row's default Size.
            try {
                key.Row.Size = view.VornOf(winner).GetSize(view.OffsetOf(winner));
            } catch (const std::exception&) {
            }
        }
        keys.push_back(std::move(key));
    }
    // A None key falls back to the Name key.
    const TSortOrder effective = order.Key == TSortKey::None ? TSortOrder{TSortKey::Name, false} : order;
    // stable_sort keeps child-list order among rows the compare calls equal.
    std::stable_sort(keys.begin(), keys.end(), [&effective](const TSortKeyRow& a, const TSortKeyRow& b) {
        return CompareRows(effective, a.Row, b.Row) < 0;
    });
    FNodes.reserve(keys.size());
    // Only node numbers are kept; the sort rows are dropped when the constructor ends.
    for (const TSortKeyRow& key : keys) FNodes.push_back(key.Node);
}

// A Find list: rooted at Root, marked Found, and empty until Append adds nodes.
TLayeredFolderRows::TLayeredFolderRows(std::shared_ptr<const TLayeredTree> tree)
    : FTree(std::move(tree)), FFolder(TLayeredView::Root), FFound(true) {}

QString TLayeredFolderRows::FolderText(int row) const {
    const uint32_t parent = FTree->View->Parent(NodeAt(row));
    // Example: parent path "data/maps" gives "\data\maps"; a child of the root gives "\".
    if (parent == TLayeredView::Root) return QStringLiteral("\\");
    return QLatin1Char('\\') + DecodeArchiveText(FTree->View->PathOf(parent)).replace('/', '\\');
}

TLayeredRow TLayeredFolderRows::Row(int row) const {
    const TLayeredView& view = *FTree->View;
    const uint32_t node = NodeAt(row);
    const uint32_t winner = view.FirstVersion(node);
    TLayeredRow result;
    result.Archive = &view.VornOf(winner);
    result.Offset = view.OffsetOf(winner);
    result.Node = node;
    result.Versions = view.VersionCount(node);
    // Only files shadow others; a folder held by several archives never does.
    result.Shadows = !view.IsDirectory(node) && result.Versions > 1;
    return result;
}

QString TLayeredFolderRows::ArchiveText(int row) const {
    return QString::fromStdString(WinnerArchiveText(*FTree->View, NodeAt(row), FTree->Folder));
}
