// Which way a drag takes: quick, fitting selections are extracted at its
// start, the rest go through the mount; counting stops once the answer is known.
#include "ExtractTestSupport.h"

#include "app/extract/DragOutWay.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t MiB = 1 << 20;
constexpr uint64_t GiB = 1 << 30;

TEST(DragOutWay, QuickSelectionsThatFitAreExtracted) {
    // One second per 100 files or per 100 MB, at most 2 s, half the free space.
    const TDragWayRule rule{0.01, 100e6, 2, 0.5};
    struct Case {
        const char* what;
        TSelectionSize size;
        uint64_t free;
        bool extract;
    };
    const Case cases[] = {
        {"nothing", {0, 0}, 0, true},
        {"few small files", {100, 50 * MiB}, 10 * GiB, true},
        {"too many files", {201, 0}, 10 * GiB, false},
        {"too many bytes", {1, 201'000'000}, 10 * GiB, false},
        {"files and bytes together", {100, 100'000'001}, 10 * GiB, false},
        {"more than half the free space", {1, 51 * MiB}, 100 * MiB, false},
        {"half the free space", {1, 50 * MiB}, 100 * MiB, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtractAtDragStart(c.size, c.free, rule), c.extract) << c.what;
}

// The cases docs/features.md names.
TEST(DragOutWay, TheDefaultRuleExtractsManySmallFilesAndAGibibyteButMountsMore) {
    EXPECT_TRUE(ExtractAtDragStart({20000, 160 * MiB}, 50 * GiB));
    EXPECT_TRUE(ExtractAtDragStart({1, GiB}, 50 * GiB));
    EXPECT_FALSE(ExtractAtDragStart({1, 2 * GiB}, 50 * GiB));
    EXPECT_FALSE(ExtractAtDragStart({60000, 0}, 50 * GiB));
    EXPECT_FALSE(ExtractAtDragStart({1, GiB}, GiB));
}

TEST(DragOutWay, SelectionSizeCountsFoldersAndStopsOnceDecided) {
    TVornPlan plan;
    for (int i = 0; i < 30; ++i) plan.Root.Add("d/sub/f" + std::to_string(i), std::string(10, 'x'));
    plan.Root.AddFile("top", "1234");
    TExtractScene scene(plan);
    const TVornFile& archive = scene.Archive();
    const std::vector<uint32_t> entries{scene.Offset("d"), scene.Offset("top")};

    const TSelectionSize whole = SelectionSize(archive, entries, GiB);
    EXPECT_EQ(whole.Files, 31u);
    EXPECT_EQ(whole.Bytes, 304u);
    // Ten files at most: the count stops at the eleventh.
    const TDragWayRule tenFiles{0.1, 1e12, 1.05, 0.5};
    const TSelectionSize stopped = SelectionSize(archive, entries, GiB, tenFiles);
    EXPECT_EQ(stopped.Files, 11u);
    EXPECT_FALSE(ExtractAtDragStart(stopped, GiB, tenFiles));
}

}  // namespace
