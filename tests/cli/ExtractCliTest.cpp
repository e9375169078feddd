// pellory-cli extract run as a process: what it writes, its overwrite modes
// and answers, its messages and exit statuses.
#include "ExtractTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using TFiles = std::map<std::string, std::string>;

struct TRun {
    int ExitStatus = -1;
    std::string Out;
    std::string Err;
};

// Starts the program, writes input to its standard input and then closes it, so a program waiting
// for answers sees end of input instead of blocking; waits up to 60 seconds.
TRun RunProgram(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    TRun run;
    // ExitStatus stays -1 when the process crashed or was killed, so such a run fails any status
    // check.
    if (process.exitStatus() == QProcess::NormalExit) run.ExitStatus = process.exitCode();
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

TRun RunCli(const QStringList& args, const QByteArray& input = {}) {
    return RunProgram(PELLORY_CLI_BINARY, args, input);
}

TRun RunExtract(const QStringList& args, const QByteArray& input = {}) {
    return RunCli(QStringList{"extract"} + args, input);
}

class CliExtract : public testing::Test {
protected:
    // Each call replaces the scene, so a test can switch plans; Archive and Dest need Make first,
    // because FScene starts out empty.
    void Make(const TVornPlan& plan) { FScene = std::make_unique<TExtractScene>(plan); }
    QString Archive() const { return FScene->Scratch() + "/test.kvres"; }
    QString Dest() const { return FScene->Dest(); }

    std::unique_ptr<TExtractScene> FScene;
};

TVornPlan TreePlan() {
    TVornPlan plan;
    plan.Root.Name = "rootname";  // left out of the paths, as 'list' leaves it out
    plan.Root.Add("A/F/x", "x");
    plan.Root.Add("A/F/G/y", "y");
    plan.Root.Add("A/z", "z");
    // top carries a stored time so the test can check that extraction sets the file's modification
    // time.
    plan.Root.AddFile("top", "top").Time(FileTimeOf(2003, 3, 3, 3, 3, 4));
    return plan;
}

TEST_F(CliExtract, WholeArchiveGoesBelowDestAtItsArchivePaths) {
    Make(TreePlan());
    // Without -v nothing goes to standard output.
    const TRun run = RunExtract({Archive(), Dest()});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(TreeContents(Dest()), (TFiles{{"A/F/x", "x"}, {"A/F/G/y", "y"}, {"A/z", "z"}, {"top", "top"}}));
    // The stored time is compared as local time.
    EXPECT_EQ(ModifiedSeconds(Dest() + "/top"), LocalSeconds(2003, 3, 3, 3, 3, 4));
}

TEST_F(CliExtract, NamedPathsBringEverythingBelowThem) {
    Make(TreePlan());
    // A/F is named twice and A/F/x lies inside it, yet each file is written once and -v lists each
    // once in archive order; A/z is left out because no operand covers it.
    const TRun run = RunExtract({"-v", Archive(), Dest(), "A/F", "top", "A/F/x", "A/F"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(TreeContents(Dest()), (TFiles{{"A/F/x", "x"}, {"A/F/G/y", "y"}, {"top", "top"}}));
    const std::string dest = Dest().toStdString();
    EXPECT_EQ(run.Out,
              "extracted " + dest + "/A/F/x\nextracted " + dest + "/A/F/G/y\nextracted " + dest + "/top\n");
}

TEST_F(CliExtract, FlatWritesEveryFileIntoDest) {
    Make(TreePlan());
    // A/F/x, A/F/G/y and A/z all land directly in DEST as x, y and z.
    const TRun run = RunExtract({"--flat", Archive(), Dest(), "A"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(TreeContents(Dest()), (TFiles{{"x", "x"}, {"y", "y"}, {"z", "z"}}));
}

TEST_F(CliExtract, FailuresArePrintedPerEntryAndGiveStatusOne) {
    TVornPlan plan;
    // d/bad has a wrong CRC and ".." would name DEST's parent; both are reported on standard error
    // without the program prefix, the status is 1, and good is still written.
    plan.Root.Add("d/bad", "damaged").Zlib().ForceCrc = 1;
    plan.Root.AddFile("..", "evil");
    plan.Root.AddFile("good", "good");
    Make(plan);
    const TRun run = RunExtract({Archive(), Dest()});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Err,
              "d/bad: CRC-32 differs from header\n"
              "..: Unsafe name: \"..\" names the parent folder\n");
    EXPECT_EQ(TreeContents(Dest()), (TFiles{{"good", "good"}}));
}

TEST_F(CliExtract, UsageAndOpeningErrorsGiveStatusTwo) {
    Make(TreePlan());
    // Each case is a usage or opening error: status 2, exactly one line on standard error, and
    // nothing written to DEST.
    const std::vector<QStringList> cases = {
        {Archive()},                                   // no DEST
        {Archive(), Dest(), "A/nothing"},              // no such entry
        {"--overwrite=sometimes", Archive(), Dest()},  // unknown mode
        {FScene->Scratch() + "/missing.kvres", Dest()},
        {Archive(), Archive()},  // DEST is a file: one message, not one per entry
    };
    for (const QStringList& args : cases) {
        const TRun run = RunExtract(args);
        EXPECT_EQ(run.ExitStatus, 2) << args.join(' ').toStdString();
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    }
    EXPECT_TRUE(TreeContents(Dest()).empty());
}

// A folder that two top-level folders list is damage for the whole run, as
// 'list' and 'test' report it: nothing is written twice (or at all).
TEST_F(CliExtract, FolderSharedByTwoTopLevelFoldersFailsTheRun) {
    TVornPlan plan;
    plan.Root.Add("T1/S/x", "x");
    // T2 lists T1/S as its child, so S belongs to two top-level folders.
    plan.Root.Dir("T2").ForceChildPaths = std::vector<std::string>{"T1/S"};
    Make(plan);
    const TRun run = RunExtract({Archive(), Dest()});
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_NE(run.Err.find("is listed twice)"), std::string::npos) << run.Err;
    // The shared folder is found before any file is written.
    EXPECT_TRUE(TreeContents(Dest()).empty());
    for (const char* command : {"list", "test"}) EXPECT_EQ(RunCli({command, Archive()}).ExitStatus, 1);
}

// Existing files: "old" is older than its entry, "newer" is newer; "fresh"
// is not on disk yet.
struct TModeCase {
    // Becomes the suffix of the test's name.
    const char* Name;
    // Placed before the archive and DEST on the command line.
    QStringList Options;
    // Sent on standard input as the answers to the questions.
    QByteArray Input;
    // The contents DEST must hold after the run.
    TFiles Expected;
    // How many times "already exists" must appear on standard error.
    int Questions;
};

class CliOverwrite : public testing::TestWithParam<TModeCase> {};

TEST_P(CliOverwrite, DecidesExistingFilesAsTheModeSays) {
    const TModeCase& c = GetParam();
    // Entries are stamped 12:00; old is set to 11:00 and newer to 13:00, so only old is older than
    // its entry.
    const uint64_t stored = FileTimeOf(2004, 5, 26, 12, 0, 0);
    TVornPlan plan;
    plan.Root.AddFile("old", "new old").Time(stored);
    plan.Root.AddFile("newer", "new newer").Time(stored);
    plan.Root.AddFile("fresh", "new fresh").Time(stored);
    TExtractScene scene(plan);
    WriteText(scene.Dest() + "/old", "kept old");
    SetModified(scene.Dest() + "/old", LocalSeconds(2004, 5, 26, 11, 0, 0));
    WriteText(scene.Dest() + "/newer", "kept newer");
    SetModified(scene.Dest() + "/newer", LocalSeconds(2004, 5, 26, 13, 0, 0));

    // Standard input is a pipe here, not a terminal.
    const TRun run =
        RunExtract(c.Options + QStringList{scene.Scratch() + "/test.kvres", scene.Dest()}, c.Input);

    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(TreeContents(scene.Dest()), c.Expected);
    // Searching again from at + 1 counts each occurrence once.
    size_t questions = 0;
    for (size_t at = run.Err.find("already exists"); at != std::string::npos;
         at = run.Err.find("already exists", at + 1))
        ++questions;
    EXPECT_EQ(questions, size_t(c.Questions)) << run.Err;
}

const TFiles AllKept{{"old", "kept old"}, {"newer", "kept newer"}, {"fresh", "new fresh"}};
const TFiles AllReplaced{{"old", "new old"}, {"newer", "new newer"}, {"fresh", "new fresh"}};
const TFiles OlderReplaced{{"old", "new old"}, {"newer", "kept newer"}, {"fresh", "new fresh"}};
// Only newer replaced; the "n then y" answers give this because old is asked about before newer.
const TFiles SecondReplaced{{"old", "kept old"}, {"newer", "new newer"}, {"fresh", "new fresh"}};

// "y" and "n" decide one file, "a" replaces the rest, "t" keeps the rest, "o" replaces only older
// files, and fresh is never asked about; an unknown answer repeats the question, and end of input
// after one question keeps every remaining file.
const TModeCase ModeCases[] = {
    {"DefaultWithoutTerminalIsNone", {}, {}, AllKept, 0},
    {"None", {"--overwrite=none"}, {}, AllKept, 0},
    {"All", {"--overwrite=all"}, {}, AllReplaced, 0},
    {"Older", {"--overwrite=older"}, {}, OlderReplaced, 0},
    {"AskYesYes", {"--overwrite=ask"}, "y\ny\n", AllReplaced, 2},
    {"AskNoYes", {"--overwrite", "ask"}, "n\ny\n", SecondReplaced, 2},
    {"AskYesToAll", {"--overwrite=ask"}, "a\n", AllReplaced, 1},
    {"AskNoToAll", {"--overwrite=ask"}, "t\n", AllKept, 1},
    {"AskOnlyOlder", {"--overwrite=ask"}, "o\n", OlderReplaced, 1},
    {"AskRepeatsAfterAnUnknownAnswer", {"--overwrite=ask"}, "maybe\nt\n", AllKept, 2},
    {"AskEndOfInputKeepsTheRest", {"--overwrite=ask"}, {}, AllKept, 1},
};

// Each case's Name becomes the instance name, e.g.
// Table/CliOverwrite.DecidesExistingFilesAsTheModeSays/AskYesToAll.
INSTANTIATE_TEST_SUITE_P(Table, CliOverwrite, testing::ValuesIn(ModeCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

}  // namespace

namespace {

// pellory-cli extract run as the user "nobody" (uid 65534), so that
// permission checks bite even when the tests run as root.
TRun RunExtractAsNobody(const QStringList& args) {
    // --clear-groups drops root's supplementary groups, so no group permission can grant the
    // write.
    return RunProgram(
        QStringLiteral("setpriv"),
        QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", PELLORY_CLI_BINARY, "extract"} +
            args);
}

mode_t ModeOf(const QString& path) {
    // st is zeroed, so a failed stat gives mode 0; the mask keeps the permission bits plus setuid,
    // setgid and sticky.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// A replaced file keeps its permission bits; one this user may not write is
// not replaced ("Permission denied") and the run goes on.
TEST_F(CliExtract, ReplacedFilesKeepTheirModeAndReadOnlyFilesStay) {
    TVornPlan plan;
    plan.Root.AddFile("private", "new private");
    plan.Root.AddFile("readonly", "new readonly");
    plan.Root.AddFile("fresh", "fresh");
    Make(plan);
    // As root the write check would not bite, so the run must switch users; without a working
    // setpriv the test is skipped.
    const bool root = ::geteuid() == 0;
    if (root && QProcess::execute(QStringLiteral("setpriv"), {"--reuid=65534", "true"}) != 0)
        GTEST_SKIP() << "running as root without setpriv: the permission check cannot bite";
    ::chmod(QFile::encodeName(FScene->Scratch()).constData(), 0755);
    QDir().mkpath(Dest());
    ::chmod(QFile::encodeName(Dest()).constData(), 0777);
    WriteText(Dest() + "/private", "old private");
    WriteText(Dest() + "/readonly", "old readonly");
    ::chmod(QFile::encodeName(Dest() + "/private").constData(), 0600);
    ::chmod(QFile::encodeName(Dest() + "/readonly").constData(), 0444);
    // private is given to the user that extracts, so mode 0600 still lets it write there, while
    // readonly stays unwritable either way.
    if (root) {  // the user who runs the extraction owns the writable file
        ASSERT_EQ(::chown(QFile::encodeName(Dest() + "/private").constData(), 65534, 65534), 0);
    }

    const QStringList args{Archive(), Dest(), "--overwrite=all"};
    const TRun run = root ? RunExtractAsNobody(args) : RunExtract(args);

    // One refused file makes status 1 with one line on standard error, and the other files are
    // still written.
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Err, "readonly: Permission denied\n");
    EXPECT_EQ(TreeContents(Dest()),
              (TFiles{{"fresh", "fresh"}, {"private", "new private"}, {"readonly", "old readonly"}}));
    EXPECT_EQ(ModeOf(Dest() + "/private"), 0600u);
    EXPECT_EQ(ModeOf(Dest() + "/readonly"), 0444u);
    // umask can only be read by setting it, so it is set to 0 and restored at once; a new file
    // gets 0666 without the masked bits.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(Dest() + "/fresh"), 0666u & ~mask);
}

namespace {

// Sound, damaged and large entries, refused names, and with `loop` a folder
// loop at the end (which ends an extraction before anything is written).
TVornPlan DamagedPlan(bool loop) {
    TVornPlan plan;
    // 60 files spread over d0..d3 by i % 4 and sized 100 + 37*i bytes (f59 has 2283); odd ones are
    // zlib-compressed, i % 7 == 3 (3, 10, 17, ...) gets a wrong CRC, and i % 11 == 5 (5, 16, 27,
    // 38, 49) gets LZO with a compressed size of 3.
    for (int i = 0; i < 60; ++i) {
        TEntryPlan& file = plan.Root.Add("d" + std::to_string(i % 4) + "/f" + std::to_string(i),
                                         std::string(100 + i * 37, char('a' + i % 26)));
        if (i % 2) file.Zlib();
        if (i % 7 == 3) file.ForceCrc = 0x1234;
        if (i % 11 == 5) file.Lzo().ForceCompressedSize = 3;
    }
    // 9 << 20 is 9437184 bytes, 144 chunks of 65536, stored with a wrong CRC.
    plan.Root.AddFile("big", std::string(9 << 20, 'b')).Zlib(1).Chunked(65536).ForceCrc = 5;
    // ".." and a name with a control character are both refused.
    plan.Root.AddFile("..", "refused");
    plan.Root.AddFile("ctl\x07", "refused");
    plan.Root.Add("z/loop/inner", "x");
    // z/loop lists z as its child, closing a loop.
    if (loop) plan.Root.Dir("z/loop").ForceChildPaths = std::vector<std::string>{"z"};
    return plan;
}

}  // namespace

// Several threads print, write and exit exactly as one thread does.
TEST_F(CliExtract, JobsChangeNothingButTheSpeed) {
    Make(DamagedPlan(true));
    // One job is the reference: with two and five jobs, status, standard output and standard error
    // must match it byte for byte, including the damaged entries and the loop message.
    const TRun oneTest = RunCli({"test", "--jobs=1", Archive()});
    EXPECT_EQ(oneTest.ExitStatus, 1);
    EXPECT_NE(oneTest.Out.find("CRC-32 differs from header"), std::string::npos) << oneTest.Out;
    EXPECT_NE(oneTest.Err.find("Loop at"), std::string::npos) << oneTest.Err;
    for (const char* jobs : {"--jobs=2", "--jobs=5"}) {
        const TRun test = RunCli({"test", jobs, Archive()});
        EXPECT_EQ(test.ExitStatus, oneTest.ExitStatus) << jobs;
        EXPECT_EQ(test.Out, oneTest.Out) << jobs;
        EXPECT_EQ(test.Err, oneTest.Err) << jobs;
    }

    // Without the loop, extract gets as far as writing files.
    Make(DamagedPlan(false));
    for (const char* mode : {"--overwrite=all", "--overwrite=none", "--overwrite=older", "--overwrite=ask"}) {
        std::map<std::string, TRun> runs;
        std::map<std::string, std::string> trees;
        for (const char* jobs : {"--jobs=1", "--jobs=3"}) {
            const QString dest = FScene->Scratch() + "/" + jobs;
            // Each mode starts from an empty folder named after the jobs option.
            QDir(dest).removeRecursively();
            // Twelve existing files, f0, f5, ..., f55, get one of two modification times
            // (4000000000 when i is a multiple of 10, else 100000000), so every mode has existing
            // files to decide about.
            for (int i = 0; i < 60; i += 5) {  // existing files to decide about
                const QString path = QStringLiteral("%1/d%2/f%3").arg(dest).arg(i % 4).arg(i);
                WriteText(path, "old");
                SetModified(path, i % 10 ? 100000000 : 4000000000);
            }
            // Every run gets the same answers, so with ask both job counts must put the questions
            // in the same order to end alike.
            runs[jobs] = RunCli({"extract", "-v", jobs, mode, Archive(), dest}, "y\nn\no\ny\na\n");
            std::string tree;
            // Each file is summed up by name, size, first eight bytes and modification time.
            for (const auto& [name, bytes] : TreeContents(dest))
                tree += name + " " + std::to_string(bytes.size()) + " " + bytes.substr(0, 8) + " " +
                        std::to_string(ModifiedSeconds(dest + "/" + QString::fromStdString(name))) + "\n";
            trees[jobs] = tree;
        }
        // The two runs write into different folders, so their paths become DEST before the outputs
        // are compared.
        const auto strip = [&](std::string text, const char* jobs) {
            const std::string dest = (FScene->Scratch() + "/" + jobs).toStdString();
            for (size_t at; (at = text.find(dest)) != std::string::npos;)
                text.replace(at, dest.size(), "DEST");
            return text;
        };
        EXPECT_EQ(runs["--jobs=3"].ExitStatus, runs["--jobs=1"].ExitStatus) << mode;
        EXPECT_EQ(strip(runs["--jobs=3"].Out, "--jobs=3"), strip(runs["--jobs=1"].Out, "--jobs=1")) << mode;
        EXPECT_EQ(strip(runs["--jobs=3"].Err, "--jobs=3"), strip(runs["--jobs=1"].Err, "--jobs=1")) << mode;
        EXPECT_EQ(trees["--jobs=3"], trees["--jobs=1"]) << mode;
        // big's CRC failure must be reported in every mode.
        EXPECT_NE(runs["--jobs=1"].Err.find("big: CRC-32 differs from header"), std::string::npos)
            << mode << runs["--jobs=1"].Err;
        // d1/f1 is a sound entry not on disk beforehand, so every mode writes it.
        EXPECT_NE(trees["--jobs=1"].find("d1/f1 "), std::string::npos) << mode;
    }
    // --jobs=0 is a usage error.
    EXPECT_EQ(RunCli({"test", "--jobs=0", Archive()}).ExitStatus, 2);
}
