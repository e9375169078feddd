/*
 * Finds the game's resource and map archives below a folder, walking the tree depth-first with its
 * own stack. Folders and files are identified by device and inode after following links, so
 * anything reached a second time is listed once. Each folder that cannot be read or was met
 * already, and each archive reached under a second name, goes into LeftOut with its reason.
 * Archive names are matched by their extension from the file-type table, ignoring ASCII case.
 */
#include "app/game/GameFolder.h"

#include "app/formats/DesktopRegistration.h"
#include "app/game/FoldedNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The extensions of the file-type table's resource and map archives.
const std::vector<std::string>& ArchiveExtensions() {
    // Built once on first use from the file-type table.
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> result;
        for (const TFileTypeInfo& type : FileTypeTable())
            if (type.TypeKey == QLatin1String("vorn_res") || type.TypeKey == QLatin1String("vorn_map"))
                result.push_back(type.Extension.toStdString());
        return result;
    }();
    return extensions;
}

using TFileId = std::pair<dev_t, ino_t>;

// The names in a folder, sorted; raises with errno's text when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    // errno is read straight after the failing opendir, before any other call can change it.
    if (!dir) throw std::runtime_error(std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // Sorting in byte order makes the scan order independent of the order readdir returns.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool IsGameArchiveName(std::string_view name) {
    for (const std::string& extension : ArchiveExtensions())
        if (name.size() > extension.size() &&
            FoldedEqual(name.substr(name.size() - extension.size()), extension))
            return true;
    return false;
}

TFolderScan ScanGameFolder(const std::string& folder) {
    TFolderScan scan;
    struct stat info {};
    // Only a start folder that cannot be reached raises here.
    if (stat(folder.c_str(), &info) != 0)
        throw std::runtime_error("Cannot read folder " + folder + ": " + std::strerror(errno));
    // The start folder's id is seeded, so a link back to it is reported rather than scanned again.
    std::set<TFileId> seenFolders{{info.st_dev, info.st_ino}};
    std::map<TFileId, std::string> seenFiles;
    std::vector<std::string> pending{folder};
    bool first = true;
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        std::vector<std::string> names;
        try {
            names = FolderNames(current);
        } catch (const std::runtime_error& error) {
            // Only a failure to read the start folder is fatal; later failures are listed and
            // skipped.
            if (first) throw std::runtime_error("Cannot read folder " + folder + ": " + error.what());
            scan.LeftOut.push_back({current, std::string("folder cannot be read: ") + error.what()});
            continue;
        }
        first = false;
        std::vector<std::string> subfolders;
        for (const std::string& name : names) {
            // Avoids "//name" when scanning the root.
            const std::string path = current == "/" ? "/" + name : current + "/" + name;
            struct stat target {};
            // stat follows links; a dangling link or an entry that cannot be reached counts as a
            // non-folder.
            const bool reached = stat(path.c_str(), &target) == 0;
            if (reached && S_ISDIR(target.st_mode)) {
                if (seenFolders.insert({target.st_dev, target.st_ino}).second) {
                    subfolders.push_back(path);
                } else {
                    struct stat link {};
                    // lstat tells a symbolic link that leads back into the tree from a real folder
                    // met a second time.
                    const bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
                    scan.LeftOut.push_back(
                        {path, isLink ? "symbolic link loop, not followed" : "folder already scanned"});
                }
                continue;
            }
            if (!IsGameArchiveName(name)) continue;
            // A name that cannot be reached goes on to the open, which names the failure.
            if (reached) {
                // The first path met for a file id is kept; later paths to the same file are
                // listed with it.
                const auto [seen, added] = seenFiles.insert({{target.st_dev, target.st_ino}, path});
                if (!added) {
                    scan.LeftOut.push_back({path, "the same file as " + seen->second});
                    continue;
                }
            }
            scan.Archives.push_back(path);
        }
        // Depth-first, subfolders in name order.
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    return scan;
}
