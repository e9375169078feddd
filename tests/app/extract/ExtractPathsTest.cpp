// Where a run writes: base folders for every folder-name option and scope,
// which rows are taken, stored times, status texts and progress.
#include "ExtractTestSupport.h"

#include "app/formats/FormatRegistry.h"
#include "archive/VornError.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TFiles = std::map<std::string, std::string>;

// The current folder F lies in the top-level folder A.
TVornPlan NestedPlan(const std::string& rootName = "") {
    // Four files across three folder levels, so each folder-name option and scope yields a
    // different set of paths below the destination.
    TVornPlan plan;
    // An empty root name adds no folder; the NamedRoot rows pass a name, and that name then leads
    // every full path.
    plan.Root.Name = rootName;
    plan.Root.Add("A/F/x", "x");
    plan.Root.Add("A/F/G/y", "y");
    plan.Root.Add("A/z", "z");
    plan.Root.Add("top", "top");
    return plan;
}

// One row of the table: the options, the folder the listing shows, the rows selected in it, and
// the exact files (relative path to contents) the destination must hold afterwards.
struct TPathCase {
    const char* Name;
    TFolderNames FolderNames;
    TExtractScope Scope;
    const char* Folder;
    std::vector<std::string> Selected;
    TFiles Expected;
    // Defaults to an unnamed root so most rows can leave it out.
    const char* RootName = "";
};

class BasePath : public testing::TestWithParam<TPathCase> {};

TEST_P(BasePath, WritesFilesWhereTheOptionsSay) {
    const TPathCase& c = GetParam();
    TExtractScene scene(NestedPlan(c.RootName));
    TScriptedClient client;
    ExtractOptions options{c.FolderNames, opAsk, c.Scope};

    // A trailing separator on the destination must not double up.
    scene.Extract(client, options, scene.Source(c.Folder, c.Selected), scene.Dest() + "/");

    // The whole destination tree is compared, so a stray extra file fails the case as surely as a
    // missing one.
    EXPECT_EQ(TreeContents(scene.Dest()), c.Expected);
    EXPECT_TRUE(client.Failures.empty());
    // Every reported path is checked as well as the files, because a doubled separator would still
    // resolve to the same file on disk and only show up in the names.
    for (const auto& [path, outcome] : client.Finished)
        EXPECT_FALSE(path.contains("//")) << path.toStdString();
}

// With folder A/F, fnRelative and esCurrentDir write F/x and F/G/y, so paths start at the current
// folder's own name, while selecting G gives G/y. fnNone drops every folder, so x and y land side
// by side. fnFull keeps the archive path, led by the root name when there is one.
const TPathCase PathCases[] = {
    {"FullSelectedFile", fnFull, esSelected, "A/F", {"A/F/x"}, {{"A/F/x", "x"}}},
    {"FullCurrentDir", fnFull, esCurrentDir, "A/F", {}, {{"A/F/x", "x"}, {"A/F/G/y", "y"}}},
    {"FullAll", fnFull, esAll, "A/F", {}, {{"A/F/x", "x"}, {"A/F/G/y", "y"}, {"A/z", "z"}, {"top", "top"}}},
    {"FullSelectedFolder", fnFull, esSelected, "A/F", {"A/F/G"}, {{"A/F/G/y", "y"}}},
    {"FullSelectedAtRoot",
     fnFull,
     esSelected,
     "",
     {"top", "A"},
     {{"top", "top"}, {"A/F/x", "x"}, {"A/F/G/y", "y"}, {"A/z", "z"}}},
    {"NoneCurrentDir", fnNone, esCurrentDir, "A/F", {}, {{"x", "x"}, {"y", "y"}}},
    {"NoneSelectedFolder", fnNone, esSelected, "A", {"A/F"}, {{"x", "x"}, {"y", "y"}}},
    {"RelativeSelectedFolder", fnRelative, esSelected, "A/F", {"A/F/G"}, {{"G/y", "y"}}},
    {"RelativeCurrentDir", fnRelative, esCurrentDir, "A/F", {}, {{"F/x", "x"}, {"F/G/y", "y"}}},
    {"SelectedWithoutSelectionIsAll",
     fnFull,
     esSelected,
     "A/F",
     {},
     {{"A/F/x", "x"}, {"A/F/G/y", "y"}, {"A/z", "z"}, {"top", "top"}}},
    {"NamedRootFullSelected", fnFull, esSelected, "A/F", {"A/F/x"}, {{"data/A/F/x", "x"}}, "data"},
    {"NamedRootFullAll",
     fnFull,
     esAll,
     "A",
     {},
     {{"data/A/F/x", "x"}, {"data/A/F/G/y", "y"}, {"data/A/z", "z"}, {"data/top", "top"}},
     "data"},
    {"NamedRootRelativeSelected", fnRelative, esSelected, "A/F", {"A/F/x"}, {{"x", "x"}}, "data"},
};

// The row's Name becomes the parameter part of each test's name.
INSTANTIATE_TEST_SUITE_P(Table, BasePath, testing::ValuesIn(PathCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ExtractRows, NeverExtractedRowsAreLeftOut) {
    TExtractScene scene(NestedPlan());
    // Selects top and A at the root; index 1 is A, the second selected row.
    TExtractSource source = scene.Source("", {"top", "A"});
    // Marking A as never extracted drops it with all the files below it, so only top is written.
    source.SelectedRows[1].IconIndex = ListIconIndex::NeverExtracted;
    TScriptedClient client;
    ExtractOptions options{fnFull, opAsk, esSelected};

    scene.Extract(client, options, source);

    EXPECT_EQ(TreeContents(scene.Dest()), (TFiles{{"top", "top"}}));
}

TEST(ExtractRows, AnEmptyFileListWritesNothingForAnyScope) {
    TVornPlan plan = NestedPlan();
    plan.Root.Dir("A/empty");
    TExtractScene scene(plan);
    // Every scope runs against the same scene, and the destination must still not exist
    // afterwards: a run with nothing to write creates no folder either.
    for (TExtractScope scope : {esAll, esCurrentDir, esSelected}) {
        TScriptedClient client;
        ExtractOptions options{fnFull, opAsk, scope};
        scene.Extract(client, options, scene.Source("A/empty"));
        // Streaming the scope tells which of the three failed.
        EXPECT_FALSE(QDir(scene.Dest()).exists()) << scope;
    }
}

TEST(ExtractRows, MissingDestinationIsCreatedWithItsParents) {
    TExtractScene scene(NestedPlan());
    TScriptedClient client;
    ExtractOptions options{fnNone, opAsk, esSelected};
    // Two levels that do not exist before the run.
    const QString destination = scene.Dest() + "/new/deeper";

    scene.Extract(client, options, scene.Source("", {"top"}), destination);

    EXPECT_EQ(ReadText(destination + "/top"), "top");
}

// Folders of the archive are made even when they hold no files.
TEST(ExtractRows, EmptyFoldersAreCreated) {
    TVornPlan plan;
    // A folder holding no files at all; esAll must still create both of its levels.
    plan.Root.Dir("a/b");
    TExtractScene scene(plan);
    TScriptedClient client;
    ExtractOptions options{fnFull, opAsk, esAll};

    scene.Extract(client, options, scene.Source(""));

    EXPECT_TRUE(QDir(scene.Dest() + "/a/b").exists());
}

// Written files carry the stored wall-clock time as local time, odd seconds
// rounded down. The test runs in a zone away from UTC (see CMakeLists.txt).
TEST(ExtractTimes, StoredTimeBecomesTheLocalLastWriteTime) {
    TVornPlan plan;
    // 31 seconds is odd, so the expected time is 30, the two-second step of the DOS time.
    plan.Root.AddFile("summer", "s").Time(FileTimeOf(2004, 7, 1, 13, 45, 31));
    plan.Root.AddFile("winter", "w").Time(FileTimeOf(1999, 12, 31, 23, 59, 58));
    // 1970 lies before the DOS range, so this stored time is not applied.
    plan.Root.AddFile("undated", "u").Time(FileTimeOf(1970, 1, 1, 0, 0, 0));
    TExtractScene scene(plan);
    TScriptedClient client;
    ExtractOptions options{fnFull, opAsk, esAll};
    // Read before the run: the undated file's time must be no earlier, which shows it keeps the
    // time it was written at.
    const int64_t before = QDateTime::currentSecsSinceEpoch();

    scene.Extract(client, options, scene.Source(""));

    EXPECT_EQ(ModifiedSeconds(scene.Dest() + "/summer"), LocalSeconds(2004, 7, 1, 13, 45, 30));
    EXPECT_EQ(ModifiedSeconds(scene.Dest() + "/winter"), LocalSeconds(1999, 12, 31, 23, 59, 58));
    // Outside the DOS range the file keeps the time it was written at.
    EXPECT_GE(ModifiedSeconds(scene.Dest() + "/undated"), before);
}

TEST(ExtractReports, StatusTextAndProgressFollowTheRun) {
    TVornPlan plan;
    // Three files of 1, 2 and 3 bytes, 6 in total; two of them sit in folder d.
    plan.Root.Add("d/one", "1");
    plan.Root.Add("d/two", "22");
    plan.Root.AddFile("three", "333");
    TExtractScene scene(plan);
    TScriptedClient client;
    ExtractOptions options{fnFull, opAsk, esAll};

    scene.Extract(client, options, scene.Source(""));

    // The status text names only the entry, not its folder: d/one shows as Extracting one.
    EXPECT_EQ(client.StatusTexts,
              (std::vector<QString>{"Extracting one", "Extracting two", "Extracting three"}));
    ASSERT_FALSE(client.Progress.empty());
    const TExtractProgress& last = client.Progress.back();
    EXPECT_EQ(last.EntriesTotal, 3u);
    EXPECT_EQ(last.BytesTotal, 6u);
    EXPECT_EQ(last.EntriesDone, 3u);
    EXPECT_EQ(last.BytesDone, 6u);
    // The first report comes before any entry is done but already carries the totals.
    EXPECT_EQ(client.Progress.front().EntriesDone, 0u);
    EXPECT_EQ(client.Progress.front().EntriesTotal, 3u);
}

// A file too large to decode ahead reports the bytes written inside it, so
// that progress moves before it completes; its count is done only after it.
TEST(ExtractReports, ProgressMovesInsideALargeFile) {
    // This is 3 MiB more than the decoder holds ahead, so the file is written while it is still
    // being decoded.
    const uint32_t large = TDecodeAhead::HeldEntryLimit + (3 << 20);
    std::string bytes(large, 'x');
    // Every 4096th byte takes a letter cycling from a to z, so the data is not a single repeated
    // byte.
    for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = char('a' + i / 4096 % 26);
    TVornPlan plan;
    plan.Root.AddFile("small", "12");
    // Compressed at zlib level 1, so decoded bytes arrive in steps rather than all at once.
    plan.Root.AddFile("large", bytes).Zlib(1);
    TExtractScene scene(plan);
    TScriptedClient client;
    ExtractOptions options{fnFull, opAsk, esAll};

    scene.Extract(client, options, scene.Source(""));

    std::vector<uint64_t> inside;
    // Keeps the reports made after the small file is done (one entry, its 2 bytes) but before the
    // large one counts as done.
    for (const TExtractProgress& p : client.Progress)
        if (p.EntriesDone == 1 && p.BytesDone > 2) inside.push_back(p.BytesDone);
    // Needs at least two such reports, rising and never past the final total of 2 + large.
    ASSERT_GE(inside.size(), 2u);
    EXPECT_LT(inside.front(), 2u + large);
    EXPECT_TRUE(std::is_sorted(inside.begin(), inside.end()));
    EXPECT_LE(inside.back(), 2u + large);
    EXPECT_EQ(client.Progress.back().BytesDone, 2u + large);
    EXPECT_EQ(client.Progress.back().EntriesDone, 2u);
}

TEST(ExtractReports, CancelStopsAfterTheCurrentEntry) {
    TVornPlan plan;
    plan.Root.AddFile("a", "a");
    plan.Root.AddFile("b", "b");
    plan.Root.AddFile("c", "c");
    TExtractScene scene(plan);
    TScriptedClient client;
    // The client cancels once one entry has finished, so a is written while b and c are not.
    client.CancelAfterFinished = 1;
    ExtractOptions options{fnFull, opAsk, esAll};

    const TExtractSummary summary = scene.Extract(client, options, scene.Source(""));

    EXPECT_TRUE(summary.Cancelled);
    EXPECT_EQ(TreeContents(scene.Dest()), (TFiles{{"a", "a"}}));
}

}  // namespace
