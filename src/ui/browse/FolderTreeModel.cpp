/*
 * Backs the folder tree with one heap-allocated TArchiveTree per top-level row, owned by FArchives
 * in display order. Each tree stores its nodes in a flat vector linked by parent and child
 * indices, with a parallel vector of TNodeRef. Every QModelIndex's internal pointer is the address
 * of one of those refs, so RefOf recovers the tree and node without searching. Node 0 is the
 * top-level node: its row is its current position in FArchives, while deeper nodes keep their own
 * Row. New trees go in at row 0, and removals use Qt's begin and end notifications.
 */
#include "ui/browse/FolderTreeModel.h"

#include "app/formats/NameDecoding.h"
#include "ui/shared/ImageLists.h"

// A model index points at a TNodeRef: the archive's tree and the node's
// position in it. The records never move once the tree is inserted.
struct TFolderTreeModel::TArchiveTree {
    // Null for a layered node, since InsertLayered passes no archive.
    const TVornFile* Vorn = nullptr;
    // Null for an archive's tree; only InsertLayered sets it.
    TLayeredKey Layered = nullptr;
    // Shown as is on the top-level node, without decoding.
    QString Text;
    // Only shown for a layered tree's top-level node.
    QString ToolTip;
    std::vector<TFolderNode> Nodes;
    std::vector<TNodeRef> Refs;  // Refs[i] addresses Nodes[i]
};

// The icons are built once here, and data() returns the same three for every node.
TFolderTreeModel::TFolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent),
      FArchiveIcon(NodeIcon(ListIconIndex::Archive, ListIconIndex::Archive)),
      FLayeredIcon(NodeIcon(ListIconIndex::Jigsaw, ListIconIndex::Jigsaw)),
      FFolderIcon(NodeIcon(ListIconIndex::Folder, ListIconIndex::FolderOpen)) {}

TFolderTreeModel::~TFolderTreeModel() = default;

// Refs is reserved to its final size and never grows afterwards, so the ref addresses stored in
// model indexes stay valid. `nodes` must hold at least the top-level node at position 0, because
// index() hands out Refs[0].
QModelIndex TFolderTreeModel::InsertArchive(const TVornFile* vorn, const QString& text,
                                            std::vector<TFolderNode> nodes) {
    auto tree = std::make_unique<TArchiveTree>();
    tree->Vorn = vorn;
    tree->Text = text;
    tree->Nodes = std::move(nodes);
    tree->Refs.reserve(tree->Nodes.size());
    for (size_t i = 0; i < tree->Nodes.size(); ++i)
        tree->Refs.push_back(TNodeRef{tree.get(), static_cast<int>(i)});
    // Inserting at row 0 shifts every existing top-level row down by one, which Qt learns of
    // through begin/endInsertRows.
    beginInsertRows(QModelIndex(), 0, 0);
    FArchives.insert(FArchives.begin(), std::move(tree));
    endInsertRows();
    return index(0, 0);
}

void TFolderTreeModel::RemoveArchive(const TVornFile* vorn) {
    // A null or unknown archive gives -1 and nothing is removed.
    const int row = TopLevelRowOf(vorn);
    if (row < 0) return;
    beginRemoveRows(QModelIndex(), row, row);
    FArchives.erase(FArchives.begin() + row);
    endRemoveRows();
}

QModelIndex TFolderTreeModel::InsertLayered(TLayeredKey view, const QString& text, const QString& toolTip,
                                            std::vector<TFolderNode> nodes) {
    // The tree is inserted as an archive with no archive and then tagged as layered; InsertArchive
    // always puts it at the front.
    const QModelIndex node = InsertArchive(nullptr, text, std::move(nodes));
    FArchives.front()->Layered = view;
    FArchives.front()->ToolTip = toolTip;
    return node;
}

// A null key matches nothing, and only the first tree with the key is removed.
void TFolderTreeModel::RemoveLayered(TLayeredKey view) {
    for (size_t row = 0; row < FArchives.size(); ++row) {
        if (!view || FArchives[row]->Layered != view) continue;
        beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
        FArchives.erase(FArchives.begin() + static_cast<std::ptrdiff_t>(row));
        endRemoveRows();
        return;
    }
}

TLayeredKey TFolderTreeModel::LayeredOf(const QModelIndex& index) const {
    const TNodeRef ref = RefOf(index);
    return ref.Tree ? ref.Tree->Layered : nullptr;
}

// Listed in display order, newest first.
std::vector<TLayeredKey> TFolderTreeModel::LayeredViews() const {
    std::vector<TLayeredKey> views;
    for (const auto& tree : FArchives)
        if (tree->Layered) views.push_back(tree->Layered);
    return views;
}

void TFolderTreeModel::Clear() {
    beginResetModel();
    FArchives.clear();
    endResetModel();
}

int TFolderTreeModel::TopLevelRowOf(const TVornFile* vorn) const {
    // The null check stops a layered tree, whose Vorn is null, from matching.
    if (!vorn) return -1;  // layered nodes have none
    for (size_t i = 0; i < FArchives.size(); ++i)
        if (FArchives[i]->Vorn == vorn) return static_cast<int>(i);
    return -1;
}

// Compares tree identity. This is the only way a top-level node's row is found, because that row
// changes as trees are inserted or removed.
int TFolderTreeModel::TopLevelRowOf(const TArchiveTree* tree) const {
    for (size_t i = 0; i < FArchives.size(); ++i)
        if (FArchives[i].get() == tree) return static_cast<int>(i);
    return -1;
}

TFolderTreeModel::TNodeRef TFolderTreeModel::RefOf(const QModelIndex& index) const {
    // An invalid index gives a null Tree, which every caller checks before use.
    if (!index.isValid()) return {nullptr, -1};
    return *static_cast<const TNodeRef*>(index.internalPointer());
}

// For example, after a second archive is inserted, the first archive's node 0 moves from row 0 to
// row 1 while its deeper nodes keep their rows.
QModelIndex TFolderTreeModel::IndexOf(TArchiveTree* tree, int node) const {
    const TFolderNode& n = tree->Nodes[node];
    const int row = n.Parent < 0 ? TopLevelRowOf(tree) : n.Row;
    return createIndex(row, 0, &tree->Refs[node]);
}

const TVornFile* TFolderTreeModel::ArchiveOf(const QModelIndex& index) const {
    const TNodeRef ref = RefOf(index);
    return ref.Tree ? ref.Tree->Vorn : nullptr;
}

uint32_t TFolderTreeModel::Offset(const QModelIndex& index) const {
    const TNodeRef ref = RefOf(index);
    // An invalid index gives offset 0.
    return ref.Tree ? ref.Tree->Nodes[ref.Node].Offset : 0;
}

QModelIndex TFolderTreeModel::TopLevelOf(const QModelIndex& index) const {
    const TNodeRef ref = RefOf(index);
    // Node 0 of the same tree is its top-level node.
    return ref.Tree ? IndexOf(ref.Tree, 0) : QModelIndex();
}

// Iterative pre-order search that stays within `start`'s tree and returns the first node with that
// offset. For a root with children [A, B], B and then A are pushed, so A and its subtree are
// searched before B.
QModelIndex TFolderTreeModel::FindOffset(const QModelIndex& start, uint32_t offset) const {
    const TNodeRef ref = RefOf(start);
    if (!ref.Tree) return {};
    std::vector<int> pending{ref.Node};
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        const TFolderNode& n = ref.Tree->Nodes[node];
        if (n.Offset == offset) return IndexOf(ref.Tree, node);
        // Pushed in reverse so the first child is searched first.
        pending.insert(pending.end(), n.Children.rbegin(), n.Children.rend());
    }
    return {};
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 exists, and negative rows give no index.
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        if (row >= static_cast<int>(FArchives.size())) return {};
        // A top-level row's index points at Refs[0] of the tree at that position.
        return createIndex(row, 0, &FArchives[row]->Refs[0]);
    }
    const TNodeRef ref = RefOf(parent);
    const auto& children = ref.Tree->Nodes[ref.Node].Children;
    if (row >= static_cast<int>(children.size())) return {};
    // A child row is turned into a node number through the parent's Children list, and the index
    // points at that node's ref.
    return createIndex(row, 0, &ref.Tree->Refs[children[row]]);
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& child) const {
    const TNodeRef ref = RefOf(child);
    if (!ref.Tree) return {};
    const int parentNode = ref.Tree->Nodes[ref.Node].Parent;
    // Node 0 has a negative Parent, so a top-level node gets the invalid root index.
    return parentNode < 0 ? QModelIndex() : IndexOf(ref.Tree, parentNode);
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const {
    // Following Qt's convention, only column 0 has children.
    if (parent.column() > 0) return 0;
    if (!parent.isValid()) return static_cast<int>(FArchives.size());
    const TNodeRef ref = RefOf(parent);
    return static_cast<int>(ref.Tree->Nodes[ref.Node].Children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const {
    const TNodeRef ref = RefOf(index);
    if (!ref.Tree) return {};
    // Node 0 is the top-level node of its tree.
    const bool topLevel = ref.Node == 0;
    switch (role) {
        case Qt::DisplayRole:
            // Other nodes' raw names are decoded every time they are shown.
            return topLevel ? ref.Tree->Text : DecodeArchiveText(ref.Tree->Nodes[ref.Node].Name);
        case Qt::DecorationRole:
            if (!topLevel) return FFolderIcon;
            return ref.Tree->Layered ? FLayeredIcon : FArchiveIcon;
        case Qt::ToolTipRole:
            return topLevel && ref.Tree->Layered ? QVariant(ref.Tree->ToolTip) : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Nodes can be selected but not edited, dragged or checked.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
