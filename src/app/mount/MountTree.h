// The folder tree a mount shows: the archive's entries as extraction would
// write them, listed folder by folder when first asked for. An archive whose
// tree extraction refuses is refused before mounting (CheckTreeAsExtraction),
// so every folder has one place, whatever is listed first. Entries whose
// names extraction refuses, or a file system of 255 bytes per name would,
// are left out and reported once (CreatableNameOf); many reports of one kind
// in a folder are summed up. Inode numbers are entry offsets (the root is inode 1).
#pragma once

#include "app/mount/MountSource.h"
#include "archive/VornFile.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// Raises EVornError with extraction's message where extraction of the whole
// archive refuses its tree: a folder loop, a folder listed twice, a child
// list that cannot be read.
void CheckTreeAsExtraction(const TVornFile& archive);

class TMountTree : public TMountSource {
public:
    // `umask` gives the modes extraction would give (files 0666, folders
    // 0777, less the mask); the owner may always write, so that copies come
    // out as ordinary files. `now` stands in for a time that cannot be converted.
    TMountTree(const TVornFile& archive, mode_t umask, int64_t now, TMountReport report);

    // The entry offset behind an inode handed out by this tree.
    uint32_t OffsetOf(uint64_t inode) const;
    uint64_t InodeOf(uint32_t offset) const;

    const TMountFolder* Folder(uint64_t inode) override;
    TMountAttributes Attributes(uint64_t inode) const override;
    std::string PathOf(uint64_t inode) override;
    // The entry at the inode's offset, keyed by that offset.
    TMountFile FileOf(uint64_t inode) const override;
    uint64_t StoredBytes() const override { return FArchive.FileSize(); }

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
