// Textures written as PNG on extraction: which entries are converted, what
// happens to those that fail the image viewer's checks, and that the PNG
// file goes through the same policy, times and publishing as any file.
#include "ExtractTestSupport.h"

#include <QDir>

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace {

// A texture of `surfaces` surfaces of width x height pixels, all `bgra`.
std::string Texture(uint16_t surfaces, uint16_t width, uint16_t height, uint32_t bgra = 0xFF204060) {
    // The header is the fixed 8-byte tag, then four little-endian 16-bit fields: zero, surfaces,
    // width and height. Then come width*height*surfaces pixels of four bytes each, least
    // significant byte first. For example, Texture(2, 8, 4) is 16 header bytes plus 8*4*2*4 = 256
    // pixel bytes, 272 in all.
    std::string out = "ipaR8888";
    for (const uint16_t field : {uint16_t{0}, surfaces, width, height}) {
        out += char(field & 0xFF);
        out += char(field >> 8);
    }
    // The pixel count is computed in size_t, so large width, height and surface values cannot
    // overflow int.
    for (size_t i = 0; i < size_t(width) * height * surfaces; ++i)
        for (int shift = 0; shift < 32; shift += 8) out += char(bgra >> shift & 0xFF);
    return out;
}

// This stored time is given to good.raw. The first test expects the PNG to carry the same
// wall-clock time, read in the local zone.
const uint64_t StoredTime = FileTimeOf(2004, 5, 11, 19, 20, 44);

TVornPlan TexturePlan() {
    // Each entry covers one case. good.raw passes and is zlib-packed with a time. bad.raw has no
    // header. none.raw has zero surfaces. short.raw is cut to 100 bytes and LZO-packed. upper.RAW
    // has an upper-case extension. readme.txt is not a texture at all.
    TVornPlan plan;
    TEntryPlan& art = plan.Root.AddDir("art");
    art.AddFile("good.raw", Texture(2, 8, 4)).Zlib().Time(StoredTime);
    art.AddFile("bad.raw", "no texture at all");
    art.AddFile("none.raw", Texture(0, 8, 4));
    art.AddFile("short.raw", Texture(1, 8, 4).substr(0, 100)).Lzo();
    art.AddFile("upper.RAW", Texture(1, 2, 2));  // not a texture name: as stored
    art.AddFile("readme.txt", "text");
    return plan;
}

// Compares the 8-byte PNG signature. Shorter input compares unequal, including the empty string
// that files[...] inserts for a missing key.
bool IsPng(const std::string& bytes) { return bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

}  // namespace

TEST(ExtractTextures, PassingTexturesBecomePngFailingOnesAreWrittenAsStoredWithTheirMessage) {
    // Both worker counts must yield the same tree, the same notices and the same summary.
    for (const int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        TExtractScene scene(TexturePlan());
        TScriptedClient client;
        ExtractOptions options{fnRelative, opAsk, esAll, true};
        TExtractor extractor(scene.Archive(), client);
        extractor.SetWorkers(workers);
        const TExtractSummary summary = extractor.ExtractEntries(scene.Dest(), options, scene.Source(""));

        std::map<std::string, std::string> files = TreeContents(scene.Dest());
        // The PNG bytes depend on the encoder, so only the signature is checked. The entry is then
        // removed so the rest can be compared exactly.
        ASSERT_TRUE(IsPng(files["art/good.png"]));
        files.erase("art/good.png");
        const std::map<std::string, std::string> stored = {
            {"art/bad.raw", "no texture at all"},
            {"art/none.raw", Texture(0, 8, 4)},
            {"art/short.raw", Texture(1, 8, 4).substr(0, 100)},
            {"art/upper.RAW", Texture(1, 2, 2)},
            {"art/readme.txt", "text"},
        };
        // Textures that fail conversion keep their stored name and bytes. upper.RAW and readme.txt
        // are copied unchanged because they are not taken as textures.
        EXPECT_EQ(files, stored);
        // The PNG takes the entry's stored time as a local wall-clock time.
        EXPECT_EQ(ModifiedSeconds(scene.Dest() + "/art/good.png"), LocalSeconds(2004, 5, 11, 19, 20, 44));

        std::vector<std::string> notices;
        for (const TExtractFailure& n : client.NotConverted)
            notices.push_back((n.ArchivePath + ": " + n.Message).toStdString());
        // Failed conversions arrive as not-converted notices, not as failures, and only the three
        // textures that fail checks produce one.
        EXPECT_EQ(notices,
                  (std::vector<std::string>{"art/bad.raw: Invalid file!", "art/none.raw: No surface present!",
                                            "art/short.raw: Texture data is shorter than its header says!"}));
        EXPECT_TRUE(client.Failures.empty());
        // Written counts all six entries: the PNG plus the five written as stored.
        EXPECT_EQ(summary.Written, 6u);
        EXPECT_EQ(summary.Failed, 0u);
    }
}

TEST(ExtractTextures, TheOverwritePolicyMeetsThePngName) {
    TExtractScene scene(TexturePlan());
    QDir().mkpath(scene.Dest());
    // good.raw in the destination has the entry's stored name but must be left alone. Only the PNG
    // name goes through the overwrite policy.
    WriteText(scene.Dest() + "/good.png", "old");
    WriteText(scene.Dest() + "/good.raw", "unrelated");
    TScriptedClient client;
    // The single question is answered No, so the old PNG must survive.
    client.Answers = {oaNo};
    ExtractOptions options{fnRelative, opAsk, esSelected, true};
    TExtractor(scene.Archive(), client)
        .ExtractEntries(scene.Dest(), options, scene.Source("art", {"art/good.raw"}));

    ASSERT_EQ(client.Questions.size(), 1u);
    EXPECT_EQ(client.Questions[0].ExistingPath, scene.Dest() + "/good.png");
    EXPECT_EQ(ReadText(scene.Dest() + "/good.png"), "old");
    EXPECT_EQ(ReadText(scene.Dest() + "/good.raw"), "unrelated");
    ASSERT_EQ(client.Finished.size(), 1u);
    // A declined overwrite still finishes the entry, reported as Skipped under the PNG path.
    EXPECT_EQ(client.Finished[0], std::make_pair(scene.Dest() + "/good.png", TEntryOutcome::Skipped));
}

namespace {

// The largest single allocation through operator new since the last reset:
// an entry's or a header's claim must never become one. Sanitizer builds
// keep their own allocator and leave it at 0.
std::atomic<size_t> gLargestAllocation{0};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Keeps a running maximum without locks. compare_exchange_weak reloads seen when it fails, so the
// loop ends once the stored maximum is at least size.
void* operator new(size_t size) {
    size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
    }
    // malloc(0) may return null, so a zero request is rounded up to 1 byte to keep new's non-null
    // result.
    if (void* block = std::malloc(size > 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
// The array and nothrow forms route through the plain form, so their sizes are measured too.
void* operator new[](size_t size) { return operator new(size); }
// Turns bad_alloc into a null result, as the nothrow form requires.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// The plain, sized and nothrow deletes all release with std::free, matching the malloc in operator
// new.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#endif

namespace {

// A texture entry too large to decode ahead, from a small archive: one
// 1 MiB chunk (the header, then zero pixels) listed `chunks` times.
TEntryPlan& LargeTexture(TEntryPlan& dir, const std::string& name, uint16_t width, uint16_t height,
                         uint32_t chunks) {
    // Keeps the first 12 header bytes of an empty texture (tag, zero field, one surface), then
    // appends the given width and height. The header therefore claims width x height pixels with
    // nothing after it except padding.
    std::string data = Texture(1, 0, 0).substr(0, 12);
    for (const uint16_t field : {width, height}) {
        data += char(field & 0xFF);
        data += char(field >> 8);
    }
    // The data is padded with zeros to exactly 1 MiB, the size of the single chunk.
    data.resize(1 << 20, '\0');
    TEntryPlan& file = dir.AddFile(name, data).Zlib().Chunked(1 << 20).NoCrc();
    // For example, chunks = 17 gives a claimed size of 17 << 20 = 17825792 bytes.
    file.ForceSize = chunks << 20;
    // The table is grown with copies of the first chunk, so the archive stores 1 MiB but the entry
    // reads as `chunks` identical chunks.
    file.EditChunks = [chunks](std::vector<TChunkHeader>& table) { table.resize(chunks, table[0]); };
    return file;
}

// Reads four bytes with the most significant first, the order PNG uses. Offsets 16 and 20 are the
// IHDR width and height, after the 8-byte signature and the chunk's length and type.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

}  // namespace

TEST(ExtractTextures, LargeTexturesAreCheckedAgainstTheEntryAndTheCapBeforeTheyAreHeld) {
    TVornPlan plan;
    TEntryPlan& art = plan.Root.AddDir("art");
    // At 4 bytes a pixel, 2048 x 2048 is 16 MiB, exactly the cap, and 17 chunks hold those pixels
    // plus the header. past-cap is one column over the cap. short's 9 MiB is less than the 16 MiB
    // its header needs.
    LargeTexture(art, "at-cap.raw", 2048, 2048, 17);
    LargeTexture(art, "past-cap.raw", 2049, 2048, 17);
    LargeTexture(art, "short.raw", 2048, 2048, 9);
    // Claims 4 GB over 1 MiB of data in one chunk.
    TEntryPlan& claims = LargeTexture(art, "claims.raw", 2048, 2048, 1);
    // Size and chunk size both claim 0xFFFFF000 bytes over one 1 MiB chunk, so the entry must fail
    // before anything of that size is allocated.
    claims.ForceSize = claims.ForceChunkSize = 0xFFFFF000u;
    for (const int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        TExtractScene scene(plan);
        TScriptedClient client;
        ExtractOptions options{fnRelative, opAsk, esAll, true};
        TExtractor extractor(scene.Archive(), client);
        extractor.SetWorkers(workers);
        // Reset just before the run, so the peak covers extraction only. The bound below is the
        // size of a whole at-cap entry, which must never be held in one block.
        gLargestAllocation = 0;
        const TExtractSummary summary = extractor.ExtractEntries(scene.Dest(), options, scene.Source(""));
        EXPECT_LT(gLargestAllocation.load(), (17u << 20));

        const std::map<std::string, std::string> files = TreeContents(scene.Dest());
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) names.push_back(name + " " + std::to_string(bytes.size()));
        const std::string& png = files.at("art/at-cap.png");
        ASSERT_TRUE(IsPng(png));
        EXPECT_EQ(BigEndian32(png, 16), 2048u);  // IHDR width and height
        EXPECT_EQ(BigEndian32(png, 20), 2048u);
        // past-cap keeps its stored size of 17 x 1 MiB and short keeps 9 x 1 MiB. claims.raw
        // leaves no file behind.
        EXPECT_EQ(names, (std::vector<std::string>{"art/at-cap.png " + std::to_string(png.size()),
                                                   "art/past-cap.raw 17825792", "art/short.raw 9437184"}));
        // short.raw still starts with the stored tag, so it was copied rather than converted.
        EXPECT_EQ(files.at("art/short.raw").compare(0, 4, "ipaR"), 0);

        std::vector<std::string> notices;
        for (const TExtractFailure& n : client.NotConverted)
            notices.push_back((n.ArchivePath + ": " + n.Message).toStdString());
        EXPECT_EQ(notices, (std::vector<std::string>{
                               "art/past-cap.raw: Texture of 2049 x 2048 pixels is larger than the 16 MiB "
                               "(2048 x 2048 pixels) a conversion takes",
                               "art/short.raw: Texture data is shorter than its header says!"}));
        // claims.raw is the only failure, and it comes through ReportError.
        ASSERT_EQ(client.Failures.size(), 1u);
        EXPECT_EQ(client.Failures[0].ArchivePath + ": " + client.Failures[0].Message,
                  QStringLiteral("art/claims.raw: Size missmatch."));
        // Written is 3: the PNG and the two textures written as stored.
        EXPECT_EQ(summary.Written, 3u);
    }
}
