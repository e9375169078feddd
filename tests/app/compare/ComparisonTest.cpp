// Comparing two nodes: the same verdicts whichever side is an archive and
// whichever a layered view, letter case alone no difference, each side's
// entry readable; a damaged side named in one message; cancelling.
#include "GameFixture.h"

#include "app/compare/Comparison.h"

#include <fstream>
#include <map>

namespace {

using TVerdicts = std::map<std::string, TDiffKind>;

// Uses the size ReadFileData returns, not the size of the buffer, to build the entry's bytes.
std::string Bytes(const TDiffSide& side) {
    TDataBuffer data;
    const uint32_t size = side.Vorn->ReadFileData(side.Offset, data);
    return std::string(reinterpret_cast<const char*>(data.Data.get()), size);
}

class ComparisonTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        TVornPlan old, base, patch, flat;
        old.Root.Add("same.txt", "s");
        old.Root.Add("edit.txt", "v1");
        old.Root.Add("gone.txt", "g");
        // "Dir/Case.txt" here and "dir/case.txt" on the new side differ only in case and must
        // count as the same file.
        old.Root.Add("Dir/Case.txt", "c");
        // The new side as a game folder: the patch's edit.txt wins.
        base.Header.Priority = Priority(Factory, 1);
        base.Root.Add("SAME.TXT", "s");
        base.Root.Add("edit.txt", "v1");
        base.Root.Add("dir/case.txt", "c");
        patch.Header.Priority = Priority(Patch, 1);
        patch.Root.Add("edit.txt", "v2");
        patch.Root.Add("born.txt", "b");
        // The same winners in one archive.
        flat.Root.Add("SAME.TXT", "s");
        flat.Root.Add("edit.txt", "v2");
        flat.Root.Add("born.txt", "b");
        flat.Root.Add("dir/case.txt", "c");
        OldPath = Save("old.kvres", old);
        FlatPath = Save("flat.kvres", flat);
        BasePath = Save("game/base.kvres", base);
        PatchPath = Save("game/patch.kvres", patch);
    }

    std::string Save(const std::string& name, const TVornPlan& plan) {
        const std::string path = Folder + "/" + name;
        // Parent folders are created so that names such as "game/base.kvres" can be saved.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        BuildVorn(plan).Save(path);
        return path;
    }

    // A null view marks a plain archive. The test below tells the two kinds apart by View !=
    // nullptr.
    static TCompareOperand Archive(const std::string& path) { return {path, path, nullptr}; }
    static TCompareOperand Layered(std::vector<std::string> files) {
        return {"game", "", TLayeredView::OfFiles(std::move(files))};
    }

    std::string OldPath, FlatPath, BasePath, PatchPath;
    // Never set, so no comparison here is cancelled.
    std::atomic<bool> NoCancel{false};
};

TEST_F(ComparisonTest, EveryPairingOfArchiveAndLayeredViewGivesTheSameDifferences) {
    const TVerdicts expected = {{"edit.txt", TDiffKind::Changed},
                                {"gone.txt", TDiffKind::Removed},
                                {"born.txt", TDiffKind::Added}};
    const struct {
        const char* Name;
        TCompareOperand Old, New;
    } pairings[] = {
        {"archive/archive", Archive(OldPath), Archive(FlatPath)},
        {"archive/layered", Archive(OldPath), Layered({BasePath, PatchPath})},
        {"layered/layered", Layered({OldPath}), Layered({BasePath, PatchPath})},
        {"layered/archive", Layered({OldPath}), Archive(FlatPath)},
    };
    for (const auto& pairing : pairings) {
        SCOPED_TRACE(pairing.Name);
        const std::unique_ptr<TComparison> result = Compare(pairing.Old, pairing.New, NoCancel);
        TVerdicts verdicts;
        for (size_t row = 0; row < result->Count(); ++row) {
            const TDifference& difference = result->At(row);
            const std::string path(result->Path(row));
            verdicts[path] = difference.Kind;
            if (path != "edit.txt") continue;
            EXPECT_EQ(Bytes(difference.Old), "v1");
            EXPECT_EQ(Bytes(difference.New), "v2");
            // The bool picks the old (true) or new (false) side. The old edit.txt always comes
            // from OldPath.
            EXPECT_EQ(result->ArchiveOf(difference.Old, true), OldPath);
            const bool layered = pairing.New.View != nullptr;
            // In the layered view the changed file comes from the patch archive, whose entry wins.
            EXPECT_EQ(result->ArchiveOf(difference.New, false), layered ? PatchPath : FlatPath);
        }
        EXPECT_EQ(verdicts, expected);
        // The two files that differ only by letter case are counted as Same, not as a removal plus
        // an addition.
        EXPECT_EQ(result->Counts().Same, 2u);  // SAME.TXT and dir/case.txt
    }
}

TEST_F(ComparisonTest, ADamagedSideIsNamedInOneMessageAndCancellingStops) {
    const std::string notVorn = Folder + "/text.kvres";
    std::ofstream(notVorn) << "not an archive";
    TVornPlan loop;
    loop.Root.Add("a/b/c.txt", "c");
    // Making a/b list "a" as its child path makes the folder tree loop back on itself, so reading
    // it must fail rather than recurse.
    loop.Root.Dir("a/b").ForceChildPaths = std::vector<std::string>{"a"};
    const std::string loopPath = Save("loop.kvres", loop);
    const struct {
        TCompareOperand Old, New;
        std::string Named;
    } cases[] = {
        {Archive(OldPath), Archive(notVorn), notVorn + ": "},
        {Archive(notVorn), Layered({BasePath}), notVorn + ": "},
        {Archive(OldPath), Archive(loopPath), loopPath + ": "},
        {Layered({BasePath}), Archive(loopPath), loopPath + ": "},
    };
    for (const auto& damaged : cases) {
        try {
            Compare(damaged.Old, damaged.New, NoCancel);
            ADD_FAILURE() << damaged.Named << " was compared";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // rfind with position 0 matches only at the start, so the message must begin with the
            // damaged file's path followed by ": ".
            EXPECT_EQ(message.rfind(damaged.Named, 0), 0u) << message;
            // The whole error must fit on one line.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // Cancel is set before the call, so Compare must throw ECompareCancelled rather than return a
    // result.
    const std::atomic<bool> cancel{true};
    EXPECT_THROW(Compare(Archive(OldPath), Archive(FlatPath), cancel), ECompareCancelled);
}

}  // namespace
