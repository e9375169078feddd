// The mount's readers and their bounds: decoded bytes within the cache's
// limit however many readers, a chunk larger than the cache decoded once for
// all of them, spilled streams within the spill limit and decoded only as
// far as they are read.
#include "app/mount/DecodedCache.h"
#include "app/mount/MountEntry.h"
#include "app/mount/SpillStream.h"

#include "VornWriter.h"
#include "PatternText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

namespace {

struct TArchive {
    explicit TArchive(const TVornPlan& plan) {
        const TBuiltVorn built = BuildVorn(plan);
        Vorn = TVornFile::OpenMemory(built.Bytes.data(), built.Bytes.size());
        for (const TEntryLayout& entry : built.Entries) Offsets[entry.Path] = entry.Offset;
    }
    std::unique_ptr<TVornFile> Vorn;
    std::map<std::string, uint32_t> Offsets;
};

// Reads the whole entry in `piece` bytes; the bytes, or "error: message".
std::string ReadAll(TMountEntry& entry, size_t piece) {
    std::string bytes;
    std::string buffer(piece, '\0');
    try {
        for (uint64_t at = 0; at < entry.Size();) {
            const size_t n = entry.Read(at, reinterpret_cast<uint8_t*>(buffer.data()), piece);
            bytes.append(buffer, 0, n);
            at += n;
        }
    } catch (const EVornError& error) {
        return "error: " + std::string(error.what());
    }
    return bytes;
}

}  // namespace

TEST(DecodedCache, ManyThreadsStayWithinTheLimit) {
    TDecodedCache cache(1 << 20);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (unsigned t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(t);
            for (int i = 0; i < 200; ++i) {
                const uint32_t part = random() % 40;
                const uint64_t charge = 2 + (part * 7919) % (1 << 19);
                // Blocks charged for more than their bytes while decoding.
                const uint64_t size = charge / 2;
                const TBlockPtr block = cache.Get({1, part}, charge, [&](TDecodedBlock& b) {
                    b.Bytes.assign(size, static_cast<uint8_t>(part));
                    b.Data = b.Bytes.data();
                    b.Size = size;
                });
                if (block->Charge != size || block->Data[size - 1] != part) ++wrong;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(cache.Peak(), cache.Limit());
    EXPECT_GT(cache.Peak(), cache.Limit() / 2);  // it did fill up
}

TEST(MountEntry, AChunkLargerThanTheCacheIsDecodedOnceForAllReaders) {
    const std::string text = PatternText(4 << 20, 1);
    TVornPlan plan;
    plan.Root.Add("one.bin", text).Zlib().Chunked(4 << 20);
    const TArchive archive(plan);
    TDecodedCache cache(64 << 10);
    TSpillBudget spill(64 << 20);
    TMountEntry entry(*archive.Vorn, archive.Offsets.at("one.bin"), cache, spill, false);
    entry.CheckOnOpen();
    std::vector<std::string> got(4);
    std::vector<std::thread> readers;
    for (size_t r = 0; r < got.size(); ++r)
        readers.emplace_back([&, r] { got[r] = ReadAll(entry, 65536 + 4096 * r); });
    for (std::thread& reader : readers) reader.join();
    for (const std::string& bytes : got) EXPECT_TRUE(bytes == text) << bytes.substr(0, 80);
    EXPECT_EQ(entry.Decodes(), 1u);
    EXPECT_TRUE(entry.Verified());
    EXPECT_LE(cache.Peak(), cache.Limit());
    EXPECT_EQ(spill.Peak(), text.size());
}

// Chunks too large for the cache are streamed: the same bytes as decoding
// them whole, for each kind of chunk.
TEST(MountEntry, ChunksStreamedPastTheCacheMatchTheEntry) {
    const std::string text = PatternText(40000, 3);
    TVornPlan plan;
    plan.Root.Add("extra.bin", text).Zlib().Chunked(16384).Chunk(1).Extra = 4;
    plan.Root.Add("lzo.bin", text).Lzo().Chunked(16384).Chunk(2).Extra = 3;
    plan.Root.Add("stored.bin", text).Zlib().Chunked(16384).Chunk(0).Mode = TChunkMode::Stored;
    plan.Root.Add("stream.bin", text).Lzo();
    const TArchive archive(plan);
    for (const char* name : {"extra.bin", "lzo.bin", "stored.bin", "stream.bin"}) {
        TDecodedCache cache(1024);
        TSpillBudget spill(1 << 20);
        TMountEntry entry(*archive.Vorn, archive.Offsets.at(name), cache, spill, false);
        EXPECT_TRUE(ReadAll(entry, 3000) == text) << name;
        EXPECT_TRUE(entry.Verified()) << name;
        EXPECT_EQ(cache.Peak(), 0u) << name;
    }
}

// Two streams that claim 64 MiB each (their header's size; the stream pads
// with zeros) against 4 MiB of spill: a read decodes only a window ahead of
// it, and reading both to the end stops at the limit with its message.
TEST(MountEntry, ClaimedStreamsSpillOnlyAsFarAsReadAndWithinTheLimit) {
    const std::string text = PatternText(300000, 2);
    TVornPlan plan;
    plan.Root.Add("a.bin", text).Zlib().ForceSize = 64 << 20;
    plan.Root.Add("b.bin", text).Zlib().ForceSize = 64 << 20;
    plan.Root.Add("c.lzo", text).Lzo().ForceSize = 16 << 20;
    const TArchive archive(plan);
    TDecodedCache cache(64 << 10);
    {
        TSpillBudget spill(uint64_t{1} << 30);
        TMountEntry entry(*archive.Vorn, archive.Offsets.at("a.bin"), cache, spill, false);
        uint8_t byte = 0;
        EXPECT_EQ(entry.Read(0, &byte, 1), 1u);
        EXPECT_EQ(byte, static_cast<uint8_t>(text[0]));
        // However long the decoding runs on, it waits a window ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_LE(spill.Used(), TSpillStream::Ahead + TEntryDecoder::PieceSize);
    }
    TSpillBudget spill(4 << 20);
    std::vector<std::string> got(2);
    {
        TMountEntry a(*archive.Vorn, archive.Offsets.at("a.bin"), cache, spill, false);
        TMountEntry b(*archive.Vorn, archive.Offsets.at("b.bin"), cache, spill, false);
        std::thread other([&] { got[1] = ReadAll(b, 65536); });
        got[0] = ReadAll(a, 65536);
        other.join();
        EXPECT_LE(spill.Peak(), spill.Limit());
    }
    for (const std::string& result : got) {
        EXPECT_EQ(result.rfind("error: Not decoded past byte ", 0), 0u) << result.substr(0, 80);
        EXPECT_NE(result.find("would pass the limit of 4194304 bytes"), std::string::npos) << result;
    }
    EXPECT_EQ(spill.Used(), 0u);  // the files went with their entries

    // An LZO stream decodes only whole: its claimed size must fit at once.
    TMountEntry lzo(*archive.Vorn, archive.Offsets.at("c.lzo"), cache, spill, false);
    EXPECT_EQ(ReadAll(lzo, 65536).rfind("error: Not decoded past byte 0: ", 0), 0u);
    EXPECT_EQ(spill.Used(), 0u);
}
