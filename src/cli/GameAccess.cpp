/*
 * Builds the layered view of a game folder for the commands that accept a folder in place of an
 * archive, and converts between the view's node numbers and the paths shown to users. Failures to
 * open the view become ECliError with ExitTrouble. Archive paths are shown relative to the folder
 * operand. A typed path is resolved segment by segment from the root, with case folded, matching
 * either the decoded or the escaped name.
 */
#include "cli/GameAccess.h"

#include "app/game/FoldedNames.h"
#include "cli/CliError.h"
#include "cli/Output.h"

#include <exception>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

bool IsFolderOperand(const std::string& operand) {
    struct stat info {};
    return stat(operand.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::unique_ptr<TLayeredView> OpenGameFolder(const std::string& folder) {
    // Every archive of the view stays open: as many files as the system lets
    // this process have (one that cannot be opened is left out, named).
    rlimit files {};
    // Only the soft limit is raised, up to the hard limit. A failing getrlimit or setrlimit is
    // ignored, and the view then opens under the current limit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    try {
        return TLayeredView::OfFolder(folder);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw ECliError(DisplayText(error.what()), ExitTrouble);
    }
}

std::unique_ptr<TLayeredView> OpenAsView(const std::string& operand) {
    if (IsFolderOperand(operand)) return OpenGameFolder(operand);
    auto view = TLayeredView::OfFiles({operand});
    // Only the first left-out reason is reported.
    if (!view->LeftOut().empty()) throw ECliError(DisplayText(view->LeftOut()[0].Reason), ExitTrouble);
    return view;
}

bool ReportLeftOut(const TLayeredView& view) {
    for (const TLeftOut& left : view.LeftOut())
        PrintError(DisplayText(left.Path) + ": " + DisplayText(left.Reason));
    return !view.LeftOut().empty();
}

std::string LayerName(const TLayeredView& view, uint32_t layer, const std::string& folder) {
    return LayerPathBelow(view.Layers()[layer].Path, folder);
}

std::string LayerPathBelow(const std::string& path, const std::string& folder) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    // Example: folder "game" gives the prefix "game/", so "game/data/a.vorn" becomes "data/a.vorn"
    // while "gamedata/a.vorn" stays whole. An empty folder leaves every path as it is.
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

std::string LayerChangeMessage(const TLayeredView& view, uint32_t layer, const std::string& folder) {
    const std::optional<std::string> change = view.ChangedOnDisk(layer);
    if (!change) return {};
    return DisplayText(LayerName(view, layer, folder)) + ": changed since the folder was read (" + *change +
           "); its entries are not read, run the command again";
}

namespace {

// A child whose decoded (or decoded and escaped) name is `name`.
uint32_t ChildByDisplayName(const TLayeredView& view, uint32_t parent, const std::string& name) {
    // The scan, which decodes every child's name, runs only when the stored-name lookup misses.
    // The first child in Children order that folds equal wins.
    const uint32_t stored = view.Child(parent, name);
    if (stored != TLayeredView::None) return stored;
    for (const uint32_t child : view.Children(parent)) {
        const std::string decoded = DecodeToUtf8(std::string(view.Name(child)));
        if (FoldedEqual(decoded, name) || FoldedEqual(EscapeControls(decoded), name)) return child;
    }
    return TLayeredView::None;
}

}  // namespace

uint32_t FindDisplayPath(const TLayeredView& view, const std::string& wanted) {
    if (wanted.empty()) return TLayeredView::None;
    uint32_t node = TLayeredView::Root;
    size_t start = 0;
    for (;;) {
        const size_t slash = wanted.find('/', start);
        const std::string name = wanted.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        node = ChildByDisplayName(view, node, name);
        // A hidden node counts as absent, so any path through it is not found.
        if (node == TLayeredView::None || view.Hidden(node)) return TLayeredView::None;
        if (slash == std::string::npos) return node;
        start = slash + 1;
    }
}

void AppendDecodedName(std::string& out, std::string_view name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += DecodeToUtf8(std::string(name));
            return;
        }
    out += name;
}

std::string DisplayPathOf(const TLayeredView& view, uint32_t node) {
    std::string path;
    std::vector<uint32_t> way;
    // Nodes are gathered from the node up to, but not including, the root, then joined in reverse;
    // the root itself gives an empty path.
    for (; node != TLayeredView::Root; node = view.Parent(node)) way.push_back(node);
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        if (!path.empty()) path += '/';
        AppendDecodedName(path, view.Name(*it));
    }
    return path;
}
