// Decoding a file entry piece by piece: the chunks of a chunked entry one at
// a time, an unchunked zlib stream through inflate in pieces, stored data as
// it is read. The decoded bytes pass through a sink in order, so no entry is
// ever held whole (except an unchunked LZO stream, whose matches may reach
// back to any earlier byte). The checks and messages are those of
// TVornFile::ReadFileData; the CRC is taken on the way.
//
// A decoder only reads the archive with positioned reads, so several
// decoders (and DecodeChunk calls) may run on different threads at once.
#pragma once

#include "ChunkPlan.h"
#include "VornFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Receives decoded bytes; may raise to stop the decoding.
using TByteSink = std::function<void(const uint8_t* data, size_t count)>;

// The CRC-32 and the count of the bytes seen so far.
class TCrcCounter {
public:
    void Add(const uint8_t* data, size_t count);
    uint32_t Crc() const { return FCrc; }
    uint64_t Count() const { return FCount; }
    // Appends the bytes another counter saw, as if Add had been given them.
    void Join(const TCrcCounter& next);

private:
    uint32_t FCrc = 0;
    uint64_t FCount = 0;
};

class TEntryDecoder {
public:
    // Largest piece Stream passes on for a zlib stream or stored data.
    static constexpr size_t PieceSize = 1 << 20;
    // An unchunked zlib stream is decoded whole when both its sizes are
    // at most this, else in pieces.
    static constexpr uint32_t WholeStreamLimit = 8 << 20;

    // Checks the entry as far as ReadFileData does before decoding (a file
    // entry, a supported format, compression header and chunk table inside
    // the index, data inside the file); raises EVornError.
    TEntryDecoder(const TVornFile& archive, uint32_t fileOffset);

    uint32_t Size() const { return FEntry.Size; }
    // Chunks to decode apart (an entry with a table of no chunks has none).
    bool IsChunked() const { return FEntry.Chunks.Count > 0; }
    uint32_t ChunkCount() const { return FEntry.Chunks.Count; }
    // Decoded bytes of chunk `index`.
    uint32_t ChunkSize(uint32_t index) const;
    // Stored data, read in place: no chunk table and no compression.
    bool HasChunkTable() const { return FEntry.Chunked; }
    bool IsStored() const { return !FEntry.Chunked && FEntry.Format == DATAFORMAT_RAW; }
    // LZO data decodes only whole: its matches may reach back to any byte.
    bool IsLzo() const { return FEntry.Format == DATAFORMAT_LZO; }
    // Reads stored bytes [offset, offset + count); returns the count read.
    size_t ReadStored(uint64_t offset, uint8_t* out, size_t count) const;

    // The decoded bytes of chunk `index` (its m_UncompressedSize bytes).
    std::vector<uint8_t> DecodeChunk(uint32_t index) const;
    // The same bytes passed to `sink` in order, a piece at a time: a zlib or
    // stored chunk never held whole (an LZO chunk is decoded whole first).
    void StreamChunk(uint32_t index, const TByteSink& sink) const;
    // DecodeChunk into `out`, room for ChunkSize(index) bytes.
    void DecodeChunkTo(uint32_t index, uint8_t* out) const;
    // An unchunked LZO stream decoded into `out`, room for Size() bytes
    // (unchecked); returns the count it produced.
    uint64_t DecodeLzoTo(uint8_t* out) const;
    // The compressed bytes DecodeChunk reads into memory for chunk `index`.
    uint32_t ChunkInput(uint32_t index) const;
    // The most memory DecodeWhole holds at once: output and input blocks.
    uint64_t WholeDecodeBytes() const;

    // Passes the entry's decoded bytes to `sink` in order, unchecked.
    void Stream(const TByteSink& sink) const;

    // Whether DecodeWhole reads no more than WholeStreamLimit at once
    // beyond the entry's own size (an unchunked zlib stream may be longer).
    bool DecodesWholeInBounds() const;
    // The entry decoded into one block and checked, exactly as
    // ReadFileData does it; raises EVornError.
    TDataBuffer DecodeWhole() const;

    // Raises "CRC-32 differs from header" or "Size missmatch." unless the
    // bytes the counter saw are the entry.
    void Verify(const TCrcCounter& decoded) const;

private:
    TChunkHeader ChunkHeader(uint32_t index) const;
    void StreamStored(const TByteSink& sink) const;
    void StreamZlib(const TByteSink& sink) const;
    void StreamLzo(const TByteSink& sink) const;

    const TVornFile& FArchive;
    const TVornFile::TEntryLayout FEntry;
};

// Decodes the entry into `sink` and checks it; returns the decoded count.
// Raises EVornError as ReadFileData does; the sink may have had bytes by then.
uint64_t DecodeEntry(const TVornFile& archive, uint32_t fileOffset, const TByteSink& sink);
