/*
 * Turns a node's version chain into table rows, winner first, with each archive path shown
 * relative to the game folder. VersionAt walks the same chain, so a row number leads back to its
 * version while the view is unchanged. ConflictsBelow marks every folder that has a contested file
 * somewhere below it.
 */
#include "app/game/VersionRows.h"

#include "archive/VornFunctions.h"

// With folder "/g", "/g/data/x" gives "data/x". The path "/gx/y" stays whole because the next
// character is not a slash. A path equal to the folder is also kept whole.
std::string PathBelowFolder(const std::string& path, const std::string& folder) {
    if (!folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) {
        const size_t skip = folder.back() == '/' ? folder.size() : folder.size() + 1;
        if (folder.back() == '/' || path[folder.size()] == '/') return path.substr(skip);
    }
    return path;
}

std::vector<TVersionRow> VersionRows(const TLayeredView& view, uint32_t node, const std::string& folder) {
    std::vector<TVersionRow> rows;
    const uint32_t first = view.FirstVersion(node);
    for (uint32_t version = first; version != TLayeredView::None; version = view.NextVersion(version)) {
        const TLayer& layer = view.Layers()[view.LayerOf(version)];
        const TVornFile& vorn = view.VornOf(version);
        const uint32_t offset = view.OffsetOf(version);
        TVersionRow row;
        row.Archive = PathBelowFolder(layer.Path, folder);
        row.Priority = PriorityToStr(layer.Priority);
        row.Directory = vorn.IsDirectory(offset);
        if (!row.Directory) {
            row.Size = vorn.GetSize(offset);
            row.CRC = vorn.GetCRC32(offset);
        }
        row.Time = vorn.GetFileTime(offset);
        row.Winner = version == first;
        row.Tied = view.TiedWithNext(version);
        rows.push_back(row);
    }
    // A folder matches any folder winner, and a file must match the winner's size and CRC. The
    // winner always matches itself.
    for (TVersionRow& row : rows)
        row.SameAsWinner = row.Directory == rows.front().Directory &&
                           (row.Directory || (row.Size == rows.front().Size && row.CRC == rows.front().CRC));
    return rows;
}

uint32_t VersionAt(const TLayeredView& view, uint32_t node, size_t row) {
    uint32_t version = view.FirstVersion(node);
    // A row past the end of the chain gives None.
    for (size_t i = 0; i < row && version != TLayeredView::None; ++i) version = view.NextVersion(version);
    return version;
}

std::string WinnerArchiveText(const TLayeredView& view, uint32_t node, const std::string& folder) {
    const uint32_t first = view.FirstVersion(node);
    if (first == TLayeredView::None) return {};
    std::string text = PathBelowFolder(view.Layers()[view.LayerOf(first)].Path, folder);
    if (view.WinnerTied(node)) text += " (tie)";
    return text;
}

std::vector<bool> ConflictsBelow(const TLayeredView& view) {
    // Parents are made before their children, so one pass from the last
    // node up carries each mark to every ancestor.
    std::vector<bool> marks(view.NodeCount(), false);
    // Any non-hidden file with two or more versions counts, including a path one archive holds
    // twice. Node 0 is never visited but is marked through its children.
    for (uint32_t node = view.NodeCount(); node-- > 1;) {
        if (view.Hidden(node)) continue;
        if (!view.IsDirectory(node) && view.VersionCount(node) > 1) marks[node] = true;
        if (marks[node]) marks[view.Parent(node)] = true;
    }
    return marks;
}
