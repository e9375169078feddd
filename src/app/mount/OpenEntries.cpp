#include "app/mount/OpenEntries.h"

#include "archive/VornError.h"

std::shared_ptr<TOpenEntry> TOpenEntries::Open(uint32_t offset) {
    std::shared_ptr<TOpenEntry> entry;
    {
        std::lock_guard<std::mutex> hold(FLock);
        const auto damaged = FDamaged.find(offset);
        if (damaged != FDamaged.end()) throw EReportedDamage(damaged->second);
        TShared& shared = FEntries[offset];
        if (!shared.Entry) {
            try {
                shared.Entry = std::make_shared<TOpenEntry>(FArchive, offset, FCache, FSpill,
                                                            FVerified.count(offset) != 0);
            } catch (...) {
                FEntries.erase(offset);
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
        Release(offset);
        throw;
    } catch (const EVornError& error) {
        Release(offset);
        NoteDamaged(offset, error.what());
        throw;
    } catch (...) {
        Release(offset);
        throw;
    }
    if (entry->Reader.Verified()) NoteVerified(offset);
    return entry;
}

void TOpenEntries::Release(uint32_t offset) {
    std::shared_ptr<TOpenEntry> last;  // dropped outside the lock: its streams stop first
    {
        std::lock_guard<std::mutex> hold(FLock);
        const auto it = FEntries.find(offset);
        if (it != FEntries.end() && --it->second.Handles == 0) {
            last = std::move(it->second.Entry);
            FEntries.erase(it);
        }
    }
}

void TOpenEntries::NoteVerified(uint32_t offset) {
    std::lock_guard<std::mutex> hold(FLock);
    // Forgetting costs only a second reading: start again when full.
    if (FVerified.size() >= RememberedLimit) FVerified.clear();
    FVerified.insert(offset);
}

bool TOpenEntries::IsVerified(uint32_t offset) const {
    std::lock_guard<std::mutex> hold(FLock);
    return FVerified.count(offset) != 0;
}

bool TOpenEntries::NoteDamaged(uint32_t offset, const std::string& message) {
    std::lock_guard<std::mutex> hold(FLock);
    if (FDamaged.size() >= RememberedLimit) FDamaged.clear();
    return FDamaged.emplace(offset, message).second;
}
