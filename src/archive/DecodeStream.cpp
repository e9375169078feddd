#include "DecodeStream.h"

#include "ChunkPlan.h"
#include "VornError.h"
#include "VornFunctions.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <mutex>
#else
#include <unistd.h>
#endif

namespace {

// Input read per step of an unchunked zlib stream.
constexpr size_t InputPieceSize = 256 * 1024;

constexpr const char* CompressionHeaderOutside =
    "Compression header of entry %u reaches outside the index";

// As in ReadFileData: the most bytes `compressed` stored bytes can decode to.
uint64_t DecodeLimit(uint16_t format, uint32_t compressed)
{
    return format == DATAFORMAT_ZLIB ? uint64_t{compressed} * 1032 : uint64_t{compressed} * 256;
}

std::vector<uint8_t> Block(size_t size)
{
    try {
        return std::vector<uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw EVornError("Out of memory");
    }
}

EVornError ChunkPastEnd(uint32_t chunk, uint32_t entry)
{
    return EVornError(
        FormatMessage("Chunk %u of entry %u reaches past the end of the file", chunk, entry));
}

// Passes `count` zero bytes on, a piece at a time.
void EmitZeros(const TByteSink& sink, uint64_t count)
{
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
    TInflateState()
    {
        if (inflateInit(&Stream) != Z_OK)
            throw EVornError("error");
    }
    ~TInflateState() { inflateEnd(&Stream); }
};

}  // namespace

void TCrcCounter::Add(const uint8_t* data, size_t count)
{
    if (count == 0)
        return;
    FCrc = static_cast<uint32_t>(crc32_z(FCrc, data, count));
    FCount += count;
}

TEntryDecoder::TEntryDecoder(const TVornFile& archive, uint32_t fileOffset)
    : FArchive(archive), FOffset(fileOffset)
{
    if (archive.IsDirectory(fileOffset))
        throw EVornError(FormatMessage("%d is not a valid FileEntry offset.",
                                       static_cast<int32_t>(fileOffset)));
    FFormat = archive.GetFormat(fileOffset);
    if (FFormat > DATAFORMAT_LZO)
        throw EVornError(FormatMessage("Format %s (%d) is not supported",
                                       FormatToStr(FFormat).c_str(), FFormat));
    FSize = archive.GetSize(fileOffset);
    FCrc = archive.GetCRC32(fileOffset);
    FPosition = uint64_t{archive.FHeader.m_DataOffset}
                + archive.EntryField32(fileOffset, VornRecord::FileDataStart);

    if (FFormat == DATAFORMAT_RAW) {
        if (archive.FFileSize < FPosition + FSize)
            throw EVornError("vorn too small");
        return;
    }
    const uint64_t header = archive.AfterNameField(fileOffset);
    archive.CheckIndexRange(header, sizeof(TCompressionHeader), CompressionHeaderOutside,
                            fileOffset);
    TCompressionHeader compression;
    std::memcpy(&compression, archive.FIndex.get() + header, sizeof(compression));
    if (compression.m_ChunkSize != 0) {
        const TVornFile::TChunkPlan plan =
            archive.PlanChunks(fileOffset, FFormat, FPosition, FSize, compression.m_ChunkSize);
        FChunkTable = plan.TableStart;
        FChunkCount = plan.Count;
        return;
    }
    FCompressedSize = compression.m_CompressedSize;
    if (archive.FFileSize < FPosition + FCompressedSize)
        throw EVornError("vorn too small");
    if (FSize > DecodeLimit(FFormat, FCompressedSize))
        throw EVornError(
            FormatMessage("Size %u of entry %u is more than its %u compressed bytes can hold",
                          FSize, fileOffset, FCompressedSize));
}

size_t TEntryDecoder::ReadAt(uint64_t position, uint8_t* out, size_t count) const
{
    if (count == 0)
        return 0;
    if (!FArchive.FFile)  // an archive held in memory: plain copies
        return const_cast<TVornFile&>(FArchive).ReadAt(position, out, count);
#ifdef _WIN32
    // No positioned reads on a C stream here: one reader at a time.
    static std::mutex readers;
    const std::lock_guard<std::mutex> lock(readers);
    return const_cast<TVornFile&>(FArchive).ReadAt(position, out, count);
#else
    // Positioned reads leave the shared file position alone.
    const int fd = fileno(FArchive.FFile);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, out + done, count - done,
                                    static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
#endif
}

TChunkHeader TEntryDecoder::Chunk(uint32_t index) const
{
    TChunkHeader chunk;
    std::memcpy(&chunk, FArchive.FIndex.get() + FChunkTable + uint64_t{index} * sizeof(chunk),
                sizeof(chunk));
    return chunk;
}

std::vector<uint8_t> TEntryDecoder::DecodeChunk(uint32_t index) const
{
    const TChunkHeader chunk = Chunk(index);
    const uint64_t start = FPosition + chunk.m_ChunkOffset;
    std::vector<uint8_t> out = Block(chunk.m_UncompressedSize);
    if (chunk.m_CompressedSize == chunk.m_UncompressedSize) {  // stored
        if (ReadAt(start, out.data(), out.size()) != out.size())
            throw ChunkPastEnd(index, FOffset);
        return out;
    }
    std::vector<uint8_t> input = Block(chunk.m_CompressedSize);
    if (ReadAt(start, input.data(), input.size()) != input.size())
        throw ChunkPastEnd(index, FOffset);
    uint32_t produced = 0;
    TVornFile::Decompress(FFormat, out.data(), input.data(), chunk.m_CompressedSize,
                          chunk.m_UncompressedSize, &produced);
    // The stream's part is zero-filled past what it produced; the extra
    // bytes follow it stored.
    const uint32_t streamBytes = chunk.m_UncompressedSize - chunk.m_ExtraBytes;
    if (produced < streamBytes)
        std::fill(out.begin() + produced, out.begin() + streamBytes, 0);
    if (ReadAt(start + chunk.m_CompressedSize, out.data() + streamBytes, chunk.m_ExtraBytes)
        != chunk.m_ExtraBytes)
        throw ChunkPastEnd(index, FOffset);
    return out;
}

void TEntryDecoder::Stream(const TByteSink& sink) const
{
    if (IsChunked()) {
        for (uint32_t i = 0; i < FChunkCount; ++i) {
            const std::vector<uint8_t> chunk = DecodeChunk(i);
            if (!chunk.empty())
                sink(chunk.data(), chunk.size());
        }
    } else if (FFormat == DATAFORMAT_RAW) {
        StreamStored(sink);
    } else if (FFormat == DATAFORMAT_ZLIB) {
        StreamZlib(sink);
    } else {
        StreamLzo(sink);
    }
}

void TEntryDecoder::StreamStored(const TByteSink& sink) const
{
    std::vector<uint8_t> piece = Block(std::min<size_t>(FSize, PieceSize));
    for (uint64_t done = 0; done < FSize;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(FSize - done, piece.size()));
        const size_t got = ReadAt(FPosition + done, piece.data(), want);
        if (got > 0)
            sink(piece.data(), got);
        if (got < want)
            return;  // a short read fails the checks
        done += got;
    }
}

// Inflates in pieces with the outcome of one inflate over the whole input
// into a buffer of the entry's size: more output than that, or a stream cut
// short, is "target buffer may be too small"; a stream that ends early is
// padded with zeros to the full size.
void TEntryDecoder::StreamZlib(const TByteSink& sink) const
{
    TInflateState state;
    z_stream& stream = state.Stream;
    std::vector<uint8_t> input = Block(std::min<size_t>(FCompressedSize, InputPieceSize));
    std::vector<uint8_t> output = Block(std::min<size_t>(FSize, PieceSize));
    uint8_t probe = 0;
    uint64_t inputRead = 0;
    uint64_t produced = 0;
    for (;;) {
        if (stream.avail_in == 0 && inputRead < FCompressedSize) {
            const size_t want = static_cast<size_t>(
                std::min<uint64_t>(FCompressedSize - inputRead, input.size()));
            if (ReadAt(FPosition + inputRead, input.data(), want) != want)
                throw EVornError("vorn too small");
            inputRead += want;
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(want);
        }
        const uint64_t room = FSize - produced;
        // With the entry's size reached, a one-byte probe tells whether the
        // stream still has output (too small) or only its end to give.
        stream.next_out = room == 0 ? &probe : output.data();
        stream.avail_out =
            room == 0 ? 1 : static_cast<uInt>(std::min<uint64_t>(room, output.size()));
        const uInt before = stream.avail_out;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const uInt written = before - stream.avail_out;
        if (room == 0 && written > 0)
            throw EVornError("ZLib error: target buffer may be too small");
        if (written > 0) {
            sink(output.data(), written);
            produced += written;
        }
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_BUF_ERROR)
            throw EVornError("ZLib error: target buffer may be too small");
        if (rc != Z_OK)
            throw EVornError("error");
    }
    EmitZeros(sink, FSize - produced);
}

void TEntryDecoder::StreamLzo(const TByteSink& sink) const
{
    std::vector<uint8_t> input = Block(FCompressedSize);
    if (ReadAt(FPosition, input.data(), input.size()) != input.size())
        throw EVornError("vorn too small");
    std::vector<uint8_t> output = Block(FSize);
    uint32_t produced = 0;
    TVornFile::Decompress(FFormat, output.data(), input.data(), FCompressedSize, FSize,
                          &produced);
    if (produced > 0)
        sink(output.data(), produced);
}

void TEntryDecoder::Verify(const TCrcCounter& decoded) const
{
    if (FCrc != 0 && decoded.Crc() != FCrc)
        throw EVornError("CRC-32 differs from header");
    if (decoded.Count() != FSize)
        throw EVornError("Size missmatch.");
}

uint64_t DecodeEntry(const TVornFile& archive, uint32_t fileOffset, const TByteSink& sink)
{
    const TEntryDecoder decoder(archive, fileOffset);
    TCrcCounter counter;
    decoder.Stream([&](const uint8_t* data, size_t count) {
        counter.Add(data, count);
        sink(data, count);
    });
    decoder.Verify(counter);
    return counter.Count();
}
