// cat: one entry's decoded bytes, unchanged, on standard output.
#include "CliRunner.h"

#include <fstream>
#include <functional>
#include <iterator>

namespace {

// Bytes a text-mode stream or a terminal would mangle.
TBytes BinaryBytes(size_t size) {
    TBytes out(size);
    // A byte pattern that fills all 10000 bytes, into which the awkward bytes are copied at the
    // front.
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>((i * 7 + i / 300) & 0xFF);
    const std::string awkward = std::string("\r\n\0\x1A\n\r", 6);
    // The first six bytes become CR, LF, NUL, 0x1A, LF, CR.
    std::copy(awkward.begin(), awkward.end(), out.begin());
    return out;
}

std::string AsString(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST_F(CliTest, CatWritesTheDecodedBytesOfEveryFormat) {
    const TBytes blob = BinaryBytes(10000);
    TVornPlan plan;
    plan.Root.Add("data/raw.bin", blob);
    plan.Root.Add("data/zlib.bin", blob).Zlib();
    // With 10000 bytes, chunks of 4096 give three chunks (4096, 4096, 1808); the LZO chunks of
    // 3000 give four (3000×3 plus 1000).
    plan.Root.Add("data/chunked.bin", blob).Zlib().Chunked(4096).Chunk(1).Extra = 4;
    plan.Root.Add("data/lzo.bin", blob).Lzo().Chunked(3000);
    plan.Root.Add("data/empty.bin", TBytes{}).Lzo();
    const std::string archive = SaveArchive(plan);

    for (const char* path : {"data/raw.bin", "data/zlib.bin", "data/chunked.bin", "data/lzo.bin"}) {
        const TCliResult r = RunCli({"cat", archive, path});
        EXPECT_EQ(r.ExitStatus, 0) << path << ": " << r.Err;
        // Compared with EXPECT_TRUE so that a failure prints only the output size, not the binary
        // bytes.
        EXPECT_TRUE(r.Out == AsString(blob)) << path << ": " << r.Out.size() << " bytes";
        EXPECT_TRUE(r.Err.empty());
    }
    const TCliResult empty = RunCli({"cat", archive, "data/empty.bin"});
    EXPECT_EQ(empty.ExitStatus, 0);
    // The empty LZO entry succeeds and writes nothing.
    EXPECT_TRUE(empty.Out.empty());
}

TEST_F(CliTest, CatFindsNamesAsListPrintsThem) {
    TVornPlan plan;
    plan.Root.Add("dir\x1B/esc\x1B.txt", "escaped");
    plan.Root.Add("caf\xE9.txt", "cp1252");
    // Two root entries with the same name; the lookup takes the first in stored order.
    plan.Root.Add("same", "first");
    plan.Root.Add("same", "second");
    const std::string archive = SaveArchive(plan);

    struct Case {
        std::string path;
        std::string contents;
    };
    for (const Case& c : {
             // The escape byte can be given either as list's printed form or as the raw byte. The
             // UTF-8 spelling of é finds the stored single byte.
             Case{"dir\\x1B/esc\\x1B.txt", "escaped"},                  // as list prints it
             Case{"dir\x1B/esc\x1B.txt", "escaped"},                    // the characters themselves
             Case{"caf\xC3\xA9.txt", "cp1252"}, Case{"same", "first"},  // the first in stored order
         }) {
        const TCliResult r = RunCli({"cat", archive, c.path});
        EXPECT_EQ(r.ExitStatus, 0) << c.path << ": " << r.Err;
        EXPECT_EQ(r.Out, c.contents);
    }
}

TEST_F(CliTest, CatReportsMissingFoldersAndDamagedEntries) {
    TVornPlan plan;
    plan.Root.Add("data/good.txt", "good");
    plan.Root.Add("data/bad.txt", "damaged").ForceCrc = 0x12345678;
    const std::string archive = SaveArchive(plan);

    // A damaged entry is written as it is decoded; the exit status and the
    // message tell that its check failed.
    struct Case {
        std::string path;
        int status;
        std::string err;
        std::string out;
    };
    for (const Case& c : {
             // Lookup failures exit with 2 and print nothing. A leading slash is not accepted.
             Case{"data/none.txt", 2, "pellory-cli: data/none.txt: no such entry\n", ""},
             Case{"/data/good.txt", 2, "pellory-cli: /data/good.txt: no such entry\n", ""},
             Case{"data", 2, "pellory-cli: data: is a folder, not a file entry\n", ""},
             Case{"data/bad.txt", 1, "pellory-cli: data/bad.txt: CRC-32 differs from header\n", "damaged"},
         }) {
        const TCliResult r = RunCli({"cat", archive, c.path});
        EXPECT_EQ(r.ExitStatus, c.status) << c.path;
        EXPECT_EQ(r.Err, c.err);
        EXPECT_EQ(r.Out, c.out) << c.path;
    }
}

// A PATH is looked up folder by folder: damage in other folders is never read.
TEST_F(CliTest, CatAndExtractFindAnEntryWhateverIsDamagedElsewhere) {
    struct Case {
        const char* what;
        std::function<void(TVornPlan&)> damage;
        std::string path;
        std::string contents;
    };
    // Damage is placed only in folders off the path being looked up. The last two cases show that
    // a stored name containing a slash is found by that path, and that a lookup goes on to a later
    // folder with the same name.
    const Case cases[] = {
        {"loop in a sibling folder",
         [](TVornPlan& p) { p.Root.Dir("other/deep").ForceChildPaths = {"other"}; }, "loop/x.txt", "sound"},
        {"sibling folder listed twice",
         [](TVornPlan& p) {
             p.Root.ForceChildPaths = {"other", "other", "loop"};
         },
         "loop/x.txt", "sound"},
        {"child list outside the index elsewhere",
         [](TVornPlan& p) { p.Root.Dir("other").ForceChildCount = 1u << 30; }, "loop/x.txt", "sound"},
        {"a name holding a slash", [](TVornPlan& p) { p.Root.AddFile("a/b", "slash"); }, "a/b", "slash"},
        {"the second of two folders with one name",
         [](TVornPlan& p) {
             p.Root.AddDir("twin");
             p.Root.AddDir("twin").AddFile("y.txt", "second twin");
         },
         "twin/y.txt", "second twin"},
    };
    for (const Case& c : cases) {
        TVornPlan plan;
        plan.Root.Add("other/deep/z.txt", "z");
        plan.Root.Add("loop/x.txt", "sound");
        c.damage(plan);
        // The archive is saved under its own file name, "damaged.kvres".
        const std::string archive = SaveArchive(plan, "damaged.kvres");

        const TCliResult cat = RunCli({"cat", archive, c.path});
        EXPECT_EQ(cat.ExitStatus, 0) << c.what << ": " << cat.Err;
        EXPECT_EQ(cat.Out, c.contents) << c.what;

        if (c.path == "a/b") continue;  // found, but extraction refuses such a name
        // Names the output folder after the case's index in `cases`, so each extraction writes to
        // a fresh folder.
        const std::string dest = PathOf(std::string("out-") + std::to_string(&c - cases));
        const TCliResult extract = RunCli({"extract", archive, dest, c.path});
        EXPECT_EQ(extract.ExitStatus, 0) << c.what << ": " << extract.Err;
        std::ifstream written(dest + "/" + c.path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, c.contents) << c.what;
    }
}
