// The mount's folder tree without FUSE: lookups down a deep chain, and the
// reports of a folder with many refused entries.
#include "app/mount/MountTree.h"

#include "VornWriter.h"
#include "archive/VornFile.h"

#include <gtest/gtest.h>

namespace {

struct TReports {
    std::vector<std::pair<std::string, std::string>> Lines;  // path, message
    TMountReport Sink() {
        return [this](const std::string& path, const std::string& message) {
            Lines.emplace_back(path, message);
        };
    }
};

std::unique_ptr<TVornFile> Open(const TBuiltVorn& built) {
    return TVornFile::OpenMemory(built.Bytes.data(), built.Bytes.size(), "t.kvres");
}

}  // namespace

// Each level is listed once with its own path for messages, however deep.
TEST(MountTree, LookupsGoDownADeepChainAndReportsNameTheWholePath) {
    // Ten thousand nested folders, with both checks made at the bottom of the chain: that every
    // level is still reachable by lookup, and that a report there carries the whole path down to
    // it.
    constexpr int Depth = 10000;
    TVornPlan plan;
    TEntryPlan* folder = &plan.Root;
    for (int level = 0; level < Depth; ++level) folder = &folder->AddDir("d");
    // The colon makes this name refused and reported, while end.txt in the same folder is still
    // listed.
    folder->AddFile("a:b", "refused");
    folder->AddFile("end.txt", "end");
    const TBuiltVorn built = BuildVorn(plan);
    const auto archive = Open(built);
    CheckTreeAsExtraction(*archive);
    TReports reports;
    TMountTree tree(*archive, 022, 0, reports.Sink());

    uint64_t inode = TMountTree::RootInode;
    std::string path;
    for (int level = 0; level < Depth; ++level) {
        const std::optional<TMountChild> child = tree.Lookup(inode, "d");
        ASSERT_TRUE(child && child->IsDir) << level;
        // Each folder keeps its parent's inode, and this is checked at every level of the chain.
        ASSERT_EQ(tree.Folder(child->Inode)->ParentInode, inode);
        inode = child->Inode;
        // Builds the expected path with no leading slash, as "d/d/…/d".
        path += path.empty() ? "d" : "/d";
    }
    const std::optional<TMountChild> end = tree.Lookup(inode, "end.txt");
    ASSERT_TRUE(end);
    EXPECT_EQ(tree.PathOf(end->Inode), path + "/end.txt");
    // "end" is 3 bytes long.
    EXPECT_EQ(tree.Attributes(end->Inode).Size, 3u);
    // The only report is the refused "a:b", and it is named with its full path from the root.
    ASSERT_EQ(reports.Lines.size(), 1u);
    EXPECT_EQ(reports.Lines[0].first, path + "/a:b");
    EXPECT_EQ(reports.Lines[0].second, "Unsafe name: it contains a colon");
}

TEST(MountTree, ManyReportsOfOneFolderAreSummedUpByMessage) {
    TVornPlan plan;
    TEntryPlan& many = plan.Root.AddDir("many");
    many.AddFile("x", "kept");
    // The first "x" is kept, and each of these 30 later files with the same name is refused.
    for (int i = 0; i < 30; ++i) many.AddFile("x", "again");
    many.AddFile("a:b", "refused");
    many.AddFile("c:d", "refused");
    // A 300-character name, refused as too long.
    many.AddFile(std::string(300, 'y'), "too long");
    many.AddFile("z", "kept");
    const TBuiltVorn built = BuildVorn(plan);
    const auto archive = Open(built);
    TReports reports;
    TMountTree tree(*archive, 022, 0, reports.Sink());

    const std::optional<TMountChild> folder = tree.Lookup(TMountTree::RootInode, "many");
    ASSERT_TRUE(folder);
    const TMountFolder* listed = tree.Folder(folder->Inode);
    // Only the first "x" and "z" are kept, in that order.
    ASSERT_EQ(listed->Children.size(), 2u);
    EXPECT_EQ(listed->Children[1].Name, "z");
    const std::string same = "Another entry of this folder has the same name";
    // 33 entries are refused: 30 duplicates, 2 names with colons and 1 long name. Only the first
    // ten get a line of their own with their path. The other 23 are summed up on the folder, one
    // line per message, in the order the messages first appeared.
    std::vector<std::pair<std::string, std::string>> expected(10, {"many/x", same});
    expected.push_back({"many", "20 more left out: " + same});
    expected.push_back({"many", "2 more left out: Unsafe name: it contains a colon"});
    expected.push_back({"many", "1 more left out: File name too long"});
    EXPECT_EQ(reports.Lines, expected);
    // Asking for the same folder again gives no new reports, because it was listed only once.
    tree.Folder(folder->Inode);  // listed once: nothing more
    EXPECT_EQ(reports.Lines.size(), expected.size());
}
