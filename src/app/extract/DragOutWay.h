// Which way a drag of rows takes: extracted at the drag's start into a
// folder of its own (the file manager then only moves the files), or offered
// inside the archive's mount (the file manager copies, file by file, through
// the mount). Extraction is the faster way, but the drop waits for it; it is
// taken where it finishes quickly and fits in the temporary folder.
#pragma once

#include <cstdint>
#include <vector>

class TVornFile;

// Files and bytes of a selection, entries below folders included.
struct TSelectionSize {
    uint64_t Files = 0;
    uint64_t Bytes = 0;
};

// Measured with pellory-cli extract on two cores: 20,000 files of 8 KiB in
// 1.1-1.8 s, an unchunked 1 GiB entry in 3.7-4.0 s (chunked entries go
// faster). The mount costs the file manager a round trip per file and a copy
// of every byte, so below the limit extraction is the faster way for any
// mix; above it the drop would wait long with no progress of the file
// manager's own, which the mount gives.
struct TDragWayRule {
    // Extraction's cost: per file, and bytes written per second.
    double SecondsPerFile = 0.0001;
    double BytesPerSecond = 250e6;
    // The longest extraction the drop may wait for.
    double QuickSeconds = 5;
    // The share of the temporary folder's free space the files may take.
    double FreeSpaceShare = 0.5;
};

// Whether the selection is extracted at the drag's start rather than
// offered in the mount: its estimated extraction time is within the quick
// limit and its bytes within the share of the free space.
bool ExtractAtDragStart(const TSelectionSize& size, uint64_t tempFreeBytes, const TDragWayRule& rule = {});

// The size of the entries (folders with everything below them), counted no
// further than needed to know that ExtractAtDragStart says no. Raises
// EVornError where the tree is damaged.
TSelectionSize SelectionSize(const TVornFile& archive, const std::vector<uint32_t>& entries,
                             uint64_t tempFreeBytes, const TDragWayRule& rule = {});
