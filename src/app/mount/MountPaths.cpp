/*
 * Works out where entries appear below their archive's mount point, naming each folder as
 * CreatableNameOf does so paths agree with what the mount lists. Each distinct folder is listed
 * once and kept, and any refused name, broken chain or EVornError voids the whole result.
 */
#include "app/mount/MountPaths.h"

#include "app/extract/ExtractNames.h"
#include "archive/VornError.h"
#include "archive/VornFile.h"

#include <string>
#include <unordered_map>

namespace {
// Deeper than any sound archive; a longer chain is a loop.
constexpr int MaxDepth = 1 << 16;

// A listed folder: its path below the mount point, and which child holds
// each name (the first of two of one name, as the mount keeps).
struct TMountedFolder {
    QString Path;
    std::unordered_map<std::string, uint32_t> Holders;
};

// Walks parent links up to the root, prepending each folder's disk name; the root gives an empty
// path. A zero offset, MaxDepth steps or a refused name mean the folder is not in the mount.
std::optional<QString> FolderPath(const TVornFile& archive, uint32_t folder) {
    const uint32_t root = archive.GetRootOffset();
    QStringList parts;
    std::string diskName;
    for (int depth = 0; folder != root; ++depth) {
        if (depth == MaxDepth || folder == 0) return std::nullopt;
        if (CreatableNameOf(archive.GetNameView(folder), diskName)) return std::nullopt;
        parts.prepend(QString::fromStdString(diskName));
        folder = archive.GetParentOffset(folder);
    }
    return parts.join('/');
}

// emplace leaves an existing name in place, so the first child of a name keeps it. A child that
// raises EVornError is skipped, so one damaged sibling does not hide the others.
std::optional<TMountedFolder> ListFolder(const TVornFile& archive, uint32_t folder) {
    const std::optional<QString> path = FolderPath(archive, folder);
    if (!path) return std::nullopt;
    TMountedFolder listed{*path, {}};
    uint32_t count = 0;
    const uint8_t* list = archive.GetChildList(folder, count);
    std::string diskName;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t child = TVornFile::ChildAt(list, i);
        try {
            if (!CreatableNameOf(archive.GetNameView(child), diskName))
                listed.Holders.emplace(diskName, child);
        } catch (const EVornError&) {
            // A damaged child holds no name.
        }
    }
    return listed;
}
}  // namespace

std::optional<QStringList> MountedPathsOf(const TVornFile& archive,
                                          const std::vector<TEntryInFolder>& entries) {
    try {
        std::unordered_map<uint32_t, TMountedFolder> folders;
        QStringList paths;
        std::string diskName;
        for (const auto& [folder, entry] : entries) {
            auto at = folders.find(folder);
            if (at == folders.end()) {
                std::optional<TMountedFolder> listed = ListFolder(archive, folder);
                if (!listed) return std::nullopt;
                at = folders.emplace(folder, std::move(*listed)).first;
            }
            if (CreatableNameOf(archive.GetNameView(entry), diskName)) return std::nullopt;
            const auto holder = at->second.Holders.find(diskName);
            // A later entry sharing an earlier sibling's name is not reachable under that name.
            if (holder == at->second.Holders.end() || holder->second != entry) return std::nullopt;
            const QString name = QString::fromStdString(diskName);
            // Children of the root get no leading slash: folder "art/ui" and name "splash.bmp"
            // give "art/ui/splash.bmp".
            paths << (at->second.Path.isEmpty() ? name : at->second.Path + '/' + name);
        }
        return paths;
    } catch (const EVornError&) {
        return std::nullopt;
    }
}
