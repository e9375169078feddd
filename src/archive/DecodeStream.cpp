#include "DecodeStream.h"

#include "ChunkPlan.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Input read per step of an unchunked zlib stream.
constexpr size_t InputPieceSize = 256 * 1024;

std::vector<uint8_t> Block(size_t size) {
    try {
        return std::vector<uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw EVornError("Out of memory");
    }
}

// Passes `count` zero bytes on, a piece at a time.
void EmitZeros(const TByteSink& sink, uint64_t count) {
    static const std::vector<uint8_t> zeros(TEntryDecoder::PieceSize);
    while (count > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, zeros.size()));
        sink(zeros.data(), piece);
        count -= piece;
    }
}

// Ends inflate's use of its state on every way out.
struct TInflateState {
    z_stream Stream{};
    TInflateState() {
        if (inflateInit(&Stream) != Z_OK) throw EVornError("error");
    }
    ~TInflateState() { inflateEnd(&Stream); }
};

}  // namespace

void TCrcCounter::Add(const uint8_t* data, size_t count) {
    if (count == 0) return;
    FCrc = static_cast<uint32_t>(crc32_z(FCrc, data, count));
    FCount += count;
}

TEntryDecoder::TEntryDecoder(const TVornFile& archive, uint32_t fileOffset)
    : FArchive(archive), FEntry(archive.LayOutEntry(fileOffset)) {}

std::vector<uint8_t> TEntryDecoder::DecodeChunk(uint32_t index) const {
    TChunkHeader chunk;
    std::memcpy(&chunk, FArchive.FIndex.get() + FEntry.Chunks.TableStart + uint64_t{index} * sizeof(chunk),
                sizeof(chunk));
    std::vector<uint8_t> out = Block(chunk.m_UncompressedSize);
    std::vector<uint8_t> input =
        Block(chunk.m_CompressedSize == chunk.m_UncompressedSize ? 0 : chunk.m_CompressedSize);
    FArchive.DecodeChunkInto(FEntry, index, out.data(), input.data());
    return out;
}

void TEntryDecoder::Stream(const TByteSink& sink) const {
    if (FEntry.Chunked) {
        for (uint32_t i = 0; i < FEntry.Chunks.Count; ++i) {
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
    std::vector<uint8_t> piece = Block(std::min<size_t>(FEntry.Size, PieceSize));
    for (uint64_t done = 0; done < FEntry.Size;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(FEntry.Size - done, piece.size()));
        const size_t got = FArchive.ReadAt(FEntry.Position + done, piece.data(), want);
        if (got > 0) sink(piece.data(), got);
        if (got < want) return;  // a short read fails the checks
        done += got;
    }
}

// Inflates in pieces with the outcome of one inflate over the whole input
// into a buffer of the entry's size: more output than that, or a stream cut
// short, is "target buffer may be too small"; a stream that ends early is
// padded with zeros to the full size.
void TEntryDecoder::StreamZlib(const TByteSink& sink) const {
    TInflateState state;
    z_stream& stream = state.Stream;
    std::vector<uint8_t> input = Block(std::min<size_t>(FEntry.CompressedSize, InputPieceSize));
    std::vector<uint8_t> output = Block(std::min<size_t>(FEntry.Size, PieceSize));
    uint8_t probe = 0;
    uint64_t inputRead = 0;
    uint64_t produced = 0;
    for (;;) {
        if (stream.avail_in == 0 && inputRead < FEntry.CompressedSize) {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(FEntry.CompressedSize - inputRead, input.size()));
            if (FArchive.ReadAt(FEntry.Position + inputRead, input.data(), want) != want)
                throw EVornError("vorn too small");
            inputRead += want;
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(want);
        }
        const uint64_t room = FEntry.Size - produced;
        // With the entry's size reached, a one-byte probe tells whether the
        // stream still has output (too small) or only its end to give.
        stream.next_out = room == 0 ? &probe : output.data();
        stream.avail_out = room == 0 ? 1 : static_cast<uInt>(std::min<uint64_t>(room, output.size()));
        const uInt before = stream.avail_out;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const uInt written = before - stream.avail_out;
        if (room == 0 && written > 0) throw EVornError("ZLib error: target buffer may be too small");
        if (written > 0) {
            sink(output.data(), written);
            produced += written;
        }
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR) throw EVornError("ZLib error: target buffer may be too small");
        if (rc != Z_OK) throw EVornError("error");
    }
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
    if (produced > 0) sink(output.data(), produced);
}

void TEntryDecoder::Verify(const TCrcCounter& decoded) const {
    if (FEntry.Crc != 0 && decoded.Crc() != FEntry.Crc) throw EVornError("CRC-32 differs from header");
    if (decoded.Count() != FEntry.Size) throw EVornError("Size missmatch.");
}

uint64_t DecodeEntry(const TVornFile& archive, uint32_t fileOffset, const TByteSink& sink) {
    const TEntryDecoder decoder(archive, fileOffset);
    TCrcCounter counter;
    decoder.Stream([&](const uint8_t* data, size_t count) {
        counter.Add(data, count);
        sink(data, count);
    });
    decoder.Verify(counter);
    return counter.Count();
}
