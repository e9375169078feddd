#include "app/mount/OpenEntries.h"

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

size_t TOpenEntries::OpenCount() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FEntries.size();
}
