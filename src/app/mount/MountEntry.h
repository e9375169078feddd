// One entry of a mount as its readers see it: its bytes at any offset, and a
// verdict on its CRC-32 that no order or number of reads can skip. An entry
// whose whole decoding fits the cache is decoded and checked when opened.
// A larger one keeps the CRC of each piece any read decodes (a chunk, a
// stream, 64 KiB of stored data); once every piece is known they are joined
// in order and checked, and from then on a mismatch fails every read. The
// read that reaches the entry's end decodes the pieces still unknown first, so
// every reading to the end meets the verdict. A read fails only where it needs
// bytes that do not decode; the bytes before them are returned.
#pragma once

#include "app/mount/DecodedCache.h"
#include "app/mount/SpillStream.h"
#include "archive/DecodeStream.h"
#include "archive/VornError.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A damage that has been reported already.
class EReportedDamage : public EVornError {
public:
    using EVornError::EVornError;
};

class TMountEntry {
public:
    // Stored data is checked in pieces of this size.
    static constexpr uint64_t StoredPiece = 64 << 10;

    // Checks the entry's layout (raises EVornError). `verified`: its CRC has
    // matched before, so no verdict is kept.
    TMountEntry(const TVornFile& archive, uint32_t offset, TDecodedCache& cache, TSpillBudget& spill,
                bool verified)
        : TMountEntry(archive, offset, offset, cache, spill, verified) {}
    // The same, its decoded bytes kept in `cache` under `key` (unique among
    // the entries sharing the cache).
    TMountEntry(const TVornFile& archive, uint32_t offset, uint32_t key, TDecodedCache& cache,
                TSpillBudget& spill, bool verified);
    ~TMountEntry();
    TMountEntry(const TMountEntry&) = delete;
    TMountEntry& operator=(const TMountEntry&) = delete;

    uint32_t Size() const { return FDecoder.Size(); }

    // The check at open, once for all handles: an entry that fits the cache is
    // decoded whole and checked; a larger one only fails if its verdict is
    // known to be bad. Raises EVornError, EReportedDamage after the first time.
    void CheckOnOpen();

    // Copies decoded bytes [offset, offset + count) to `out`; returns how
    // many, fewer only where the entry ends or the next byte fails. Raises
    // EVornError when the first byte fails or the CRC verdict is bad.
    size_t Read(uint64_t offset, uint8_t* out, size_t count);

    // Whether the CRC-32 and size have matched.
    bool Verified() const { return FVerified.load(); }
    // The failed verdict's message, empty while there is none.
    std::string Damage() const;
    // How many times a chunk or stream of this entry began decoding.
    uint64_t Decodes() const { return FDecodes.load(); }

private:
    enum class TLayout { Stored, Chunked, Stream };

    size_t ReadWhole(uint64_t offset, uint8_t* out, size_t count);
    size_t ReadStored(uint64_t offset, uint8_t* out, size_t count);
    size_t ReadChunks(uint64_t offset, uint8_t* out, size_t count);
    size_t ReadChunk(uint32_t index, uint64_t inChunk, uint8_t* out, size_t count);
    size_t ReadStream(uint32_t index, uint64_t offset, uint8_t* out, size_t count);
    TBlockPtr WholeBlock();
    TSpillStream& StreamOf(uint32_t index);
    // Notes a piece's CRC; the note that completes the set gives the verdict.
    void Record(size_t piece, const TCrcCounter& crc);
    void CompleteVerdict();
    void ThrowIfDamaged() const;

    TEntryDecoder FDecoder;
    const uint32_t FKey;  // in the cache
    TDecodedCache& FCache;
    TSpillBudget& FSpill;
    TLayout FLayout;
    uint64_t FWholeCharge;
    std::vector<uint64_t> FChunkStarts;  // a chunked entry's chunk starts, and its end

    std::mutex FCheckLock;
    bool FChecked = false;
    std::string FCheckFailure;

    mutable std::mutex FLock;
    std::atomic<bool> FVerified;
    std::atomic<bool> FDamaged{false};
    std::string FDamage;
    std::vector<TCrcCounter> FPieces;  // until the verdict
    std::vector<bool> FKnown;
    size_t FPieceCount = 0;
    size_t FKnownCount = 0;
    std::map<uint32_t, std::string> FFailedChunks;
    std::map<uint32_t, std::unique_ptr<TSpillStream>> FStreams;  // by chunk; Whole for a stream
    std::atomic<uint64_t> FDecodes{0};
};
