// Decoding the entries of a run ahead of the thread that writes them. Worker
// threads decode the entries the run will ask for, in its order, within a
// memory budget; the caller takes each one when its turn comes, so files are
// written, questions asked and errors raised in archive order exactly as a
// run on one thread does them. An entry too large to hold is decoded when it
// is asked for: its chunks in parallel, or an unchunked stream on a worker
// while the caller checks and writes the pieces.
#pragma once

#include "app/extract/EntryConversion.h"
#include "archive/DecodeStream.h"

#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <deque>
#include <future>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TDecodeAhead {
public:
    // Entries up to this size are decoded whole ahead of their turn.
    static constexpr uint32_t HeldEntryLimit = 8 << 20;
    // Decoded bytes held ahead at most (one entry always). Entries that are
    // only checked hold no bytes and any size goes ahead.
    static constexpr uint64_t HeldBytesBudget = 12 << 20;

    // `workers` 1 decodes everything on the caller's thread. Without
    // `keepData` the workers only check the entries (the test command).
    TDecodeAhead(const TVornFile& archive, int workers, bool keepData = true);
    ~TDecodeAhead();
    TDecodeAhead(const TDecodeAhead&) = delete;
    TDecodeAhead& operator=(const TDecodeAhead&) = delete;

    // Conversions run on the workers right after the decoding, for the
    // entries Expect marks.
    void SetConversion(TConversion conversion) { FConversion = std::move(conversion); }

    // The file entries the run will ask for, in order; entries it skips are
    // dropped when a later one is asked for. `convert` marks (by position)
    // the entries that will be asked for with DecodeConverted.
    void Expect(std::vector<uint32_t> entries, std::vector<bool> convert = {});

    // Decodes `entry`, passes its bytes to `sink` in order and checks them;
    // raises EVornError (or what the sink raised) as DecodeEntry does.
    void Decode(uint32_t entry, const TByteSink& sink);

    // Decodes `entry`, checks it and offers it to the converter; raises
    // EVornError as Decode does. An entry held ahead is offered whole; a
    // larger one only with the bytes the conversion's rule allows.
    TConvertedEntry DecodeConverted(uint32_t entry);

    // Decodes an entry already asked for once (a refused conversion whose
    // bytes were not held) into `sink`, as Decode does.
    void DecodeAgain(uint32_t entry, const TByteSink& sink);

    // The number of workers when none is asked for: one per core.
    static int DefaultWorkers();

private:
    struct THeld;
    using THeldBatch = std::vector<THeld>;
    struct TSlot {
        uint32_t Entry = 0;
        uint64_t Bytes = 0;  // 0: not decoded ahead
        std::shared_future<std::shared_ptr<THeldBatch>> Result;
        size_t Index = 0;  // this entry's place in the batch
    };

    // How an asked-for entry is decoded: held ahead, in its turn on the
    // workers, or alone on the caller's thread.
    enum class TTurn { Held, InTurn, Alone };

    bool DecodesAhead(uint32_t entry, uint64_t size) const;
    TTurn Take(uint32_t entry, THeld& held);
    void DecodeInTurn(uint32_t entry, TTurn turn, const TByteSink& sink);
    void FillWindow();
    void DecodeChunksInParallel(const TEntryDecoder& decoder, const TByteSink& sink);
    void DecodeStreamOnWorker(const TEntryDecoder& decoder, const TByteSink& sink);

    const TVornFile& FArchive;
    int FWorkers;
    bool FKeepData;
    std::unique_ptr<QThreadPool> FPool;
    std::shared_ptr<std::atomic<bool>> FStopping;
    TConversion FConversion;
    std::vector<uint32_t> FExpected;
    std::vector<bool> FConverts;
    size_t FNext = 0;  // next entry of FExpected to start
    std::deque<TSlot> FWindow;
    uint64_t FHeldBytes = 0;
};
