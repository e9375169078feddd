// Where dragged rows lie below an archive's mount point: the names the mount
// gives, and nothing for a row the mount leaves out.
#include "app/mount/MountPaths.h"

#include "VornWriter.h"
#include "archive/VornFile.h"

#include <gtest/gtest.h>

namespace {
struct TMountedTree {
    TBuiltVorn Built;
    std::unique_ptr<TVornFile> Archive;
    TEntryInFolder At(const std::string& folder, const std::string& entry, size_t nth = 0) const {
        return {folder.empty() ? Archive->GetRootOffset() : Built.OffsetOf(folder),
                Built.At(entry, nth).Offset};
    }
};

TMountedTree Tree() {
    TVornPlan plan;
    plan.Root.Add("art/ui/splash.bmp", "b");
    plan.Root.AddFile("dup.txt", "first");
    plan.Root.AddFile("dup.txt", "second");
    plan.Root.AddDir("..").AddFile("inside.txt", "x");
    plan.Root.AddFile("readme.txt", "r");
    // The longest name a file system takes, and one byte more (no file system
    // takes it, so the mount leaves it out), as a file and as a folder.
    plan.Root.AddFile(std::string(255, 'n'), "fits");
    plan.Root.AddFile(std::string(256, 'n'), "too long");
    plan.Root.AddDir(std::string(256, 'd')).AddFile("below.txt", "x");
    TMountedTree tree{BuildVorn(plan), nullptr};
    tree.Archive = TVornFile::OpenMemory(tree.Built.Bytes.data(), tree.Built.Bytes.size(), "m.kvres");
    return tree;
}
}  // namespace

TEST(MountPaths, NameEachRowBelowTheMountPointOrNoneWhenOneIsLeftOut) {
    const TMountedTree t = Tree();
    EXPECT_EQ(MountedPathsOf(*t.Archive,
                             {t.At("art/ui", "art/ui/splash.bmp"), t.At("", "art"), t.At("", "dup.txt")}),
              QStringList({"art/ui/splash.bmp", "art", "dup.txt"}));
    // The second of two names is not in the mount, nor anything below a refused name.
    EXPECT_EQ(MountedPathsOf(*t.Archive, {t.At("", "readme.txt"), t.At("", "dup.txt", 1)}), std::nullopt);
    EXPECT_EQ(MountedPathsOf(*t.Archive, {t.At("", "..")}), std::nullopt);
    EXPECT_EQ(MountedPathsOf(*t.Archive, {t.At("..", "../inside.txt")}), std::nullopt);
    const std::string longest(255, 'n');
    EXPECT_EQ(MountedPathsOf(*t.Archive, {t.At("", longest)}),
              QStringList({QString::fromStdString(longest)}));
    EXPECT_EQ(MountedPathsOf(*t.Archive, {t.At("", std::string(256, 'n'))}), std::nullopt);
    const std::string folder(256, 'd');
    EXPECT_EQ(MountedPathsOf(*t.Archive, {t.At(folder, folder + "/below.txt")}), std::nullopt);
}
