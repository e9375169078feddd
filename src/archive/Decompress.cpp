// ReadFileData and Decompress: turning a file entry's stored bytes back into
// its contents, with every read checked against the index and the file.
#include "VornFile.h"

#include "ChunkPlan.h"
#include "Crc32.h"
#include "Inflate.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <new>

namespace {

// Message for CheckIndexRange when the chunk table's byte range falls outside the index.
constexpr const char* ChunkTableOutside = "Chunk table of entry %u reaches outside the index";

// A block that is not zero-filled; null for 0 bytes.
std::unique_ptr<uint8_t[]> AllocateBlock(uint64_t size) {
    // Callers may pass the resulting null on; ReadAt gets a count of 0 with it, and Decompress
    // swaps in a dummy byte.
    if (size == 0) return nullptr;
    try {
        return std::unique_ptr<uint8_t[]>(new uint8_t[size]);
    } catch (const std::bad_alloc&) {
        throw EVornError("Out of memory");
    }
}

// The caller must have range-checked `position` against the index; memcpy copes with unaligned
// header bytes.
TChunkHeader LoadChunkHeader(const uint8_t* index, uint64_t position) {
    TChunkHeader header;
    std::memcpy(&header, index + position, sizeof(header));
    return header;
}

// Equal sizes mark a chunk whose bytes are stored as they are, whatever the entry's format.
bool IsStoredChunk(const TChunkHeader& chunk) { return chunk.m_CompressedSize == chunk.m_UncompressedSize; }

}  // namespace

uint32_t TVornFile::ReadFileData(uint32_t fileOffset, TDataBuffer& buffer) const {
    // The buffer is cleared before any step that can raise, and is filled by a move only on
    // success, so a failed read leaves it empty.
    buffer.Data.reset();
    buffer.Size = 0;
    TDataBuffer result;
    const uint32_t decoded = DecodeWhole(LayOutEntry(fileOffset), result);
    buffer = std::move(result);
    return decoded;
}

uint32_t TVornFile::DecodeWhole(const TEntryLayout& entry, TDataBuffer& result) const {
    // Raw data is tested before Chunked; a raw layout never has Chunked set, because LayOutEntry
    // returns before reading a compression header.
    const uint32_t decoded = entry.Format == DATAFORMAT_RAW ? ReadStored(entry, result)
                             : entry.Chunked                ? ReadChunked(entry, result)
                                                            : ReadStream(entry, result);
    // Crc32Of gives 0 for no bytes, so an empty decode passes only when the stored CRC is 0 as
    // well.
    if (entry.Crc != 0 && Crc32Of(result.Data.get(), decoded) != entry.Crc)
        throw EVornError("CRC-32 differs from header");
    if (decoded != entry.Size) throw EVornError("Size missmatch.");
    result.Size = decoded;
    return decoded;
}

TVornFile::TEntryLayout TVornFile::LayOutEntry(uint32_t fileOffset) const {
    if (IsDirectory(fileOffset))
        throw EVornError(
            FormatMessage("%d is not a valid FileEntry offset.", static_cast<int32_t>(fileOffset)));
    TEntryLayout entry;
    entry.Offset = fileOffset;
    entry.Format = GetFormat(fileOffset);
    if (entry.Format > DATAFORMAT_LZO)
        throw EVornError(FormatMessage("Format %s (%d) is not supported", FormatToStr(entry.Format).c_str(),
                                       entry.Format));
    entry.Size = GetSize(fileOffset);
    entry.Crc = GetCRC32(fileOffset);
    // 64-bit positions: a damaged start cannot wrap around to valid bytes.
    entry.Position = uint64_t{FHeader.m_DataOffset} + EntryField32(fileOffset, VornRecord::FileDataStart);

    // Position plus Size is summed in 64 bits, so the whole stored range must lie inside the file.
    if (entry.Format == DATAFORMAT_RAW) {
        if (FFileSize < entry.Position + entry.Size) throw EVornError("vorn too small");
        return entry;
    }
    const uint64_t header = AfterNameField(fileOffset);
    // The header's range is checked before the memcpy that reads it.
    CheckIndexRange(header, sizeof(TCompressionHeader), CompressionHeaderOutside, fileOffset);
    TCompressionHeader compression;
    std::memcpy(&compression, FIndex.get() + header, sizeof(compression));
    // A nonzero chunk size selects a chunk table, which PlanChunks checks in full before anything
    // is allocated.
    if (compression.m_ChunkSize != 0) {
        entry.Chunked = true;
        entry.Chunks =
            PlanChunks(fileOffset, entry.Format, entry.Position, entry.Size, compression.m_ChunkSize);
        return entry;
    }
    entry.CompressedSize = compression.m_CompressedSize;
    if (FFileSize < entry.Position + entry.CompressedSize) throw EVornError("vorn too small");
    // Stops a tiny stream from claiming a huge size and forcing a huge allocation. For example,
    // 1000 zlib bytes allow at most 1,032,000.
    if (entry.Size > DecodeLimit(entry.Format, entry.CompressedSize))
        throw EVornError(FormatMessage("Size %u of entry %u is more than its %u compressed bytes can hold",
                                       entry.Size, fileOffset, entry.CompressedSize));
    return entry;
}

uint32_t TVornFile::ReadStored(const TEntryLayout& entry, TDataBuffer& result) const {
    result.Data = AllocateBlock(entry.Size);
    result.Size = entry.Size;
    // The decoded count is what the read delivered; a short read fails the checks.
    return static_cast<uint32_t>(ReadAt(entry.Position, result.Data.get(), entry.Size));
}

uint32_t TVornFile::ReadStream(const TEntryLayout& entry, TDataBuffer& result) const {
    result.Data = AllocateBlock(entry.Size);
    result.Size = entry.Size;
    // Both blocks are allocated before reading, and a truncated input raises before any decoding
    // starts.
    const std::unique_ptr<uint8_t[]> input = AllocateBlock(entry.CompressedSize);
    if (ReadAt(entry.Position, input.get(), entry.CompressedSize) != entry.CompressedSize)
        throw EVornError("vorn too small");

    uint32_t produced = 0;
    const uint32_t reported =
        Decompress(entry.Format, result.Data.get(), input.get(), entry.CompressedSize, entry.Size, &produced);
    // A zlib stream that ends early reports the full size; never hand out
    // bytes it did not write.
    if (produced < entry.Size) std::memset(result.Data.get() + produced, 0, entry.Size - produced);
    // For zlib the reported value is the capacity, so a padded early end passes the size check.
    // For LZO it is the count written, so short output fails "Size missmatch.".
    return reported;
}

TVornFile::TChunkPlan TVornFile::PlanChunks(uint32_t offset, uint16_t format, uint64_t position,
                                            uint32_t size, uint32_t chunkSize) const {
    TChunkPlan plan;
    plan.TableStart = AfterNameField(offset) + sizeof(TCompressionHeader);
    // Ceiling division. For example, size 10,000 with chunkSize 4096 gives 3 chunks, and size 0
    // gives a table of no chunks.
    const uint64_t count = size / chunkSize + (size % chunkSize != 0 ? 1 : 0);
    // count * sizeof is computed in 64 bits before the range check.
    CheckIndexRange(plan.TableStart, count * sizeof(TChunkHeader), ChunkTableOutside, offset);
    plan.Count = static_cast<uint32_t>(count);

    uint64_t decoded = 0;
    for (uint32_t i = 0; i < plan.Count; ++i) {
        const TChunkHeader chunk =
            LoadChunkHeader(FIndex.get(), plan.TableStart + uint64_t{i} * sizeof(TChunkHeader));
        uint64_t extent = uint64_t{chunk.m_ChunkOffset} + chunk.m_UncompressedSize;
        if (!IsStoredChunk(chunk)) {
            // This keeps LargestInput at most chunkSize.
            if (chunk.m_CompressedSize > chunkSize) throw EVornError("CompressedSize is bigger than buffer!");
            // Keeps streamBytes below from underflowing.
            if (chunk.m_ExtraBytes > chunk.m_UncompressedSize)
                throw EVornError(
                    FormatMessage("Chunk %u of entry %u has more extra bytes than its size", i, offset));
            const uint32_t streamBytes = chunk.m_UncompressedSize - chunk.m_ExtraBytes;
            if (streamBytes > DecodeLimit(format, chunk.m_CompressedSize))
                throw EVornError(FormatMessage(
                    "Chunk %u of entry %u: %u bytes are more than its %u compressed bytes can hold", i,
                    offset, streamBytes, chunk.m_CompressedSize));
            // A compressed chunk's file extent includes the extra bytes stored after its stream.
            extent = uint64_t{chunk.m_ChunkOffset} + chunk.m_CompressedSize + chunk.m_ExtraBytes;
            if (chunk.m_CompressedSize > plan.LargestInput) plan.LargestInput = chunk.m_CompressedSize;
        }
        if (position + extent > FFileSize) throw ChunkPastEnd(i, offset);
        decoded += chunk.m_UncompressedSize;
        // Checked after each chunk, so the total never exceeds size and the narrowing to uint32
        // below is lossless.
        if (decoded > size)
            throw EVornError(FormatMessage("Chunk sizes of entry %u add up to more than its size", offset));
    }
    plan.Decoded = static_cast<uint32_t>(decoded);
    return plan;
}

void TVornFile::DecodeChunkInto(const TEntryLayout& entry, uint32_t index, uint8_t* out,
                                uint8_t* input) const {
    const TChunkHeader chunk =
        LoadChunkHeader(FIndex.get(), entry.Chunks.TableStart + uint64_t{index} * sizeof(TChunkHeader));
    const uint64_t start = entry.Position + chunk.m_ChunkOffset;
    if (IsStoredChunk(chunk)) {
        if (ReadAt(start, out, chunk.m_UncompressedSize) != chunk.m_UncompressedSize)
            throw ChunkPastEnd(index, entry.Offset);
        return;
    }
    if (ReadAt(start, input, chunk.m_CompressedSize) != chunk.m_CompressedSize)
        throw ChunkPastEnd(index, entry.Offset);
    uint32_t produced = 0;
    // The capacity is the full chunk, not streamBytes, so the stream may write into the
    // extra-bytes area, which the read below then overwrites.
    Decompress(entry.Format, out, input, chunk.m_CompressedSize, chunk.m_UncompressedSize, &produced);
    // The stream's part is zero-filled past what it produced; the extra bytes
    // follow it stored.
    const uint32_t streamBytes = chunk.m_UncompressedSize - chunk.m_ExtraBytes;
    if (produced < streamBytes) std::memset(out + produced, 0, streamBytes - produced);
    if (ReadAt(start + chunk.m_CompressedSize, out + streamBytes, chunk.m_ExtraBytes) != chunk.m_ExtraBytes)
        throw ChunkPastEnd(index, entry.Offset);
}

uint32_t TVornFile::ReadChunked(const TEntryLayout& entry, TDataBuffer& result) const {
    // Chunks that add up to less than m_Size fail the checks after decoding, so
    // the buffer only needs room for what the chunks produce.
    result.Data = AllocateBlock(entry.Chunks.Decoded);
    result.Size = entry.Chunks.Decoded;
    // One input block is reused for every chunk. If all chunks are stored it is null and never
    // touched.
    const std::unique_ptr<uint8_t[]> input = AllocateBlock(entry.Chunks.LargestInput);

    uint8_t* out = result.Data.get();
    for (uint32_t i = 0; i < entry.Chunks.Count; ++i) {
        DecodeChunkInto(entry, i, out, input.get());
        out += LoadChunkHeader(FIndex.get(), entry.Chunks.TableStart + uint64_t{i} * sizeof(TChunkHeader))
                   .m_UncompressedSize;
    }
    // Equals Chunks.Decoded; when that is below Size, DecodeWhole raises "Size missmatch.".
    return static_cast<uint32_t>(out - result.Data.get());
}

uint32_t TVornFile::Decompress(uint16_t format, uint8_t* out, const uint8_t* in, uint32_t inCount,
                               uint32_t capacity, uint32_t* produced) {
    // Both libraries want real pointers even for empty blocks.
    uint8_t empty = 0;
    if (!out) out = &empty;
    if (!in) in = &empty;
    // Reset before the switch, so any path that returns early, including the default, leaves 0
    // produced.
    if (produced) *produced = 0;

    switch (format) {
        case DATAFORMAT_RAW:
            throw EVornError("DATAFORMAT_RAW should have been handled earlier!");

        case DATAFORMAT_ZLIB: {
            // InflateWhole writes at most `capacity` bytes; the count actually written goes out
            // through `produced`.
            const uint32_t written = InflateWhole(out, capacity, in, inCount);
            if (produced) *produced = written;
            return capacity;
        }

        case DATAFORMAT_LZO: {
            // A function-local static runs lzo_init once, with thread-safe initialisation; a
            // failure is kept and raised on every call.
            static const int lzoReady = lzo_init();
            if (lzoReady != LZO_E_OK) throw EVornError("lzo decompression error");
            // On entry this is the output room, and on return the count written; any non-OK result
            // raises the same message.
            lzo_uint written = capacity;
            if (lzo1x_decompress_safe(in, inCount, out, &written, nullptr) != LZO_E_OK)
                throw EVornError("lzo decompression error");
            if (produced) *produced = static_cast<uint32_t>(written);
            return static_cast<uint32_t>(written);
        }

        default:
            return 0;
    }
}
