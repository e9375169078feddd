// The merged tree of a layered view as a tree model: name, size, the winning
// archive and how many archives hold the path. A file held by more than one
// archive (its winner shadows others) is shown in bold; with only conflicts
// on, just those files and the folders above them are shown.
#pragma once

#include "app/game/LayeredView.h"

#include <QAbstractItemModel>

#include <memory>
#include <string>
#include <vector>

// What the worker thread makes of a folder: the view and its child lists.
struct TLayeredTree {
    std::string Folder;
    std::unique_ptr<TLayeredView> View;
    std::vector<uint32_t> ChildStart, ChildList;
    std::vector<bool> Conflicts;  // ConflictsBelow
};

// Builds the view of `folder` and its child lists; raises what OfFolder raises.
std::shared_ptr<TLayeredTree> BuildLayeredTree(const std::string& folder);

class TLayeredTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum TColumn { ColName, ColSize, ColArchive, ColVersions, ColumnCount };

    explicit TLayeredTreeModel(QObject* parent = nullptr);

    void SetTree(std::shared_ptr<TLayeredTree> tree);
    const TLayeredTree* Tree() const { return FTree.get(); }
    std::shared_ptr<TLayeredTree> SharedTree() const { return FTree; }
    void SetOnlyConflicts(bool only);
    bool OnlyConflicts() const { return FOnlyConflicts; }
    // The view's node of an index; TLayeredView::Root for an invalid one.
    uint32_t NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(uint32_t node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The shown children of a node: folders first, each group by name.
    const std::vector<uint32_t>& Shown(uint32_t node) const;

    std::shared_ptr<TLayeredTree> FTree;
    bool FOnlyConflicts = false;
    mutable std::vector<std::vector<uint32_t>> FShown;  // per node, made when first asked
    mutable std::vector<bool> FShownMade;
    mutable std::vector<int> FRowInParent;
};
