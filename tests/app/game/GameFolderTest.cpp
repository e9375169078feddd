// Which files of a folder the view takes, and what it leaves out and why.
#include "GameFixture.h"

#include "app/game/LayeredView.h"

#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keys each left-out entry by its bare file name, so expectations don't depend on the temporary
// folder's path; two left-out files with the same name in different subfolders would share one
// key, and the later one in LeftOut order would win.
std::map<std::string, std::string> ReasonsByName(const TLayeredView& view) {
    std::map<std::string, std::string> reasons;
    for (const TLeftOut& left : view.LeftOut())
        reasons[std::filesystem::path(left.Path).filename().string()] = left.Reason;
    return reasons;
}

// Only two archives are expected to be layered, winner first. The Patch archive ranks above the
// Factory one, the upper-case extension still counts, a subfolder two levels down is searched, and
// neither the save nor readme.txt shows up among layers or left-out files.
TEST_F(GameFolderTest, BadFilesAreLeftOutWithTheArchiveMessageAndTheRestIsLayered) {
    Write({"base.kvres", Priority(Factory, 0), {"a.txt"}});
    Write({"deep/er/fix.KVMAP", Priority(Patch, 0), {"a.txt"}});
    Write({"save.kvsave", Priority(User, 9), {"a.txt"}});  // saves are not layered
    // This text is shorter than an archive header, so it fails on size; text.kvres, at 1000 bytes,
    // is long enough for its header to be read and rejected with a different message.
    std::ofstream(Folder + "/notes.kvres") << "not an archive at all, but long enough? no";
    std::ofstream(Folder + "/text.kvres") << std::string(1000, 'x');
    std::ofstream(Folder + "/readme.txt") << "ignored";
    // A tree that leads back to itself opens, but its walk fails.
    TVornPlan loop;
    loop.Root.Add("a/b/c.txt", "c");
    // Makes folder a/b list a as its child, so a walk from the root reaches a again; the expected
    // message names that path as \a\b\a.
    loop.Root.Dir("a/b").ForceChildPaths = std::vector<std::string>{"a"};
    BuildVorn(loop).Save(Folder + "/loop.kvres");
    // Unreadable: a link to nothing (works as root too, unlike chmod 000).
    std::filesystem::create_symlink(Folder + "/missing", Folder + "/gone.kvres");
    // A link back up, and a second name for an archive already taken.
    std::filesystem::create_symlink(Folder, Folder + "/deep/up");
    // A second name for base.kvres: only one layer comes from that file, and this name is left
    // out, naming the path already taken.
    std::filesystem::create_symlink(Folder + "/base.kvres", Folder + "/deep/again.kvres");

    const auto view = TLayeredView::OfFolder(Folder);
    // Exactly two layers means no bad file, link or save was layered by mistake.
    ASSERT_EQ(view->Layers().size(), 2u);
    EXPECT_EQ(view->Layers()[0].Path, Folder + "/deep/er/fix.KVMAP");
    EXPECT_EQ(view->Layers()[1].Path, Folder + "/base.kvres");
    const std::map<std::string, std::string> expected = {
        {"notes.kvres", "Cannot open file: size < sizeof(TVornHeader)"},
        {"text.kvres", "Unknown header!"},
        {"loop.kvres", "Error in directory structure! (Loop at \\a\\b\\a)"},
        {"gone.kvres", "Cannot open file " + Folder + "/gone.kvres"},
        {"up", "symbolic link loop, not followed"},
        {"again.kvres", "the same file as " + Folder + "/base.kvres"},
    };
    EXPECT_EQ(ReasonsByName(*view), expected);
    // The winning version of a.txt comes from the Patch layer, so the left-out files did not
    // disturb the ordering.
    EXPECT_EQ(view->Layers()[view->LayerOf(view->FirstVersion(view->Find("a.txt")))].Path,
              Folder + "/deep/er/fix.KVMAP");
}

TEST_F(GameFolderTest, FileWithoutReadPermissionIsLeftOut) {
    // Root reads a file even with no permission bits, so the case could not fail the open; the
    // dangling link in the test above gives an unreadable file under root as well.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file (the dangling link above covers it)";
    const std::string locked = Write({"locked.kvres", Priority(User, 0), {"a.txt"}});
    Write({"base.kvres", Priority(Factory, 0), {"a.txt"}});
    // Permissions are removed after writing, so the archive exists but cannot be opened; only
    // base.kvres remains as a layer.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const auto view = TLayeredView::OfFolder(Folder);
    EXPECT_EQ(view->Layers().size(), 1u);
    EXPECT_EQ(ReasonsByName(*view), (std::map<std::string, std::string>{{"locked.kvres", "Cannot open file " + locked}}));
}

TEST_F(GameFolderTest, FolderThatCannotBeReadRaises) {
    // A folder that cannot be read fails the whole view with an exception, unlike bad files inside
    // a readable folder, which are only left out.
    EXPECT_THROW(TLayeredView::OfFolder(Folder + "/nothing"), std::runtime_error);
}

TEST_F(GameFolderTest, EmptyFolderGivesAnEmptyView) {
    const auto view = TLayeredView::OfFolder(Folder);
    EXPECT_TRUE(view->Layers().empty());
    // With no archives the view still holds one node, the root.
    EXPECT_EQ(view->NodeCount(), 1u);
}

}  // namespace

// An archive's file changed after the view opened it: named by what became
// of it, so a reader can refuse the stale index with one message.
TEST_F(GameFolderTest, ChangeOnDiskAfterOpeningIsNamed) {
    // Pairs a change made to the opened archive with the word ChangedOnDisk is expected to give.
    struct TChange {
        const char* Expected;  // nullptr: unchanged
        std::function<void(const std::string& path)> Apply;
    };
    const TChange changes[] = {
        {nullptr, [](const std::string&) {}},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
        {"replaced by another file",
         [this](const std::string& path) {
             // The other archive is renamed over the opened path, so the path still exists but
             // names a different file.
             const std::string other = Write({"other.bin", Priority(Patch, 1), {"b.txt"}});
             std::filesystem::rename(other, path);
         }},
        {"truncated", [](const std::string& path) { std::filesystem::resize_file(path, 100); }},
        {"rewritten",
         [](const std::string& path) {
             // Both timestamps are set to a fixed past second while size and bytes stay the same,
             // so only the time tells the file was rewritten.
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         }},
    };
    for (const TChange& change : changes) {
        // Each case writes base.kvres again and opens a fresh view, so a removal or truncation
        // from the previous case doesn't carry over.
        const std::string path = Write({"base.kvres", Priority(Factory, 0), {"a.txt"}});
        const auto view = TLayeredView::OfFolder(Folder);
        ASSERT_EQ(view->Layers().size(), 1u);
        change.Apply(path);
        // Layer 0 is the only layer.
        const std::optional<std::string> seen = view->ChangedOnDisk(0);
        if (change.Expected)
            EXPECT_EQ(seen, std::optional<std::string>(change.Expected));
        else
            EXPECT_EQ(seen, std::nullopt);
    }
}
