// What the whole decoder (ReadFileData) and the piecewise one (TEntryDecoder)
// share: the layout of an entry's stored bytes, checked before anything is
// allocated, and the limits and messages of those checks.
#pragma once

#include "VornError.h"
#include "VornFile.h"
#include "VornFunctions.h"

inline constexpr const char* CompressionHeaderOutside =
    "Compression header of entry %u reaches outside the index";

// The most bytes `compressed` stored bytes of `format` can decode to. Deflate's
// longest match (258 bytes) costs at least two bits, hence zlib's 1032:1. An
// LZO1X instruction of n bytes yields at most 255 * n bytes (a long match adds
// 255 to its length per zero byte), so 256:1 is safe.
inline uint64_t DecodeLimit(uint16_t format, uint32_t compressed) {
    return format == DATAFORMAT_ZLIB ? uint64_t{compressed} * 1032 : uint64_t{compressed} * 256;
}

inline EVornError ChunkPastEnd(uint32_t chunk, uint32_t entry) {
    return EVornError(FormatMessage("Chunk %u of entry %u reaches past the end of the file", chunk, entry));
}

// The chunk table of an entry, checked whole before anything is allocated.
struct TVornFile::TChunkPlan {
    uint64_t TableStart = 0;  // index position of the first chunk header
    uint32_t Count = 0;
    uint32_t Decoded = 0;       // sum of the chunks' decoded sizes, at most m_Size
    uint32_t LargestInput = 0;  // largest compressed chunk: the input buffer size
};

// A file entry's stored bytes as LayOutEntry found them.
struct TVornFile::TEntryLayout {
    uint32_t Offset = 0;  // the entry
    uint16_t Format = 0;
    uint32_t Size = 0;
    uint32_t Crc = 0;
    uint64_t Position = 0;        // file position of the entry's data
    uint32_t CompressedSize = 0;  // an unchunked stream's input bytes
    bool Chunked = false;         // a chunk table, possibly of no chunks
    TChunkPlan Chunks;
};
