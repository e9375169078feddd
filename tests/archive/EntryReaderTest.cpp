// Reading ranges of one entry: every slice equals the same slice of the
// whole decoded entry, nothing is decoded twice, damage gives the messages of
// whole decoding, and the CRC verdict comes from the read that completes an
// in-order pass.
#include "ArchiveTestUtil.h"

#include "archive/DecodeStream.h"
#include "archive/EntryReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using Edit = std::function<void(TEntryPlan&)>;

// Dir is declared first, so it is destroyed last, after the archive opened inside it.
struct TEntryFixture {
    TScratchDir Dir;
    std::unique_ptr<TVornFile> Vorn;
    uint32_t Offset = 0;
    std::string Whole;  // ReadEntry's result: the bytes or "error: ..."
};

// One-file archive "f" of SampleBytes(size, size + 1); edit shapes its plan, patch alters the
// built bytes, and ReadEntry's result is the reference for every range read.
std::unique_ptr<TEntryFixture> MakeEntry(size_t size, const Edit& edit,
                                         const std::function<void(TBuiltVorn&)>& patch = {}) {
    auto fixture = std::make_unique<TEntryFixture>();
    TVornPlan plan;
    edit(plan.Root.AddFile("f", SampleBytes(size, static_cast<uint32_t>(size) + 1)));
    TBuiltVorn built = BuildVorn(plan);
    if (patch) patch(built);
    fixture->Vorn = OpenBytes(fixture->Dir, built.Bytes);
    fixture->Offset = built.OffsetOf("f");
    fixture->Whole = ReadEntry(*fixture->Vorn, fixture->Offset);
    return fixture;
}

// The string is cut to what Read filled: offset 4997, count 10 of a 5000-byte entry gives 3 bytes.
std::string ReadRange(TEntryReader& reader, uint64_t offset, size_t count) {
    std::string out(count, '\0');
    const size_t got = reader.Read(offset, reinterpret_cast<uint8_t*>(out.data()), count);
    out.resize(got);
    return out;
}

// Shared so several readers draw on one limit; the cases use a limit of 0 for no budget.
std::shared_ptr<TReadBudget> Budget(uint64_t limit = TEntryReader::DefaultBudget) {
    return std::make_shared<TReadBudget>(limit);
}

// A whole stream this large is over WholeStreamLimit, so it is decoded in pieces.
constexpr size_t Big = TEntryDecoder::WholeStreamLimit + TEntryDecoder::PieceSize + 3;

TEST(EntryReader, SlicesEqualTheWholeDecodedEntry) {
    struct Case {
        const char* what;
        size_t size;
        Edit edit;
        uint64_t budget;
    };
    const Case cases[] = {
        {"stored", 5000, [](TEntryPlan&) {}, TEntryReader::DefaultBudget},
        {"zlib stream", 5000, [](TEntryPlan& f) { f.Zlib(); }, TEntryReader::DefaultBudget},
        {"zlib stream in pieces, past the budget", Big, [](TEntryPlan& f) { f.Zlib(); }, 3 << 20},
        {"lzo stream", 7000, [](TEntryPlan& f) { f.Lzo(); }, TEntryReader::DefaultBudget},
        {"lzo stream, no budget", 7000, [](TEntryPlan& f) { f.Lzo(); }, 0},
        {"zlib chunks with extras and a stored chunk", 9000,
         [](TEntryPlan& f) {
             f.Zlib().Chunked(1000).Chunk(0).Extra = 4;
             f.Chunk(2).Mode = TChunkMode::Stored;
         },
         TEntryReader::DefaultBudget},
        {"lzo chunks, no budget", 9000, [](TEntryPlan& f) { f.Lzo().Chunked(1000); }, 0},
        {"empty zlib", 0, [](TEntryPlan& f) { f.Zlib(); }, TEntryReader::DefaultBudget},
        {"empty chunked", 0, [](TEntryPlan& f) { f.Zlib().Chunked(1000); }, TEntryReader::DefaultBudget},
    };
    for (const Case& c : cases) {
        const auto entry = MakeEntry(c.size, c.edit);
        ASSERT_EQ(entry->Whole.size(), c.size) << c.what;
        // After the reader is gone the count must be back; a Big entry holds exactly one more
        // while it is read.
        const int descriptors = OpenDescriptorCount();
        const auto budget = Budget(c.budget);
        {
            TEntryReader reader(*entry->Vorn, entry->Offset, budget);
            EXPECT_EQ(reader.Size(), c.size) << c.what;
            const uint64_t size = c.size;
            // With size 5000: 4997 gets 3 bytes, offsets 5000 and 5007 and count 0 give nothing,
            // and 999 and 1999 straddle chunk edges in the 1000-byte chunked cases.
            const std::pair<uint64_t, size_t> reads[] = {
                {size / 2 + 1, 2345},          {999, 2},  {0, 1},        {1, 1000},         {1999, 1003},
                {size > 3 ? size - 3 : 0, 10}, {size, 5}, {size + 7, 1}, {0, size_t(size)}, {3, 0},
            };
            for (const auto& [offset, count] : reads) {
                // substr clamps a long count but throws for a start past the size, hence the
                // guard.
                const std::string expected =
                    offset < size ? entry->Whole.substr(size_t(offset), count) : std::string();
                EXPECT_EQ(ReadRange(reader, offset, count), expected) << c.what << " at " << offset;
            }
            // With a limit of 0 nothing may be charged at all.
            EXPECT_LE(budget->Used(), budget->Limit()) << c.what;
            if (c.size == Big) {
                EXPECT_EQ(OpenDescriptorCount(), descriptors + 1) << "the temporary file";
            }
        }
        // The reader has left scope: all it charged is returned and its descriptors closed.
        EXPECT_EQ(budget->Used(), 0u) << c.what;
        EXPECT_EQ(OpenDescriptorCount(), descriptors) << c.what;
    }
}

TEST(EntryReader, ReadingAgainOrOutOfOrderDecodesNothingTwice) {
    const auto chunked = MakeEntry(9000, [](TEntryPlan& f) { f.Zlib().Chunked(1000); });
    TEntryReader chunks(*chunked->Vorn, chunked->Offset, Budget());
    // 1500..3500 touches chunks 1, 2 and 3.
    ReadRange(chunks, 1500, 2000);  // chunks 1 to 3
    EXPECT_EQ(chunks.DecodeCount(), 3u);
    // These ranges lie in chunks already decoded, so the count stays 3.
    ReadRange(chunks, 3100, 10);
    ReadRange(chunks, 1000, 5);
    ReadRange(chunks, 1500, 2000);
    EXPECT_EQ(chunks.DecodeCount(), 3u);

    const auto stream = MakeEntry(Big, [](TEntryPlan& f) { f.Zlib(); });
    // Tail, start, tail again: the stream is still decoded once.
    TEntryReader whole(*stream->Vorn, stream->Offset, Budget(1 << 20));
    EXPECT_EQ(ReadRange(whole, Big - 100, 100), stream->Whole.substr(Big - 100));
    EXPECT_EQ(ReadRange(whole, 10, 100), stream->Whole.substr(10, 100));
    EXPECT_EQ(ReadRange(whole, Big - 100, 100), stream->Whole.substr(Big - 100));
    EXPECT_EQ(whole.DecodeCount(), 1u);
}

TEST(EntryReader, DamagedChunkFailsOnlyTheReadsThatNeedIt) {
    // The flipped byte is in chunk 0: the read over 500..1100 fails and 1000..4000 succeeds.
    const auto entry = MakeEntry(
        9000, [](TEntryPlan& f) { f.Zlib().Chunked(1000); },
        [](TBuiltVorn& b) { b.Bytes[b.At("f").DataPos + 3] ^= 0xFF; });
    // rfind at 0 is a prefix test: whole decoding must fail.
    ASSERT_EQ(entry->Whole.rfind("error: ", 0), 0u);
    TEntryReader reader(*entry->Vorn, entry->Offset, Budget());
    EXPECT_EQ("error: " + MessageOf([&] { ReadRange(reader, 500, 600); }), entry->Whole);
    // Same plan without the patch, so it gives the bytes the intact chunks must yield.
    const auto sound = MakeEntry(9000, [](TEntryPlan& f) { f.Zlib().Chunked(1000); });
    EXPECT_EQ(ReadRange(reader, 1000, 3000), sound->Whole.substr(1000, 3000));
}

TEST(EntryReader, CrcVerdictComesFromTheReadCompletingAnInOrderPass) {
    // Three forced CRCs that whole decoding rejects; the fourth has no CRC and claims 3050 of 3000
    // bytes.
    const Edit cases[] = {
        [](TEntryPlan& f) { f.Zlib().Chunked(1000).ForceCrc = 0x12345678; },
        [](TEntryPlan& f) { f.Lzo().ForceCrc = 0x12345678; },
        [](TEntryPlan& f) { f.ForceCrc = 0x12345678; },
        [](TEntryPlan& f) { f.Zlib().Chunked(1024).NoCrc().ForceSize = 3050; },
    };
    for (const Edit& edit : cases) {
        const auto entry = MakeEntry(3000, edit);
        ASSERT_EQ(entry->Whole.rfind("error: ", 0), 0u);
        TEntryReader reader(*entry->Vorn, entry->Offset, Budget());
        // Out of order: no verdict while a part is missing, then from the
        // read that completes the whole.
        ReadRange(reader, 2000, 1000);
        ReadRange(reader, 1000, 1000);
        EXPECT_EQ("error: " + MessageOf([&] { ReadRange(reader, 0, 1000); }), entry->Whole);
        EXPECT_FALSE(reader.Verified());
        // In order, arriving slightly out of order: the last read fails.
        EXPECT_EQ(ReadRange(reader, 0, 1000).size(), 1000u);
        // 2000..2700 arrives before 1000..2000 and is still answered; only the read reaching the
        // end fails.
        EXPECT_EQ(ReadRange(reader, 2000, 700).size(), 700u);
        EXPECT_EQ(ReadRange(reader, 1000, 1000).size(), 1000u);
        EXPECT_EQ("error: " + MessageOf([&] { ReadRange(reader, 2700, 1000); }), entry->Whole);
        // Again from the start: the same verdict at the end.
        ReadRange(reader, 0, 2999);
        // Byte 2999 completes the pass begun by 0..2999 and so carries the failure.
        EXPECT_EQ("error: " + MessageOf([&] { ReadRange(reader, 2999, 1); }), entry->Whole);
    }
    const auto sound = MakeEntry(3000, [](TEntryPlan& f) { f.Zlib().Chunked(1000); });
    TEntryReader reader(*sound->Vorn, sound->Offset, Budget());
    // Asking 5000 of 3000 bytes returns the whole entry, verified in one read.
    EXPECT_EQ(ReadRange(reader, 0, 5000), sound->Whole);
    EXPECT_TRUE(reader.Verified());
    // A sound entry read whole out of order, the start last, is verified.
    TEntryReader scattered(*sound->Vorn, sound->Offset, Budget());
    for (const uint64_t offset : {2500, 1000, 1500, 500}) {
        EXPECT_EQ(ReadRange(scattered, offset, 500), sound->Whole.substr(offset, 500));
        EXPECT_FALSE(scattered.Verified());
    }
    ReadRange(scattered, 0, 500);
    EXPECT_FALSE(scattered.Verified());  // 2000..2500 still missing
    // 2000..2500 is the last gap; filling it gives the verdict.
    ReadRange(scattered, 2000, 500);
    EXPECT_TRUE(scattered.Verified());
}

// While a stream decodes ahead, the bytes it has reached are read without
// waiting for the rest; stopped midway, a later read decodes only past them,
// and the in-order pass still gives the CRC verdict at its end.
TEST(EntryReader, ReadyBytesAreAnsweredWhileTheStreamDecodesAhead) {
    const size_t size = Big;
    std::string sound;  // the sound entry's bytes, which the damaged one shares
    for (const bool damaged : {false, true}) {
        // Same size and bytes in both passes; only the CRC differs, so the sound pass supplies the
        // expected bytes.
        const auto entry = MakeEntry(size, [&](TEntryPlan& f) {
            f.Zlib(1);
            if (damaged) f.ForceCrc = 0x12345678;
        });
        if (!damaged) sound = entry->Whole;
        TEntryReader reader(*entry->Vorn, entry->Offset, Budget(1 << 20));
        EXPECT_EQ(reader.Ready(), 0u);
        std::vector<uint64_t> seen;
        // Returning false stops decoding: the fourth call sees 4 < 4 false and is the last.
        reader.DecodeAhead([&](uint64_t ready) {
            seen.push_back(ready);
            // On the decoding thread, between pieces: ready bytes come at once.
            EXPECT_EQ(ReadRange(reader, 0, size_t(ready)), sound.substr(0, size_t(ready)));
            return seen.size() < 4;
        });
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[0], 0u) << "told once it has begun";
        // Reports grow and stop short of the end, decoding having been stopped.
        EXPECT_TRUE(seen[1] > 0 && seen[1] < seen[3] && seen[3] < size);
        EXPECT_EQ(reader.Ready(), seen[3]);
        // So far only the one decode begun by DecodeAhead.
        EXPECT_EQ(reader.DecodeCount(), 1u);
        // The pass goes on from where the last read ended.
        const uint64_t from = seen[3];
        if (damaged) {
            EXPECT_EQ("error: " + MessageOf([&] { ReadRange(reader, from, size); }), entry->Whole);
        } else {
            EXPECT_EQ(ReadRange(reader, from, size), sound.substr(size_t(from)));
            EXPECT_TRUE(reader.Verified());
        }
        // Continuing counts as a second decode in both branches, and Ready reaches the end even
        // when the CRC fails.
        EXPECT_EQ(reader.DecodeCount(), 2u);
        EXPECT_EQ(reader.Ready(), size);
    }
}

TEST(EntryReader, ParallelReadersGetTheRightBytes) {
    const auto entry = MakeEntry(200000, [](TEntryPlan& f) { f.Zlib().Chunked(4096); });
    const auto budget = Budget(64 * 1024);
    TEntryReader shared(*entry->Vorn, entry->Offset, budget);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            TEntryReader own(*entry->Vorn, entry->Offset, budget);
            // Even threads read through their own reader, odd ones share one, all charged to the
            // same 64 KiB budget.
            TEntryReader& reader = t % 2 == 0 ? own : shared;
            // xorshift seeded from t: each thread gets its own repeatable ranges.
            uint64_t state = 0x9E3779B97F4A7C15ull * (t + 1);
            for (int i = 0; i < 300; ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                const uint64_t offset = state % 200000;
                // Offsets stay below 200000, so substr never throws; counts up to 8999 may run
                // past the end and are clamped.
                const size_t count = size_t(state >> 40) % 9000;
                if (ReadRange(reader, offset, count) != entry->Whole.substr(size_t(offset), count)) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // The shared reader still lives here; its charges count too.
    EXPECT_LE(budget->Used(), budget->Limit());
}

}  // namespace
