/*
 * Walks a directory tree depth first with an explicit stack, calling the visitor for each child
 * and entering directories it accepts, and builds the messages for damaged structure. Each frame
 * holds a directory's child list, read once, with `ancestors` running alongside; a directory
 * reached again is reported as a loop when among its ancestors, otherwise as listed twice, and is
 * skipped.
 */
#include "TreeWalk.h"

#include "VornError.h"

#include <algorithm>

namespace {

// Path text of `offset` for messages; damaged parent fields give a shorter text.
std::string PathForMessage(const TVornFile& vorn, uint32_t offset) {
    try {
        return vorn.GetPath(offset);
    } catch (const EVornError&) {
        return std::string();
    }
}

std::string NameForMessage(const TVornFile& vorn, uint32_t offset) {
    try {
        return vorn.GetName(offset);
    } catch (const EVornError&) {
        // An unreadable name still yields text naming which entry is meant.
        return FormatMessage("<entry %u>", offset);
    }
}

std::string WalkPath(const TVornFile& vorn, const std::vector<uint32_t>& ancestors, uint32_t offset) {
    // Only the root takes its path from stored parent fields; below it the route is the walked
    // ancestors, so ancestors {root, A} and child B give the root's path, then root, A and B
    // joined by backslashes.
    std::string path = ancestors.empty() ? std::string() : PathForMessage(vorn, ancestors.front());
    for (uint32_t dir : ancestors) {
        path += NameForMessage(vorn, dir);
        path += '\\';
    }
    return path + NameForMessage(vorn, offset);
}

}  // namespace

std::string DirectoryLoopMessage(const TVornFile& vorn, uint32_t childOffset) {
    // This form follows stored parent fields, unlike the one taking ancestors.
    const std::string path = PathForMessage(vorn, childOffset) + NameForMessage(vorn, childOffset);
    return FormatMessage("Error in directory structure! (Loop at %s)", path.c_str());
}

std::string DirectoryLoopMessage(const TVornFile& vorn, const std::vector<uint32_t>& ancestors,
                                 uint32_t childOffset) {
    const std::string path = WalkPath(vorn, ancestors, childOffset);
    return FormatMessage("Error in directory structure! (Loop at %s)", path.c_str());
}

std::string ListedTwiceMessage(const TVornFile& vorn, uint32_t dirOffset) {
    const std::string path = PathForMessage(vorn, dirOffset) + NameForMessage(vorn, dirOffset);
    return FormatMessage("Error in directory structure! (%s is listed twice)", path.c_str());
}

namespace {

// The walk of both entry points; without a damage handler damage is raised.
void Walk(const TVornFile& vorn, uint32_t dirOffset, const TTreeVisitor& visit,
          const TTreeDamageHandler* damage, TWalkedFolders* walked) {
    struct TFrame {
        const uint8_t* List;  // the child list, read once per directory
        uint32_t Count;
        uint32_t NextChild;
    };
    // Reports damage, or raises it when nobody listens.
    const auto report = [&](const std::string& message) {
        // Without a handler the first damage ends the walk with EVornError; a handler that returns
        // lets the walk go on.
        if (!damage) throw EVornError(message);
        (*damage)(message);
    };
    // A child list that cannot be read counts as empty once reported.
    const auto frameOf = [&](uint32_t dir) {
        TFrame frame{nullptr, 0, 0};
        try {
            if (vorn.GetChildCount(dir) != 0) frame.List = vorn.GetChildList(dir, frame.Count);
        } catch (const EVornError& e) {
            // With no handler this throw leaves frameOf, so the frame is never pushed.
            report(e.what());
            frame.Count = 0;
        }
        return frame;
    };
    std::vector<TFrame> stack{frameOf(dirOffset)};
    std::vector<uint32_t> ancestors{dirOffset};
    TWalkedFolders ownSeen;
    // A caller's set carries over between walks, so a directory seen in an earlier walk is
    // reported as listed twice.
    TWalkedFolders& seen = walked ? *walked : ownSeen;
    seen.insert(dirOffset);

    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.NextChild == top.Count) {
            stack.pop_back();
            ancestors.pop_back();
            continue;
        }
        const uint32_t child = TVornFile::ChildAt(top.List, top.NextChild++);

        const bool isDir = vorn.IsDirectory(child);
        // Only directories are tracked, so a file listed twice is visited twice; a directory is
        // recorded even when the visitor declines to enter it.
        if (isDir && !seen.insert(child).second) {
            if (std::find(ancestors.begin(), ancestors.end(), child) != ancestors.end()) {
                report(DirectoryLoopMessage(vorn, ancestors, child));
            } else {
                const std::string path = WalkPath(vorn, ancestors, child);
                report(FormatMessage("Error in directory structure! (%s is listed twice)", path.c_str()));
            }
            continue;
        }
        // The visitor's answer matters only for directories.
        const bool descend = visit(child, ancestors);
        if (isDir && descend) {
            // `top` may dangle after the push.
            stack.push_back(frameOf(child));
            ancestors.push_back(child);
        }
    }
}

}  // namespace

void WalkTree(const TVornFile& vorn, uint32_t dirOffset, const TTreeVisitor& visit, TWalkedFolders* walked) {
    Walk(vorn, dirOffset, visit, nullptr, walked);
}

void WalkTreeReporting(const TVornFile& vorn, uint32_t dirOffset, const TTreeVisitor& visit,
                       const TTreeDamageHandler& damage) {
    // Each reporting walk gets its own seen set.
    Walk(vorn, dirOffset, visit, &damage, nullptr);
}
