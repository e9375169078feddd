// The rows of a path's "Versions" listing and of the layered view's columns:
// texts made from the view without widgets.
#pragma once

#include "app/game/LayeredView.h"

#include <string>
#include <vector>

struct TVersionRow {
    std::string Archive;   // the archive's path below the folder
    std::string Priority;  // its priority text
    bool Directory = false;
    uint32_t Size = 0;
    uint64_t Time = 0;  // FILETIME
    uint32_t CRC = 0;
    bool Winner = false;
    bool SameAsWinner = false;  // a file of the winner's size and CRC
    bool Tied = false;          // of exactly equal priority with the next version
};

// `path` below `folder` when it lies there, else as it is.
std::string PathBelowFolder(const std::string& path, const std::string& folder);

// Every version of `node`, the winner first. `folder` shortens the archives' paths.
std::vector<TVersionRow> VersionRows(const TLayeredView& view, uint32_t node, const std::string& folder);

// The version of `node` that VersionRows lists at `row` (0 = the winner);
// None past the last.
uint32_t VersionAt(const TLayeredView& view, uint32_t node, size_t row);

// The winner's archive as the "Archive" column shows it: its path below
// `folder`, with " (tie)" when an archive of equal priority holds the path too.
std::string WinnerArchiveText(const TLayeredView& view, uint32_t node, const std::string& folder);

// The node or a node below it is held by more than one archive, for each node.
std::vector<bool> ConflictsBelow(const TLayeredView& view);
