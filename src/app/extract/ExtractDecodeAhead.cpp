#include "app/extract/ExtractDecodeAhead.h"

#include "app/extract/ExtractPieceQueue.h"

#include "archive/VornError.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Entries started ahead of the caller at most.
constexpr size_t MaxEntriesAhead = 4096;
// Decoded bytes one task takes on, at least one entry.
constexpr uint64_t BatchBytes = 512 * 1024;

// Raised in a worker whose result nobody will take.
struct TAbandoned {};

// One entry decoded ahead and checked: its bytes (`keep`), or only the
// verdict. Decoded straight into one block where the entry's input is
// bounded; else in pieces (`size` bytes at most reach the block).
TDataBuffer DecodeHeld(const TVornFile& archive, uint32_t entry, bool keep, size_t size,
                       const std::atomic<bool>& stopping) {
    if (stopping) throw TAbandoned();
    const TEntryDecoder decoder(archive, entry);
    if (decoder.DecodesWholeInBounds()) {
        TDataBuffer data = decoder.DecodeWhole();
        if (!keep) data = {};
        return data;
    }
    TDataBuffer data;
    if (keep && size > 0) data.Data.reset(new uint8_t[size]);
    TCrcCounter counter;
    decoder.Stream([&](const uint8_t* bytes, size_t count) {
        // A cancelled run waits for this task: stop between pieces.
        if (stopping) throw TAbandoned();
        counter.Add(bytes, count);
        if (!keep) return;
        if (data.Size + count > size) throw EVornError("Size missmatch.");
        std::memcpy(data.Data.get() + data.Size, bytes, count);
        data.Size += static_cast<uint32_t>(count);
    });
    decoder.Verify(counter);
    if (!keep) data = {};
    return data;
}

}  // namespace

struct TDecodeAhead::THeld {
    TDataBuffer Data;
    std::exception_ptr Error;
    bool Offered = false;  // to the converter, with its answer in Converted
    TConvertedEntry Converted;
};

int TDecodeAhead::DefaultWorkers() { return std::max(1, QThread::idealThreadCount()); }

TDecodeAhead::TDecodeAhead(const TVornFile& archive, int workers, bool keepData)
    : FArchive(archive),
      FWorkers(std::max(1, workers)),
      FKeepData(keepData),
      FStopping(std::make_shared<std::atomic<bool>>(false)) {
    if (FWorkers > 1) {
        FPool = std::make_unique<QThreadPool>();
        FPool->setMaxThreadCount(FWorkers);
    }
}

TDecodeAhead::~TDecodeAhead() {
    if (FPool) {
        *FStopping = true;
        FPool->clear();
        FPool->waitForDone();
    }
}

void TDecodeAhead::Expect(std::vector<uint32_t> entries, std::vector<bool> convert) {
    FExpected = std::move(entries);
    FConverts = std::move(convert);
    FNext = 0;
    FWindow.clear();
    FHeldBytes = 0;
}

bool TDecodeAhead::DecodesAhead(uint32_t entry, uint64_t size) const {
    if (size <= HeldEntryLimit) return true;
    if (FKeepData) return false;
    // Only checked, nothing held: a large entry goes ahead too, unless its
    // chunks can be shared among the workers in its turn.
    try {
        return !TEntryDecoder(FArchive, entry).IsChunked();
    } catch (const std::exception&) {
        return false;
    }
}

// Consecutive entries go to one task until it has about BatchBytes to
// decode, so that tiny entries do not each pay for a task.
void TDecodeAhead::FillWindow() {
    std::vector<uint32_t> batch;
    std::vector<size_t> reserved;
    std::vector<bool> converts;
    uint64_t batchBytes = 0;
    size_t firstSlot = 0;
    const auto submit = [&] {
        if (batch.empty()) return;
        auto task = std::make_shared<std::packaged_task<std::shared_ptr<THeldBatch>()>>(
            [&archive = FArchive, keep = FKeepData, entries = batch, reserved, converts,
             convert = FConversion.Convert, stopping = FStopping] {
                if (*stopping) throw TAbandoned();
                auto held = std::make_shared<THeldBatch>(entries.size());
                for (size_t i = 0; i < entries.size() && !*stopping; ++i) {
                    THeld& one = (*held)[i];
                    try {
                        one.Data = DecodeHeld(archive, entries[i], keep, reserved[i], *stopping);
                        if (converts[i]) {
                            one.Converted = ConvertHeld(convert, std::move(one.Data));
                            one.Offered = true;
                        }
                    } catch (...) {
                        one.Data = {};
                        one.Error = std::current_exception();
                    }
                }
                return held;
            });
        const std::shared_future<std::shared_ptr<THeldBatch>> result = task->get_future().share();
        for (size_t i = 0; i < batch.size(); ++i) {
            FWindow[firstSlot + i].Result = result;
            FWindow[firstSlot + i].Index = i;
        }
        FPool->start([task] { (*task)(); });
        batch.clear();
        reserved.clear();
        converts.clear();
        batchBytes = 0;
    };

    while (FNext < FExpected.size() && FWindow.size() < MaxEntriesAhead) {
        TSlot slot;
        slot.Entry = FExpected[FNext];
        uint64_t size = uint64_t{HeldEntryLimit} + 1;
        try {
            size = FArchive.GetSize(slot.Entry);
        } catch (const std::exception&) {
            // Damaged: decoded in its turn, where the error is reported.
        }
        const bool convert = FKeepData && FConversion.Convert && FNext < FConverts.size() && FConverts[FNext];
        if (DecodesAhead(slot.Entry, size)) {
            // A converted entry holds its output beside its bytes for a while.
            slot.Bytes = FKeepData ? (convert ? 2 : 1) * size + 1 : 1;
            if (FHeldBytes > 0 && FHeldBytes + slot.Bytes > HeldBytesBudget) break;
            if (!batch.empty() && batchBytes + size > BatchBytes) submit();
            if (batch.empty()) firstSlot = FWindow.size();
            FHeldBytes += slot.Bytes;
            batch.push_back(slot.Entry);
            reserved.push_back(FKeepData ? static_cast<size_t>(size) : 0);
            converts.push_back(convert);
            batchBytes += size + 64;  // a little for each entry's own cost
        } else {
            submit();
        }
        FWindow.push_back(std::move(slot));
        ++FNext;
    }
    submit();
}

TDecodeAhead::TTurn TDecodeAhead::Take(uint32_t entry, THeld& held) {
    if (!FPool) return TTurn::Alone;
    // Entries before this one were skipped by the run: drop them.
    const auto inWindow =
        std::find_if(FWindow.begin(), FWindow.end(), [&](const TSlot& s) { return s.Entry == entry; });
    if (inWindow == FWindow.end()) {
        const auto later = std::find(FExpected.begin() + FNext, FExpected.end(), entry);
        if (later == FExpected.end()) return TTurn::Alone;  // not expected: no work ahead to use
        FWindow.clear();
        FHeldBytes = 0;
        FNext = static_cast<size_t>(later - FExpected.begin());
    } else {
        while (FWindow.front().Entry != entry) {
            FHeldBytes -= FWindow.front().Bytes;
            FWindow.pop_front();
        }
    }
    if (FWindow.empty()) FillWindow();
    TSlot slot = std::move(FWindow.front());
    FWindow.pop_front();
    FHeldBytes -= slot.Bytes;
    // Refilled in large steps, so that batches stay large.
    if (FWindow.size() < MaxEntriesAhead / 2 && FHeldBytes < HeldBytesBudget / 2) FillWindow();

    if (slot.Bytes == 0) return TTurn::InTurn;
    const std::shared_ptr<THeldBatch> batch = slot.Result.get();
    held = std::move((*batch)[slot.Index]);  // freed once written
    if (held.Error) std::rethrow_exception(held.Error);
    return TTurn::Held;
}

void TDecodeAhead::Decode(uint32_t entry, const TByteSink& sink) {
    THeld held;
    const TTurn turn = Take(entry, held);
    if (turn != TTurn::Held) {
        DecodeInTurn(entry, turn, sink);
        return;
    }
    if (held.Offered) {
        if (!held.Converted.Refused) throw std::logic_error("A converted entry was asked for as stored");
        held.Data = std::move(held.Converted.Stored);
    }
    if (held.Data.Size > 0) sink(held.Data.Data.get(), held.Data.Size);
}

TConvertedEntry TDecodeAhead::DecodeConverted(uint32_t entry) {
    THeld held;
    const TTurn turn = Take(entry, held);
    if (turn == TTurn::Held && held.Offered) return std::move(held.Converted);
    if (turn == TTurn::Held) return ConvertHeld(FConversion.Convert, std::move(held.Data));
    TConversionInput input(FConversion, FArchive.GetSize(entry));
    try {
        DecodeInTurn(entry, turn, [&](const uint8_t* bytes, size_t count) { input.Add(bytes, count); });
    } catch (const EConversionRefused& refused) {
        TConvertedEntry result;
        result.Refused = refused.what();
        result.StoredHeld = false;
        return result;
    }
    return input.Finish();
}

void TDecodeAhead::DecodeAgain(uint32_t entry, const TByteSink& sink) {
    DecodeInTurn(entry, FPool ? TTurn::InTurn : TTurn::Alone, sink);
}

void TDecodeAhead::DecodeInTurn(uint32_t entry, TTurn turn, const TByteSink& sink) {
    if (turn == TTurn::Alone) {
        DecodeEntry(FArchive, entry, sink);
        return;
    }
    const TEntryDecoder decoder(FArchive, entry);
    if (decoder.IsChunked())
        DecodeChunksInParallel(decoder, sink);
    else
        DecodeStreamOnWorker(decoder, sink);
}

void TDecodeAhead::DecodeChunksInParallel(const TEntryDecoder& decoder, const TByteSink& sink) {
    const size_t ahead = size_t(FWorkers) * 2 + 2;
    std::deque<std::future<std::vector<uint8_t>>> chunks;
    // Workers hold the decoder: wait for every started chunk on every way out.
    struct TWaitAll {
        std::deque<std::future<std::vector<uint8_t>>>& Chunks;
        ~TWaitAll() {
            for (auto& chunk : Chunks)
                if (chunk.valid()) chunk.wait();
        }
    } waitAll{chunks};

    TCrcCounter counter;
    uint32_t next = 0;
    // Decoded bytes of the started chunks, within the budget (one always).
    uint64_t started = 0;
    for (uint32_t taken = 0; taken < decoder.ChunkCount(); ++taken) {
        while (next < decoder.ChunkCount() && chunks.size() < ahead &&
               (chunks.empty() || started + decoder.ChunkSize(next) <= HeldBytesBudget)) {
            started += decoder.ChunkSize(next);
            auto task = std::make_shared<std::packaged_task<std::vector<uint8_t>()>>(
                [&decoder, next] { return decoder.DecodeChunk(next); });
            chunks.push_back(task->get_future());
            FPool->start([task] { (*task)(); });
            ++next;
        }
        const std::vector<uint8_t> chunk = chunks.front().get();
        chunks.pop_front();
        started -= decoder.ChunkSize(taken);
        if (!chunk.empty()) {
            counter.Add(chunk.data(), chunk.size());
            sink(chunk.data(), chunk.size());
        }
    }
    decoder.Verify(counter);
}

void TDecodeAhead::DecodeStreamOnWorker(const TEntryDecoder& decoder, const TByteSink& sink) {
    auto queue = std::make_shared<TPieceQueue>();
    FPool->start([queue, &decoder] {
        try {
            decoder.Stream([&](const uint8_t* data, size_t count) {
                if (!queue->Push(data, count)) throw TAbandoned();
            });
            queue->Finish(nullptr);
        } catch (const TAbandoned&) {
            queue->Finish(nullptr);
        } catch (...) {
            queue->Finish(std::current_exception());
        }
    });
    struct TStopWorker {
        TPieceQueue& Queue;
        ~TStopWorker() { Queue.CloseAndWait(); }
    } stopWorker{*queue};

    // The CRC and the writing overlap the worker's inflate.
    TCrcCounter counter;
    std::vector<uint8_t> piece;
    while (queue->Pop(piece)) {
        counter.Add(piece.data(), piece.size());
        sink(piece.data(), piece.size());
        queue->GiveBack(std::move(piece));
    }
    decoder.Verify(counter);
}
