/*
 * Serves one archive as a mount tree: an entry's inode is its offset plus two and the root is
 * inode 1. Folders are listed under FLock the first time Folder asks for them. Listing records
 * each accepted subfolder in FPlaces (parent inode and disk name), which is what later lets Folder
 * list it and PathOf name it, so a folder becomes reachable only after its parent has been listed.
 * Attributes and FileOf read the archive directly, without the lock.
 */
#include "app/mount/MountTree.h"

#include "app/extract/ExtractEngine.h"
#include "app/extract/ExtractNames.h"
#include "app/extract/ExtractTime.h"
#include "app/formats/NameDecoding.h"
#include "app/mount/ListingReports.h"

#include "archive/TreeWalk.h"
#include "archive/VornError.h"

namespace {

// Inodes 0 and 1 are taken (none, root): entries are offset + 2.
constexpr uint64_t InodeBase = 2;

}  // namespace

// Gathers the root's children by following GetChild's continuation until it returns zero; the
// count check keeps an empty root from being asked for a first child. The walk's callback does
// nothing: only the errors it raises matter.
void CheckTreeAsExtraction(const TVornFile& archive) {
    // The whole archive is extracted as the root's children.
    std::vector<uint32_t> entries;
    const uint32_t root = archive.GetRootOffset();
    uint32_t child = 0;
    if (archive.GetChildCount(root) > 0)
        for (uint32_t next = 0;;) {
            next = archive.GetChild(root, next, child);
            entries.push_back(child);
            if (next == 0) break;
        }
    WalkJobEntries(archive, entries, [](uint32_t) {});
}

TMountTree::TMountTree(const TVornFile& archive, mode_t umask, int64_t now, TMountReport report)
    : FArchive(archive),
      FFileMode(MountFileMode(umask)),
      FDirMode(MountDirMode(umask)),
      FNow(now),
      FReport(std::move(report)) {
    // The root is placed first so that Folder accepts it; its parent and name are never read.
    FPlaces.emplace(RootInode, TPlace{0, std::string()});
}

uint32_t TMountTree::OffsetOf(uint64_t inode) const {
    return inode == RootInode ? FArchive.GetRootOffset() : static_cast<uint32_t>(inode - InodeBase);
}

// Inverse of OffsetOf: offset 40 is inode 42, while the root's own offset becomes inode 1.
uint64_t TMountTree::InodeOf(uint32_t offset) const {
    return offset == FArchive.GetRootOffset() ? RootInode : offset + InodeBase;
}

const TMountFolder* TMountTree::Folder(uint64_t inode) {
    std::lock_guard<std::mutex> hold(FLock);
    const auto listed = FFolders.find(inode);
    if (listed != FFolders.end()) return listed->second.get();
    // An inode not placed by its parent's listing, such as a file, is no folder here.
    if (FPlaces.count(inode) == 0) return nullptr;
    auto folder = std::make_unique<TMountFolder>();
    folder->ParentInode = inode == RootInode ? RootInode : FPlaces[inode].Parent;
    List(inode, *folder);
    return FFolders.emplace(inode, std::move(folder)).first->second.get();
}

TMountFile TMountTree::FileOf(uint64_t inode) const {
    const uint32_t offset = OffsetOf(inode);
    // The offset doubles as the key, unique among this archive's entries.
    return {&FArchive, offset, offset};
}

// A folder already placed was taken by an earlier listing. Walking up from the listing folder
// tells the cases apart: if the folder is among its own ancestors it is a loop, otherwise it has a
// second parent. Either way it is left out, so each folder keeps one place.
std::optional<std::string> TMountTree::Claim(uint32_t dir, uint64_t parent) {
    const uint64_t inode = InodeOf(dir);
    if (FPlaces.count(inode) == 0) return std::nullopt;
    // Only a tree CheckTreeAsExtraction has not passed gets here.
    for (uint64_t up = parent; up != 0; up = up == RootInode ? 0 : FPlaces[up].Parent)
        if (up == inode) return DirectoryLoopMessage(FArchive, dir);
    return ListedTwiceMessage(FArchive, dir);
}

void TMountTree::List(uint64_t inode, TMountFolder& folder) {
    // Paths for reports come from PathOfLocked, since Folder already holds FLock.
    TListingReports reports(FReport, [this, inode] { return PathOfLocked(inode); });
    uint32_t count = 0;
    const uint8_t* list = nullptr;
    try {
        list = FArchive.GetChildList(OffsetOf(inode), count);
    } catch (const EVornError& e) {
        // Checked before mounting; only a damaged archive gets here.
        FReport(PathOfLocked(inode), e.what());
        return;
    }
    folder.Children.reserve(count);
    std::string diskName;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t child = TVornFile::ChildAt(list, i);
        std::string_view stored;
        // The name for messages, made only when one is needed.
        const auto shown = [&] {
            // When GetNameView threw, `stored` still has null data, so the offset is shown.
            return stored.data() ? ShownName(stored) : "<entry at offset " + std::to_string(child) + ">";
        };
        try {
            stored = FArchive.GetNameView(child);
            if (const std::optional<QString> reason = CreatableNameOf(stored, diskName)) {
                reports.Add(shown(), ToUtf8String(*reason));
                continue;
            }
            // Reading the child list, size and time now makes a damaged entry raise here and be
            // left out, rather than fail later when listed or opened.
            const bool isDir = FArchive.IsDirectory(child);
            if (isDir) {
                uint32_t grandChildren = 0;
                FArchive.GetChildList(child, grandChildren);  // a damaged folder is left out whole
            } else {
                FArchive.GetSize(child);
                FArchive.GetFileTime(child);
            }
            // Checked only after the entry was read, so a damaged earlier entry does not take the
            // name from a sound later one.
            if (folder.ByName.count(diskName)) {
                // Extraction keeps the first of two entries of one name.
                reports.Add(shown(), "Another entry of this folder has the same name");
                continue;
            }
            if (isDir) {
                if (const std::optional<std::string> refused = Claim(child, inode)) {
                    reports.Add(shown(), *refused);
                    continue;
                }
                FPlaces.emplace(InodeOf(child), TPlace{inode, diskName});
            }
            // ByName holds positions in Children, so the index is taken before the push.
            folder.ByName.emplace(diskName, folder.Children.size());
            folder.Children.push_back({diskName, InodeOf(child), isDir});
        } catch (const EVornError& e) {
            reports.Add(shown(), e.what());
        }
    }
    reports.Finish();
}

TMountAttributes EntryAttributes(const TVornFile& archive, uint32_t offset, mode_t fileMode, mode_t dirMode,
                                 int64_t now) {
    TMountAttributes attributes;
    attributes.IsDir = archive.IsDirectory(offset);
    attributes.Mode = attributes.IsDir ? dirMode : fileMode;
    attributes.Size = attributes.IsDir ? 0 : archive.GetSize(offset);
    // Entries share few times: the last conversion of each thread is kept.
    thread_local uint64_t lastTime = 0;
    thread_local int64_t lastNow = 0;
    thread_local std::optional<int64_t> lastSeconds;
    const uint64_t fileTime = archive.GetFileTime(offset);
    // Being per thread, the remembered conversion needs no lock; it is redone when the stored time
    // or `now` changes, and a time that fails to convert gives `now`.
    if (!lastSeconds || fileTime != lastTime || now != lastNow) {
        lastSeconds = StoredTimeToEpoch(fileTime).value_or(now);
        lastTime = fileTime;
        lastNow = now;
    }
    attributes.ModifiedSeconds = *lastSeconds;
    return attributes;
}

TMountAttributes TMountTree::Attributes(uint64_t inode) const {
    return EntryAttributes(FArchive, OffsetOf(inode), FFileMode, FDirMode, FNow);
}

std::string TMountTree::PathOf(uint64_t inode) {
    std::lock_guard<std::mutex> hold(FLock);
    // Folders are named from FPlaces; any other inode is taken as a file.
    if (FPlaces.count(inode)) return PathOfLocked(inode);
    // A file: its parent's path and its own name.
    const uint32_t offset = OffsetOf(inode);
    try {
        const std::string name = ShownName(FArchive.GetNameView(offset));
        const uint64_t parent = InodeOf(FArchive.GetParentOffset(offset));
        // Only a file whose parent folder has been placed gets a full path; otherwise, or when a
        // record cannot be read, the offset stands in.
        if (FPlaces.count(parent)) {
            const std::string folder = PathOfLocked(parent);
            return folder.empty() ? name : folder + "/" + name;
        }
    } catch (const EVornError&) {
    }
    return "<entry at offset " + std::to_string(offset) + ">";
}

std::string TMountTree::PathOfLocked(uint64_t inode) const {
    // Names from the folder up, joined once: linear in the path's length.
    std::vector<const std::string*> names;
    size_t length = 0;
    // Every placed folder's parent was placed before it, so at() finds each step up to the root.
    for (uint64_t up = inode; up != RootInode;) {
        const TPlace& place = FPlaces.at(up);
        names.push_back(&place.Name);
        length += place.Name.size() + 1;
        up = place.Parent;
    }
    std::string path;
    path.reserve(length);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty()) path += '/';
        path += **name;
    }
    return path;
}
