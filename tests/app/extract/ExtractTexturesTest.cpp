// Textures written as PNG on extraction: which entries are converted, what
// happens to those that fail the image viewer's checks, and that the PNG
// file goes through the same policy, times and publishing as any file.
#include "ExtractTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// A texture of `surfaces` surfaces of width x height pixels, all `bgra`.
std::string Texture(uint16_t surfaces, uint16_t width, uint16_t height, uint32_t bgra = 0xFF204060) {
    std::string out = "ipaR8888";
    for (const uint16_t field : {uint16_t{0}, surfaces, width, height}) {
        out += char(field & 0xFF);
        out += char(field >> 8);
    }
    for (size_t i = 0; i < size_t(width) * height * surfaces; ++i)
        for (int shift = 0; shift < 32; shift += 8) out += char(bgra >> shift & 0xFF);
    return out;
}

const uint64_t StoredTime = FileTimeOf(2004, 5, 11, 19, 20, 44);

TVornPlan TexturePlan() {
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

bool IsPng(const std::string& bytes) { return bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

}  // namespace

TEST(ExtractTextures, PassingTexturesBecomePngFailingOnesAreWrittenAsStoredWithTheirMessage) {
    for (const int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        TExtractScene scene(TexturePlan());
        TScriptedClient client;
        ExtractOptions options{fnRelative, opAsk, esAll, true};
        TExtractor extractor(scene.Archive(), client);
        extractor.SetWorkers(workers);
        const TExtractSummary summary = extractor.ExtractEntries(scene.Dest(), options, scene.Source(""));

        std::map<std::string, std::string> files = TreeContents(scene.Dest());
        ASSERT_TRUE(IsPng(files["art/good.png"]));
        files.erase("art/good.png");
        const std::map<std::string, std::string> stored = {
            {"art/bad.raw", "no texture at all"},
            {"art/none.raw", Texture(0, 8, 4)},
            {"art/short.raw", Texture(1, 8, 4).substr(0, 100)},
            {"art/upper.RAW", Texture(1, 2, 2)},
            {"art/readme.txt", "text"},
        };
        EXPECT_EQ(files, stored);
        EXPECT_EQ(ModifiedSeconds(scene.Dest() + "/art/good.png"), LocalSeconds(2004, 5, 11, 19, 20, 44));

        std::vector<std::string> notices;
        for (const TExtractFailure& n : client.NotConverted)
            notices.push_back((n.ArchivePath + ": " + n.Message).toStdString());
        EXPECT_EQ(notices,
                  (std::vector<std::string>{"art/bad.raw: Invalid file!", "art/none.raw: No surface present!",
                                            "art/short.raw: Texture data is shorter than its header says!"}));
        EXPECT_TRUE(client.Failures.empty());
        EXPECT_EQ(summary.Written, 6u);
        EXPECT_EQ(summary.Failed, 0u);
    }
}

TEST(ExtractTextures, TheOverwritePolicyMeetsThePngName) {
    TExtractScene scene(TexturePlan());
    QDir().mkpath(scene.Dest());
    WriteText(scene.Dest() + "/good.png", "old");
    WriteText(scene.Dest() + "/good.raw", "unrelated");
    TScriptedClient client;
    client.Answers = {oaNo};
    ExtractOptions options{fnRelative, opAsk, esSelected, true};
    TExtractor(scene.Archive(), client)
        .ExtractEntries(scene.Dest(), options, scene.Source("art", {"art/good.raw"}));

    ASSERT_EQ(client.Questions.size(), 1u);
    EXPECT_EQ(client.Questions[0].ExistingPath, scene.Dest() + "/good.png");
    EXPECT_EQ(ReadText(scene.Dest() + "/good.png"), "old");
    EXPECT_EQ(ReadText(scene.Dest() + "/good.raw"), "unrelated");
    ASSERT_EQ(client.Finished.size(), 1u);
    EXPECT_EQ(client.Finished[0], std::make_pair(scene.Dest() + "/good.png", TEntryOutcome::Skipped));
}
