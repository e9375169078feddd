// What the worker thread makes of a game folder for the window: the layered
// view, its child lists, which nodes hold conflicts, and the folder tree's
// nodes of its merged tree; and the rows of one listed folder of it.
#pragma once

#include "app/browse/FolderTree.h"
#include "app/game/FolderExtraction.h"
#include "app/game/LayeredView.h"
#include "ui/shared/LayeredNodes.h"

#include <memory>
#include <string>
#include <vector>

struct TLayeredTree {
    std::string Folder;
    std::unique_ptr<TLayeredView> View;
    TChildLists Children;  // BuildChildLists
    std::vector<bool> Conflicts;  // ConflictsBelow
    // The merged tree's folders (hidden ones left out); Offset is the node.
    std::vector<TFolderNode> FolderNodes;
};

// Builds the view of `folder` and the rest; raises what OfFolder raises.
std::shared_ptr<TLayeredTree> BuildLayeredTree(const std::string& folder);

// The shown children of a folder of the view, in a list order: a number per
// row, its texts read from the view when the row is shown.
class TLayeredFolderRows : public ILayeredFolder {
public:
    // The children of `node` (only the ones holding conflicts when asked)
    // in the order `order` gives (by name when it has no key).
    TLayeredFolderRows(std::shared_ptr<const TLayeredTree> tree, uint32_t node, const TSortOrder& order,
                       bool onlyConflicts);

    // Find's results of the view, none yet: Append adds them.
    explicit TLayeredFolderRows(std::shared_ptr<const TLayeredTree> tree);

    int Count() const override { return static_cast<int>(FNodes.size()); }
    TLayeredRow Row(int row) const override;
    QString ArchiveText(int row) const override;
    bool Found() const override { return FFound; }
    QString FolderText(int row) const override;
    void Append(const std::vector<uint32_t>& nodes) { FNodes.insert(FNodes.end(), nodes.begin(), nodes.end()); }

    const TLayeredTree& Tree() const { return *FTree; }
    uint32_t Folder() const { return FFolder; }
    uint32_t NodeAt(int row) const { return FNodes.at(static_cast<size_t>(row)); }

private:
    std::shared_ptr<const TLayeredTree> FTree;
    uint32_t FFolder;
    std::vector<uint32_t> FNodes;
    bool FFound = false;
};
