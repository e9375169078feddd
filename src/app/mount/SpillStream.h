// Streams that can only be decoded forward (an unchunked entry, or one chunk
// too large for the cache), decoded once on a thread of their own into an
// unnamed temporary file, and read from there at any offset while they
// decode. All of a mount's streams share one limit of spilled bytes.
#pragma once

#include "archive/DecodeStream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The bytes that the open entries' streams may write to the temporary folder.
class TSpillBudget {
public:
    explicit TSpillBudget(uint64_t limit) : FLimit(limit) {}
    uint64_t Limit() const { return FLimit; }
    bool Take(uint64_t count);
    void Give(uint64_t count) { FUsed -= count; }
    uint64_t Used() const { return FUsed.load(); }
    uint64_t Peak() const { return FPeak.load(); }

private:
    const uint64_t FLimit;
    std::atomic<uint64_t> FUsed{0};
    std::atomic<uint64_t> FPeak{0};
};

// The folder spilled streams go to: $TMPDIR, else /tmp.
std::string SpillFolder();
// The smaller of 4 GiB and half the free space of SpillFolder().
uint64_t DefaultSpillLimit();

class TSpillStream {
public:
    // Passes the stream's decoded bytes in order to the sink; raises
    // EVornError when the decoding fails.
    using TProduce = std::function<void(const TByteSink& sink)>;
    // How far the decoding runs ahead of the furthest byte asked for.
    static constexpr uint64_t Ahead = uint64_t{16} << 20;

    // Decodes the whole stream into `out` (room for its size); returns the
    // count it produced. Raises EVornError when the decoding fails.
    using TDecodeTo = std::function<uint64_t(uint8_t* out)>;

    // Starts decoding a stream of `size` bytes (as the header claims) that
    // starts at byte `start` of its entry (for messages).
    TSpillStream(TSpillBudget& budget, uint64_t size, TProduce produce, uint64_t start = 0);
    // The same for a stream that decodes only whole: into the file, mapped,
    // its claimed size taken from the budget at once; readers wait for all.
    TSpillStream(TSpillBudget& budget, uint64_t size, TDecodeTo decodeTo, uint64_t start = 0);
    // Stops the decoding and frees the file and its share of the budget.
    ~TSpillStream();
    TSpillStream(const TSpillStream&) = delete;
    TSpillStream& operator=(const TSpillStream&) = delete;

    // Copies the bytes [offset, offset + count) once they are decoded; fewer
    // where the stream ends or fails first. Raises EVornError with the
    // decoding's failure when not one of them can be had; 0 past a stream
    // that ended short.
    size_t Read(uint64_t offset, uint8_t* out, size_t count);

    // Whether the stream has ended without failing; then its CRC and count.
    bool Complete(TCrcCounter* crc) const;
    uint64_t Decoded() const;

private:
    struct TStopped {};
    void Start(std::function<void()> work);
    void Decode(const TProduce& produce);
    void DecodeMapped(const TDecodeTo& decodeTo);
    std::string LimitMessage(uint64_t at) const;
    void Append(const uint8_t* data, size_t count);

    TSpillBudget& FBudget;
    const uint64_t FSize;
    const uint64_t FStart;
    int FFile = -1;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    uint64_t FDecoded = 0;  // bytes in the file
    uint64_t FTaken = 0;    // bytes taken from the budget
    uint64_t FWanted = 0;   // the furthest byte a reader asked for
    bool FDone = false;
    bool FStop = false;
    std::string FFailure;
    TCrcCounter FCrc;
    std::thread FThread;
};
