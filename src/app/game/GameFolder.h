// Finds the game's archives in a folder: every resource or map archive below
// it, at any depth (saves are left out). Symbolic links are followed, but a
// folder or file already met is not entered or taken again, so a link loop
// ends the way it would otherwise run forever.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A file or folder that is not taken, and why.
struct TLeftOut {
    std::string Path;
    std::string Reason;
};

struct TFolderScan {
    std::vector<std::string> Archives;  // paths, sorted folder by folder
    std::vector<TLeftOut> LeftOut;
};

// True for a name ending in the extension of a resource or map archive
// (letters in either case).
bool IsGameArchiveName(std::string_view name);

// Raises std::runtime_error when `folder` itself cannot be read.
TFolderScan ScanGameFolder(const std::string& folder);
