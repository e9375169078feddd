// Find over a whole archive: every folder from the root, results with their
// folder, batches, damaged trees and cancellation.
#include "AppTestUtil.h"
#include "GameTree.h"

#include "app/find/ArchiveSearch.h"
#include "archive/VornFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// "folder\name" of every result, in delivery order, with the batch sizes.
struct TCollected {
    // Each path is the folder path, a backslash, then the name. Root entries get no prefix.
    std::vector<std::string> Paths;
    std::vector<size_t> BatchSizes;
    // A folder arrives only with the first batch that needs it, so an entry's index points into
    // this list, accumulated over all batches.
    std::vector<TFoundFolder> Folders;  // as numbered over all batches
    TFindSummary Summary;
};

TCollected Search(const TVornFile& vorn, const QString& pattern, const TFindBatchSizes& sizes = {},
                  std::atomic<bool>* cancel = nullptr, size_t cancelAfterBatches = 0) {
    // Without a caller flag, the search gets a flag that stays false and runs to the end.
    std::atomic<bool> never{false};
    std::atomic<bool>& flag = cancel ? *cancel : never;
    TCollected out;
    out.Summary = SearchArchive(
        vorn, TFindPattern(pattern),
        [&](TFindBatch&& batch) {
            out.Folders.insert(out.Folders.end(), batch.Folders.begin(), batch.Folders.end());
            for (const TFoundEntry& entry : batch.Entries) {
                // Checks that the folder index was delivered in this batch or an earlier one
                // before at() uses it.
                EXPECT_LT(entry.Folder, out.Folders.size());  // sent with this batch or before
                const QString folder = out.Folders.at(entry.Folder).Path;
                out.Paths.push_back((folder.isEmpty() ? QString() : folder + "\\").toStdString() +
                                    vorn.GetName(entry.Offset));
            }
            out.BatchSizes.push_back(batch.Entries.size());
            // Sets the flag inside the callback after the chosen batch. A count of 0 never matches
            // after a push, so a flag that is already true stops the search by itself.
            if (cancel && out.BatchSizes.size() == cancelAfterBatches) cancel->store(true);
        },
        flag, sizes);
    return out;
}

}  // namespace

TEST(ArchiveSearch, FindsFilesAndFoldersInEveryFolderWithTheirFolderPaths) {
    TTempFolder temp;
    const TBuiltVorn built = BuildVorn(GameTree());
    const QString path = temp.Path("game.kvres");
    built.Save(path.toStdString());
    const auto vorn = OpenSaved(path);

    // Matching is case-insensitive: GRASS finds four lower-case names among the 10 entries
    // searched.
    const TCollected found = Search(*vorn, QStringLiteral("GRASS"));
    EXPECT_EQ(found.Paths, (std::vector<std::string>{"art\\grass.raw", "maps\\grass.map",
                                                     "maps\\deep\\grass2.raw", "grassland"}));
    EXPECT_EQ(found.Summary.Matches, 4u);
    EXPECT_EQ(found.Summary.EntriesSearched, 10u);
    EXPECT_FALSE(found.Summary.Cancelled);
    EXPECT_TRUE(found.Summary.Damage.empty());

    // Each folder holding results is sent once, by offset and path.
    const TCollected raw = Search(*vorn, QStringLiteral("*.raw"));
    // Only folders that hold results are sent, so *.raw sends two.
    ASSERT_EQ(raw.Folders.size(), 2u);
    EXPECT_EQ(raw.Folders[0].Offset, built.OffsetOf("art"));
    EXPECT_EQ(raw.Folders[1].Offset, built.OffsetOf("maps/deep"));
    EXPECT_EQ(raw.Folders[1].Path, QString("maps\\deep"));
    const TCollected roots = Search(*vorn, QStringLiteral("r"));
    // The root is sent by its offset with an empty path.
    EXPECT_EQ(roots.Folders.front().Offset, vorn->GetRootOffset());
    EXPECT_EQ(roots.Folders.front().Path, QString());

    // A separator makes the pattern match the path. maps/ therefore finds the entries inside maps
    // and the folder maps\deep itself.
    EXPECT_EQ(Search(*vorn, QStringLiteral("maps/")).Paths,
              (std::vector<std::string>{"maps\\grass.map", "maps\\deep", "maps\\deep\\grass2.raw"}));
    // A leading backslash anchors the pattern at the root, so only the root's readme.txt matches.
    EXPECT_EQ(Search(*vorn, QStringLiteral("\\readme.txt")).Paths, (std::vector<std::string>{"readme.txt"}));
    EXPECT_TRUE(Search(*vorn, QStringLiteral("nothing")).Paths.empty());
}

TEST(ArchiveSearch, DeliversAFirstScreenThenLargerBatchesWithEveryRowOnce) {
    TTempFolder temp;
    const auto vorn = OpenSaved(temp.Save("many.kvres", SpreadFiles(250, 3, "f", "n")));

    TFindBatchSizes sizes;
    sizes.FirstRows = 10;
    sizes.Rows = 100;
    // A one-hour interval keeps the clock from closing a batch early. So 250 matches split into a
    // first batch of 10, then batches of 100, 100 and the remaining 40.
    sizes.Interval = std::chrono::hours(1);
    const TCollected found = Search(*vorn, QStringLiteral("n"), sizes);
    EXPECT_EQ(found.BatchSizes, (std::vector<size_t>{10, 100, 100, 40}));
    EXPECT_EQ(found.Folders.size(), 3u);  // each sent once, later batches name them by number
    ASSERT_EQ(found.Paths.size(), 250u);
    EXPECT_EQ(found.Summary.Matches, 250u);
    EXPECT_EQ(found.Paths.front(), "f0\\n0");
    EXPECT_EQ(found.Paths.back(), "f2\\n248");
}

TEST(ArchiveSearch, DamagedFoldersAndLoopsAreSteppedOverAndTheSoundEntriesFound) {
    TVornPlan plan;
    plan.Root.Add("a/b/keep.txt", "");
    // a/b lists its parent a and the root as children, so walking it meets two loops.
    plan.Root.Dir("a/b").ForceChildPaths = std::vector<std::string>{"a", "a/b/keep.txt", ""};
    plan.Root.AddDir("broken").ForceChildCount = 0x40000000;
    plan.Root.Dir("outside").ForceChildOffsets = std::vector<uint32_t>{0xFFFFFF00u};
    plan.Root.Add("z/keep2.txt", "");
    // z lists a/b, which is also reached through a, so that folder is listed twice.
    plan.Root.Dir("z").ForceChildPaths = std::vector<std::string>{"z/keep2.txt", "a/b"};
    TTempFolder temp;
    const auto vorn = OpenSaved(temp.Save("damaged.kvres", plan));

    const TCollected found = Search(*vorn, QStringLiteral("keep"));
    // Despite the damage, both sound keep files are still found.
    EXPECT_EQ(found.Paths, (std::vector<std::string>{"a\\b\\keep.txt", "z\\keep2.txt"}));
    ASSERT_EQ(found.Summary.Damage.size(), 5u);
    // The two loops under a\b are reported first, and the folder reached again through z is
    // reported last.
    EXPECT_EQ(found.Summary.Damage[0], "Error in directory structure! (Loop at \\a\\b\\a)");
    EXPECT_EQ(found.Summary.Damage[1], "Error in directory structure! (Loop at \\a\\b\\)");
    EXPECT_EQ(found.Summary.Damage[4], "Error in directory structure! (\\z\\b is listed twice)");
}

TEST(ArchiveSearch, CancellingStopsBeforeTheNextBatch) {
    TTempFolder temp;
    const auto vorn = OpenSaved(temp.Save("cancel.kvres", SpreadFiles(5000, 7, "d", "e")));
    TFindBatchSizes sizes;
    sizes.FirstRows = 64;
    sizes.Rows = 64;

    std::atomic<bool> cancel{false};
    const TCollected once = Search(*vorn, QStringLiteral("e"), sizes, &cancel, 1);
    // Cancelling inside the first batch's callback means no second batch is delivered.
    EXPECT_EQ(once.BatchSizes, (std::vector<size_t>{64}));
    EXPECT_TRUE(once.Summary.Cancelled);
    // Stopping short of 5007 entries searched shows the walk ended early.
    EXPECT_LT(once.Summary.EntriesSearched, 5007u);

    std::atomic<bool> already{true};
    // A flag that is set before the search starts delivers nothing but still reports Cancelled.
    const TCollected none = Search(*vorn, QStringLiteral("e"), sizes, &already);
    EXPECT_TRUE(none.BatchSizes.empty());
    EXPECT_TRUE(none.Summary.Cancelled);
}
