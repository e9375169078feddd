// The layered view of a game folder: its archives in the order the game
// layers them (ArchiveOrder.h) and one merged tree over their entries. Each
// path of the tree (letters a-z in either case are the same) is a node whose
// versions are the entries that hold it, the winner first; the node takes
// its winner's kind, and below a path whose winner is a file nothing of the
// lower archives' folders shows ("hidden").
//
// Nodes and versions are numbers into flat arrays; names stay in the
// archives' indexes and are read from there, so the view adds about two
// dozen bytes per entry to the indexes it holds open.
#pragma once

#include "app/game/GameFolder.h"
#include "archive/VornFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TLayerCounts {
    uint64_t Winning = 0;    // its files that win their path
    uint64_t Shadowed = 0;   // its files some higher archive's version hides
    uint64_t Shadowing = 0;  // its files that hide a lower archive's version
};

// One archive of the view.
struct TLayer {
    std::string Path;
    std::unique_ptr<TVornFile> Vorn;
    uint32_t Priority = 0;  // m_Priority
    uint64_t Entries = 0;   // entries below the root
    TLayerCounts Counts;
    // The file as it was when opened: a later change shows against these.
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t ModifiedNs = 0;
};

class TLayeredView {
public:
    static constexpr uint32_t Root = 0;
    static constexpr uint32_t None = UINT32_MAX;

    // Every archive below `folder` (GameFolder.h). Raises std::runtime_error
    // when the folder itself cannot be read.
    static std::unique_ptr<TLayeredView> OfFolder(const std::string& folder);
    // The named archive files, layered by the same rule. A file that does not
    // open, or whose tree is damaged, is left out with the archive's message.
    static std::unique_ptr<TLayeredView> OfFiles(const std::vector<std::string>& files,
                                                 std::vector<TLeftOut> leftOut = {});

    // Winner first.
    const std::vector<TLayer>& Layers() const { return FLayers; }
    // What became of a layer's file since the view opened it ("removed",
    // "replaced by another file", "truncated", "rewritten"); nothing when it
    // is as it was. Reads through the open file still see the old one only
    // when it was removed or replaced.
    std::optional<std::string> ChangedOnDisk(uint32_t layer) const;
    const std::vector<TLeftOut>& LeftOut() const { return FLeftOut; }

    uint32_t NodeCount() const { return static_cast<uint32_t>(FNodeParent.size()); }
    uint32_t Parent(uint32_t node) const { return FNodeParent[node]; }
    // The winning entry's stored name (raw bytes); empty for the root.
    std::string_view Name(uint32_t node) const;
    bool IsDirectory(uint32_t node) const { return FNodeFlags[node] & FlagDir; }
    bool Hidden(uint32_t node) const { return FNodeFlags[node] & FlagHidden; }
    // Some archive holds the path as a folder, another as a file.
    bool Clash(uint32_t node) const { return FNodeFlags[node] & FlagClash; }
    // One archive holds the path twice (names that differ in letter case).
    bool HeldTwice(uint32_t node) const { return FNodeFlags[node] & FlagTwice; }
    // The winner is tied with the next version: equal priority, decided by path.
    bool WinnerTied(uint32_t node) const { return TiedWithNext(FirstVersion(node)); }

    // Versions, the winner first, then each in the order it is hidden.
    uint32_t FirstVersion(uint32_t node) const { return FNodeFirst[node]; }
    uint32_t NextVersion(uint32_t version) const { return FVersionNext[version]; }
    uint32_t VersionCount(uint32_t node) const;
    uint32_t LayerOf(uint32_t version) const { return FVersionLayer[version]; }
    uint32_t OffsetOf(uint32_t version) const { return FVersionOffset[version]; }
    const TVornFile& VornOf(uint32_t version) const { return *FLayers[LayerOf(version)].Vorn; }
    // This version and the next one come from archives of exactly equal priority.
    bool TiedWithNext(uint32_t version) const;

    // The child of `parent` named `name` (letters a-z in either case), hidden
    // ones included; None when there is none.
    uint32_t Child(uint32_t parent, std::string_view name) const;
    // The node of "a/b/c" (stored names joined by "/"), None when there is none.
    uint32_t Find(std::string_view path) const;
    // Stored names below the root joined by "/".
    std::string PathOf(uint32_t node) const;
    // The children of a node that are not hidden, in the order the nodes were
    // made (the lowest archive's stored order first). Looks at every node:
    // for one folder now and then.
    std::vector<uint32_t> Children(uint32_t node) const;
    // The same for every node at once: ChildStart[n]..ChildStart[n+1] in ChildList.
    void BuildChildLists(std::vector<uint32_t>& childStart, std::vector<uint32_t>& childList) const;

private:
    friend class TLayeredBuilder;
    enum : uint8_t { FlagDir = 1, FlagHidden = 2, FlagClash = 4, FlagTwice = 8 };

    std::vector<TLayer> FLayers;
    std::vector<TLeftOut> FLeftOut;
    // Per node.
    std::vector<uint32_t> FNodeParent;
    std::vector<uint32_t> FNodeFirst;
    std::vector<uint32_t> FNodeKey;  // ChildKey(parent, folded name hash)
    std::vector<uint8_t> FNodeFlags;
    // Per version.
    std::vector<uint32_t> FVersionOffset;
    std::vector<uint32_t> FVersionNext;
    std::vector<uint16_t> FVersionLayer;
    // Open addressing over node numbers by key; None marks a free slot.
    std::vector<uint32_t> FTable;
};
