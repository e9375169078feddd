// Decoding piece by piece gives exactly what decoding whole gives, and the
// fast inflaters exactly what zlib alone gives: the same bytes, or the same
// message, for sound and damaged entries of every layout.
#include "ArchiveTestUtil.h"

#include "archive/DecodeStream.h"
#include "archive/Inflate.h"

#include <gtest/gtest.h>

namespace {

using Edit = std::function<void(TEntryPlan&)>;
using Patch = std::function<void(TBuiltVorn&)>;

// Holds the streamed result in the same "bytes or error: <message>" form as ReadEntry, so the two
// compare as strings, plus the size of the largest piece handed over.
struct TStreamed {
    std::string Result;  // bytes, or "error: <message>"
    size_t LargestPiece = 0;
};

// Gathers DecodeEntry's pieces into a local string and copies it into Result only on success, so a
// failure after some pieces leaves just the error text, as a whole read would.
TStreamed StreamEntry(const TVornFile& vorn, uint32_t offset) {
    TStreamed out;
    std::string bytes;
    try {
        DecodeEntry(vorn, offset, [&](const uint8_t* data, size_t count) {
            bytes.append(reinterpret_cast<const char*>(data), count);
            out.LargestPiece = std::max(out.LargestPiece, count);
        });
        out.Result = bytes;
    } catch (const EVornError& e) {
        out.Result = std::string("error: ") + e.what();
    }
    return out;
}

// One case: the file size, an edit of the plan before building, and an optional patch of the built
// bytes.
struct Case {
    const char* what;
    size_t size;
    Edit edit;
    Patch patch;
};

// Above the size an unchunked stream is decoded whole at.
constexpr size_t Big = TEntryDecoder::WholeStreamLimit + TEntryDecoder::PieceSize + 3;

TEST(StreamDecode, MatchesWholeDecodingForSoundAndDamagedEntries) {
    // File position where f's data starts; the patches damage bytes relative to it.
    const auto data = [](TBuiltVorn& b) { return b.At("f").DataPos; };
    const Case cases[] = {
        {"stored", 5000, [](TEntryPlan&) {}, {}},
        {"stored, 3 pieces", 3 * TEntryDecoder::PieceSize + 7, [](TEntryPlan&) {}, {}},
        {"empty zlib", 0, [](TEntryPlan& f) { f.Zlib(); }, {}},
        {"zlib, several pieces", 3 * TEntryDecoder::PieceSize + 11, [](TEntryPlan& f) { f.Zlib(); }, {}},
        {"lzo", 70000, [](TEntryPlan& f) { f.Lzo(); }, {}},
        {"zlib chunked with extras",
         9000,
         [](TEntryPlan& f) {
             // Chunk 0 gets four extra bytes, and chunk 2 is stored.
             f.Zlib().Chunked(1000).Chunk(0).Extra = 4;
             f.Chunk(2).Mode = TChunkMode::Stored;
         },
         {}},
        {"lzo chunked", 9000, [](TEntryPlan& f) { f.Lzo().Chunked(1000); }, {}},
        {"empty zlib chunked", 0, [](TEntryPlan& f) { f.Zlib().Chunked(1000); }, {}},
        {"empty lzo chunked", 0, [](TEntryPlan& f) { f.Lzo().Chunked(1000); }, {}},
        {"zlib ending early, no CRC", 3000, [](TEntryPlan& f) { f.Zlib().NoCrc().ForceSize = 3100; }, {}},
        {"zlib ending early", 3000, [](TEntryPlan& f) { f.Zlib().ForceSize = 3100; }, {}},
        {"zlib ending at a piece's end, no CRC",
         TEntryDecoder::PieceSize,
         [](TEntryPlan& f) { f.Zlib().NoCrc().ForceSize = TEntryDecoder::PieceSize + 5; },
         {}},
        {"zlib longer than m_Size", 4000, [](TEntryPlan& f) { f.Zlib().NoCrc().ForceSize = 3999; }, {}},
        {"zlib one piece longer than m_Size",
         2 * TEntryDecoder::PieceSize,
         [](TEntryPlan& f) { f.Zlib().NoCrc().ForceSize = TEntryDecoder::PieceSize; },
         {}},
        {"zlib cut short", 4000, [](TEntryPlan& f) { f.Zlib().ForceCompressedSize = 100; }, {}},
        {"zlib header damaged", 4000, [](TEntryPlan& f) { f.Zlib(); },
         [&](TBuiltVorn& b) { b.Bytes[data(b)] = 0; }},
        {"zlib data damaged", 400000, [](TEntryPlan& f) { f.Zlib(); },
         [&](TBuiltVorn& b) { b.Bytes[data(b) + 1000] ^= 0xFF; }},
        {"zlib past the end", 4000, [](TEntryPlan& f) { f.Zlib().ForceCompressedSize = 0x100000; }, {}},
        {"zlib beyond 1032:1", 4000, [](TEntryPlan& f) { f.Zlib().ForceSize = 0xFFFFFFFF; }, {}},
        {"lzo shorter than m_Size", 4000, [](TEntryPlan& f) { f.Lzo().NoCrc().ForceSize = 4001; }, {}},
        {"lzo cut short", 4000, [](TEntryPlan& f) { f.Lzo().ForceCompressedSize = 100; }, {}},
        {"wrong CRC", 4000, [](TEntryPlan& f) { f.ForceCrc = 0x12345678; }, {}},
        {"stored past the end", 4000, [](TEntryPlan& f) { f.ForceDataStart = 0x10000; }, {}},
        {"unknown format", 4000, [](TEntryPlan& f) { f.ForceFormat = 3; }, {}},
        {"chunk data damaged", 9000, [](TEntryPlan& f) { f.Zlib().Chunked(1000); },
         [&](TBuiltVorn& b) { b.Bytes[data(b) + 3] ^= 0xFF; }},
        {"chunk sizes short of m_Size",
         2000,
         [](TEntryPlan& f) { f.Zlib().Chunked(1000).NoCrc().ForceSize = 2500; },
         {}},
        {"zlib in pieces", Big, [](TEntryPlan& f) { f.Zlib(); }, {}},
        {"zlib in pieces ending early, no CRC",
         Big,
         [](TEntryPlan& f) { f.Zlib().NoCrc().ForceSize = Big + 5; },
         {}},
        {"zlib in pieces longer than m_Size",
         Big,
         [](TEntryPlan& f) { f.Zlib().NoCrc().ForceSize = Big - 1; },
         {}},
        {"zlib in pieces cut short", Big, [](TEntryPlan& f) { f.Zlib().ForceCompressedSize = 20000; }, {}},
        {"zlib in pieces damaged late", Big, [](TEntryPlan& f) { f.Zlib(); },
         [&](TBuiltVorn& b) { b.Bytes[data(b) + b.At("f").StoredSize * 3 / 4] ^= 0x55; }},
        {"zlib in pieces, adler damaged", Big, [](TEntryPlan& f) { f.Zlib().NoCrc(); },
         [&](TBuiltVorn& b) { b.Bytes[data(b) + b.At("f").StoredSize - 1] ^= 0x01; }},
        {"zlib adler damaged", 5000, [](TEntryPlan& f) { f.Zlib().NoCrc(); },
         [&](TBuiltVorn& b) { b.Bytes[data(b) + b.At("f").StoredSize - 1] ^= 0x01; }},
        {"chunk past the end",
         9000,
         [](TEntryPlan& f) {
             // Chunk 3's data is moved far past the end of the file.
             f.Zlib().Chunked(1000).EditChunks = [](std::vector<TChunkHeader>& c) {
                 c[3].m_ChunkOffset = 0x7FFFFFF0;
             };
         },
         {}},
    };
    for (const Case& c : cases) {
        TVornPlan plan;
        // The size doubles as the sample seed, so each size gets its own contents.
        TEntryPlan& file = plan.Root.AddFile("f", SampleBytes(c.size, static_cast<uint32_t>(c.size)));
        c.edit(file);
        plan.Root.AddFile("after", "0123456789");
        TBuiltVorn built = BuildVorn(plan);
        if (c.patch) c.patch(built);
        TScratchDir dir;
        const auto vorn = OpenBytes(dir, built.Bytes);
        const uint32_t offset = built.OffsetOf("f");
        // The reference read and stream are both taken with the zlib inflater before switching to
        // the fast one, so the cases compare the fast inflater against zlib alone.
        UseInflater(TInflater::Zlib);
        const std::string reference = ReadEntry(*vorn, offset);
        const TStreamed referenceStreamed = StreamEntry(*vorn, offset);
        UseInflater(TInflater::Fast);
        const TStreamed streamed = StreamEntry(*vorn, offset);
        // Streaming and whole reading must agree under zlib, and then whole reading and streaming
        // under the fast inflater must match that reference.
        EXPECT_EQ(referenceStreamed.Result, reference) << c.what;
        EXPECT_EQ(ReadEntry(*vorn, offset), reference) << c.what;
        EXPECT_EQ(streamed.Result, reference) << c.what;
        // No piece may exceed the larger of PieceSize and 1000 bytes, so even the largest entries
        // are handed over in bounded pieces.
        EXPECT_LE(streamed.LargestPiece, std::max<size_t>(TEntryDecoder::PieceSize, 1000)) << c.what;
    }
}

TEST(StreamDecode, ChunksDecodeApartInAnyOrder) {
    TVornPlan plan;
    const TBytes contents = SampleBytes(10500, 3);
    // 10500 bytes in chunks of 1000 give 11 chunks, ten full and one of 500; chunk 4 takes 7 bytes
    // raw.
    plan.Root.AddFile("f", contents).Zlib().Chunked(1000).Chunk(4).Extra = 7;
    TBuiltVorn built = BuildVorn(plan);
    TScratchDir dir;
    const auto vorn = OpenBytes(dir, built.Bytes);
    const TEntryDecoder decoder(*vorn, built.OffsetOf("f"));
    ASSERT_EQ(decoder.ChunkCount(), 11u);
    std::vector<std::vector<uint8_t>> chunks(decoder.ChunkCount());
    // Decodes from chunk 10 down to chunk 0, so each chunk must decode without anything left over
    // from the one before it.
    for (uint32_t i = decoder.ChunkCount(); i-- > 0;) chunks[i] = decoder.DecodeChunk(i);
    TBytes joined;
    for (const auto& chunk : chunks) joined.insert(joined.end(), chunk.begin(), chunk.end());
    EXPECT_EQ(joined, contents);
}

}  // namespace
