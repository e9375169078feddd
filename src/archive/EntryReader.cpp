#include "EntryReader.h"

#include "EntryReaderState.h"

#include <algorithm>
#include <cstring>

bool TReadBudget::Take(uint64_t count) {
    uint64_t used = FUsed.load();
    do {
        if (count > FLimit || used > FLimit - count) return false;
    } while (!FUsed.compare_exchange_weak(used, used + count));
    return true;
}

namespace {

// Chunks kept decoded per reader (each charged to the budget).
constexpr size_t CachedChunks = 4;
// Reads ahead of the in-order position remembered for the CRC check, so
// that reads arriving slightly out of order still count as an in-order pass.
constexpr size_t PendingReads = 64;

}  // namespace

// The decoded bytes of one chunk, from the cache or decoded now outside the
// lock; a chunk another thread is decoding is waited for, not decoded twice.
TChunkBytes TEntryReader::TState::Chunk(uint32_t index, std::unique_lock<std::mutex>& hold) {
    for (;;) {
        const auto cached =
            std::find_if(Cache.begin(), Cache.end(), [&](const TCached& c) { return c.Index == index; });
        if (cached != Cache.end()) {
            std::rotate(cached, cached + 1, Cache.end());
            return Cache.back().Bytes;
        }
        if (Decoding.count(index) == 0) break;
        ChunkDone.wait(hold);
    }
    Decoding.insert(index);
    TChunkBytes bytes;
    hold.unlock();
    try {
        bytes = std::make_shared<const std::vector<uint8_t>>(Decoder.DecodeChunk(index));
    } catch (...) {
        hold.lock();
        Decoding.erase(index);
        ChunkDone.notify_all();
        throw;
    }
    hold.lock();
    Decoding.erase(index);
    ++Decodes;
    ChunkDone.notify_all();
    if (Budget->Take(bytes->size())) {
        if (Cache.size() == CachedChunks) {
            Budget->Give(Cache.front().Bytes->size());
            Cache.erase(Cache.begin());
        }
        Cache.push_back({index, bytes});
    }
    return bytes;
}

void TEntryReader::TState::CopyChunks(uint64_t offset, uint8_t* out, size_t count,
                                      std::unique_lock<std::mutex>& hold) {
    while (count > 0) {
        // The last chunk starting at or before the offset: empty chunks share
        // their start with the next one.
        const auto next = std::upper_bound(ChunkStarts.begin(), ChunkStarts.end(), offset);
        const auto index = static_cast<uint32_t>(next - ChunkStarts.begin() - 1);
        const TChunkBytes bytes = Chunk(index, hold);
        const uint64_t inChunk = offset - ChunkStarts[index];
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, bytes->size() - inChunk));
        std::memcpy(out, bytes->data() + inChunk, piece);
        out += piece;
        offset += piece;
        count -= piece;
    }
}

// Takes a read into the pass from the start: reads arriving ahead of it are
// kept as CRCs of their own and joined when the pass reaches them, so reads
// answered out of order on several threads still make a whole pass. The read
// that completes the pass checks the CRC and the size as whole decoding does;
// a pass that matched is not counted again.
void TEntryReader::TState::CountInOrder(uint64_t offset, const uint8_t* data, size_t count) {
    if (Verified) return;
    if (offset == 0) {
        InOrder = 0;
        InOrderCrc = TCrcCounter();
    }
    const uint64_t end = offset + count;
    if (offset > InOrder) {
        const auto kept = Ahead.find(offset);
        if (kept != Ahead.end() && kept->second.Count() >= count) return;
        if (kept == Ahead.end() && Ahead.size() >= PendingReads) return;
        TCrcCounter piece;
        piece.Add(data, count);
        Ahead[offset] = piece;
        return;
    }
    if (end <= InOrder) return;
    InOrderCrc.Add(data + (InOrder - offset), static_cast<size_t>(end - InOrder));
    InOrder = end;
    // Pieces the pass has reached: joined where they start at its end, dropped
    // where they start inside it (their CRC cannot be split).
    while (!Ahead.empty() && Ahead.begin()->first <= InOrder) {
        if (Ahead.begin()->first == InOrder) {
            InOrderCrc.Join(Ahead.begin()->second);
            InOrder += Ahead.begin()->second.Count();
        }
        Ahead.erase(Ahead.begin());
    }
    if (InOrder != Available() || (IsStream() && !StreamDecoded)) return;
    try {
        Decoder.Verify(InOrderCrc);
    } catch (...) {
        // The next pass starts afresh and ends with the same verdict.
        InOrder = 0;
        InOrderCrc = TCrcCounter();
        throw;
    }
    Verified = true;
    Ahead.clear();
}

TEntryReader::TEntryReader(const TVornFile& archive, uint32_t fileOffset, std::shared_ptr<TReadBudget> budget)
    : FState(new TState(archive, fileOffset, std::move(budget), FLock)) {
    TEntryDecoder& decoder = FState->Decoder;
    // Prefix sums of the chunks' decoded sizes; one entry for the others.
    FState->ChunkStarts.reserve(decoder.ChunkCount() + 1);
    uint64_t start = 0;
    for (uint32_t i = 0; i < decoder.ChunkCount(); ++i) {
        FState->ChunkStarts.push_back(start);
        start += decoder.ChunkSize(i);
    }
    FState->ChunkStarts.push_back(start);
}

TEntryReader::~TEntryReader() = default;

uint32_t TEntryReader::Size() const { return FState->Decoder.Size(); }

uint64_t TEntryReader::DecodeCount() const { return FState->Decodes.load(); }

size_t TEntryReader::Read(uint64_t offset, uint8_t* out, size_t count) {
    if (offset >= Size() || count == 0) return 0;
    TState& state = *FState;
    std::unique_lock<std::mutex> hold(FLock);
    const bool stream = state.IsStream();
    const uint64_t end = offset + std::min<uint64_t>(count, Size() - offset);
    while (stream && !state.StreamHolds(end)) {
        if (state.StreamDecoding)
            state.StreamGrew.wait(hold);
        else
            state.DecodeStream(hold, nullptr);
    }
    const uint64_t available = state.Available();
    const uint64_t decoded = stream && !state.StreamError.empty() ? state.Spill.Size() : available;
    if (offset >= decoded || count > decoded - offset) {
        if (stream && !state.StreamError.empty()) throw EVornError(state.StreamError);
        if (offset >= available) throw EVornError("Size missmatch.");
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, available - offset));
    if (state.Decoder.IsStored()) {
        hold.unlock();
        const size_t got = state.Decoder.ReadStored(offset, out, n);
        hold.lock();
        if (got < n) throw EVornError("Size missmatch.");
    } else if (state.Decoder.HasChunkTable()) {
        state.CopyChunks(offset, out, n, hold);
    } else {
        state.Spill.Copy(offset, out, n);
    }
    state.CountInOrder(offset, out, n);
    return n;
}
