/*
 * Decides how a drag leaves the archive. ExtractAtDragStart weighs an estimated extraction time
 * and the temporary folder's free space. SelectionSize adds up files and bytes below the dragged
 * entries and stops early, through the private TDecided exception, as soon as the rule says no.
 */
#include "app/extract/DragOutWay.h"

#include "archive/TreeWalk.h"
#include "archive/VornFile.h"

bool ExtractAtDragStart(const TSelectionSize& size, uint64_t tempFreeBytes, const TDragWayRule& rule) {
    // Defaults, example: 20,000 files of 8 KiB take 2 s + 163,840,000 / 250e6 ≈ 0.66 s = 2.66 s,
    // which is within 5 s. They are then extracted if free space is at least twice their bytes.
    const double seconds =
        double(size.Files) * rule.SecondsPerFile + double(size.Bytes) / rule.BytesPerSecond;
    return seconds <= rule.QuickSeconds && double(size.Bytes) <= double(tempFreeBytes) * rule.FreeSpaceShare;
}

namespace {
struct TDecided {};
}  // namespace

TSelectionSize SelectionSize(const TVornFile& archive, const std::vector<uint32_t>& entries,
                             uint64_t tempFreeBytes, const TDragWayRule& rule) {
    TSelectionSize size;
    const auto count = [&](uint32_t offset) {
        // Folders add neither files nor bytes.
        if (archive.IsDirectory(offset)) return;
        ++size.Files;
        size.Bytes += archive.GetSize(offset);
        // Past the limit the answer is known: the walk of a large tree stops.
        if (!ExtractAtDragStart(size, tempFreeBytes, rule)) throw TDecided();
    };
    try {
        for (const uint32_t entry : entries) {
            count(entry);
            // Each dragged folder is also walked so every entry below it is counted.
            if (!archive.IsDirectory(entry)) continue;
            WalkTree(archive, entry, [&](uint32_t offset, const std::vector<uint32_t>&) {
                count(offset);
                return true;
            });
        }
    } catch (const TDecided&) {
    }
    return size;
}
