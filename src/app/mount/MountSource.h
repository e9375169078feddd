// What a mount serves: folders listed when first asked for, and files that
// are entries of archives. One archive (TMountTree) and a game folder's
// layered view (TUnionTree) are served by the same server through this.
#pragma once

#include "archive/VornFile.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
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

// The entry behind a file of the mount. `Key` names it among all the
// mount's entries: its decoded bytes and CRC verdict are kept under it.
struct TMountFile {
    const TVornFile* Archive = nullptr;
    uint32_t Offset = 0;
    uint32_t Key = 0;
};

class TMountSource {
public:
    static constexpr uint64_t RootInode = 1;

    virtual ~TMountSource() = default;

    // The folder, listed on first use; null when the inode is no folder of
    // this tree. Safe from several threads.
    virtual const TMountFolder* Folder(uint64_t inode) = 0;
    // Raises EVornError for a record that cannot be read.
    virtual TMountAttributes Attributes(uint64_t inode) const = 0;
    // The path below the mount point, for messages ("maps/a.dat").
    virtual std::string PathOf(uint64_t inode) = 0;
    // The entry of a file's inode.
    virtual TMountFile FileOf(uint64_t inode) const = 0;
    // The size of the archives served, for the file system's figures.
    virtual uint64_t StoredBytes() const = 0;

    // The child called `name`, or nothing.
    std::optional<TMountChild> Lookup(uint64_t parent, const std::string& name) {
        const TMountFolder* folder = Folder(parent);
        if (!folder) return std::nullopt;
        const auto found = folder->ByName.find(name);
        if (found == folder->ByName.end()) return std::nullopt;
        return folder->Children[found->second];
    }
};

// A mount's modes as extraction would give them under `umask` (files 0666,
// folders 0777, less the mask); the owner may always write, so that copies
// come out as ordinary files.
inline mode_t MountFileMode(mode_t umask) { return (0666 & ~umask) | 0200; }
inline mode_t MountDirMode(mode_t umask) { return (0777 & ~umask) | 0700; }

// The attributes of an archive's entry; `now` stands in for a time that
// cannot be converted. Raises EVornError for a record that cannot be read.
TMountAttributes EntryAttributes(const TVornFile& archive, uint32_t offset, mode_t fileMode, mode_t dirMode,
                                 int64_t now);
