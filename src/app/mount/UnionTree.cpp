/*
 * Shows the layered view's merged tree as a mount source. Inode n stands for node n - 1, and
 * attributes and file data come from each node's first version. The constructor builds the child
 * lists once. Folder lists a directory the first time it is asked, under FLock, and keeps the
 * TMountFolder for the tree's life, so the pointers it returns stay valid. Names are made by
 * CreatableNameOf, and a refused or repeated name is left out and reported through
 * TListingReports.
 */
#include "app/mount/UnionTree.h"

#include "app/extract/ExtractNames.h"
#include "app/mount/ListingReports.h"

#include "archive/VornError.h"

TUnionTree::TUnionTree(const TLayeredView& view, mode_t umask, int64_t now, TMountReport report)
    : FView(view),
      FFileMode(MountFileMode(umask)),
      FDirMode(MountDirMode(umask)),
      FNow(now),
      FReport(std::move(report)) {
    FView.BuildChildLists(FChildStart, FChildList);
}

const TMountFolder* TUnionTree::Folder(uint64_t inode) {
    if (!IsNode(inode)) return nullptr;
    const uint32_t node = NodeOf(inode);
    // Hidden nodes and non-directories give null. The lock is held across List, so each folder is
    // listed, and its names reported, once.
    if (!FView.IsDirectory(node) || FView.Hidden(node)) return nullptr;
    std::lock_guard<std::mutex> hold(FLock);
    const auto listed = FFolders.find(inode);
    if (listed != FFolders.end()) return listed->second.get();
    auto folder = std::make_unique<TMountFolder>();
    // The root's parent is the root itself.
    folder->ParentInode = node == TLayeredView::Root ? RootInode : InodeOf(FView.Parent(node));
    List(node, *folder);
    return FFolders.emplace(inode, std::move(folder)).first->second.get();
}

void TUnionTree::List(uint32_t node, TMountFolder& folder) {
    TListingReports reports(FReport, [this, node] { return PathOfNode(node); });
    const uint32_t first = FChildStart[node];
    const uint32_t end = FChildStart[node + 1];
    folder.Children.reserve(end - first);
    std::string diskName;
    // FChildList's order decides which of two entries with one disk name is kept: the first.
    for (uint32_t i = first; i < end; ++i) {
        const uint32_t child = FChildList[i];
        const std::string_view stored = FView.Name(child);
        if (const std::optional<QString> reason = CreatableNameOf(stored, diskName)) {
            reports.Add(ShownName(stored), ToUtf8String(*reason));
            continue;
        }
        if (folder.ByName.count(diskName)) {
            // Extraction keeps the first of two entries of one name.
            reports.Add(ShownName(stored), "Another entry of this folder has the same name");
            continue;
        }
        const bool isDir = FView.IsDirectory(child);
        // ByName holds each name's index in Children.
        folder.ByName.emplace(diskName, folder.Children.size());
        folder.Children.push_back({diskName, InodeOf(child), isDir});
    }
    reports.Finish();
}

TMountAttributes TUnionTree::Attributes(uint64_t inode) const {
    // The root is answered before the IsNode check, with the directory mode and FNow.
    if (inode == RootInode) return {true, FDirMode, 0, FNow};
    if (!IsNode(inode)) throw EVornError("No such entry.");
    const uint32_t winner = FView.FirstVersion(NodeOf(inode));
    return EntryAttributes(FView.VornOf(winner), FView.OffsetOf(winner), FFileMode, FDirMode, FNow);
}

TMountFile TUnionTree::FileOf(uint64_t inode) const {
    // The root is a folder, never a file.
    if (!IsNode(inode) || inode == RootInode) throw EVornError("No such entry.");
    const uint32_t node = NodeOf(inode);
    const uint32_t winner = FView.FirstVersion(node);
    return {&FView.VornOf(winner), FView.OffsetOf(winner), node};
}

uint64_t TUnionTree::StoredBytes() const {
    uint64_t bytes = 0;
    for (const TLayer& layer : FView.Layers()) bytes += layer.Vorn->FileSize();
    return bytes;
}

std::string TUnionTree::PathOf(uint64_t inode) {
    if (!IsNode(inode)) return "<inode " + std::to_string(inode) + ">";
    return PathOfNode(NodeOf(inode));
}

// Collects nodes from the leaf up to the root, which adds no name. Example: c under b under a
// gives "a/b/c"; the root gives "".
std::string TUnionTree::PathOfNode(uint32_t node) const {
    std::vector<uint32_t> nodes;
    for (; node != TLayeredView::Root; node = FView.Parent(node)) nodes.push_back(node);
    std::string path;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += ShownName(FView.Name(*it));
    }
    return path;
}
