// What differs between two views, and between two archives walked folder by
// folder: the same verdicts either way.
#include "GameFixture.h"

#include "app/game/ViewDiff.h"
#include "archive/VornError.h"

#include <map>

namespace {

using TVerdicts = std::map<std::string, TDiffKind>;

// Both routes, views and raw archives, must give the same verdict for each path, with the path
// spelled as the new side stores it.
TEST_F(GameFolderTest, DiffJudgesBySizeAndCrcAndKindAlikeForViewsAndArchives) {
    TVornPlan oldPlan, newPlan;
    oldPlan.Root.Add("same.txt", "same");
    // Letter case alone is no change, and the row is keyed by the new side's spelling, SAME.TXT.
    newPlan.Root.Add("SAME.TXT", "same");  // letter case alone is no change
    oldPlan.Root.Add("edit.txt", "old text");
    newPlan.Root.Add("edit.txt", "new text");
    oldPlan.Root.Add("gone/file.txt", "x");
    newPlan.Root.Add("born/file.txt", "x");
    // A file that became a folder is Changed under its own name, with what lies inside reported as
    // Added; folder to file, below, gives Changed plus Removed.
    oldPlan.Root.Add("kind", "a file");
    newPlan.Root.Add("kind/inside.txt", "now a folder");
    oldPlan.Root.Add("back/deep/was.txt", "a folder");
    newPlan.Root.Add("back", "now a file");
    // Without stored CRCs and with equal sizes (4 bytes each), the verdict is Same even though the
    // bytes differ; SameContents reads the actual bytes and finds the difference.
    oldPlan.Root.Add("nocrc.bin", "aaaa").NoCrc();
    newPlan.Root.Add("nocrc.bin", "bbbb").NoCrc();
    const std::string oldPath = Folder + "/old.kvres", newPath = Folder + "/new.kvres";
    BuildVorn(oldPlan).Save(oldPath);
    BuildVorn(newPlan).Save(newPath);
    const TVerdicts expected = {
        {"SAME.TXT", TDiffKind::Same},       {"edit.txt", TDiffKind::Changed},
        {"born/file.txt", TDiffKind::Added}, {"gone/file.txt", TDiffKind::Removed},
        {"kind", TDiffKind::Changed},        {"kind/inside.txt", TDiffKind::Added},
        {"back", TDiffKind::Changed},        {"back/deep/was.txt", TDiffKind::Removed},
        {"nocrc.bin", TDiffKind::Same},
    };

    const auto oldView = TLayeredView::OfFiles({oldPath});
    const auto newView = TLayeredView::OfFiles({newPath});
    TVerdicts fromViews;
    bool nocrcDiffers = false;
    const TDiffCounts counts = DiffViews(*oldView, *newView, [&](const TDiffRow& row) {
        fromViews[row.Path] = row.Kind;
        if (row.Path == "nocrc.bin") nocrcDiffers = !SameContents(row.Old, row.New);
    });
    EXPECT_EQ(fromViews, expected);
    // Same counts SAME.TXT and nocrc.bin (2); Changed counts edit.txt, kind and back (3).
    EXPECT_EQ(counts.Same, 2u);
    EXPECT_EQ(counts.Changed, 3u);
    EXPECT_TRUE(nocrcDiffers);

    const auto oldVorn = TVornFile::Open(oldPath);
    const auto newVorn = TVornFile::Open(newPath);
    TVerdicts fromArchives;
    DiffArchives(*oldVorn, *newVorn, [&](const TDiffRow& row) { fromArchives[row.Path] = row.Kind; });
    EXPECT_EQ(fromArchives, expected);
}

TEST_F(GameFolderTest, ArchiveDiffHandsNamesHeldTwiceToTheViewsAndStopsAtLoops) {
    TVornPlan twice, loop, plain;
    twice.Root.Add("dir/Name.txt", "1");
    twice.Root.Add("dir/NAME.TXT", "2");
    loop.Root.Add("a/b/c.txt", "c");
    loop.Root.Dir("a/b").ForceChildPaths = std::vector<std::string>{"a"};
    plain.Root.Add("a/b/c.txt", "c");
    // Builds each plan, saves it into the folder, then opens it back from disk.
    const auto open = [&](const TVornPlan& plan, const std::string& name) {
        BuildVorn(plan).Save(Folder + "/" + name);
        return TVornFile::Open(Folder + "/" + name);
    };
    const auto twiceVorn = open(twice, "twice.kvres");
    const auto loopVorn = open(loop, "loop.kvres");
    const auto plainVorn = open(plain, "plain.kvres");
    const auto ignore = [](const TDiffRow&) {};
    // Two names that differ only in letter case in one folder make the archive diff throw
    // ENeedsLayeredView instead of picking one.
    EXPECT_THROW(DiffArchives(*plainVorn, *twiceVorn, ignore), ENeedsLayeredView);
    try {
        // The loop must end the walk with an EVornError carrying the loop path; returning normally
        // means the loop was walked, and ADD_FAILURE records that.
        DiffArchives(*plainVorn, *loopVorn, ignore);
        ADD_FAILURE() << "the loop was walked";
    } catch (const EVornError& error) {
        EXPECT_STREQ(error.what(), "Error in directory structure! (Loop at \\a\\b\\a)");
    }
}

}  // namespace
