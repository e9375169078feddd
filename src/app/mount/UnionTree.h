// The folder tree a mount of a game folder shows: the layered view's merged
// tree (LayeredView.h), each file being its winning entry, read from the
// archive that holds it. Names are made as extraction makes them; a name
// extraction refuses, or that comes out the same as an earlier one of its
// folder, is left out and reported (summed up when many). Inodes are node
// numbers + 1 (the root, node 0, is inode 1); a file's key in the cache is
// its node number, unique across the archives.
#pragma once

#include "app/game/LayeredView.h"
#include "app/mount/MountSource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class TUnionTree : public TMountSource {
public:
    // `view` outlives the tree. Modes and `now` as for TMountTree.
    TUnionTree(const TLayeredView& view, mode_t umask, int64_t now, TMountReport report);

    const TMountFolder* Folder(uint64_t inode) override;
    TMountAttributes Attributes(uint64_t inode) const override;
    std::string PathOf(uint64_t inode) override;
    TMountFile FileOf(uint64_t inode) const override;
    uint64_t StoredBytes() const override;

private:
    static uint32_t NodeOf(uint64_t inode) { return static_cast<uint32_t>(inode - 1); }
    static uint64_t InodeOf(uint32_t node) { return uint64_t{node} + 1; }
    bool IsNode(uint64_t inode) const { return inode >= 1 && inode - 1 < FView.NodeCount(); }
    void List(uint32_t node, TMountFolder& folder);
    std::string PathOfNode(uint32_t node) const;

    const TLayeredView& FView;
    const mode_t FFileMode;
    const mode_t FDirMode;
    const int64_t FNow;
    TMountReport FReport;
    // Each node's shown children: FChildStart[n]..FChildStart[n + 1] in FChildList.
    std::vector<uint32_t> FChildStart;
    std::vector<uint32_t> FChildList;
    std::mutex FLock;
    std::unordered_map<uint64_t, std::unique_ptr<TMountFolder>> FFolders;
};
