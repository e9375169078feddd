// Where entries appear below the mount point of their archive: the names
// the mount (and extraction) gives each folder on the way from the root.
#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class TVornFile;

// One entry and the folder it lies in.
using TEntryInFolder = std::pair<uint32_t, uint32_t>;  // folder, entry

// The paths of the entries below the mount point ("art/ui/splash.bmp"), in
// order; nothing when one of them is not in the mount: a name on the way
// refused, the folder chain damaged, or an earlier entry of its folder
// holding the same name.
std::optional<QStringList> MountedPathsOf(const TVornFile& archive,
                                          const std::vector<TEntryInFolder>& entries);
