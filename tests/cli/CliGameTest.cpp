// A folder where an archive is expected: info, list --conflicts, cat, test,
// extract and diff on the layered view, their exit statuses and --json.
#include "CliRunner.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <utime.h>

namespace {

// Header priority words for the installation; the expected outputs name them Factory, Patch + 1
// and User, and rank User above Patch + 1 above Factory, which is the order info lists the
// archives in.
constexpr uint32_t FactoryPriority = 0x00000000;
constexpr uint32_t PatchOne = 0x00013000;  // Patch + 1
constexpr uint32_t UserPriority = 0x00004000;

// Fixture that lays out a game folder under the test's scratch directory; SetUp creates game/mods
// first so archives can be saved into the mods subfolder before any test body runs.
class CliGameTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        std::filesystem::create_directories(PathOf("game/mods"));
    }
    std::string Game() const { return PathOf("game"); }

    // base (Factory), patch (Patch + 1), and two mods of equal priority.
    void WriteInstallation() {
        // Base holds six entries, counting the folders its paths imply: art, art/splash.bmp, data,
        // data/x, data/x/inner.txt and only.txt, which is the entries count info reports for it.
        TVornPlan base;
        base.Header.Priority = FactoryPriority;
        base.Root.Add("art/splash.bmp", "factory splash");
        base.Root.Add("data/x/inner.txt", "folder in the base");
        base.Root.Add("only.txt", "base only");
        SaveArchive(base, "game/base.kvres");
        TVornPlan patch;
        patch.Header.Priority = PatchOne;
        // Differs from the base path only in letter case; the layered view treats both as one path
        // and shows the winner's spelling, ART/Splash.BMP.
        patch.Root.Add("ART/Splash.BMP", "patched splash");
        // A file where the base has a folder, which makes data/x a clash; the base's inner.txt
        // lies under it, so it is neither listed, read by cat nor extracted.
        patch.Root.Add("data/x", "a file in the patch");
        SaveArchive(patch, "game/patch.kvmap");
        // Mod b is written before mod a, yet a wins the tie at equal User priority, so the tie is
        // settled by path and not by the order the files were made.
        for (const char* name : {"mods/b.kvres", "mods/a.kvres"}) {
            TVornPlan mod;
            mod.Header.Priority = UserPriority;
            mod.Root.Add("mod.txt", std::string("mod ") + name);
            SaveArchive(mod, std::string("game/") + name);
        }
    }
};

TEST_F(CliGameTest, InfoListsArchivesInLayerOrderAndLeftOutFiles) {
    WriteInstallation();
    // A file with a layered extension but no valid header: it is left out with the reason Unknown
    // header! and makes info exit 1.
    std::ofstream(PathOf("game/fake.kvres")) << std::string(1000, 'x');
    TVornPlan save;
    SaveArchive(save, "game/slot1.kvsave");  // not layered: no message either

    const TCliResult r = RunCli({"info", "--json", Game()});
    EXPECT_EQ(r.ExitStatus, 1) << r.Err;
    // Archives come highest first. Worked counts: files 4 are ART/Splash.BMP, data/x, only.txt and
    // mod.txt; conflicts 3 are the three held by more than one archive; clashes 1 is data/x; ties
    // 1 is mod.txt. The patch's 4 entries are ART, ART/Splash.BMP, data and data/x, two of which
    // win.
    EXPECT_EQ(r.Out,
              "{\"folder\":\"" + Game() + "\",\n"
              " \"archives\":[\n"
              "  {\"path\":\"mods/a.kvres\",\"priority\":\"User\",\"priority_class\":4,\"priority_number\":0,"
              "\"entries\":1,\"winning\":1,\"shadowed\":0,\"shadowing\":1,\"tied_with_next\":true},\n"
              "  {\"path\":\"mods/b.kvres\",\"priority\":\"User\",\"priority_class\":4,\"priority_number\":0,"
              "\"entries\":1,\"winning\":0,\"shadowed\":1,\"shadowing\":0,\"tied_with_next\":false},\n"
              "  {\"path\":\"patch.kvmap\",\"priority\":\"Patch + 1\",\"priority_class\":3,\"priority_number\":1,"
              "\"entries\":4,\"winning\":2,\"shadowed\":0,\"shadowing\":2,\"tied_with_next\":false},\n"
              "  {\"path\":\"base.kvres\",\"priority\":\"Factory\",\"priority_class\":0,\"priority_number\":0,"
              "\"entries\":6,\"winning\":1,\"shadowed\":2,\"shadowing\":0,\"tied_with_next\":false}\n"
              " ],\n"
              " \"left_out\":[\n"
              "  {\"path\":\"fake.kvres\",\"reason\":\"Unknown header!\"}\n"
              " ],\n"
              " \"paths\":{\"files\":4,\"conflicts\":3,\"clashes\":1,\"ties\":1,\"held_twice\":0}}\n");

    // With the bad file gone nothing is left out, so the text form exits 0 and still reports the
    // tie between layers 1 and 2.
    std::filesystem::remove(PathOf("game/fake.kvres"));
    const TCliResult text = RunCli({"info", Game()});
    EXPECT_EQ(text.ExitStatus, 0) << text.Err;
    EXPECT_NE(text.Out.find("Equal priority (User): 1 to 2 are ordered by path"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("\nLeft out: 0\n"), std::string::npos) << text.Out;
}

TEST_F(CliGameTest, ListConflictsGivesEveryVersionWithTiesAndClashes) {
    WriteInstallation();
    const TCliResult r = RunCli({"list", "--conflicts", "--json", Game()});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    // WriteInstallation sets no entry times, so every version carries the same stored time,
    // factored out here.
    const std::string t = "\"mtime\":\"2004-05-26T12:00:00\"";
    // The three conflicting paths appear, each with its versions winner first; a folder version
    // has no size or crc, and a size is the byte length of the contents, e.g. 14 for "patched
    // splash".
    EXPECT_EQ(r.Out,
              "[\n"
              "  {\"path\":\"ART/Splash.BMP\",\"clash\":false,\"held_twice\":false,\"versions\":["
              "{\"archive\":\"patch.kvmap\",\"priority\":\"Patch + 1\",\"type\":\"file\",\"size\":14,"
              "\"crc\":\"42E9210A\"," + t + ",\"tied_with_next\":false},"
              "{\"archive\":\"base.kvres\",\"priority\":\"Factory\",\"type\":\"file\",\"size\":14,"
              "\"crc\":\"EE1793D0\"," + t + ",\"tied_with_next\":false}]},\n"
              "  {\"path\":\"data/x\",\"clash\":true,\"held_twice\":false,\"versions\":["
              "{\"archive\":\"patch.kvmap\",\"priority\":\"Patch + 1\",\"type\":\"file\",\"size\":19,"
              "\"crc\":\"1B6E882D\"," + t + ",\"tied_with_next\":false},"
              "{\"archive\":\"base.kvres\",\"priority\":\"Factory\",\"type\":\"dir\"," + t +
              ",\"tied_with_next\":false}]},\n"
              "  {\"path\":\"mod.txt\",\"clash\":false,\"held_twice\":false,\"versions\":["
              "{\"archive\":\"mods/a.kvres\",\"priority\":\"User\",\"type\":\"file\",\"size\":16,"
              "\"crc\":\"9E8EF49B\"," + t + ",\"tied_with_next\":true},"
              "{\"archive\":\"mods/b.kvres\",\"priority\":\"User\",\"type\":\"file\",\"size\":16,"
              "\"crc\":\"AF66EE06\"," + t + ",\"tied_with_next\":false}]}\n"
              "]\n");

    // The path shows the winner's name. The plain tree names each path's
    // winning archive; cat reads that version.
    const TCliResult list = RunCli({"list", Game()});
    EXPECT_EQ(list.ExitStatus, 0) << list.Err;
    // The archive column is padded to 20 characters: patch.kvmap (11) plus 9 spaces, and
    // mods/a.kvres (tie) (18) plus 2.
    EXPECT_NE(list.Out.find("patch.kvmap         ART/Splash.BMP\n"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("mods/a.kvres (tie)  mod.txt\n"), std::string::npos) << list.Out;
    EXPECT_EQ(list.Out.find("inner.txt"), std::string::npos) << list.Out;
    // Lookup ignores letter case and reads the winning patch version.
    EXPECT_EQ(RunCli({"cat", Game(), "Art/SPLASH.bmp"}).Out, "patched splash");
    // A path hidden under the patch's data/x file is not in the layered view, and cat exits 2 for
    // it.
    EXPECT_EQ(RunCli({"cat", Game(), "data/x/inner.txt"}).ExitStatus, 2);
}

// One archive holding two names that differ only in case: list --conflicts flags the path even
// with no second archive, and cat returns the first stored entry.
TEST_F(CliGameTest, ConflictsNameAPathOneArchiveHoldsTwice) {
    TVornPlan plan;
    plan.Root.Add("Readme.txt", "first");
    plan.Root.Add("README.TXT", "second");
    SaveArchive(plan, "game/one.kvres");
    const TCliResult r = RunCli({"list", "--conflicts", Game()});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_NE(r.Out.find("Readme.txt  (held twice in one archive: the first in stored order wins)\n"),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(RunCli({"cat", Game(), "readme.TXT"}).Out, "first");
}

// The extracted tree matches the layered view: each path once, under the winner's spelling, data/x
// as the patch's file, no inner.txt, and mod.txt from mods/a.kvres.
TEST_F(CliGameTest, ExtractWritesTheFilesTheGameUses) {
    WriteInstallation();
    const std::string dest = PathOf("out");
    const TCliResult r = RunCli({"extract", Game(), dest});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    std::map<std::string, std::string> files;
    // Collects every regular file by its path relative to dest, so folders alone do not count.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dest))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path());
            files[std::filesystem::relative(entry.path(), dest).string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    const std::map<std::string, std::string> expected = {
        {"ART/Splash.BMP", "patched splash"},
        {"data/x", "a file in the patch"},
        {"only.txt", "base only"},
        {"mod.txt", "mod mods/a.kvres"},
    };
    EXPECT_EQ(files, expected);
    // A second run keeps what is there.
    EXPECT_EQ(RunCli({"extract", Game(), dest}).ExitStatus, 0);
}

// The winning files go through the archive's extraction: the overwrite
// policy (by the stored time for "older"), a replaced file written anew
// (a hard link to the old one keeps the old bytes), --match and --flat.
struct TFolderExtractCase {
    const char* Name;
    // Inserted after -v and before the folder and destination operands.
    std::vector<std::string> Options;
    std::map<std::string, std::string> Expected;  // besides the hard link, which always keeps "kept old"
};

// Trace of the rows: the default keeps both files already in out/art and only writes
// doc/fresh.txt; older replaces old.txt, whose file time is before the entries' stored time, but
// keeps newer.txt, whose time is after it; art/o* selects old.txt alone, so fresh.txt is not
// written; flat writes the winners by bare name into out, leaving out/art untouched.
const TFolderExtractCase FolderExtractCases[] = {
    {"KeepsExistingFiles", {}, {{"art/old.txt", "kept old"}, {"art/newer.txt", "kept newer"}, {"doc/fresh.txt", "base fresh"}}},
    {"ReplacesAll", {"--overwrite=all"}, {{"art/old.txt", "patch old"}, {"art/newer.txt", "patch newer"}, {"doc/fresh.txt", "base fresh"}}},
    {"ReplacesOlder", {"--overwrite=older"}, {{"art/old.txt", "patch old"}, {"art/newer.txt", "kept newer"}, {"doc/fresh.txt", "base fresh"}}},
    {"Match", {"--overwrite=all", "--match=art/o*"}, {{"art/old.txt", "patch old"}, {"art/newer.txt", "kept newer"}}},
    {"Flat", {"--flat", "--jobs=1"}, {{"art/old.txt", "kept old"}, {"art/newer.txt", "kept newer"}, {"old.txt", "patch old"}, {"newer.txt", "patch newer"}, {"fresh.txt", "base fresh"}}},
};

// Lets gtest name a parameter by its Name in failure messages instead of dumping its bytes.
void PrintTo(const TFolderExtractCase& c, std::ostream* out) { *out << c.Name; }

class CliFolderExtract : public CliTest, public testing::WithParamInterface<TFolderExtractCase> {};

TEST_P(CliFolderExtract, WritesTheWinnersAsAnArchiveExtractionWould) {
    const uint64_t stored = FileTimeOf(2004, 5, 26, 12, 0, 0);
    std::filesystem::create_directories(PathOf("game"));
    TVornPlan base;
    base.Root.Add("art/old.txt", "base old").Time(stored);
    base.Root.Add("doc/fresh.txt", "base fresh").Time(stored);
    SaveArchive(base, "game/base.kvres");
    TVornPlan patch;
    patch.Header.Priority = PatchOne;
    patch.Root.Add("art/old.txt", "patch old").Time(stored);
    patch.Root.Add("art/newer.txt", "patch newer").Time(stored);
    SaveArchive(patch, "game/patch.kvres");
    const std::string dest = PathOf("out");
    // Pre-existing files in out/art give the overwrite policy something to keep or replace.
    std::filesystem::create_directories(dest + "/art");
    const std::pair<const char*, time_t> existing[] = {{"old", 946684800}, {"newer", 1262304000}};  // 2000, 2010
    for (const auto& [name, time] : existing) {
        const std::string path = dest + "/art/" + name + ".txt";
        std::ofstream(path) << "kept " << name;
        // Sets access and modification time alike; the test stops if that fails, since every row
        // depends on these times.
        const utimbuf times{time, time};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }
    // The link sits outside out, so the directory walk below never sees it; its contents are
    // checked after extraction.
    std::filesystem::create_hard_link(dest + "/art/old.txt", PathOf("link"));

    // -v produces the extracted lines that the last check looks for.
    std::vector<std::string> args{"extract", "-v"};
    args.insert(args.end(), GetParam().Options.begin(), GetParam().Options.end());
    args.insert(args.end(), {PathOf("game"), dest});
    const TCliResult r = RunCli(args);

    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dest))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path());
            files[std::filesystem::relative(entry.path(), dest).string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    EXPECT_EQ(files, GetParam().Expected) << r.Out;
    std::ifstream link(PathOf("link"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(link), {}), "kept old");
    EXPECT_NE(r.Out.find("extracted " + dest + "/"), std::string::npos) << r.Out;
}

// Instantiates one test per table row, named by the row's Name.
INSTANTIATE_TEST_SUITE_P(Table, CliFolderExtract, testing::ValuesIn(FolderExtractCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(CliGameTest, ListMatchAndCatPngTakeAFolder) {
    WriteInstallation();
    // --match=*.bmp selects ART/Splash.BMP despite the upper-case stored name, and a folder
    // operand works as a single archive does.
    const TCliResult list = RunCli({"list", "--json", "--match=*.bmp", Game()});
    EXPECT_EQ(list.ExitStatus, 0) << list.Err;
    EXPECT_NE(list.Out.find("\"path\":\"ART/Splash.BMP\""), std::string::npos) << list.Out;
    EXPECT_EQ(list.Out.find("only.txt"), std::string::npos) << list.Out;
    // The winning entry's message: the patch's splash is no picture.
    const TCliResult cat = RunCli({"cat", "--png", Game(), "art/splash.bmp"});
    EXPECT_EQ(cat.ExitStatus, 1);
    EXPECT_TRUE(cat.Out.empty());
    EXPECT_FALSE(cat.Err.empty());
}

// Adds a fifth archive whose one entry has a wrong stored CRC. Worked count of 8 entries tested:
// base's three files, the patch's two, one per mod and the broken one, so shadowed files are
// tested too.
TEST_F(CliGameTest, TestNamesEachDamagedEntryByArchiveAndPath) {
    WriteInstallation();
    TVornPlan broken;
    broken.Header.Priority = UserPriority;
    broken.Root.Add("maps/valley.map", "bytes").ForceCrc = 1;
    SaveArchive(broken, "game/mods/broken.kvres");
    const TCliResult r = RunCli({"test", Game()});
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Out,
              "mods/broken.kvres: maps/valley.map: CRC-32 differs from header\n"
              "5 archives, 0 left out; 8 entries tested, 1 failed\n");
    const TCliResult json = RunCli({"test", "--json", Game()});
    EXPECT_EQ(json.ExitStatus, 1);
    EXPECT_NE(json.Out.find("{\"path\":\"mods/broken.kvres\",\"tested\":1,\"failed\":1,\"failures\":["
                            "{\"path\":\"maps/valley.map\",\"message\":\"CRC-32 differs from header\"}]}"),
              std::string::npos)
        << json.Out;
    // The totals close the JSON; left_out is empty because every archive has a valid header.
    EXPECT_NE(json.Out.find("\"left_out\":[],\n \"tested\":8,\"failed\":1}\n"), std::string::npos) << json.Out;
}

// One diff run: its arguments with placeholders, the expected exit status and the expected
// standard output.
struct TDiffCase {
    const char* Name;
    std::vector<std::string> Args;  // "OLD" and "NEW" stand for the two archives
    int Exit;
    std::string Out;
};

class CliDiffTest : public CliTest, public ::testing::WithParamInterface<TDiffCase> {};

void PrintTo(const TDiffCase& c, std::ostream* out) { *out << c.Name; }

TEST_P(CliDiffTest, ExitStatusAndOutput) {
    TVornPlan oldPlan, newPlan;
    oldPlan.Root.Add("same.txt", "same");
    newPlan.Root.Add("Same.TXT", "same");
    oldPlan.Root.Add("edit.txt", "old");
    newPlan.Root.Add("edit.txt", "new!");
    oldPlan.Root.Add("gone.txt", "x");
    newPlan.Root.Add("born.txt", "x");
    // Equal size, no CRC recorded: only --verify can tell them apart.
    oldPlan.Root.Add("nocrc.bin", "aaaa").NoCrc();
    newPlan.Root.Add("nocrc.bin", "bbbb").NoCrc();
    const std::string oldPath = SaveArchive(oldPlan, "old.kvres");
    const std::string newPath = SaveArchive(newPlan, "new.kvres");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().Args)
        args.push_back(arg == "OLD" ? oldPath : arg == "NEW" ? newPath : arg == "MISSING" ? PathOf("none") : arg);
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.ExitStatus, GetParam().Exit) << r.Err;
    // An archive operand is named as given.
    std::string expected = GetParam().Out;
    for (const auto& [name, path] : {std::pair{"OLDNAME", oldPath}, std::pair{"NEWNAME", newPath}})
        for (size_t at; (at = expected.find(name)) != std::string::npos;) expected.replace(at, 7, path);
    EXPECT_EQ(r.Out, expected);
}

// Exit 0 means no difference, 1 differences, 2 an operand that cannot be read or is lacking, with
// nothing on standard output. Without --verify nocrc.bin counts as the same, giving 2 the same;
// with it, it moves to changed. Change lines come in the new archive's stored order, with the
// removal last.
const TDiffCase DiffCases[] = {
    {"NothingDiffers", {"diff", "OLD", "OLD"}, 0, "0 added, 0 removed, 0 changed, 4 the same\n"},
    {"Differs", {"diff", "OLD", "NEW"}, 1, "C edit.txt\nA born.txt\nR gone.txt\n1 added, 1 removed, 1 changed, 2 the same\n"},
    {"VerifyDecodes", {"diff", "--verify", "OLD", "NEW"}, 1,
     "C edit.txt\nA born.txt\nC nocrc.bin\nR gone.txt\n1 added, 1 removed, 2 changed, 1 the same\n"},
    {"Json", {"diff", "--json", "OLD", "NEW"}, 1,
     "{\"changes\":[\n"
     "  {\"path\":\"edit.txt\",\"status\":\"changed\","
     "\"old\":{\"type\":\"file\",\"size\":3,\"crc\":\"3F5DD4E5\",\"archive\":\"OLDNAME\"},"
     "\"new\":{\"type\":\"file\",\"size\":4,\"crc\":\"98B6A988\",\"archive\":\"NEWNAME\"}},\n"
     "  {\"path\":\"born.txt\",\"status\":\"added\","
     "\"new\":{\"type\":\"file\",\"size\":1,\"crc\":\"8CDC1683\",\"archive\":\"NEWNAME\"}},\n"
     "  {\"path\":\"gone.txt\",\"status\":\"removed\","
     "\"old\":{\"type\":\"file\",\"size\":1,\"crc\":\"8CDC1683\",\"archive\":\"OLDNAME\"}}\n"
     " ],\n"
     " \"added\":1,\"removed\":1,\"changed\":1,\"same\":2,\"verified\":false}\n"},
    {"MissingOperand", {"diff", "OLD", "MISSING"}, 2, ""},
    {"OneOperand", {"diff", "OLD"}, 2, ""},
};

INSTANTIATE_TEST_SUITE_P(Diff, CliDiffTest, ::testing::ValuesIn(DiffCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// The same folder with all archives valid diffs to 0, but a left-out file makes diff exit 2 and
// name the file and reason on standard error, where info exits 1.
TEST_F(CliGameTest, DiffOfFoldersIsTroubleWhenAFileIsLeftOut) {
    WriteInstallation();
    EXPECT_EQ(RunCli({"diff", Game(), Game()}).ExitStatus, 0);
    std::ofstream(PathOf("game/fake.kvres")) << std::string(1000, 'x');
    const TCliResult r = RunCli({"diff", Game(), Game()});
    EXPECT_EQ(r.ExitStatus, 2);
    EXPECT_NE(r.Err.find("fake.kvres: Unknown header!"), std::string::npos) << r.Err;
}

}  // namespace
