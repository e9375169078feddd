/*
 * Serves a layered view's merged tree to Qt views, built lazily. Each index's internal id is the
 * view's node number; a node's children are filtered and sorted only when first asked, cached in
 * FShown with FShownMade marking valid entries, and FRowInParent records each shown node's row so
 * parent() can rebuild an index. SetTree and SetOnlyConflicts clear those caches inside a model
 * reset, so views never see stale rows. This BuildLayeredTree fills ChildStart and ChildList,
 * where ChildStart[n] to ChildStart[n + 1] is node n's range in ChildList.
 */
#include "ui/game/LayeredTreeModel.h"

#include "app/formats/NameDecoding.h"
#include "app/game/VersionRows.h"

#include <QFont>

#include <algorithm>

std::shared_ptr<TLayeredTree> BuildLayeredTree(const std::string& folder) {
    auto tree = std::make_shared<TLayeredTree>();
    tree->Folder = folder;
    tree->View = TLayeredView::OfFolder(folder);
    tree->View->BuildChildLists(tree->ChildStart, tree->ChildList);
    tree->Conflicts = ConflictsBelow(*tree->View);
    return tree;
}

TLayeredTreeModel::TLayeredTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TLayeredTreeModel::SetTree(std::shared_ptr<TLayeredTree> tree) {
    beginResetModel();
    FTree = std::move(tree);
    // A null tree leaves the caches empty, and every query below returns early on a null FTree.
    const size_t nodes = FTree ? FTree->View->NodeCount() : 0;
    FShown.assign(nodes, {});
    FShownMade.assign(nodes, false);
    FRowInParent.assign(nodes, -1);
    endResetModel();
}

void TLayeredTreeModel::SetOnlyConflicts(bool only) {
    // The same setting returns without a reset, keeping the caches.
    if (only == FOnlyConflicts) return;
    beginResetModel();
    FOnlyConflicts = only;
    // The filter changes which children show and their rows, so every cached list and row is
    // dropped.
    std::fill(FShownMade.begin(), FShownMade.end(), false);
    std::fill(FRowInParent.begin(), FRowInParent.end(), -1);
    endResetModel();
}

const std::vector<uint32_t>& TLayeredTreeModel::Shown(uint32_t node) const {
    if (FShownMade[node]) return FShown[node];
    const TLayeredView& view = *FTree->View;
    // A const method filling mutable caches; the list is rebuilt in place.
    std::vector<uint32_t>& shown = FShown[node];
    shown.clear();
    for (uint32_t i = FTree->ChildStart[node]; i < FTree->ChildStart[node + 1]; ++i) {
        const uint32_t child = FTree->ChildList[i];
        if (!FOnlyConflicts || FTree->Conflicts[child]) shown.push_back(child);
    }
    std::sort(shown.begin(), shown.end(), [&view](uint32_t a, uint32_t b) {
        // Folders sort before files; within each group names compare byte by byte after tolower,
        // so "alpha" precedes "Zeta".
        if (view.IsDirectory(a) != view.IsDirectory(b)) return view.IsDirectory(a);
        const std::string_view x = view.Name(a), y = view.Name(b);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
            return std::tolower(static_cast<unsigned char>(c)) < std::tolower(static_cast<unsigned char>(d));
        });
    });
    // Only shown children get a row; filtered-out ones keep -1.
    for (size_t row = 0; row < shown.size(); ++row) FRowInParent[shown[row]] = static_cast<int>(row);
    FShownMade[node] = true;
    return shown;
}

uint32_t TLayeredTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<uint32_t>(index.internalId()) : TLayeredView::Root;
}

QModelIndex TLayeredTreeModel::IndexOf(uint32_t node) const {
    // The root and out-of-range nodes have no index.
    if (!FTree || node == TLayeredView::Root || node >= FTree->View->NodeCount()) return {};
    const uint32_t parent = FTree->View->Parent(node);
    // Called only to fill FRowInParent for the parent's children; a node the filter hides keeps -1
    // and gets no index.
    Shown(parent);
    if (FRowInParent[node] < 0 || !FShownMade[parent]) return {};
    return createIndex(FRowInParent[node], 0, quintptr(node));
}

QModelIndex TLayeredTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!FTree || row < 0 || column < 0 || column >= ColumnCount) return {};
    const std::vector<uint32_t>& shown = Shown(NodeOf(parent));
    if (row >= static_cast<int>(shown.size())) return {};
    return createIndex(row, column, quintptr(shown[row]));
}

QModelIndex TLayeredTreeModel::parent(const QModelIndex& child) const {
    if (!FTree || !child.isValid()) return {};
    // A child of the root gets the invalid index, since IndexOf returns none for Root.
    return IndexOf(FTree->View->Parent(NodeOf(child)));
}

int TLayeredTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, and files never have any.
    if (!FTree || parent.column() > 0) return 0;
    const uint32_t node = NodeOf(parent);
    if (node != TLayeredView::Root && !FTree->View->IsDirectory(node)) return 0;
    return static_cast<int>(Shown(node).size());
}

int TLayeredTreeModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant TLayeredTreeModel::data(const QModelIndex& index, int role) const {
    if (!FTree || !index.isValid()) return {};
    const TLayeredView& view = *FTree->View;
    const uint32_t node = NodeOf(index);
    const uint32_t versions = view.VersionCount(node);
    // Bold applies to every column of a file with more than one version.
    if (role == Qt::FontRole && !view.IsDirectory(node) && versions > 1) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole && (index.column() == ColSize || index.column() == ColVersions))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case ColName: return DecodeArchiveText(std::string(view.Name(node)));
        case ColSize:
            // The size is the winning version's, read from its archive at its offset; folders show
            // none.
            return view.IsDirectory(node) ? QString()
                                          : QString::number(view.VornOf(view.FirstVersion(node))
                                                                .GetSize(view.OffsetOf(view.FirstVersion(node))));
        case ColArchive: return QString::fromStdString(WinnerArchiveText(view, node, FTree->Folder));
        case ColVersions: return versions;
    }
    return {};
}

QVariant TLayeredTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Captions follow the TColumn order; sections outside it give an empty QVariant.
    static const char* const captions[ColumnCount] = {"Name", "Size", "Archive", "Versions"};
    return section >= 0 && section < ColumnCount ? QString(captions[section]) : QVariant();
}
