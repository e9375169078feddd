// What differs between two views: added, removed, changed, same.
#include "GameFixture.h"

#include "app/game/ViewDiff.h"

#include <map>

namespace {

TEST_F(GameFolderTest, DiffJudgesBySizeAndCrcAndKind) {
    TVornPlan oldPlan, newPlan;
    oldPlan.Root.Add("same.txt", "same");
    newPlan.Root.Add("SAME.TXT", "same");  // letter case alone is no change
    oldPlan.Root.Add("edit.txt", "old text");
    newPlan.Root.Add("edit.txt", "new text");
    oldPlan.Root.Add("gone/file.txt", "x");
    newPlan.Root.Add("born/file.txt", "x");
    oldPlan.Root.Add("kind", "a file");
    newPlan.Root.Add("kind/inside.txt", "now a folder");
    const std::string oldPath = Folder + "/old.kvres", newPath = Folder + "/new.kvres";
    BuildVorn(oldPlan).Save(oldPath);
    BuildVorn(newPlan).Save(newPath);

    const auto oldView = TLayeredView::OfFiles({oldPath});
    const auto newView = TLayeredView::OfFiles({newPath});
    std::map<std::string, TDiffKind> kinds;
    const TDiffCounts counts = DiffViews(*oldView, *newView, [&](const TDiffRow& row) {
        kinds[row.NewNode != TLayeredView::None ? newView->PathOf(row.NewNode) : oldView->PathOf(row.OldNode)] =
            row.Kind;
    });
    const std::map<std::string, TDiffKind> expected = {
        {"SAME.TXT", TDiffKind::Same},          {"edit.txt", TDiffKind::Changed},
        {"born/file.txt", TDiffKind::Added},    {"gone/file.txt", TDiffKind::Removed},
        {"kind", TDiffKind::Changed},           {"kind/inside.txt", TDiffKind::Added},
    };
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(counts.Same, 1u);
    EXPECT_EQ(counts.Changed, 2u);
    EXPECT_TRUE(counts.AnyDifference());

    const uint32_t same = newView->Find("same.txt");
    EXPECT_TRUE(SameContents(*oldView, oldView->Find("same.txt"), *newView, same));
}

}  // namespace
