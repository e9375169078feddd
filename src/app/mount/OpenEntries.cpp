/*
 * Shares one reader per entry key among that entry's handles, counted under FLock, and remembers
 * keys found verified or damaged so later opens skip the check or fail at once. Open builds the
 * reader inside the lock but runs CheckOnOpen outside it, giving the handle back on any failure.
 */
#include "app/mount/OpenEntries.h"

#include "archive/VornError.h"

std::shared_ptr<TOpenEntry> TOpenEntries::Open(const TMountFile& file) {
    const uint32_t key = file.Key;
    std::shared_ptr<TOpenEntry> entry;
    {
        std::lock_guard<std::mutex> hold(FLock);
        const auto damaged = FDamaged.find(key);
        // A key noted as damaged fails at once with its stored message, without building a reader.
        if (damaged != FDamaged.end()) throw EReportedDamage(damaged->second);
        TShared& shared = FEntries[key];
        if (!shared.Entry) {
            try {
                shared.Entry = std::make_shared<TOpenEntry>(file, FCache, FSpill, FVerified.count(key) != 0);
            } catch (...) {
                // operator[] made an empty slot; removing it on failure leaves no key without a
                // reader.
                FEntries.erase(key);
                throw;
            }
        }
        ++shared.Handles;
        entry = shared.Entry;
    }
    // Outside the lock: the check may decode the entry.
    try {
        entry->Reader.CheckOnOpen();
    } catch (const EReportedDamage&) {
        // Each failure path gives back the handle taken above, keeping the count balanced; damage
        // already reported is not noted again.
        Release(key);
        throw;
    } catch (const EVornError& error) {
        Release(key);
        NoteDamaged(key, error.what());
        throw;
    } catch (...) {
        Release(key);
        throw;
    }
    // Later readers of this key are built as verified.
    if (entry->Reader.Verified()) NoteVerified(key);
    return entry;
}

void TOpenEntries::Release(uint32_t key) {
    std::shared_ptr<TOpenEntry> last;  // dropped outside the lock: its streams stop first
    {
        std::lock_guard<std::mutex> hold(FLock);
        const auto it = FEntries.find(key);
        // An unknown key is ignored.
        if (it != FEntries.end() && --it->second.Handles == 0) {
            last = std::move(it->second.Entry);
            FEntries.erase(it);
        }
    }
}

void TOpenEntries::NoteVerified(uint32_t key) {
    std::lock_guard<std::mutex> hold(FLock);
    // Forgetting costs only a second reading: start again when full.
    if (FVerified.size() >= RememberedLimit) FVerified.clear();
    FVerified.insert(key);
}

bool TOpenEntries::IsVerified(uint32_t key) const {
    std::lock_guard<std::mutex> hold(FLock);
    return FVerified.count(key) != 0;
}

bool TOpenEntries::NoteDamaged(uint32_t key, const std::string& message) {
    std::lock_guard<std::mutex> hold(FLock);
    // Same reset as for verified keys; emplace keeps the first message and returns false for a key
    // already noted.
    if (FDamaged.size() >= RememberedLimit) FDamaged.clear();
    return FDamaged.emplace(key, message).second;
}
