/*
 * Turns a checked entry layout into decoded bytes, either whole through the archive's own routines
 * or in pieces through a sink. TEntryDecoder takes its TEntryLayout from TVornFile::LayOutEntry
 * once, at construction. After that every method reads the archive only through that const layout
 * and positioned ReadAt calls. TCrcCounter builds up a CRC and a byte count as pieces pass, and
 * Verify compares them with the entry. DecodeEntry runs these steps in order: Stream, counting
 * each piece, then Verify. Each buffer comes from Block, so a failed allocation surfaces as
 * EVornError like every other failure.
 */
#include "DecodeStream.h"

#include "ChunkPlan.h"

#include "Inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The vector is zero-filled, and a size of 0 gives an empty vector. Turning bad_alloc into
// EVornError keeps the "Out of memory" message that AllocateBlock gives in the whole-entry path.
std::vector<uint8_t> Block(size_t size) {
    try {
        return std::vector<uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw EVornError("Out of memory");
    }
}

// Passes `count` zero bytes on, a piece at a time.
void EmitZeros(const TByteSink& sink, uint64_t count) {
    // Built once on first use and only ever read, so every thread shares it. For example, 2.5 MiB
    // of padding goes out as 1 MiB, 1 MiB, then 0.5 MiB.
    static const std::vector<uint8_t> zeros(TEntryDecoder::PieceSize);
    while (count > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, zeros.size()));
        sink(zeros.data(), piece);
        count -= piece;
    }
}

}  // namespace

void TCrcCounter::Add(const uint8_t* data, size_t count) {
    // libdeflate takes the previous result as its starting value, so an initial FCrc of 0 followed
    // by successive calls gives the CRC of all the bytes joined.
    if (count == 0) return;
    FCrc = libdeflate_crc32(FCrc, data, count);
    FCount += count;
}

void TCrcCounter::Join(const TCrcCounter& next) {
    // crc32_combine needs the length of the second part; an empty counter adds nothing and is
    // skipped.
    if (next.FCount == 0) return;
    FCrc = static_cast<uint32_t>(crc32_combine(FCrc, next.FCrc, static_cast<z_off_t>(next.FCount)));
    FCount += next.FCount;
}

// LayOutEntry performs every check and may raise; FEntry stays const afterwards, so all later
// calls work from that one checked layout.
TEntryDecoder::TEntryDecoder(const TVornFile& archive, uint32_t fileOffset)
    : FArchive(archive), FEntry(archive.LayOutEntry(fileOffset)) {}

std::vector<uint8_t> TEntryDecoder::DecodeChunk(uint32_t index) const {
    const TChunkHeader chunk = ChunkHeader(index);
    // A stored chunk is read straight into `out` by DecodeChunkInto, so it gets an empty input
    // block.
    std::vector<uint8_t> out = Block(chunk.m_UncompressedSize);
    std::vector<uint8_t> input =
        Block(chunk.m_CompressedSize == chunk.m_UncompressedSize ? 0 : chunk.m_CompressedSize);
    FArchive.DecodeChunkInto(FEntry, index, out.data(), input.data());
    return out;
}

void TEntryDecoder::DecodeChunkTo(uint32_t index, uint8_t* out) const {
    std::vector<uint8_t> input = Block(ChunkInput(index));
    FArchive.DecodeChunkInto(FEntry, index, out, input.data());
}

uint64_t TEntryDecoder::DecodeLzoTo(uint8_t* out) const {
    // The whole compressed stream is held at once. Produced may fall short of Size, and no zero
    // padding is added here.
    std::vector<uint8_t> input = Block(FEntry.CompressedSize);
    if (FArchive.ReadAt(FEntry.Position, input.data(), input.size()) != input.size())
        throw EVornError("vorn too small");
    uint32_t produced = 0;
    TVornFile::Decompress(FEntry.Format, out, input.data(), FEntry.CompressedSize, FEntry.Size, &produced);
    return produced;
}

uint32_t TEntryDecoder::ChunkSize(uint32_t index) const { return ChunkHeader(index).m_UncompressedSize; }

uint32_t TEntryDecoder::ChunkInput(uint32_t index) const {
    const TChunkHeader chunk = ChunkHeader(index);
    // 0 for a stored chunk, which needs no input block.
    return chunk.m_CompressedSize == chunk.m_UncompressedSize ? 0 : chunk.m_CompressedSize;
}

TChunkHeader TEntryDecoder::ChunkHeader(uint32_t index) const {
    // The table's range was checked by PlanChunks, so an index below ChunkCount stays inside the
    // index; memcpy copes with unaligned index bytes.
    TChunkHeader chunk;
    std::memcpy(&chunk, FArchive.FIndex.get() + FEntry.Chunks.TableStart + uint64_t{index} * sizeof(chunk),
                sizeof(chunk));
    return chunk;
}

uint64_t TEntryDecoder::WholeDecodeBytes() const {
    // ReadChunked holds all decoded chunks plus one reused input block. For example, 3 MiB decoded
    // with a largest input of 600 KiB gives 3.6 MiB.
    if (FEntry.Chunked) return uint64_t{FEntry.Chunks.Decoded} + FEntry.Chunks.LargestInput;
    if (FEntry.Format == DATAFORMAT_RAW) return FEntry.Size;
    return uint64_t{FEntry.Size} + FEntry.CompressedSize;
}

// As DecodeChunkInto: a compressed chunk's stream may fill the whole chunk,
// is zero-filled where it ends early, and its last m_ExtraBytes come stored
// from the file right after it.
void TEntryDecoder::StreamChunk(uint32_t index, const TByteSink& sink) const {
    const TChunkHeader chunk = ChunkHeader(index);
    const uint64_t start = FEntry.Position + chunk.m_ChunkOffset;
    // Reads `count` bytes through one reused buffer of at most PieceSize and raises ChunkPastEnd
    // on a short read.
    const auto stored = [&](uint64_t from, uint64_t count) {
        std::vector<uint8_t> piece = Block(static_cast<size_t>(std::min<uint64_t>(count, PieceSize)));
        for (uint64_t done = 0; done < count;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(count - done, piece.size()));
            if (FArchive.ReadAt(from + done, piece.data(), want) != want)
                throw ChunkPastEnd(index, FEntry.Offset);
            sink(piece.data(), want);
            done += want;
        }
    };
    if (chunk.m_CompressedSize == chunk.m_UncompressedSize) return stored(start, chunk.m_UncompressedSize);
    if (FEntry.Format != DATAFORMAT_ZLIB) {
        // Any format other than zlib is decoded whole first and then handed on in PieceSize
        // slices.
        const std::vector<uint8_t> whole = DecodeChunk(index);
        for (size_t done = 0; done < whole.size(); done += PieceSize)
            sink(whole.data() + done, std::min(PieceSize, whole.size() - done));
        return;
    }
    // PlanChunks checked m_ExtraBytes <= m_UncompressedSize, so this cannot underflow.
    const uint32_t streamBytes = chunk.m_UncompressedSize - chunk.m_ExtraBytes;
    uint64_t inputRead = 0;
    // Hands InflatePieces at most `capacity` bytes per call and never reads past m_CompressedSize,
    // so it returns 0 once the input is used up.
    const auto input = [&](uint8_t* into, size_t capacity) {
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(chunk.m_CompressedSize - inputRead, capacity));
        if (FArchive.ReadAt(start + inputRead, into, want) != want) throw ChunkPastEnd(index, FEntry.Offset);
        inputRead += want;
        return want;
    };
    uint64_t passed = 0;  // the stream's bytes that are not replaced by the extra bytes
    // Drops output beyond streamBytes, because the stored extra bytes take that place. For
    // example, size 100 with 10 extra gives streamBytes 90, and any stream output past byte 90 is
    // discarded.
    const auto keep = [&](const uint8_t* data, size_t count) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, streamBytes - passed));
        if (piece > 0) sink(data, piece);
        passed += piece;
    };
    InflatePieces(
        chunk.m_UncompressedSize, chunk.m_CompressedSize, input, [&] { inputRead = 0; }, keep, PieceSize);
    // Pads a stream that ended early up to streamBytes, as the memset in DecodeChunkInto does.
    EmitZeros(sink, streamBytes - passed);
    stored(start + chunk.m_CompressedSize, chunk.m_ExtraBytes);
}

size_t TEntryDecoder::ReadStored(uint64_t offset, uint8_t* out, size_t count) const {
    // An offset at or past the end yields 0; count is clamped to the entry, and ReadAt may still
    // return less.
    if (offset >= FEntry.Size) return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, FEntry.Size - offset));
    return FArchive.ReadAt(FEntry.Position + offset, out, count);
}

void TEntryDecoder::Stream(const TByteSink& sink) const {
    if (FEntry.Chunked) {
        for (uint32_t i = 0; i < FEntry.Chunks.Count; ++i) {
            // Each chunk is held whole in turn; empty chunks are skipped so the sink never sees a
            // count of 0.
            const std::vector<uint8_t> chunk = DecodeChunk(i);
            if (!chunk.empty()) sink(chunk.data(), chunk.size());
        }
    } else if (FEntry.Format == DATAFORMAT_RAW) {
        StreamStored(sink);
    } else if (FEntry.Format == DATAFORMAT_ZLIB) {
        StreamZlib(sink);
    } else {
        StreamLzo(sink);
    }
}

void TEntryDecoder::StreamStored(const TByteSink& sink) const {
    // A Size of 0 gives an empty buffer and the loop does not run.
    std::vector<uint8_t> piece = Block(std::min<size_t>(FEntry.Size, PieceSize));
    for (uint64_t done = 0; done < FEntry.Size;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(FEntry.Size - done, piece.size()));
        const size_t got = FArchive.ReadAt(FEntry.Position + done, piece.data(), want);
        if (got > 0) sink(piece.data(), got);
        if (got < want) return;  // a short read fails the checks
        done += got;
    }
}

// A stream small enough to hold is decoded in one call straight into its
// buffer; a larger one in pieces. Either way the outcome is that of one
// inflate over the whole input into a buffer of the entry's size: more
// output than that, or a stream cut short, is "target buffer may be too
// small"; a stream that ends early is padded with zeros to the full size.
void TEntryDecoder::StreamZlib(const TByteSink& sink) const {
    // For example, Size 5 MiB with 2 MiB compressed is decoded whole, while Size 20 MiB goes the
    // piecewise way.
    if (FEntry.Size <= WholeStreamLimit && FEntry.CompressedSize <= WholeStreamLimit) {
        std::vector<uint8_t> input = Block(FEntry.CompressedSize);
        if (FArchive.ReadAt(FEntry.Position, input.data(), input.size()) != input.size())
            throw EVornError("vorn too small");
        std::vector<uint8_t> output = Block(FEntry.Size);
        const uint32_t produced =
            InflateWhole(output.data(), FEntry.Size, input.data(), FEntry.CompressedSize);
        if (produced < FEntry.Size) std::memset(output.data() + produced, 0, FEntry.Size - produced);
        for (size_t done = 0; done < output.size(); done += PieceSize)
            sink(output.data() + done, std::min(PieceSize, output.size() - done));
        return;
    }
    // Short input here raises "vorn too small", the message ReadStream uses.
    uint64_t inputRead = 0;
    const auto input = [&](uint8_t* into, size_t capacity) {
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(FEntry.CompressedSize - inputRead, capacity));
        if (FArchive.ReadAt(FEntry.Position + inputRead, into, want) != want)
            throw EVornError("vorn too small");
        inputRead += want;
        return want;
    };
    const uint64_t produced = InflatePieces(
        FEntry.Size, FEntry.CompressedSize, input, [&] { inputRead = 0; }, sink, PieceSize);
    // Pads a stream that stopped early up to Size, matching the memset in ReadStream.
    EmitZeros(sink, FEntry.Size - produced);
}

void TEntryDecoder::StreamLzo(const TByteSink& sink) const {
    std::vector<uint8_t> input = Block(FEntry.CompressedSize);
    if (FArchive.ReadAt(FEntry.Position, input.data(), input.size()) != input.size())
        throw EVornError("vorn too small");
    std::vector<uint8_t> output = Block(FEntry.Size);
    uint32_t produced = 0;
    TVornFile::Decompress(FEntry.Format, output.data(), input.data(), FEntry.CompressedSize, FEntry.Size,
                          &produced);
    // Only produced bytes are passed on, so a short LZO output reaches Verify as a count below
    // Size.
    if (produced > 0) sink(output.data(), produced);
}

bool TEntryDecoder::DecodesWholeInBounds() const {
    // False only for an unchunked zlib entry whose compressed size exceeds WholeStreamLimit.
    return FEntry.Chunked || FEntry.Format != DATAFORMAT_ZLIB || FEntry.CompressedSize <= WholeStreamLimit;
}

TDataBuffer TEntryDecoder::DecodeWhole() const {
    TDataBuffer result;
    // Reuses the layout already checked, so LayOutEntry's checks are not run a second time.
    FArchive.DecodeWhole(FEntry, result);
    return result;
}

void TEntryDecoder::Verify(const TCrcCounter& decoded) const {
    // A stored CRC of 0 means no CRC check. The CRC is compared first, so when both differ the CRC
    // message is raised.
    if (FEntry.Crc != 0 && decoded.Crc() != FEntry.Crc) throw EVornError("CRC-32 differs from header");
    if (decoded.Count() != FEntry.Size) throw EVornError("Size missmatch.");
}

uint64_t DecodeEntry(const TVornFile& archive, uint32_t fileOffset, const TByteSink& sink) {
    const TEntryDecoder decoder(archive, fileOffset);
    TCrcCounter counter;
    // Each piece is counted before the sink sees it; since Verify runs only at the end, the sink
    // may already hold bytes from an entry that then fails.
    decoder.Stream([&](const uint8_t* data, size_t count) {
        counter.Add(data, count);
        sink(data, count);
    });
    decoder.Verify(counter);
    return counter.Count();
}
