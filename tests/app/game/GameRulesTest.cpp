// The game room's command rules as one table, and the texts its window rows
// and "Versions" listing are made of.
#include "GameFixture.h"

#include "app/game/GameRules.h"
#include "app/game/VersionRows.h"

namespace {

// One row of the rules table: a game status and the three command states expected for it;
// OnlyConflicts is expected true in every row, so it has no column.
struct TRuleCase {
    const char* Name;
    TGameStatus Status;
    bool OpenGameFolder, Versions, VersionsShown;
};

TEST(GameRulesTest, Table) {
    // The status fields are given in declaration order, and {} sets them all to zero or false.
    // Across these rows, OpenGameFolder is expected false exactly where the first field is true,
    // Versions true exactly where the third field is 1, and VersionsShown true exactly where the
    // second field is true.
    const TRuleCase cases[] = {
        {"nothing listed", {}, true, false, false},
        {"scanning the first folder", {true, false, 0, true}, false, false, false},
        {"layered folder, no row", {false, true, 0, true}, true, false, true},
        {"one layered row", {false, true, 1, true}, true, true, true},
        {"two layered rows", {false, true, 2, true}, true, false, true},
        {"one row while a run is under way", {false, true, 1, false}, true, true, true},
        {"rescanning beside a listed view", {true, true, 1, true}, false, true, true},
    };
    for (const TRuleCase& c : cases) {
        const TGameCommandStates s = GameCommandRules(c.Status);
        EXPECT_EQ(s.OpenGameFolder, c.OpenGameFolder) << c.Name;
        EXPECT_TRUE(s.OnlyConflicts) << c.Name;
        EXPECT_EQ(s.Versions, c.Versions) << c.Name;
        EXPECT_EQ(s.VersionsShown, c.VersionsShown) << c.Name;
    }
}

TEST_F(GameFolderTest, VersionRowsNameEveryVersionAndCompareWithTheWinner) {
    // Both patches share Priority(Patch, 2), and patch2 stores the name as A.TXT, which is the
    // same path as a.txt ignoring letter case; only.txt exists in base alone.
    Write({"base.kvres", Priority(Factory, 1), {"art/", "art/a.txt", "art/b.txt", "only.txt"}});
    Write({"patch1.kvres", Priority(Patch, 2), {"art/", "art/a.txt"}});
    Write({"patch2.kvres", Priority(Patch, 2), {"art/", "art/A.TXT"}});
    const auto view = TLayeredView::OfFolder(Folder);

    const uint32_t a = view->Find("art/a.txt");
    // Rows come winner first; the equal patches are ordered by path, so patch1 precedes patch2,
    // and base, at lower priority, comes last.
    const std::vector<TVersionRow> rows = VersionRows(*view, a, Folder);
    ASSERT_EQ(rows.size(), 3u);
    // Equal patches: by path, marked as a tie; every body differs ("... of NAME").
    EXPECT_EQ(rows[0].Archive, "patch1.kvres");
    EXPECT_TRUE(rows[0].Winner);
    EXPECT_TRUE(rows[0].Tied);
    EXPECT_EQ(rows[1].Archive, "patch2.kvres");
    EXPECT_FALSE(rows[1].SameAsWinner);
    EXPECT_EQ(rows[2].Archive, "base.kvres");
    EXPECT_EQ(rows[2].Priority.empty(), false);
    EXPECT_NE(rows[0].Priority, rows[2].Priority);
    // The "(tie)" suffix appears only when the winner was decided by path; only.txt has a single
    // version and gets the bare archive name.
    EXPECT_EQ(WinnerArchiveText(*view, a, Folder), "patch1.kvres (tie)");
    EXPECT_EQ(WinnerArchiveText(*view, view->Find("only.txt"), Folder), "base.kvres");

    // Only the conflicting file and the folders above it are marked.
    const std::vector<bool> conflicts = ConflictsBelow(*view);
    EXPECT_TRUE(conflicts[a]);
    EXPECT_TRUE(conflicts[view->Find("art")]);
    EXPECT_FALSE(conflicts[view->Find("art/b.txt")]);
    EXPECT_FALSE(conflicts[view->Find("only.txt")]);
}

}  // namespace
