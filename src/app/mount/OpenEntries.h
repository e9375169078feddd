// The entries open through a mount: one reader per entry, shared by all its
// open handles and dropped with the last of them, all drawing on one cache
// of decoded bytes (--cache) and one limit of spilled bytes (--spill).
#pragma once

#include "app/mount/DecodedCache.h"
#include "app/mount/MountEntry.h"
#include "app/mount/MountSource.h"
#include "app/mount/SpillStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct TOpenEntry {
    TOpenEntry(const TMountFile& file, TDecodedCache& cache, TSpillBudget& spill, bool verified)
        : Reader(*file.Archive, file.Offset, file.Key, cache, spill, verified), Key(file.Key) {}
    TMountEntry Reader;
    const uint32_t Key;  // TMountFile::Key
    // A failure of this entry is reported once while it stays open.
    std::atomic<bool> Reported{false};
    // Its verified state has been passed on to TOpenEntries.
    std::atomic<bool> VerifiedNoted{false};
};

class TOpenEntries {
public:
    TOpenEntries(uint64_t cacheLimit, uint64_t spillLimit) : FCache(cacheLimit), FSpill(spillLimit) {}

    // The entry's reader, made and checked (TMountEntry::CheckOnOpen) for the
    // first handle. Raises EVornError, or EReportedDamage for an entry whose
    // damage has been reported before.
    std::shared_ptr<TOpenEntry> Open(const TMountFile& file);
    // Gives back a handle of Open; the last one drops the reader.
    void Release(uint32_t key);

    // Entries whose CRC matched: their bytes may stay in the kernel's page
    // cache across opens. Entries whose CRC did not: they fail to open.
    // The most recent are remembered. Entries are named by their keys.
    void NoteVerified(uint32_t key);
    bool IsVerified(uint32_t key) const;
    // Whether this note of the damage is the first.
    bool NoteDamaged(uint32_t key, const std::string& message);
    static constexpr size_t RememberedLimit = 4096;

    const TDecodedCache& Cache() const { return FCache; }
    const TSpillBudget& Spill() const { return FSpill; }

private:
    struct TShared {
        std::shared_ptr<TOpenEntry> Entry;
        size_t Handles = 0;
    };
    TDecodedCache FCache;
    TSpillBudget FSpill;
    mutable std::mutex FLock;
    std::unordered_map<uint32_t, TShared> FEntries;
    std::unordered_set<uint32_t> FVerified;
    std::unordered_map<uint32_t, std::string> FDamaged;
};
