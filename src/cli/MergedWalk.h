// A depth-first walk of a layered view's merged tree, for the commands that
// take a folder.
#pragma once

#include "app/find/FindPattern.h"
#include "app/game/LayeredView.h"
#include "cli/GameAccess.h"

#include <string>
#include <vector>

// Calls `visit(node, path, folderText)` for every path of the merged tree
// that is not hidden, depth-first, children in the order the view made
// them, from `top`'s children down. `path` is the decoded path ("/"-joined),
// `folderText` the node's folder as Find's path patterns read it. A folder
// is entered only when `visit` returns true.
template <class TVisit>
void WalkMerged(const TLayeredView& view, const std::vector<uint32_t>& start, const std::vector<uint32_t>& list,
                TVisit&& visit) {
    struct TFrame {
        uint32_t Next, End;
        size_t PathEnd;
        TFolderText::TMark Mark;
    };
    std::string path;
    TFolderText folderText;
    std::vector<TFrame> stack{{start[TLayeredView::Root], start[TLayeredView::Root + 1], 0, folderText.Mark()}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.Next == top.End) {
            stack.pop_back();
            continue;
        }
        const uint32_t node = list[top.Next++];
        path.resize(top.PathEnd);
        folderText.Restore(top.Mark);
        if (!path.empty()) path += '/';
        AppendDecodedName(path, view.Name(node));
        if (!visit(node, static_cast<const std::string&>(path), static_cast<const TFolderText&>(folderText)) ||
            !view.IsDirectory(node))
            continue;
        const size_t pathEnd = path.size();
        folderText.Enter(view.Name(node));
        stack.push_back({start[node], start[node + 1], pathEnd, folderText.Mark()});
    }
}

// The same, building the child lists first.
template <class TVisit>
void WalkMerged(const TLayeredView& view, TVisit&& visit) {
    std::vector<uint32_t> start, list;
    view.BuildChildLists(start, list);
    WalkMerged(view, start, list, visit);
}
