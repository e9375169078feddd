// Pictures as PNG from the command line: cat --png, and extract
// --textures=png with --match and PATH arguments.
#include "CliRunner.h"

#include <fstream>
#include <iterator>

namespace {

// Builds a texture as a fixed header string, then four 16-bit fields written low byte first (0,
// surfaces, width, height), then width*height*4*surfaces bytes of 0x40; Texture(1, 4, 4) is 8 + 8
// + 64 = 80 bytes.
std::string Texture(uint16_t surfaces, uint16_t width, uint16_t height) {
    std::string out = "ipaR8888";
    for (const uint16_t field : {uint16_t{0}, surfaces, width, height}) {
        out += char(field & 0xFF);
        out += char(field >> 8);
    }
    // Converting width to size_t first makes the whole product size_t arithmetic, so it is not
    // computed in int.
    return out + std::string(size_t(width) * height * 4 * surfaces, '\x40');
}

// A 2 x 1 bitmap, 24 bits per pixel, rows padded to 4 bytes.
std::string Bitmap() {
    std::string out("BM\x3E\0\0\0\0\0\0\0\x36\0\0\0", 14);
    out += std::string("\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0", 16) + std::string(24, '\0');
    return out + std::string("\x10\x20\x30\x40\x50\x60\0\0", 8);
}

// Compares the first eight bytes with the PNG signature; a shorter string compares unequal and
// gives false.
bool IsPng(const std::string& bytes) { return bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // "<missing>" stands for a file that could not be opened, so a test can assert that a path was
    // not written.
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

TVornPlan PicturesPlan() {
    TVornPlan plan;
    plan.Root.Add("art/good.raw", Texture(1, 4, 4)).Zlib();
    plan.Root.Add("art/bad.raw", "no texture");
    plan.Root.Add("art/splash.bmp", Bitmap());
    plan.Root.Add("art/notes.txt", "text");
    plan.Root.Add("maps/sky.raw", Texture(3, 8, 8)).Lzo();
    return plan;
}

}  // namespace

TEST_F(CliTest, CatPngWritesTexturesAndBitmapsAndRefusesOtherEntries) {
    const std::string archive = SaveArchive(PicturesPlan());
    for (const char* path : {"art/good.raw", "maps/sky.raw", "art/splash.bmp"}) {
        const TCliResult r = RunCli({"cat", "--png", archive, path});
        EXPECT_EQ(r.ExitStatus, 0) << path << ": " << r.Err;
        EXPECT_TRUE(IsPng(r.Out)) << path;
    }
    // For entries that are not pictures, cat --png fails with status 1, prints exactly this
    // message and writes nothing to standard output.
    const struct {
        const char* path;
        const char* message;
    } refused[] = {
        {"art/bad.raw", "pellory-cli: art/bad.raw: Invalid file!\n"},
        {"art/notes.txt", "pellory-cli: art/notes.txt: Invalid file!\n"},
    };
    for (const auto& c : refused) {
        const TCliResult r = RunCli({"cat", "--png", archive, c.path});
        EXPECT_EQ(r.ExitStatus, 1) << c.path;
        EXPECT_EQ(r.Err, c.message);
        EXPECT_TRUE(r.Out.empty());
    }
}

TEST_F(CliTest, ExtractTexturesAsPngWithMatchAndPaths) {
    const std::string archive = SaveArchive(PicturesPlan());

    const std::string matched = PathOf("matched");
    // Only the .raw entries are extracted; converted textures get .png in place of .raw, and
    // bad.raw is written unchanged with a warning while the status stays 0.
    const TCliResult m = RunCli({"extract", "--textures=png", "--match=*.raw", archive, matched});
    EXPECT_EQ(m.ExitStatus, 0) << m.Err;
    EXPECT_EQ(m.Err, "pellory-cli: art/bad.raw: kept as stored, not converted to PNG: Invalid file!\n");
    EXPECT_TRUE(IsPng(ReadAll(matched + "/art/good.png")));
    EXPECT_TRUE(IsPng(ReadAll(matched + "/maps/sky.png")));
    EXPECT_EQ(ReadAll(matched + "/art/bad.raw"), "no texture");
    // A converted texture is not also written under its stored name, and splash.bmp does not match
    // *.raw.
    EXPECT_EQ(ReadAll(matched + "/art/good.raw"), "<missing>");
    EXPECT_EQ(ReadAll(matched + "/art/splash.bmp"), "<missing>");

    const std::string named = PathOf("named");
    // With --flat and PATH operands, "maps" brings sky.png straight into DEST, and notes.txt, not
    // a texture, is copied as it is.
    const TCliResult p =
        RunCli({"extract", "--textures=png", "--flat", archive, named, "maps", "art/notes.txt"});
    EXPECT_EQ(p.ExitStatus, 0) << p.Err;
    EXPECT_TRUE(IsPng(ReadAll(named + "/sky.png")));
    EXPECT_EQ(ReadAll(named + "/notes.txt"), "text");

    // Any picture format other than png is a usage error with status 2, checked before anything is
    // extracted.
    const TCliResult wrong = RunCli({"extract", "--textures=jpg", archive, PathOf("never")});
    EXPECT_EQ(wrong.ExitStatus, 2);
    EXPECT_EQ(wrong.Err, "pellory-cli: extract: --textures takes png, not 'jpg'\n");
}
