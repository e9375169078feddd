#include "cli/EntryPaths.h"

#include "archive/VornError.h"
#include "cli/Output.h"

#include <cstring>
#include <set>
#include <utility>

std::string DecodedName(const TVornFile& vorn, uint32_t offset) { return DecodeToUtf8(vorn.GetName(offset)); }

std::string EntryPath(const TVornFile& vorn, const std::vector<uint32_t>& ancestors, uint32_t offset) {
    std::string path;
    // ancestors[0] is the root, whose name is not part of the path.
    for (size_t i = 1; i < ancestors.size(); ++i) path += DecodedName(vorn, ancestors[i]) + "/";
    return path + DecodedName(vorn, offset);
}

std::string TPathTracker::NameOf(const TVornFile& vorn, uint32_t offset) const {
    try {
        return DecodedName(vorn, offset);
    } catch (const EVornError&) {
        if (!FMarkDamagedNames) throw;
        return FormatMessage("<entry at offset %u>", offset);
    }
}

const std::string& TPathTracker::Visit(const TVornFile& vorn, uint32_t offset,
                                       const std::vector<uint32_t>& ancestors) {
    const size_t depth = ancestors.size();
    FName = NameOf(vorn, offset);
    if (depth == 0 || depth > FDirEnds.size()) {
        // Not in walk order: build it from the ancestors.
        FPath.clear();
        for (size_t i = 1; i < ancestors.size(); ++i) FPath += NameOf(vorn, ancestors[i]) + "/";
        FPath += FName;
        return FPath;
    }
    const size_t parentEnd = FDirEnds[depth - 1];
    FPath.resize(parentEnd);
    if (parentEnd != 0) FPath += '/';
    FPath += FName;
    FDirEnds.resize(depth);
    if (vorn.IsDirectory(offset)) FDirEnds.push_back(FPath.size());
    return FPath;
}

namespace {

// How much of `wanted` from `position` the name takes: the name's length when
// the rest starts with it and then ends or goes on with "/", else nothing.
std::optional<size_t> NameTakes(const std::string& name, const std::string& wanted, size_t position) {
    if (wanted.compare(position, name.size(), name) != 0) return std::nullopt;
    const size_t end = position + name.size();
    if (end != wanted.size() && wanted[end] != '/') return std::nullopt;
    return name.size();
}

}  // namespace

std::optional<uint32_t> FindEntryByPath(const TVornFile& vorn, const std::string& wanted) {
    // Depth-first over (folder, position in `wanted`), children in stored
    // order, each child tried by its decoded and then its escaped name (the
    // two differ at a control character, so at most one can match). A name
    // may hold "/" itself, so a folder can be reached at more than one
    // position; each pair is entered once, which bounds the work even when
    // child lists name the same folder again or lead back up. Its own stack:
    // a long PATH is no risk.
    struct TFrame {
        const uint8_t* Children;
        uint32_t Count;
        uint32_t Next;
        size_t Position;
    };
    if (wanted.empty()) return std::nullopt;
    const auto frameOf = [&vorn](uint32_t dir, size_t position) {
        TFrame frame{nullptr, 0, 0, position};
        frame.Children = vorn.GetChildList(dir, frame.Count);
        return frame;
    };
    const uint32_t root = vorn.GetRootOffset();
    std::set<std::pair<uint32_t, size_t>> entered{{root, 0}};
    std::vector<TFrame> stack{frameOf(root, 0)};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.Next == top.Count) {
            stack.pop_back();
            continue;
        }
        const size_t position = top.Position;
        uint32_t child;
        std::memcpy(&child, top.Children + uint64_t{top.Next++} * 4, sizeof child);
        const std::string decoded = DecodedName(vorn, child);
        std::optional<size_t> taken = NameTakes(decoded, wanted, position);
        if (!taken) {
            const std::string escaped = EscapeControls(decoded);
            if (escaped != decoded) taken = NameTakes(escaped, wanted, position);
        }
        if (!taken) continue;
        const size_t end = position + *taken;
        if (end == wanted.size()) return child;
        if (vorn.IsDirectory(child) && entered.insert({child, end + 1}).second)
            stack.push_back(frameOf(child, end + 1));  // `top` may dangle from here
    }
    return std::nullopt;
}
