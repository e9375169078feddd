#include "app/mount/OpenEntries.h"

#include "archive/VornError.h"

size_t TOpenEntry::Read(uint64_t offset, uint8_t* out, size_t count) {
    const uint64_t end = offset + count;
    {
        std::lock_guard<std::mutex> hold(FLock);
        for (const auto& [start, stop] : FFailed)
            if (offset < stop && start < end) throw EVornError(FFailure);
    }
    try {
        return Reader.Read(offset, out, count);
    } catch (const EVornError& error) {
        std::lock_guard<std::mutex> hold(FLock);
        if (FFailed.empty()) FFailure = error.what();
        FFailed.emplace_back(offset, end);
        throw;
    }
}

std::shared_ptr<TOpenEntry> TOpenEntries::Open(uint32_t offset) {
    std::lock_guard<std::mutex> hold(FLock);
    TShared& shared = FEntries[offset];
    if (!shared.Entry) {
        try {
            shared.Entry = std::make_shared<TOpenEntry>(FArchive, offset, FBudget);
        } catch (...) {
            FEntries.erase(offset);
            throw;
        }
    }
    ++shared.Handles;
    return shared.Entry;
}

void TOpenEntries::Release(uint32_t offset) {
    std::lock_guard<std::mutex> hold(FLock);
    const auto it = FEntries.find(offset);
    if (it != FEntries.end() && --it->second.Handles == 0) FEntries.erase(it);
}

void TOpenEntries::NoteVerified(uint32_t offset) {
    std::lock_guard<std::mutex> hold(FLock);
    // Forgetting costs only a second reading: start again when full.
    if (FVerified.size() >= VerifiedLimit) FVerified.clear();
    FVerified.insert(offset);
}

bool TOpenEntries::IsVerified(uint32_t offset) const {
    std::lock_guard<std::mutex> hold(FLock);
    return FVerified.count(offset) != 0;
}
