#include "EntryReader.h"

#include "DecodeStream.h"

#include <algorithm>
#include <cstring>

bool TReadBudget::Take(uint64_t count) {
    uint64_t used = FUsed.load();
    do {
        if (count > FLimit || used > FLimit - count) return false;
    } while (!FUsed.compare_exchange_weak(used, used + count));
    return true;
}

// First cut: the entry decoded whole on the first read and kept.
struct TEntryReader::TState {
    TEntryDecoder Decoder;
    std::shared_ptr<TReadBudget> Budget;
    bool Decoded = false;
    TDataBuffer Data;
};

TEntryReader::TEntryReader(const TVornFile& archive, uint32_t fileOffset, std::shared_ptr<TReadBudget> budget)
    : FState(new TState{TEntryDecoder(archive, fileOffset), std::move(budget), false, {}}) {}

TEntryReader::~TEntryReader() = default;

uint32_t TEntryReader::Size() const { return FState->Decoder.Size(); }

size_t TEntryReader::Read(uint64_t offset, uint8_t* out, size_t count) {
    std::lock_guard<std::mutex> hold(FLock);
    if (offset >= Size()) return 0;
    if (!FState->Decoded) {
        FState->Data = FState->Decoder.DecodeWhole();
        FState->Decoded = true;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, Size() - offset));
    std::memcpy(out, FState->Data.Data.get() + offset, n);
    return n;
}
