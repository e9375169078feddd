// The decoded bytes a mount holds in memory, all within one limit (--cache):
// chunks, whole small entries and the blocks being decoded. Every block is
// charged before it is made; a charge that does not fit first drops the
// least recently used blocks, then waits until blocks in use are given back.
// Blocks are shared by every entry reader, so the memory does not grow with
// the number of readers.
#pragma once

#include "archive/DecodeStream.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class TDecodedCache;

// A block of decoded bytes and the CRC-32 of all of them; gives its charge
// back when the last holder lets it go.
struct TDecodedBlock {
    TDecodedBlock(TDecodedCache& cache, uint64_t charge) : Cache(cache), Charge(charge) {}
    ~TDecodedBlock();
    TDecodedBlock(const TDecodedBlock&) = delete;
    TDecodedBlock& operator=(const TDecodedBlock&) = delete;

    TDecodedCache& Cache;
    uint64_t Charge;  // less once decoded: the input is gone by then
    // The bytes, in one of the two owners.
    std::vector<uint8_t> Bytes;
    std::unique_ptr<uint8_t[]> Owned;
    const uint8_t* Data = nullptr;
    uint64_t Size = 0;
    TCrcCounter Crc;
};
using TBlockPtr = std::shared_ptr<const TDecodedBlock>;

class TDecodedCache {
public:
    // Which entry (its offset) and which part of it; Whole for the entry.
    using TKey = std::pair<uint32_t, uint32_t>;
    static constexpr uint32_t Whole = UINT32_MAX;
    // Fills a block charged `charge` bytes; raises to report a failure.
    using TDecode = std::function<void(TDecodedBlock& block)>;

    explicit TDecodedCache(uint64_t limit) : FLimit(limit) {}
    uint64_t Limit() const { return FLimit; }

    // Whether a block of `charge` bytes can ever be held.
    bool Fits(uint64_t charge) const { return charge <= FLimit; }

    // The block under `key`: kept, being decoded by another thread (waited
    // for), or decoded now by `decode` and kept. `charge` must fit.
    TBlockPtr Get(TKey key, uint64_t charge, const TDecode& decode);
    // The block under `key` if it is kept.
    TBlockPtr Find(TKey key);

    // Bytes charged now, and the most ever charged at once.
    uint64_t Used() const;
    uint64_t Peak() const;

private:
    friend struct TDecodedBlock;
    void Charge(uint64_t charge, std::unique_lock<std::mutex>& hold);
    void GiveBack(uint64_t charge);
    // A block holding `charge`, already charged.
    std::shared_ptr<TDecodedBlock> MakeBlock(uint64_t charge);
    // Gives back the charge beyond the block's bytes.
    void KeepOnlyBytes(TDecodedBlock& block);

    const uint64_t FLimit;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    uint64_t FUsed = 0;
    uint64_t FPeak = 0;
    std::list<std::pair<TKey, TBlockPtr>> FRecent;  // least recently used first
    std::map<TKey, std::list<std::pair<TKey, TBlockPtr>>::iterator> FKept;
    std::set<TKey> FDecoding;
};
