/*
 * Keeps a stream's decoded bytes in 1 MiB blocks taken from the shared read budget, then in an
 * unnamed temporary file once the budget refuses a block. Offsets run on across both: bytes below
 * FInMemory are in the blocks, the rest at offset minus FInMemory in the file, so Copy splits a
 * range at that boundary.
 */
#include "StreamSpill.h"

#include "EntryReader.h"
#include "VornError.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A file with no name in $TMPDIR (or /tmp): gone once closed, even after a crash.
int OpenUnnamedFile() {
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
#ifdef O_TMPFILE
    const int unnamed = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
#endif
    std::string pattern = std::string(folder) + "/pellory-XXXXXX";
    const int named = mkstemp(pattern.data());
    if (named < 0) throw EVornError("Cannot create a temporary file in " + std::string(folder));
    // Without O_TMPFILE the file has a name only until this unlink; the open descriptor keeps it
    // usable.
    unlink(pattern.c_str());
    return named;
}

}  // namespace

TStreamSpill::~TStreamSpill() {
    // Whole blocks are given back, the last one too when partly filled, matching what Take was
    // asked for.
    FBudget.Give(FBlocks.size() * BlockSize);
    if (FFile >= 0) close(FFile);
}

void TStreamSpill::Append(const uint8_t* data, size_t count) {
    while (count > 0 && FFile < 0) {
        const size_t used = static_cast<size_t>(FInMemory % BlockSize);
        // A new block is needed only when the last is full (at the start both sides are 0); with
        // 1.5 MiB in two blocks, used is 0.5 MiB and up to 0.5 MiB more fills the second.
        if (used == 0 && FInMemory == FBlocks.size() * BlockSize) {
            // Once the budget refuses, the file is opened and this and every later append go to
            // it, even if budget is given back meanwhile.
            if (!FBudget.Take(BlockSize)) break;
            FBlocks.emplace_back(new uint8_t[BlockSize]);
        }
        const size_t piece = std::min(count, BlockSize - used);
        std::memcpy(FBlocks.back().get() + used, data, piece);
        FInMemory += piece;
        FSize += piece;
        data += piece;
        count -= piece;
    }
    if (count == 0) return;
    if (FFile < 0) FFile = OpenUnnamedFile();
    WriteAhead(data, count);
    Commit(count);
}

void TStreamSpill::WriteAhead(const uint8_t* data, size_t count) const {
    // The file holds the bytes past FInMemory, so the next free file offset is the count already
    // committed there; FSize stays as is until Commit.
    uint64_t at = FSize - FInMemory;
    while (count > 0) {
        const ssize_t written = pwrite(FFile, data, count, static_cast<off_t>(at));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0)
            throw EVornError("Cannot write the temporary file: " + std::string(std::strerror(errno)));
        data += written;
        count -= static_cast<size_t>(written);
        at += static_cast<uint64_t>(written);
    }
}

void TStreamSpill::Copy(uint64_t offset, uint8_t* out, size_t count) const {
    while (count > 0 && offset < FInMemory) {
        const size_t inBlock = static_cast<size_t>(offset % BlockSize);
        const size_t piece =
            static_cast<size_t>(std::min<uint64_t>({count, BlockSize - inBlock, FInMemory - offset}));
        std::memcpy(out, FBlocks[static_cast<size_t>(offset / BlockSize)].get() + inBlock, piece);
        out += piece;
        offset += piece;
        count -= piece;
    }
    while (count > 0) {
        // File offset 0 holds byte FInMemory; a zero-byte read means the range was not all held.
        const ssize_t got = pread(FFile, out, count, static_cast<off_t>(offset - FInMemory));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
            throw EVornError("Cannot read the temporary file: " + std::string(std::strerror(errno)));
        out += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
}
