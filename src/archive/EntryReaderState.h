// The state an entry reader shares between its threads (EntryReader.cpp
// reads chunks and checks the CRC, EntryReaderStream.cpp decodes streams).
#pragma once

#include "DecodeStream.h"
#include "EntryReader.h"
#include "StreamSpill.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <set>
#include <string>
#include <vector>

// A decoded chunk, shared by the cache and the reads copying from it.
using TChunkBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct TEntryReader::TState {
    TState(const TVornFile& archive, uint32_t fileOffset, std::shared_ptr<TReadBudget> budget,
           std::mutex& lock)
        : Decoder(archive, fileOffset), Budget(std::move(budget)), Lock(lock), Spill(*Budget) {}

    TEntryDecoder Decoder;
    std::shared_ptr<TReadBudget> Budget;
    std::mutex& Lock;
    std::atomic<uint64_t> Decodes{0};

    // Chunked entries: where each chunk starts in the decoded bytes (one
    // more for the end), and the recently decoded chunks, newest last.
    std::vector<uint64_t> ChunkStarts;
    struct TCached {
        uint32_t Index;
        TChunkBytes Bytes;
    };
    std::vector<TCached> Cache;
    std::set<uint32_t> Decoding;  // chunks another thread is decoding now
    std::condition_variable ChunkDone;

    // Unchunked streams: decoded once, whole, by the first read that needs
    // bytes not held (or by DecodeAhead), outside the lock.
    bool StreamDecoded = false;
    bool StreamDecoding = false;  // a thread is decoding it now
    std::string StreamError;      // the decoding failed after Spill.Size() bytes
    TStreamSpill Spill;
    std::condition_variable StreamGrew;
    std::atomic<uint64_t> ReadyBytes{0};

    // The in-order pass for the CRC check.
    uint64_t InOrder = 0;
    TCrcCounter InOrderCrc;
    std::map<uint64_t, TCrcCounter> Ahead;
    std::atomic<bool> Verified{false};

    ~TState() {
        for (const TCached& cached : Cache) Budget->Give(cached.Bytes->size());
    }

    bool IsStream() const { return !Decoder.IsStored() && !Decoder.HasChunkTable(); }
    // The bytes decoding yields (fewer than the entry's size on damage).
    uint64_t Available() const {
        if (Decoder.IsStored()) return Decoder.Size();
        if (Decoder.HasChunkTable()) return ChunkStarts.back();
        return StreamError.empty() ? Spill.Size() : Decoder.Size();
    }

    TChunkBytes Chunk(uint32_t index, std::unique_lock<std::mutex>& hold);
    void CopyChunks(uint64_t offset, uint8_t* out, size_t count, std::unique_lock<std::mutex>& hold);
    struct TStopped {};
    // Decodes the stream with the lock released; false when `progress` stopped it.
    bool DecodeStream(std::unique_lock<std::mutex>& hold, const std::function<bool(uint64_t)>& progress);
    // Whether a stream read ending at `end` is answered from the held bytes.
    bool StreamHolds(uint64_t end) const {
        return StreamDecoded || (end < Decoder.Size() && end <= Spill.Size());
    }
    void SetReady() {
        ReadyBytes = StreamDecoded
                         ? Decoder.Size()
                         : std::min<uint64_t>(Spill.Size(), Decoder.Size() > 0 ? Decoder.Size() - 1 : 0);
    }
    void CountInOrder(uint64_t offset, const uint8_t* data, size_t count);
};
