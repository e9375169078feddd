// Reading one file entry at any offset: the bytes [offset, offset + count)
// of the decoded entry, without decoding the whole of it where the layout
// allows (the chunks covering the range of a chunked entry, stored data in
// place; an unchunked stream is decoded forward once and what was decoded is
// kept, in memory within the budget and beyond it in an unnamed temporary
// file; while one thread decodes it, reads of bytes already decoded are
// answered on others). Errors are EVornError with the messages of whole decoding; the CRC
// is checked once the entry has been read whole in order.
#pragma once

#include "VornFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The memory that the readers sharing it may hold for decoded bytes.
class TReadBudget {
public:
    explicit TReadBudget(uint64_t limit) : FLimit(limit) {}
    uint64_t Limit() const { return FLimit; }
    uint64_t Used() const { return FUsed.load(); }
    // Takes `count` bytes if they fit under the limit.
    bool Take(uint64_t count);
    void Give(uint64_t count) { FUsed -= count; }

private:
    const uint64_t FLimit;
    std::atomic<uint64_t> FUsed{0};
};

class TEntryReader {
public:
    static constexpr uint64_t DefaultBudget = uint64_t{64} << 20;

    // Checks the entry as TEntryDecoder does; raises EVornError. The archive
    // and the budget must outlive the reader.
    TEntryReader(const TVornFile& archive, uint32_t fileOffset, std::shared_ptr<TReadBudget> budget);
    ~TEntryReader();
    TEntryReader(const TEntryReader&) = delete;
    TEntryReader& operator=(const TEntryReader&) = delete;

    uint32_t Size() const;

    // Copies the decoded bytes [offset, offset + count) into `out`; returns
    // how many, fewer only at the end of the entry (0 at or past it). Raises
    // EVornError when a chunk or the stream fails to decode, and
    // "CRC-32 differs from header" (or "Size missmatch.") from the read that
    // completes a reading of the whole entry from its start (reads may arrive
    // out of order) when it does not match.
    // Safe to call from several threads at once.
    size_t Read(uint64_t offset, uint8_t* out, size_t count);

    // Bytes from the start that Read answers without decoding the stream of
    // an unchunked entry further (the whole entry for other layouts).
    uint64_t Ready() const;
    // Decodes an unchunked stream to its end on the calling thread (or waits
    // for the thread decoding it), calling `progress` with Ready() once the
    // decoding has begun and as it grows; meanwhile other threads' reads of ready bytes are answered at
    // once and reads beyond wait. `progress` returning false stops early: a
    // later read decodes again, past the bytes held. Nothing to do for other
    // layouts. Errors are kept for the reads that meet them.
    void DecodeAhead(const std::function<bool(uint64_t ready)>& progress);

    // True once a pass over the whole entry has matched its CRC and size.
    bool Verified() const;

    // How many times a chunk or the stream has been decoded so far.
    uint64_t DecodeCount() const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
    std::mutex FLock;
};
