// Paths of entries as pellory-cli prints them: the names below the root,
// decoded to UTF-8 and joined by "/"; the root's own name is left out.
#pragma once

#include "archive/VornFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The entry's name decoded to UTF-8 (not escaped).
std::string DecodedName(const TVornFile& vorn, uint32_t offset);

// The path of the entry at `offset`, from the ancestor list WalkTree gives
// (start directory first). Used where a path is needed now and then.
std::string EntryPath(const TVornFile& vorn, const std::vector<uint32_t>& ancestors, uint32_t offset);

// Builds the path of every entry of a WalkTree run from the root, decoding
// each name once: one path that grows and shrinks with the walk.
class TPathTracker {
public:
    // With `markDamagedNames`, a name that cannot be read becomes
    // "<entry at offset N>" instead of raising EVornError.
    explicit TPathTracker(bool markDamagedNames = false) : FMarkDamagedNames(markDamagedNames) {}
    // Call for each visited entry, in walk order. Returns its path.
    const std::string& Visit(const TVornFile& vorn, uint32_t offset, const std::vector<uint32_t>& ancestors);
    // The decoded name of the entry last visited.
    const std::string& Name() const { return FName; }
    const std::string& Path() const { return FPath; }

private:
    std::string NameOf(const TVornFile& vorn, uint32_t offset) const;

    bool FMarkDamagedNames;
    // [depth]: how much of FPath is the path of the folder on the way down
    // at that depth; the root is "".
    std::vector<size_t> FDirEnds{0};
    std::string FName;
    std::string FPath;
};

// The entry whose path is `wanted` (as 'list' prints it, controls escaped or
// not), looked up folder by folder from the root: only the child lists on
// the way are read, so damage elsewhere in the tree does not matter. With
// several matches the first in walk order wins. Nothing when there is none;
// raises EVornError when a folder on the way is damaged.
std::optional<uint32_t> FindEntryByPath(const TVornFile& vorn, const std::string& wanted);
