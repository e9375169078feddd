// The folder tree a mount shows: the archive's entries as extraction would
// write them, listed folder by folder when first asked for. An archive whose
// tree extraction refuses is refused before mounting (CheckTreeAsExtraction),
// so every folder has one place, whatever is listed first. Entries whose
// names extraction refuses, or a file system of 255 bytes per name would,
// are left out and reported once (CreatableNameOf); many reports of one kind
// in a folder are summed up. Inode numbers are entry offsets (the root is inode 1).
#pragma once

#include "archive/VornFile.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Receives "what, why" for every entry left out and every failed read.
using TMountReport = std::function<void(const std::string& path, const std::string& message)>;

struct TMountChild {
    std::string Name;  // as extraction names it on disk (UTF-8)
    uint64_t Inode = 0;
    bool IsDir = false;
};

// One listed folder; never changes once listed.
struct TMountFolder {
    uint64_t ParentInode = 0;
    std::vector<TMountChild> Children;  // stored order, refused entries left out
    std::unordered_map<std::string, size_t> ByName;
};

struct TMountAttributes {
    bool IsDir = false;
    mode_t Mode = 0;  // permission bits only
    uint64_t Size = 0;
    int64_t ModifiedSeconds = 0;
};

// Raises EVornError with extraction's message where extraction of the whole
// archive refuses its tree: a folder loop, a folder listed twice, a child
// list that cannot be read.
void CheckTreeAsExtraction(const TVornFile& archive);

class TMountTree {
public:
    static constexpr uint64_t RootInode = 1;

    // `umask` gives the modes extraction would give (files 0666, folders
    // 0777, less the mask); the owner may always write, so that copies come
    // out as ordinary files. `now` stands in for a time that cannot be converted.
    TMountTree(const TVornFile& archive, mode_t umask, int64_t now, TMountReport report);

    // The entry offset behind an inode handed out by this tree.
    uint32_t OffsetOf(uint64_t inode) const;
    uint64_t InodeOf(uint32_t offset) const;

    // The folder, listed on first use; null when the inode is no folder of
    // this tree. Safe from several threads.
    const TMountFolder* Folder(uint64_t inode);
    // The child called `name`, or nothing.
    std::optional<TMountChild> Lookup(uint64_t parent, const std::string& name);
    // Raises EVornError for a record that cannot be read.
    TMountAttributes Attributes(uint64_t inode) const;
    // The path below the mount point, for messages ("maps/a.dat").
    std::string PathOf(uint64_t inode);

private:
    void List(uint64_t inode, TMountFolder& folder);
    // Takes `dir` into the tree below `parent`, or says why it cannot be.
    std::optional<std::string> Claim(uint32_t dir, uint64_t parent);
    std::string PathOfLocked(uint64_t inode) const;

    const TVornFile& FArchive;
    const mode_t FFileMode;
    const mode_t FDirMode;
    const int64_t FNow;
    TMountReport FReport;
    std::mutex FLock;
    // Folders taken into the tree: inode -> parent inode and name on disk.
    struct TPlace {
        uint64_t Parent;
        std::string Name;
    };
    std::unordered_map<uint64_t, TPlace> FPlaces;
    std::unordered_map<uint64_t, std::unique_ptr<TMountFolder>> FFolders;
};
