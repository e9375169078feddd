// The entries open through a mount: one reader per entry, shared by all its
// open handles and dropped with the last of them, all drawing on one budget
// for decoded bytes.
#pragma once

#include "archive/EntryReader.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct TOpenEntry {
    TOpenEntry(const TVornFile& archive, uint32_t offset, std::shared_ptr<TReadBudget> budget)
        : Reader(archive, offset, std::move(budget)), Offset(offset) {}
    TEntryReader Reader;
    const uint32_t Offset;
    // A failure of this entry is reported once while it stays open.
    std::atomic<bool> Reported{false};
    // Its verified state has been passed on to TOpenEntries.
    std::atomic<bool> VerifiedNoted{false};

    // Reads the entry through its reader. A read that failed keeps failing
    // with the same message: the kernel asks again for the pages of a failed
    // read-ahead one by one, and the reader, having passed the end of its
    // in-order reading, would check no CRC the second time.
    size_t Read(uint64_t offset, uint8_t* out, size_t count);

private:
    std::mutex FLock;
    std::vector<std::pair<uint64_t, uint64_t>> FFailed;  // [start, end) of failed reads
    std::string FFailure;
};

class TOpenEntries {
public:
    TOpenEntries(const TVornFile& archive, uint64_t cacheLimit)
        : FArchive(archive), FBudget(std::make_shared<TReadBudget>(cacheLimit)) {}

    // The entry's reader, made for the first handle; raises EVornError.
    std::shared_ptr<TOpenEntry> Open(uint32_t offset);
    // Gives back a handle of Open; the last one drops the reader.
    void Release(uint32_t offset);

    // Entries read whole with a matching CRC: their bytes may stay in the
    // kernel's page cache across opens. The most recent are remembered.
    void NoteVerified(uint32_t offset);
    bool IsVerified(uint32_t offset) const;
    static constexpr size_t VerifiedLimit = 4096;

private:
    struct TShared {
        std::shared_ptr<TOpenEntry> Entry;
        size_t Handles = 0;
    };
    const TVornFile& FArchive;
    std::shared_ptr<TReadBudget> FBudget;
    mutable std::mutex FLock;
    std::unordered_map<uint32_t, TShared> FEntries;
    std::unordered_set<uint32_t> FVerified;
};
