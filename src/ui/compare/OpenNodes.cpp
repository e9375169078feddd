/*
 * Builds the list of operands a comparison can choose from, and finds which entry of that list is
 * current. Archives come first in tree position order, each path encoded with QFile::encodeName,
 * given twice and with no view. Layered views follow, labelled "Game folder" plus their folder and
 * carrying their shared view. CurrentNode's result indexes this same list.
 */
#include "ui/compare/OpenNodes.h"

#include "app/browse/BrowseSession.h"

#include <QFile>

#include <algorithm>

std::vector<TCompareOperand> TOpenNodes::OpenNodes() const {
    std::vector<TCompareOperand> nodes;
    const TOpenArchives& archives = FSession.Archives();
    for (int position = 0; position < archives.Count(); ++position) {
        // IndexAtNode maps a tree position to an archive index, so the list follows the tree
        // rather than archive index order.
        const std::string path = QFile::encodeName(archives.PathAt(archives.IndexAtNode(position))).toStdString();
        nodes.push_back({path, path, nullptr});
    }
    for (const TLayeredKey view : FLayered.Views())
        nodes.push_back({"Game folder " + QFile::encodeName(FLayered.FolderPath(view)).toStdString(), {},
                         FLayered.SharedView(view)});
    return nodes;
}

int TOpenNodes::CurrentNode() const {
    const TOpenArchives& archives = FSession.Archives();
    if (const TLayeredKey current = FTree.CurrentLayered()) {
        const std::vector<TLayeredKey> views = FLayered.Views();
        const auto found = std::find(views.begin(), views.end(), current);
        // Layered positions are offset by the archive count: with 3 archives, the second view is
        // node 4. A current key missing from Views() gives -1 rather than falling back to the
        // archive.
        return found == views.end() ? -1 : archives.Count() + static_cast<int>(found - views.begin());
    }
    const int index = archives.IndexOf(FSession.Current());
    return index < 0 ? -1 : archives.NodePosition(index);
}
