// Loading plug-in libraries and the type texts and icons the registry gives.
#include "viewers/BuiltinViewers.h"
#include "viewers/ViewDispatch.h"

#include "ViewerTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Paths of the test libraries, given at build time; MakePluginFolder places them under the file
// names paired with them, and the a_ and b_ prefixes let a test swap which of two libraries is
// loaded last.
const QString kCfgView = CFGVIEW_PLUGIN;
const QString kRawProbe = RAWPROBE_PLUGIN;
const QString kNoView = NOVIEW_LIBRARY;
const QString kBlindView = BLINDVIEW_LIBRARY;

// The type text and icon index the registry is expected to give for one file name.
struct TTypeCase {
    std::string name;
    std::string description;
    int32_t icon;
};

class PluginLoading : public ::testing::Test {
protected:
    // Each test starts with exactly the two built-in formats, which is the count the tests below
    // add to.
    void SetUp() override {
        ClearFormatsForTesting();
        RegisterBuiltinFormats();
    }
    void TearDown() override { ClearFormatsForTesting(); }

    static void ExpectTypes(const std::vector<TTypeCase>& cases) {
        for (const auto& c : cases) {
            EXPECT_EQ(GetFileTypeDescription(c.name), c.description) << c.name;
            EXPECT_EQ(GetFileIconIndex(c.name), c.icon) << c.name;
        }
    }
};

}  // namespace

TEST_F(PluginLoading, BuiltInTypesAndTheFallbackText) {
    // The registry holds the two built-in formats, and registering them a second time leaves the
    // count at 2.
    EXPECT_EQ(RegisteredFormatCount(), 2u);
    RegisterBuiltinFormats();  // a second call adds nothing
    EXPECT_EQ(RegisteredFormatCount(), 2u);
    // Names no format claims get the upper-cased extension plus " File" and icon 4; "picture.BMP"
    // falls back because the built-in match is case-exact, names whose only dot or colon is in a
    // folder or drive part get an empty extension and so " File", and the byte 0xE9 is kept as it
    // is while "Tx" becomes "TX".
    ExpectTypes({
        {"picture.bmp", "Bitmap", 8},
        {"map.raw", "Texture", 8},
        {"picture.BMP", "BMP File", 4},
        {"a.b.cfg", "CFG File", 4},
        {"readme", " File", 4},
        {"dir.x\\readme", " File", 4},
        {"c:readme", " File", 4},
        {"name.", " File", 4},
        {"mixed.Tx\xE9", "TX\xE9 File", 4},
    });
}

TEST_F(PluginLoading, LaterPluginWinsAndMissingExportsTakeDefaults) {
    {
        QTemporaryDir dir;
        LoadPlugins(MakePluginFolder(dir, {{kRawProbe, "a_rawprobe.so"}, {kCfgView, "b_cfgview.so"}}));
        // Two libraries on top of the two built-ins make 4; the CfgView library gives .cfg its own
        // text and icon 5, while the probe, loaded after the built-in, takes .raw.
        EXPECT_EQ(RegisteredFormatCount(), 4u);
        ExpectTypes({
            {"game.cfg", "Game Settings", 5},
            // The probe has neither IconIndex nor FormatDescription.
            {"map.raw", "Unknown", 4},
            {"picture.bmp", "Bitmap", 8},
        });
    }
    // The first round's libraries stay registered, so the registry is reset before the same two
    // libraries are loaded in the other order.
    ClearFormatsForTesting();
    RegisterBuiltinFormats();
    {
        QTemporaryDir dir;
        LoadPlugins(MakePluginFolder(dir, {{kCfgView, "a_cfgview.so"}, {kRawProbe, "b_rawprobe.so"}}));
        // Loaded last, the probe claims .cfg as well, so the defaults it falls back on replace
        // CfgView's text and icon.
        ExpectTypes({{"game.cfg", "Unknown", 4}, {"map.raw", "Unknown", 4}});
    }
}

// Five entries end in or near .so: two libraries, a disabled copy of CfgView, a text file and a
// folder; loading must pass over all that are no plug-in without raising an error.
TEST_F(PluginLoading, SkipsWhatIsNoPluginWithoutComplaint) {
    QTemporaryDir dir;
    MakePluginFolder(dir,
                     {{kNoView, "noview.so"}, {kBlindView, "blindview.so"}, {kCfgView, "cfgview.so.off"}});
    QFile text(dir.filePath("broken.so"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library");
    text.close();
    QDir(dir.path()).mkdir("folder.so");

    LoadPlugins(dir.path());

    // Only the library with InternalView is registered; it claims nothing.
    EXPECT_EQ(RegisteredFormatCount(), 3u);
    // The count of 3 is the two built-ins plus one library, and game.cfg keeping the fallback text
    // shows the .so.off copy was not loaded.
    ExpectTypes({{"picture.bmp", "Bitmap", 8}, {"game.cfg", "CFG File", 4}, {"x.", " File", 4}});
}

TEST_F(PluginLoading, MissingOrEmptyFolderRegistersNothing) {
    // A folder that does not exist, an empty folder and an empty path each leave the registry with
    // only the built-ins.
    LoadPlugins("/nonexistent/plugins/");
    QTemporaryDir dir;
    LoadPlugins(dir.path());
    LoadPlugins(QString());
    EXPECT_EQ(RegisteredFormatCount(), 2u);
}

TEST_F(PluginLoading, BooleansUseOnlyTheLowestEightBits) {
    // The probe answers CanViewFormat with 0x201 / 0x200 and InternalView with 0x100.
    QTemporaryDir dir;
    // Only the low byte of a returned value counts: 0x201 gives 1, so map.raw is claimed and shows
    // the probe's default text, while 0x200 gives 0, so map.dat keeps the fallback text.
    LoadPlugins(MakePluginFolder(dir, {{kRawProbe, "rawprobe.so"}}));
    EXPECT_EQ(GetFileTypeDescription("map.raw"), "Unknown");
    EXPECT_EQ(GetFileTypeDescription("map.dat"), "DAT File");

    // A second handle to the same file resolves the probe's own counter, which shows whether the
    // probe's view entry point was called.
    QLibrary probe(dir.filePath("rawprobe.so"));
    auto viewCount = reinterpret_cast<int32_t (*)()>(probe.resolve("ProbeViewCount"));
    ASSERT_NE(viewCount, nullptr);
    const int32_t before = viewCount();
    TDataBuffer buffer = MakeBuffer(MakeTexture(1, 1, 1));
    TAbstractFormat* handler = FindFormat("map.raw");
    ASSERT_NE(handler, nullptr);
    // The probe's view was called once, but InternalView's 0x100 has a low byte of 0, so View
    // reports failure and the buffer is not released.
    EXPECT_FALSE(handler->View("map.raw", buffer));
    EXPECT_EQ(viewCount(), before + 1);
    EXPECT_NE(buffer.Data, nullptr);
}
