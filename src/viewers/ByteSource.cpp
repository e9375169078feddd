/*
 * Two byte sources. The buffer one copies bytes out of an already decoded buffer. The entry one
 * owns its own archive handle and a TEntryReader. When the entry is not ready at once, it starts a
 * thread that decodes ahead, and the constructor waits until that thread signals it has begun.
 * Growth watchers sit in a TWatchers shared with their handles, so releasing a handle still works
 * after the source is gone. Destruction sets FStop, which the decoding callback answers by
 * stopping, then joins the thread.
 */
#include "viewers/ByteSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

class TBufferSource : public TByteSource {
public:
    explicit TBufferSource(TDataBuffer data) : FData(std::move(data)) {}
    uint32_t Size() const override { return FData.Size; }
    size_t Read(uint64_t offset, uint8_t* out, size_t count) override {
        // Reads are clipped to the end: with Size 100, offset 90 and count 32, ten bytes are
        // copied.
        if (offset >= FData.Size) return 0;
        const size_t n = size_t(std::min<uint64_t>(count, FData.Size - offset));
        std::memcpy(out, FData.Data.get() + offset, n);
        return n;
    }

private:
    TDataBuffer FData;
};

// Who is told how far the decoding has come; shared with the handles, which
// may outlive the source.
struct TWatchers {
    std::mutex Lock;
    std::map<int, TByteSource::TGrowth> Calls;
    int NextId = 0;

    // The lock is held during the calls, so erasing a watcher waits for a call in progress; that
    // is what lets a released handle promise no further call.
    void Tell(uint64_t ready) {
        const std::lock_guard<std::mutex> hold(Lock);
        for (const auto& [id, call] : Calls) call(ready);
    }
};

class TEntrySource : public TByteSource {
public:
    // Reports reach the watchers at most this often, and at the end.
    static constexpr std::chrono::milliseconds kReportInterval{50};

    // FArchive is declared before FReader, so it is set before the reader takes *FArchive.
    TEntrySource(std::unique_ptr<TVornFile> archive, uint32_t fileOffset)
        : FArchive(std::move(archive)),
          FReader(*FArchive, fileOffset, std::make_shared<TReadBudget>(TEntryReader::DefaultBudget)) {
        if (FReader.Ready() < FReader.Size()) {
            FDecoding = std::thread([this] { DecodeAhead(); });
            // Until then a read would decode the whole stream itself.
            std::unique_lock<std::mutex> hold(FBeginLock);
            FBegun.wait(hold, [this] { return FHasBegun; });
        }
    }
    ~TEntrySource() override {
        // The decoding callback sees FStop and returns false, which ends DecodeAhead so the join
        // can finish.
        FStop = true;
        if (FDecoding.joinable()) FDecoding.join();
    }
    uint32_t Size() const override { return FReader.Size(); }
    size_t Read(uint64_t offset, uint8_t* out, size_t count) override {
        return FReader.Read(offset, out, count);
    }
    uint64_t Ready() const override { return FReader.Ready(); }
    std::shared_ptr<void> WatchGrowth(TGrowth grown) override {
        int id = 0;
        {
            const std::lock_guard<std::mutex> hold(FWatchers->Lock);
            id = FWatchers->NextId++;
            FWatchers->Calls.emplace(id, std::move(grown));
        }
        // Released: no call after this returns.
        return std::shared_ptr<void>(nullptr, [watchers = FWatchers, id](void*) {
            const std::lock_guard<std::mutex> hold(watchers->Lock);
            watchers->Calls.erase(id);
        });
    }

private:
    void Begun() {
        const std::lock_guard<std::mutex> hold(FBeginLock);
        FHasBegun = true;
        FBegun.notify_all();
    }

    void DecodeAhead() {
        auto told = std::chrono::steady_clock::now();
        try {
            FReader.DecodeAhead([&](uint64_t ready) {
                if (!FHasBegun) Begun();
                if (FStop) return false;
                const auto now = std::chrono::steady_clock::now();
                // Reports are throttled: with a callback every 10 ms, about every fifth one
                // reaches the watchers.
                if (now - told >= kReportInterval) {
                    told = now;
                    FWatchers->Tell(ready);
                }
                return true;
            });
        } catch (...) {
            // Kept by the reader for the reads that meet it.
        }
        // This is called again in case decoding ended or threw before the first callback, so the
        // constructor's wait always ends.
        Begun();
        // The final report carries Ready() as decoding left it, even when less than 50 ms has
        // passed since the last one.
        if (!FStop) FWatchers->Tell(FReader.Ready());
    }

    std::unique_ptr<TVornFile> FArchive;
    TEntryReader FReader;
    std::shared_ptr<TWatchers> FWatchers = std::make_shared<TWatchers>();
    std::atomic<bool> FStop{false};
    std::mutex FBeginLock;
    std::condition_variable FBegun;
    bool FHasBegun = false;  // the decoding thread has begun: reads wait for it
    std::thread FDecoding;
};

}  // namespace

std::shared_ptr<TByteSource> BufferSource(TDataBuffer data) {
    return std::make_shared<TBufferSource>(std::move(data));
}

std::shared_ptr<TByteSource> EntrySource(std::unique_ptr<TVornFile> archive, uint32_t fileOffset) {
    return std::make_shared<TEntrySource>(std::move(archive), fileOffset);
}
