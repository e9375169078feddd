// Chunked entries: chunk counts, stored chunks, extra bytes, and chunk tables
// that do not fit the entry, the index or the file.
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Chunk size used by every MakeChunked entry; the expected counts and limits below follow from it,
// e.g. 2500 bytes split into chunks of 1000, 1000 and 500.
constexpr uint32_t ChunkSize = 1000;

// Holds a built archive together with the offset of entry "f" in it, so a test can edit the bytes
// first and then read that entry by offset.
struct TChunked {
    TBuiltVorn Built;
    uint32_t Offset = 0;
    // Opens a fresh copy of the current bytes on each call, so edits made to Built.Bytes after
    // building are what gets read; the result is the contents or an "error: " text.
    std::string Read(TScratchDir& dir) const {
        const auto vorn = OpenBytes(dir, Built.Bytes);
        return ReadEntry(*vorn, Offset);
    }
};

// A chunked entry "f" of `contents` followed by a stored neighbour.
TChunked MakeChunked(uint16_t format, const TBytes& contents,
                     const std::function<void(TEntryPlan&)>& edit = {}) {
    TVornPlan plan;
    TEntryPlan& file = plan.Root.AddFile("f", contents);
    file.Format = format;
    file.Chunked(ChunkSize);
    // The edit runs after Chunked, so its per-chunk modes, extras, forced sizes and table edits
    // override what Chunked set up.
    if (edit) edit(file);
    plan.Root.AddFile("after", "0123456789");
    TChunked out{BuildVorn(plan)};
    // The offset is read from the built layout because ReadEntry and the error messages both name
    // the entry by its index offset.
    out.Offset = out.Built.OffsetOf("f");
    return out;
}

// Replaces the first "%u" with the decimal offset, e.g. "entry %u" with 4096 gives "entry 4096";
// the caller checks for "%u" first, because replace at npos would throw std::out_of_range.
std::string WithOffset(const std::string& pattern, uint32_t offset) {
    std::string text = pattern;
    text.replace(text.find("%u"), 2, std::to_string(offset));
    return text;
}

// Each pair is (entry size, expected chunk count), which is the size divided by ChunkSize and
// rounded up: 0 gives 0, 1000 gives 1, 1001 gives 2 and 2500 gives 3.
TEST(Chunks, CountFollowsSizeAndChunkSize) {
    const std::pair<size_t, uint32_t> cases[] = {
        {0, 0}, {1, 1}, {ChunkSize, 1}, {ChunkSize + 1, 2}, {ChunkSize * 5 / 2, 3}};
    TScratchDir dir;
    // Both compressed formats get every size, and each entry is also read back, so the count and
    // the contents are checked together.
    for (uint16_t format : {DATAFORMAT_ZLIB, DATAFORMAT_LZO}) {
        for (const auto& [size, count] : cases) {
            const TBytes contents = SampleBytes(size, 3);
            const TChunked entry = MakeChunked(format, contents);
            EXPECT_EQ(entry.Built.At("f").ChunkCount, count);
            EXPECT_EQ(entry.Read(dir), AsString(contents)) << format << " " << size;
        }
    }
}

TEST(Chunks, StoredChunksAndExtraBytesRoundTrip) {
    // 4010 bytes give five chunks: four full ones and a last one of 10 bytes, so Extra = 10 on
    // chunk 4 takes that whole chunk from the raw bytes.
    const TBytes contents = SampleBytes(ChunkSize * 4 + 10, 8);
    TScratchDir dir;
    for (uint16_t format : {DATAFORMAT_ZLIB, DATAFORMAT_LZO}) {
        const TChunked entry = MakeChunked(format, contents, [](TEntryPlan& f) {
            f.Chunk(0).Extra = 4;
            f.Chunk(1).Mode = TChunkMode::Stored;
            f.Chunk(2).Extra = ChunkSize;  // all of it raw after an empty stream
            f.Chunk(3).Mode = TChunkMode::Compressed;
            f.Chunk(4).Extra = 10;
        });
        EXPECT_EQ(entry.Read(dir), AsString(contents)) << format;
    }
}

// The last m_ExtraBytes come from the file right after the stream, replacing
// what the stream produced there; a stored chunk ignores its m_ExtraBytes.
TEST(Chunks, ExtraBytesAreTakenFromTheFile) {
    const TBytes contents = SampleBytes(ChunkSize * 2, 6);
    TChunked entry = MakeChunked(DATAFORMAT_ZLIB, contents, [](TEntryPlan& f) {
        // NoCrc is needed because the test overwrites the extra bytes in the file, and the result
        // would no longer match a recorded CRC.
        f.NoCrc();
        f.Chunk(0).Extra = 4;
        f.Chunk(1).Mode = TChunkMode::Stored;
        f.EditChunks = [](std::vector<TChunkHeader>& chunks) { chunks[1].m_ExtraBytes = 999; };
    });
    TChunkHeader first;
    // Copies the first table entry out of the built bytes with memcpy, which needs no alignment at
    // ChunkTablePos.
    std::memcpy(&first, &entry.Built.Bytes[entry.Built.At("f").ChunkTablePos], sizeof(first));
    // Chunk 0's extra bytes start right after its stream: data start plus chunk offset plus
    // compressed size.
    const size_t extra = entry.Built.At("f").DataPos + first.m_ChunkOffset + first.m_CompressedSize;
    std::memcpy(&entry.Built.Bytes[extra], "WXYZ", 4);

    std::string expected = AsString(contents);
    // The 4 extra bytes are the last 4 of chunk 0, so positions 996 to 999 of the output become
    // "WXYZ".
    expected.replace(ChunkSize - 4, 4, "WXYZ");
    TScratchDir dir;
    EXPECT_EQ(entry.Read(dir), expected);
}

// Chunk counts are not used to size anything: a chunk stream that ends early
// leaves zeros, for both formats.
TEST(Chunks, ShortChunkStreamLeavesZeros) {
    const TBytes contents = SampleBytes(ChunkSize * 2, 2);
    std::string expected = AsString(contents);
    // Chunk 0 claims 1005 bytes but its stream yields only 1000, so 5 zero bytes follow the first
    // 1000 and chunk 1 lands at 1005, for 2005 bytes in all.
    expected.insert(ChunkSize, 5, '\0');
    TScratchDir dir;
    for (uint16_t format : {DATAFORMAT_ZLIB, DATAFORMAT_LZO}) {
        const TChunked entry = MakeChunked(format, contents, [](TEntryPlan& f) {
            f.Chunk(0).Mode = f.Chunk(1).Mode = TChunkMode::Compressed;
            // m_Size 2005 keeps the claimed chunk sizes adding up exactly; without a CRC the zero
            // gap is not rejected.
            f.NoCrc().ForceSize = ChunkSize * 2 + 5;
            // A chunk size of 1005 lets chunk 0's claim of 1005 bytes fit the recorded chunk size,
            // while 2005 bytes still give two chunks.
            f.ForceChunkSize = ChunkSize + 5;
            f.EditChunks = [](std::vector<TChunkHeader>& chunks) { chunks[0].m_UncompressedSize += 5; };
        });
        EXPECT_EQ(entry.Read(dir), expected) << format;
    }
}

TEST(Chunks, StoredChunkMayExceedTheChunkSize) {
    const TBytes contents = SampleBytes(1500, 1);
    TScratchDir dir;
    // Both chunks are stored, and their table entries are replaced whole so that the first one
    // describes 1200 bytes, more than ChunkSize.
    const TChunked entry = MakeChunked(DATAFORMAT_ZLIB, contents, [](TEntryPlan& f) {
        f.Chunk(0).Mode = TChunkMode::Stored;
        f.Chunk(1).Mode = TChunkMode::Stored;
        f.EditChunks = [](std::vector<TChunkHeader>& chunks) {
            chunks[0] = {1200, 1200, 0, 0};
            chunks[1] = {300, 300, 0, 1200};
        };
    });
    EXPECT_EQ(entry.Read(dir), AsString(contents));
}

TEST(Chunks, HugeChunkSizeNeedsNoHugeBuffer) {
    const TBytes contents = SampleBytes(3000, 4);
    TScratchDir dir;
    const TChunked entry = MakeChunked(DATAFORMAT_LZO, contents,
                                       [](TEntryPlan& f) { f.Chunked(4000).ForceChunkSize = 0xFFFFFFF0; });
    EXPECT_EQ(entry.Read(dir), AsString(contents));
}

TEST(Chunks, DamagedTablesFailCleanly) {
    struct Case {
        const char* what;
        std::function<void(TEntryPlan&)> edit;
        std::string message;  // %u: the entry offset
    };
    // Each case damages a table built for 3000 bytes in three 1000-byte chunks; "%u" in a message
    // stands for the entry offset.
    const Case cases[] = {
        {"compressed chunk larger than the chunk size",
         [](TEntryPlan& f) { f.EditChunks = [](auto& c) { c[0].m_CompressedSize = ChunkSize + 1; }; },
         "CompressedSize is bigger than buffer!"},
        {"sizes adding up to more than m_Size",
         [](TEntryPlan& f) { f.EditChunks = [](auto& c) { c[2].m_UncompressedSize += 1; }; },
         "Chunk sizes of entry %u add up to more than its size"},
        {"sizes adding up to less than m_Size",
         [](TEntryPlan& f) {
             // 3001 bytes with a chunk size of 1001 still give three chunks, but their 1000-byte
             // sizes add up to 3000, one short of m_Size.
             f.ForceSize = ChunkSize * 3 + 1;
             f.ForceChunkSize = ChunkSize + 1;
         },
         "Size missmatch."},
        {"huge m_Size with one small chunk",
         [](TEntryPlan& f) {
             // With the chunk size equal to m_Size the count is 1, so only the first 1000-byte
             // chunk counts against a size near 4 GiB; NoCrc keeps the CRC check from failing
             // first.
             f.NoCrc().ForceSize = 0xFFFFFFF0;
             f.ForceChunkSize = 0xFFFFFFF0;
         },
         "Size missmatch."},
        {"more extra bytes than the chunk holds",
         [](TEntryPlan& f) {
             // One extra byte more than the chunk's uncompressed size.
             f.EditChunks = [](auto& c) { c[1].m_ExtraBytes = c[1].m_UncompressedSize + 1; };
         },
         "Chunk 1 of entry %u has more extra bytes than its size"},
        {"chunk that cannot decode to its size",
         [](TEntryPlan& f) { f.EditChunks = [](auto& c) { c[0].m_CompressedSize = 0; }; },
         "Chunk 0 of entry %u: 1000 bytes are more than its 0 compressed bytes can hold"},
        {"chunk offset far past the end",
         [](TEntryPlan& f) { f.EditChunks = [](auto& c) { c[1].m_ChunkOffset = 0x7FFFFFFF; }; },
         "Chunk 1 of entry %u reaches past the end of the file"},
        {"chunk offset wrapping past 4 GiB",
         [](TEntryPlan& f) { f.EditChunks = [](auto& c) { c[1].m_ChunkOffset = 0xFFFFFFFF; }; },
         "Chunk 1 of entry %u reaches past the end of the file"},
        {"more chunks than the index holds", [](TEntryPlan& f) { f.ForceChunkSize = 1; },
         "Chunk table of entry %u reaches outside the index"},
    };
    const TBytes contents = SampleBytes(ChunkSize * 3, 12);
    TScratchDir dir;
    for (uint16_t format : {DATAFORMAT_ZLIB, DATAFORMAT_LZO}) {
        for (const Case& c : cases) {
            TChunked entry = MakeChunked(format, contents, [&](TEntryPlan& f) {
                // Every chunk is forced to Compressed, so each edit meets the compressed-chunk
                // checks whatever mode the builder would have chosen.
                for (int i = 0; i < 3; ++i) f.Chunk(i).Mode = TChunkMode::Compressed;
                c.edit(f);
            });
            // Messages without "%u" are compared as they are; the others get this build's entry
            // offset filled in.
            EXPECT_EQ(entry.Read(dir), "error: " + (c.message.find("%u") == std::string::npos
                                                        ? c.message
                                                        : WithOffset(c.message, entry.Offset)))
                << c.what << " " << format;
        }
    }
}

// A chunk whose bytes lie beyond the end of the file is reported, never
// handed over as data: stored part, stream or extra bytes.
TEST(Chunks, ChunkReachingPastTheEndOfTheFile) {
    const TBytes contents = SampleBytes(ChunkSize * 2, 14);
    // Part 0 moves stored chunk 0; part 1 moves compressed chunk 1's stream; part 2 gives chunk 1
    // eight extra bytes, so the overrun falls in the extras.
    for (int part = 0; part < 3; ++part) {
        TVornPlan plan;
        TEntryPlan& file = plan.Root.AddFile("f", contents).Zlib().Chunked(ChunkSize);
        file.Chunk(0).Mode = part == 0 ? TChunkMode::Stored : TChunkMode::Compressed;
        file.Chunk(1).Extra = part == 2 ? 8 : 0;
        file.Chunk(1).Mode = TChunkMode::Compressed;
        TBuiltVorn built = BuildVorn(plan);  // the entry's data is the end of the file
        const TEntryLayout& f = built.At("f");
        TChunkHeader chunk;
        // The header of chunk 0 for part 0, otherwise that of chunk 1, one table entry further on.
        const size_t header = f.ChunkTablePos + (part == 0 ? 0 : sizeof(TChunkHeader));
        std::memcpy(&chunk, &built.Bytes[header], sizeof(chunk));
        // Move the chunk so that its last byte lies one byte past the end.
        const uint32_t length =
            part == 0 ? chunk.m_UncompressedSize : chunk.m_CompressedSize + chunk.m_ExtraBytes;
        // The chunk then ends at file size plus one: with a file of 5000 bytes, DataPos 3000 and
        // length 800, the offset is 1201, so the chunk covers 4201 to 5000 and byte 5000 is one
        // past the last.
        chunk.m_ChunkOffset = static_cast<uint32_t>(built.Bytes.size() - f.DataPos - length + 1);
        std::memcpy(&built.Bytes[header], &chunk, sizeof(chunk));
        TScratchDir dir;
        const auto vorn = OpenBytes(dir, built.Bytes);
        // The message names chunk 0 for the stored part and chunk 1 for the other two.
        EXPECT_EQ(ReadEntry(*vorn, f.Offset), "error: Chunk " + std::to_string(part == 0 ? 0 : 1) +
                                                  " of entry " + std::to_string(f.Offset) +
                                                  " reaches past the end of the file")
            << part;
    }
}

}  // namespace
