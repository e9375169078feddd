// Extraction never writes outside its destination, never loses an existing
// file, and survives damaged archives.
#include "ExtractTestSupport.h"

#include "app/extract/ExtractNames.h"
#include "app/formats/NameDecoding.h"
#include "archive/VornError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

namespace {

using TFiles = std::map<std::string, std::string>;

// Everything in the scratch folder except the archive.
TFiles ScratchContents(TExtractScene& scene) {
    // The whole scratch folder is listed, not just the destination, so a file written beside or
    // above the destination is caught.
    TFiles files = TreeContents(scene.Scratch());
    // The archive also lies in the scratch folder and is not a result of the run.
    files.erase("test.kvres");
    return files;
}

// One unsafe stored name, with the form the message prints and the reason text that follows
// "Unsafe name:".
struct TNameCase {
    const char* Label;
    std::string Name;
    const char* Shown;  // the name as the message shows it
    const char* Reason;
};

class UnsafeFileName : public testing::TestWithParam<TNameCase> {};

TEST_P(UnsafeFileName, IsRefusedAndTheRunGoesOn) {
    const TNameCase& c = GetParam();
    TVornPlan plan;
    // The unsafe file comes first, so the test also shows that the run goes on to ok after
    // refusing it.
    plan.Root.AddFile(c.Name, "evil");
    plan.Root.AddFile("ok", "fine");
    TExtractScene scene(plan);
    // A file one level above the destination: the ../sentinel and ..\sentinel rows must leave it
    // as it was.
    WriteText(scene.Scratch() + "/sentinel", "keep");
    TScriptedClient client;
    // With Yes to All, no overwrite question can stand in for the refusal.
    ExtractOptions options{fnFull, opYesToAll, esAll};

    scene.Extract(client, options, scene.Source(""));

    // The message joins the destination, a slash and the shown name, then a CRLF break before the
    // reason.
    const std::string expected = "Can't extract: " + scene.Dest().toStdString() + "/" + c.Shown +
                                 "\r\nError: Unsafe name: " + c.Reason;
    EXPECT_EQ(client.FailureTexts(), std::vector<std::string>{expected});
    // Only ok in the destination and the untouched sentinel beside it; nothing else anywhere in
    // the scratch folder.
    EXPECT_EQ(ScratchContents(scene), (TFiles{{"dest/ok", "fine"}, {"sentinel", "keep"}}));
}

// Control characters appear in the message as a backslash, x and two hex digits, as in bell\x07,
// so the message stays printable. The slash, backslash and colon rows cover names that would reach
// outside the destination.
const TNameCase NameCases[] = {
    {"Empty", "", "", "the name is empty"},
    {"Dot", ".", ".", "\".\" names the folder itself"},
    {"DotDot", "..", "..", "\"..\" names the parent folder"},
    {"ParentPath", "../sentinel", "../sentinel", "it contains a slash"},
    {"AbsolutePath", "/tmp/evil", "/tmp/evil", "it contains a slash"},
    {"Backslash", "..\\sentinel", "..\\sentinel", "it contains a backslash"},
    {"DriveLetter", "c:evil", "c:evil", "it contains a colon"},
    {"ControlCharacter", "bell\x07", "bell\\x07", "it contains a control character"},
    {"Delete", "del\x7f", "del\\x7f", "it contains a control character"},
    {"C1Control", "next\xc2\x85line", "next\\x85line", "it contains a control character"},
};

INSTANTIATE_TEST_SUITE_P(Table, UnsafeFileName, testing::ValuesIn(NameCases),
                         [](const auto& testCase) { return std::string(testCase.param.Label); });

// A refused folder is skipped with everything below it; the rest goes on.
TEST(UnsafeFolderName, IsSkippedWithEverythingBelowIt) {
    TVornPlan plan;
    // Two entries sit below the same folder named ..; the refusal names that folder once, not each
    // file in it.
    plan.Root.Add("../x", "evil");
    plan.Root.Add("../deeper/y", "evil");
    plan.Root.Add("good/z", "z");
    TExtractScene scene(plan);
    TScriptedClient client;
    ExtractOptions options{fnFull, opYesToAll, esAll};

    scene.Extract(client, options, scene.Source(""));

    // The target in the message stops at the refused folder, dest/...
    EXPECT_EQ(client.FailureTexts(),
              std::vector<std::string>{"Can't extract: " + scene.Dest().toStdString() +
                                       "/..\r\nError: Unsafe name: \"..\" names the parent folder"});
    EXPECT_EQ(ScratchContents(scene), (TFiles{{"dest/good/z", "z"}}));
}

// Folder names that are not used for paths cannot do harm; an empty folder
// name adds nothing.
TEST(UnsafeFolderName, UnusedOrEmptyFolderNamesAreHarmless) {
    TVornPlan plan;
    plan.Root.Add("../x", "x");
    // A folder with an empty name, holding the file y.
    TEntryPlan& unnamed = plan.Root.AddDir("");
    unnamed.AddFile("y", "y");
    TExtractScene scene(plan);

    TScriptedClient flatClient;
    // With fnNone no folder name becomes part of a path, so neither .. nor the empty name is
    // refused, and x and y both land directly in the destination.
    ExtractOptions flat{fnNone, opYesToAll, esAll};
    scene.Extract(flatClient, flat, scene.Source(""));
    EXPECT_TRUE(flatClient.Failures.empty());
    EXPECT_EQ(ScratchContents(scene), (TFiles{{"dest/x", "x"}, {"dest/y", "y"}}));
}

// With folder names on, an unnamed folder is refused like an unnamed file:
// its children would land beside its siblings.
TEST(UnsafeFolderName, UnnamedFolderIsRefusedWhenFolderNamesAreUsed) {
    TVornPlan plan;
    // Both the unnamed folder and the root hold a file y; with folder names on, the child would
    // also end up at dest/y.
    plan.Root.AddDir("").AddFile("y", "from the unnamed folder");
    plan.Root.AddFile("y", "top");
    TExtractScene scene(plan);
    TScriptedClient client;
    ExtractOptions options{fnFull, opYesToAll, esAll};

    scene.Extract(client, options, scene.Source(""));

    ASSERT_EQ(client.Failures.size(), 1u);
    EXPECT_EQ(client.Failures[0].Message, "Unsafe name: the name is empty");
    // The root's own y is written with its text, while the unnamed folder is refused and its child
    // left out.
    EXPECT_EQ(ScratchContents(scene), (TFiles{{"dest/y", "top"}}));
}

// Two selected folders that list one folder: the run fails before anything
// is written, instead of writing the shared folder twice.
TEST(DamagedTree, FolderSharedBySelectedFoldersEndsTheRunBeforeWriting) {
    TVornPlan plan;
    plan.Root.Add("T1/S/x", "x");
    // T2's child list is forced to name T1/S, so that folder is reached through both selected
    // folders.
    plan.Root.Dir("T2").ForceChildPaths = std::vector<std::string>{"T1/S"};
    TExtractScene scene(plan);
    TScriptedClient client;
    ExtractOptions options{fnFull, opYesToAll, esSelected};

    // This damage comes out of Extract as an exception, not as a per-entry failure passed to the
    // client.
    try {
        scene.Extract(client, options, scene.Source("", {"T1", "T2"}));
        FAIL() << "no error";
    } catch (const EVornError& error) {
        EXPECT_NE(std::string(error.what()).find("is listed twice)"), std::string::npos) << error.what();
    }
    // The destination was never created: the check runs before the first write.
    EXPECT_FALSE(QDir(scene.Dest()).exists());
}

TEST(UnsafeFolderName, UnsafeFolderAboveTheExtractedItemsRefusesTheRun) {
    TVornPlan plan;
    // The colon sits in a folder above the current folder F.
    plan.Root.Add("a:b/F/x", "x");
    TExtractScene scene(plan);
    TScriptedClient client;
    // With esCurrentDir and fnFull, the path of every file under F starts with a:b.
    ExtractOptions options{fnFull, opYesToAll, esCurrentDir};

    scene.Extract(client, options, scene.Source("a:b/F"));

    // The run gives a single failure, not one per file.
    ASSERT_EQ(client.Failures.size(), 1u);
    EXPECT_EQ(client.Failures[0].Message, "Unsafe name: it contains a colon");
    // Not even the destination folder is created.
    EXPECT_TRUE(ScratchContents(scene).empty());
}

TEST(SymbolicLinks, FolderLinkInsideTheDestinationIsNotFollowed) {
    TVornPlan plan;
    plan.Root.Add("A/x", "evil");
    plan.Root.Add("B/y", "y");
    TExtractScene scene(plan);
    // A folder outside the destination, which the link below points to.
    WriteText(scene.Scratch() + "/outside/keep", "keep");
    QDir().mkpath(scene.Dest());
    // dest/A is made a link before the run, in the place where the archive's folder A would go.
    ASSERT_TRUE(QFile::link(scene.Scratch() + "/outside", scene.Dest() + "/A"));
    TScriptedClient client;
    ExtractOptions options{fnFull, opYesToAll, esAll};

    scene.Extract(client, options, scene.Source(""));

    // One failure, reported against the file A/x below the link; B is still extracted.
    ASSERT_EQ(client.Failures.size(), 1u);
    EXPECT_EQ(client.Failures[0].TargetPath, scene.Dest() + "/A/x");
    EXPECT_EQ(client.Failures[0].Message, "The folder \"A\" is a symbolic link; it is not followed");
    EXPECT_EQ(TreeContents(scene.Scratch() + "/outside"), (TFiles{{"keep", "keep"}}));
    EXPECT_EQ(ReadText(scene.Dest() + "/B/y"), "y");
}

TEST(SymbolicLinks, FileLinkIsNeitherFollowedNorReplaced) {
    TVornPlan plan;
    plan.Root.AddFile("x", "evil");
    TExtractScene scene(plan);
    WriteText(scene.Scratch() + "/secret", "keep");
    QDir().mkpath(scene.Dest());
    ASSERT_TRUE(QFile::link(scene.Scratch() + "/secret", scene.Dest() + "/x"));
    // Both policies run on the same scene, and the link made above is still in place for the
    // second pass.
    for (TOverwritePolicy policy : {opYesToAll, opAsk}) {
        TScriptedClient client;
        // A Yes is ready, yet no question may be asked: even under opAsk the link is refused
        // without one.
        client.Answers = {oaYes};
        ExtractOptions options{fnFull, policy, esAll};

        scene.Extract(client, options, scene.Source(""));

        EXPECT_TRUE(client.Questions.empty());
        ASSERT_EQ(client.Failures.size(), 1u);
        EXPECT_EQ(client.Failures[0].Message, "The file is a symbolic link; it is not replaced");
        EXPECT_EQ(ReadText(scene.Scratch() + "/secret"), "keep");
        EXPECT_TRUE(QFileInfo(scene.Dest() + "/x").isSymLink());
    }
}

// A CRC failure writes nothing: the existing file stays, no temporary file
// is left, and the next entry is written.
TEST(ExistingFiles, DecodingErrorLeavesTheExistingFileUntouched) {
    TVornPlan plan;
    // ForceCrc stores a CRC that does not match the contents, so decoding ends with the CRC error.
    plan.Root.AddFile("bad", "damaged contents").Zlib().ForceCrc = 0x12345678;
    plan.Root.AddFile("new", "fresh").Zlib();
    TExtractScene scene(plan);
    WriteText(scene.Dest() + "/bad", "old");
    // A fixed time, to show that the file's time is untouched as well as its contents.
    SetModified(scene.Dest() + "/bad", 1000000000);
    TScriptedClient client;
    ExtractOptions options{fnFull, opYesToAll, esAll};

    scene.Extract(client, options, scene.Source(""));

    EXPECT_EQ(client.FailureTexts(), std::vector<std::string>{"Can't extract: " + scene.Dest().toStdString() +
                                                              "/bad\r\nError: CRC-32 differs from header"});
    // No temporary file is left over: the tree holds exactly these two files.
    EXPECT_EQ(TreeContents(scene.Dest()), (TFiles{{"bad", "old"}, {"new", "fresh"}}));
    EXPECT_EQ(ModifiedSeconds(scene.Dest() + "/bad"), 1000000000);
}

// A write that fails half-way (here: the file size limit, as a full disk
// would) keeps the old file and leaves no partial file.
TEST(ExistingFiles, FailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    TVornPlan plan;
    // Both files are 256 KiB, four times the 64 KiB limit set below, so both writes fail part-way.
    plan.Root.AddFile("big", std::string(256 * 1024, 'n'));
    plan.Root.AddFile("fresh", std::string(256 * 1024, 'f'));
    TExtractScene scene(plan);
    WriteText(scene.Dest() + "/big", "old");
    TScriptedClient client;
    ExtractOptions options{fnFull, opYesToAll, esAll};

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    scene.Extract(client, options, scene.Source(""));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // Limit and handler were put back just before this ASSERT, which can leave the test early.
    // Both files fail, and the first message is the system's text for the size-limit error.
    ASSERT_EQ(client.Failures.size(), 2u);
    EXPECT_EQ(client.Failures[0].Message, "File too large");
    // big keeps its old text, and fresh leaves no partial file.
    EXPECT_EQ(TreeContents(scene.Dest()), (TFiles{{"big", "old"}}));
}

TEST(ExistingFiles, FolderOrFileInTheWayFailsOnlyThatEntry) {
    TVornPlan plan;
    plan.Root.AddFile("x", "x");
    plan.Root.Add("f/y", "y");
    plan.Root.AddFile("z", "z");
    TExtractScene scene(plan);
    // A folder stands where the file x goes, and a file stands where the folder f goes.
    QDir().mkpath(scene.Dest() + "/x");
    WriteText(scene.Dest() + "/f", "a file");
    TScriptedClient client;
    ExtractOptions options{fnFull, opAsk, esAll};

    scene.Extract(client, options, scene.Source(""));

    // Neither case asks a question, even under opAsk; each fails only its own entry, and z is
    // still written.
    EXPECT_TRUE(client.Questions.empty());
    ASSERT_EQ(client.Failures.size(), 2u);
    EXPECT_EQ(client.Failures[0].TargetPath, scene.Dest() + "/x");
    EXPECT_EQ(client.Failures[0].Message, "Is a directory");
    EXPECT_EQ(client.Failures[1].TargetPath, scene.Dest() + "/f/y");
    EXPECT_EQ(client.Failures[1].Message, "Not a directory");
    EXPECT_EQ(ReadText(scene.Dest() + "/z"), "z");
}

// A child list that leads back to an ancestor ends the run with the loop
// error before anything is written.
TEST(DamagedTree, DirectoryLoopEndsTheRunWithAnError) {
    TVornPlan plan;
    plan.Root.Add("a/first", "1");
    // Folder a/b lists its own ancestor a as a child, so walking the tree would come back to a.
    plan.Root.Dir("a/b").ForceChildPaths = std::vector<std::string>{"a"};
    TExtractScene scene(plan);
    TScriptedClient client;
    ExtractOptions options{fnFull, opAsk, esAll};

    try {
        scene.Extract(client, options, scene.Source(""));
        FAIL() << "no error";
    } catch (const EVornError& error) {
        EXPECT_NE(std::string(error.what()).find("Loop at"), std::string::npos) << error.what();
    }
    // As in the shared-folder case, the error comes before the destination is created.
    EXPECT_FALSE(QDir(scene.Dest()).exists());
}

}  // namespace

// The replacing file takes the permission bits of the file it replaces.
TEST(ExistingFiles, ReplacedFileKeepsItsPermissionBits) {
    TVornPlan plan;
    // Three files that replace existing files, each with a different mode.
    for (const char* name : {"p600", "p640", "p755"}) plan.Root.AddFile(name, "new");
    TExtractScene scene(plan);
    const std::pair<const char*, mode_t> modes[] = {{"p600", 0600}, {"p640", 0640}, {"p755", 0755}};
    // Each existing file gets its mode after it has been written.
    for (const auto& [name, mode] : modes) {
        WriteText(scene.Dest() + "/" + name, "old");
        ::chmod(QFile::encodeName(scene.Dest() + "/" + name).constData(), mode);
    }
    TScriptedClient client;
    ExtractOptions options{fnFull, opYesToAll, esAll};
    scene.Extract(client, options, scene.Source(""));

    EXPECT_TRUE(client.Failures.empty());
    for (const auto& [name, mode] : modes) {
        struct stat st {};
        ::stat(QFile::encodeName(scene.Dest() + "/" + name).constData(), &st);
        // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops
        // the file-type bits of st_mode.
        EXPECT_EQ(st.st_mode & 07777, mode) << name;
        EXPECT_EQ(ReadText(scene.Dest() + "/" + name), "new") << name;
    }
}

// The mount names entries through DiskNameOf, whose plain-ASCII shortcut must
// agree with the full decoding and check extraction uses.
TEST(DiskName, AgreesWithDecodingAndTheNameCheck) {
    // Plain ASCII names, names the check refuses and names with non-ASCII bytes, so both the
    // shortcut and the full decoding are exercised.
    const std::string names[] = {"plain.txt",   "a b",      "~x",   "",      ".",        "..",
                                 "...",         "a/b",      "a\\b", "c:",    "bell\x07", "del\x7F",
                                 "caf\xC3\xA9", "na\xEFve", "\x81", "tab\t", "x.y.z"};
    for (const std::string& stored : names) {
        const QString decoded = DecodeArchiveText(stored);
        // Filled beforehand, so an output left unchanged fails the comparison when the name is
        // accepted.
        std::string diskName = "left over";
        const std::optional<QString> reason = DiskNameOf(stored, diskName);
        // Both must refuse the same names, with the same reason text.
        EXPECT_EQ(reason, UnsafeNameReason(decoded)) << stored;
        // diskName is compared only when the name is accepted; after a refusal its value is not
        // checked.
        if (!reason) {
            EXPECT_EQ(diskName, ToUtf8String(decoded)) << stored;
        }
    }
}
