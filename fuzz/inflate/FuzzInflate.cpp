// Differential libFuzzer harness: every input is decoded through the fast
// inflaters (libdeflate, ISA-L) and through zlib alone, and any difference in
// bytes, length or message aborts. Each input is tried twice: as a bare zlib
// stream (4 bytes of decoded capacity, then the stream) decoded whole and in
// pieces, and as an archive whose file entries are decoded whole
// (ReadFileData) and streamed (DecodeEntry).
#include "archive/DecodeStream.h"
#include "archive/Inflate.h"
#include "archive/TreeWalk.h"
#include "archive/VornError.h"
#include "archive/VornFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Decoded capacities above this are cut down: the harness looks for
// differences, not for the cost of large outputs.
constexpr uint32_t kMaxCapacity = 256 << 10;
constexpr int kMaxEntries = 64;

// Bytes, or "error: <message>".
using TOutcome = std::string;

TOutcome Outcome(const std::function<void(std::string&)>& decode) {
    std::string bytes;
    try {
        decode(bytes);
        return bytes;
    } catch (const EVornError& e) {
        return std::string("error: ") + e.what();
    }
}

// Decodes with each inflater and aborts when the two outcomes differ.
void Compare(const char* what, const std::function<void(std::string&)>& decode) {
    UseInflater(TInflater::Zlib);
    const TOutcome reference = Outcome(decode);
    UseInflater(TInflater::Fast);
    const TOutcome fast = Outcome(decode);
    if (fast == reference) return;
    std::fprintf(stderr, "%s: fast and zlib differ (%zu / %zu bytes)\nzlib: %.200s\nfast: %.200s\n", what,
                 reference.size(), fast.size(), reference.c_str(), fast.c_str());
    std::abort();
}

void BareStream(const uint8_t* data, size_t size) {
    if (size < 4) return;
    uint32_t capacity;
    std::memcpy(&capacity, data, 4);
    capacity %= kMaxCapacity + 1;
    const uint8_t* in = data + 4;
    const uint32_t inCount = static_cast<uint32_t>(size - 4);

    Compare("whole", [&](std::string& out) {
        std::vector<uint8_t> buffer(capacity);
        const uint32_t written = InflateWhole(buffer.data(), capacity, in, inCount);
        out.assign(reinterpret_cast<const char*>(buffer.data()), written);
    });
    // Small pieces, so that piece boundaries fall everywhere (the smallest
    // only on small outputs, to keep the runs quick).
    for (const size_t pieceSize : {size_t{1} << 20, size_t{4096}, size_t{61}}) {
        if (pieceSize < 4096 && capacity > 16384) continue;
        Compare("pieces", [&](std::string& out) {
            size_t position = 0;
            const auto input = [&](uint8_t* into, size_t room) {
                const size_t count = std::min(room, inCount - position);
                std::memcpy(into, in + position, count);
                position += count;
                return count;
            };
            const uint64_t produced = InflatePieces(
                capacity, inCount, input, [&] { position = 0; },
                [&](const uint8_t* bytes, size_t count) {
                    out.append(reinterpret_cast<const char*>(bytes), count);
                },
                pieceSize);
            out += "|" + std::to_string(produced);
        });
    }
}

void Archive(const uint8_t* data, size_t size) {
    std::unique_ptr<TVornFile> vorn;
    try {
        vorn = TVornFile::OpenMemory(data, size, "input.kvres");
    } catch (const EVornError&) {
        return;
    }
    std::vector<uint32_t> files;
    try {
        WalkTree(*vorn, vorn->GetRootOffset(), [&](uint32_t offset, const std::vector<uint32_t>&) {
            if (!vorn->IsDirectory(offset)) files.push_back(offset);
            return files.size() < kMaxEntries;
        });
    } catch (const EVornError&) {
    }
    for (const uint32_t offset : files) {
        try {
            if (vorn->GetSize(offset) > kMaxCapacity) continue;
        } catch (const EVornError&) {
        }
        Compare("ReadFileData", [&](std::string& out) {
            TDataBuffer buffer;
            const uint32_t count = vorn->ReadFileData(offset, buffer);
            out.assign(reinterpret_cast<const char*>(buffer.Data.get()), count);
        });
        Compare("DecodeEntry", [&](std::string& out) {
            DecodeEntry(*vorn, offset, [&](const uint8_t* bytes, size_t count) {
                out.append(reinterpret_cast<const char*>(bytes), count);
            });
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BareStream(data, size);
    Archive(data, size);
    return 0;
}
