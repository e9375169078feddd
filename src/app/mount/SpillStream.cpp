/*
 * Decodes one stream on a thread of its own into an unnamed temporary file and serves reads at any
 * offset while the decoding goes on. Each constructor hands Start a work function. Decode pushes
 * pieces through Append, which charges the shared TSpillBudget, writes with pwrite and blocks once
 * it runs Ahead bytes past the furthest byte asked for. DecodeMapped charges the whole claimed
 * size at once and decodes straight into a mapping of the file. Both finish by setting FFailure
 * and FDone under FLock and waking FChanged, which Read waits on, and the destructor stops, joins
 * and gives FTaken back.
 */
#include "app/mount/SpillStream.h"

#include "archive/VornError.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A file with no name in the spill folder: gone once closed, even after a crash.
int OpenUnnamedFile() {
    // Where O_TMPFILE is missing or its open fails, falls back to mkstemp and unlinks the new name
    // at once, so the open descriptor is the file's only handle.
    const std::string folder = SpillFolder();
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
#endif
    std::string pattern = folder + "/pellory-XXXXXX";
    const int named = ::mkstemp(pattern.data());
    if (named < 0) throw EVornError("Cannot create a temporary file in " + folder);
    ::unlink(pattern.c_str());
    return named;
}

}  // namespace

// A failed compare_exchange reloads `used` and the limit check runs again. Testing count > FLimit
// first keeps FLimit - count from wrapping. Example: limit 100, used 90, count 20 gives 90 > 80,
// so the take is refused.
bool TSpillBudget::Take(uint64_t count) {
    uint64_t used = FUsed.load();
    do {
        if (count > FLimit || used > FLimit - count) return false;
    } while (!FUsed.compare_exchange_weak(used, used + count));
    // Raises the peak to this take's total unless another thread stored a higher one; each failed
    // exchange reloads `peak`, so the loop ends once peak is at least used + count.
    uint64_t peak = FPeak.load();
    while (used + count > peak && !FPeak.compare_exchange_weak(peak, used + count)) {
    }
    return true;
}

std::string SpillFolder() {
    // An empty TMPDIR counts as unset.
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

uint64_t DefaultSpillLimit() {
    // The 4 GiB cap is also the answer when statvfs fails. f_bavail times f_frsize is the space
    // open to unprivileged users, so 6 GiB free gives 3 GiB and 20 GiB free gives 4 GiB.
    constexpr uint64_t Most = uint64_t{4} << 30;
    struct statvfs st;
    if (::statvfs(SpillFolder().c_str(), &st) != 0) return Most;
    const uint64_t free = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return std::min(Most, free / 2);
}

TSpillStream::TSpillStream(TSpillBudget& budget, uint64_t size, TProduce produce, uint64_t start)
    : FBudget(budget), FSize(size), FStart(start) {
    // The thread starts inside the constructor, so the members it reads are set in the initializer
    // list before Start runs.
    Start([this, produce = std::move(produce)] { Decode(produce); });
}

TSpillStream::TSpillStream(TSpillBudget& budget, uint64_t size, TDecodeTo decodeTo, uint64_t start)
    : FBudget(budget), FSize(size), FStart(start) {
    Start([this, decodeTo = std::move(decodeTo)] { DecodeMapped(decodeTo); });
}

// The file is opened before the thread so the work sees FFile. If creating the thread throws, the
// destructor never runs for this object, so the file is closed here.
void TSpillStream::Start(std::function<void()> work) {
    FFile = OpenUnnamedFile();
    try {
        FThread = std::thread(std::move(work));
    } catch (...) {
        ::close(FFile);
        throw;
    }
}

std::string TSpillStream::LimitMessage(uint64_t at) const {
    // FStart turns a position in the stream into one in its entry.
    return "Not decoded past byte " + std::to_string(FStart + at) +
           ": the decoded streams of the open files would pass the limit of " +
           std::to_string(FBudget.Limit()) + " bytes in " + SpillFolder() + " (--spill)";
}

TSpillStream::~TSpillStream() {
    {
        // FStop is set under the lock so that an Append waiting on FChanged sees it and throws
        // TStopped. DecodeMapped never looks at FStop, so the join waits for its whole decode.
        // Giving FTaken back after the join means it can no longer grow.
        std::lock_guard<std::mutex> hold(FLock);
        FStop = true;
        FChanged.notify_all();
    }
    FThread.join();
    FBudget.Give(FTaken);
    ::close(FFile);
}

void TSpillStream::Decode(const TProduce& produce) {
    std::string failure;
    try {
        // Any exception from produce, including Append's budget and write errors, becomes
        // FFailure. TStopped is the destructor's stop and leaves it empty. Bytes decoded before a
        // failure stay readable.
        produce([this](const uint8_t* data, size_t count) { Append(data, count); });
    } catch (const TStopped&) {
    } catch (const std::bad_alloc&) {
        failure = "Out of memory";
    } catch (const std::exception& error) {
        failure = error.what();
    }
    std::lock_guard<std::mutex> hold(FLock);
    FFailure = failure;
    FDone = true;
    FChanged.notify_all();
}

// Decodes into the file through a mapping: the pages are the kernel's to
// write back, not the server's memory.
void TSpillStream::DecodeMapped(const TDecodeTo& decodeTo) {
    std::string failure;
    uint64_t produced = 0;
    TCrcCounter crc;
    // A refused take leaves nothing written and FDecoded at 0, so every read ends up raising the
    // limit message.
    if (!FBudget.Take(FSize)) {
        failure = LimitMessage(0);
    } else {
        {
            std::lock_guard<std::mutex> hold(FLock);
            FTaken = FSize;
        }
        void* map = MAP_FAILED;
        try {
            // The ftruncate sizes the file so that the mapping covers FSize. A size of zero skips
            // both ftruncate and mmap, and decodeTo gets a local byte so that `out` is never null.
            if (FSize > 0 && ::ftruncate(FFile, static_cast<off_t>(FSize)) != 0)
                throw EVornError("Cannot write the temporary file in " + SpillFolder() + ": " +
                                 std::strerror(errno));
            if (FSize > 0) map = ::mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_SHARED, FFile, 0);
            if (FSize > 0 && map == MAP_FAILED)
                throw EVornError("Cannot map the temporary file in " + SpillFolder() + ": " +
                                 std::strerror(errno));
            uint8_t empty = 0;
            uint8_t* out = FSize > 0 ? static_cast<uint8_t*>(map) : &empty;
            // Clamping to FSize stops a decoder that reports more than the claim from sending
            // readers past the file's end.
            produced = std::min<uint64_t>(decodeTo(out), FSize);
            for (uint64_t done = 0; done < produced; done += TEntryDecoder::PieceSize)
                crc.Add(out + done,
                        static_cast<size_t>(std::min<uint64_t>(TEntryDecoder::PieceSize, produced - done)));
        } catch (const std::bad_alloc&) {
            failure = "Out of memory";
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // Unmaps on the failure paths as well as on success.
        if (map != MAP_FAILED) ::munmap(map, FSize);
    }
    std::lock_guard<std::mutex> hold(FLock);
    // On failure FDecoded stays 0, so readers that waited for FDone find their offset at or past
    // it and get FFailure.
    if (failure.empty()) {
        FDecoded = produced;
        FCrc = crc;
    }
    FFailure = failure;
    FDone = true;
    FChanged.notify_all();
}

// The decoding thread's sink: writes the piece, then waits while it is far
// enough ahead of every reader.
void TSpillStream::Append(const uint8_t* data, size_t count) {
    // Only this thread changes FDecoded, so `at` stays valid through the write.
    const uint64_t at = Decoded();
    if (!FBudget.Take(count)) throw EVornError(LimitMessage(at));
    {
        std::lock_guard<std::mutex> hold(FLock);
        FTaken += count;
    }
    // Restarts on EINTR and continues after short writes. A write of zero bytes is treated as an
    // error, so the loop cannot spin.
    for (size_t done = 0; done < count;) {
        const ssize_t written = ::pwrite(FFile, data + done, count - done, static_cast<off_t>(at + done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const std::string reason = written < 0 ? std::strerror(errno) : "nothing written";
            throw EVornError("Cannot write the temporary file in " + SpillFolder() + ": " + reason);
        }
        done += static_cast<size_t>(written);
    }
    std::unique_lock<std::mutex> hold(FLock);
    // FDecoded grows only after the bytes are in the file, so a woken reader never preads bytes
    // that were not written.
    FCrc.Add(data, count);
    FDecoded += count;
    FChanged.notify_all();
    // Example: with FWanted at 0, the decoder stops at 16 MiB. A read up to 10 MiB makes the gap 6
    // MiB, which is under Ahead, so decoding resumes.
    FChanged.wait(hold, [this] { return FStop || FDecoded < FWanted || FDecoded - FWanted < Ahead; });
    if (FStop) throw TStopped{};
}

size_t TSpillStream::Read(uint64_t offset, uint8_t* out, size_t count) {
    const uint64_t end = offset + count;
    std::unique_lock<std::mutex> hold(FLock);
    // A read ending before FSize returns as soon as its bytes are in. One that reaches FSize waits
    // for FDone. For example, with FSize 100, a read of [90, 100) waits for the verdict.
    if (end > FWanted) {
        FWanted = end;
        FChanged.notify_all();
    }
    // The read that reaches the stream's end waits for its verdict too.
    FChanged.wait(hold, [&] { return FDone || (FDecoded >= end && end < FSize); });
    // Past the decoded bytes: raises the failure if there is one, else the stream ended short and
    // the answer is 0.
    if (offset >= FDecoded) {
        if (!FFailure.empty()) throw EVornError(FFailure);
        return 0;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, FDecoded - offset));
    // The lock is dropped for pread so the decoder can keep appending. Bytes below FDecoded are
    // never written again.
    hold.unlock();
    for (size_t done = 0; done < n;) {
        const ssize_t got = ::pread(FFile, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
            throw EVornError("Cannot read the temporary file in " + SpillFolder() + ": " +
                             (got < 0 ? std::strerror(errno) : "it ends early"));
        done += static_cast<size_t>(got);
    }
    return n;
}

bool TSpillStream::Complete(TCrcCounter* crc) const {
    std::lock_guard<std::mutex> hold(FLock);
    // Only true after FDone with no failure. The CRC is copied only then.
    if (!FDone || !FFailure.empty()) return false;
    if (crc) *crc = FCrc;
    return true;
}

uint64_t TSpillStream::Decoded() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FDecoded;
}
