// What browsing knows of a layered node (a game folder's archives merged by
// priority): the folder tree shows it as a top-level node whose folders are
// the merged tree's, and the file list shows a folder of it through
// ILayeredFolder. The game room answers both; browsing never sees the view.
// ILayeredTree is the other way round: what the game room asks of the tree.
#pragma once

#include "app/browse/FolderTree.h"
#include "app/browse/SortFunctions.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TLayeredView;
class TVornFile;

// One row of a listed layered folder: the winning entry and its layering.
struct TLayeredRow {
    const TVornFile* Archive = nullptr;  // the winner's archive
    uint32_t Offset = 0;                 // the winner's entry
    uint32_t Node = 0;                   // the merged tree's node
    uint32_t Versions = 0;               // how many archives hold the path
    bool Shadows = false;                // a file that hides other versions
};

// A listed folder of a layered node, in the list's order. Rows are read on
// demand: a listing of any size costs one number per row until shown.
class ILayeredFolder {
public:
    virtual ~ILayeredFolder() = default;
    virtual int Count() const = 0;
    virtual TLayeredRow Row(int row) const = 0;
    // The "Archive" column: the winner's archive below the game folder.
    virtual QString ArchiveText(int row) const = 0;
    // Find's results: rows of any folder, more of them as the search goes
    // on, with the column "Folder" giving each one's ("\\art\\maps").
    virtual bool Found() const { return false; }
    virtual QString FolderText(int /*row*/) const { return {}; }
};

// A layered node's identity in the tree: the view it shows.
using TLayeredKey = const void*;

class ILayeredNodes {
public:
    virtual ~ILayeredNodes() = default;
    // The children of `node` (a folder of the merged tree, or its root),
    // ordered as `order` says, only conflicts when that is on.
    virtual std::shared_ptr<const ILayeredFolder> ListFolder(TLayeredKey view, uint32_t node,
                                                             const TSortOrder& order) = 0;
    // The path bar's text: "FOLDER\a\b\".
    virtual QString PathLabel(TLayeredKey view, uint32_t node) const = 0;
    // The archives a view reads (the thumbnails' workers forget them first).
    virtual std::vector<const TVornFile*> Archives(TLayeredKey view) const = 0;
    // Releases the view; its node is gone from the tree already.
    virtual void CloseView(TLayeredKey view) = 0;
    // The views open, oldest first; a view's game folder, and the view
    // itself for a holder that outlives its node (a comparison).
    virtual std::vector<TLayeredKey> Views() const = 0;
    virtual QString FolderPath(TLayeredKey view) const = 0;
    virtual std::shared_ptr<const TLayeredView> SharedView(TLayeredKey view) const = 0;
};

class ILayeredTree {
public:
    // Adds a built view as a node at the top of the tree and selects it.
    virtual void AddLayeredNode(TLayeredKey view, const QString& caption, const QString& folderPath,
                                std::vector<TFolderNode> nodes) = 0;
    // The layered node that is current; null when none is.
    virtual TLayeredKey CurrentLayered() const = 0;
    // Lists the current layered folder again (another order or filter).
    virtual void ListLayeredFolder() = 0;

protected:
    ~ILayeredTree() = default;
};
