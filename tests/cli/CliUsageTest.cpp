// Command-line handling: help, bad usage and archives that cannot be opened.
#include "CliRunner.h"

#include <fstream>

#include <sys/stat.h>

namespace {

// Also false when text is shorter than prefix, since compare then sees a shorter substring.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TEST_F(CliTest, HelpIsPrintedOnStandardOutput) {
    // A real archive lets the help cases include an operand that could be opened.
    const std::string archive = SaveArchive(TVornPlan{});
    // --help without a command prints every command's synopsis to standard output with status 0
    // and nothing on standard error.
    const TCliResult main = RunCli({"--help"});
    EXPECT_EQ(main.ExitStatus, 0);
    EXPECT_TRUE(main.Err.empty());
    for (const char* synopsis : {"info [--json] ARCHIVE|FOLDER", "list [--conflicts] [--json] [--match=PATTERN] ARCHIVE|FOLDER",
                                 "cat [--png] ARCHIVE|FOLDER PATH", "test [--exact] [--jobs=N] [--json] ARCHIVE|FOLDER",
                                 "diff [--json] [--verify] OLD NEW"})
        EXPECT_NE(main.Out.find(synopsis), std::string::npos) << synopsis;

    struct Case {
        std::vector<std::string> args;
        std::string usage;
    };
    // Command help wins over everything else on the line: missing operands, an unknown option
    // before it and an operand after it all still give the usage line on standard output and
    // status 0.
    for (const Case& c : {
             Case{{"list", "--help"},
                  "Usage: pellory-cli list [--conflicts] [--json] [--match=PATTERN] ARCHIVE|FOLDER\n"},
             Case{{"cat", "-h"}, "Usage: pellory-cli cat [--png] ARCHIVE|FOLDER PATH\n"},  // operands missing
             Case{{"test", archive, "--bogus", "--help"},
                  "Usage: pellory-cli test [--exact] [--jobs=N] [--json] ARCHIVE|FOLDER\n"},
             Case{{"info", "--help", archive}, "Usage: pellory-cli info [--json] ARCHIVE|FOLDER\n"},
         }) {
        const TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitStatus, 0) << c.args[0];
        EXPECT_TRUE(StartsWith(r.Out, c.usage)) << r.Out;
        EXPECT_TRUE(r.Err.empty()) << r.Err;
    }
    // Command help goes on past the usage line, with descriptions of options and operands.
    EXPECT_NE(RunCli({"list", "--help"}).Out.find("--json"), std::string::npos);
    EXPECT_NE(RunCli({"extract", "--help"}).Out.find("DEST is the folder to write into"), std::string::npos);
}

TEST_F(CliTest, BadUsageExitsWithTwoAndAMessage) {
    const std::string archive = SaveArchive(TVornPlan{});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The cases cover a missing or unknown command, too few or too many operands, unknown options,
    // a value given to a flag, "--" ending the options, a control character escaped in the
    // message, and an empty DEST.
    for (const Case& c : {
             Case{{}, "no command given"},
             Case{{"unpack", archive}, "unknown command 'unpack'"},
             Case{{"--verbose"}, "unknown option '--verbose'"},
             Case{{"list"}, "list: expects ARCHIVE|FOLDER"},
             Case{{"cat", archive}, "cat: expects ARCHIVE|FOLDER PATH"},
             Case{{"diff", archive}, "diff: expects OLD NEW"},
             Case{{"info", archive, archive}, "info: too many arguments"},
             Case{{"list", "--bogus", archive}, "list: unknown option '--bogus'"},
             Case{{"list", "--json=yes", archive}, "list: option '--json' takes no value"},
             Case{{"test", "--", "--help"}, "Cannot open file --help"},  // "--" ends options
             Case{{"unknown\x1B[2J"}, "unknown command 'unknown\\x1B[2J'"},
             // An empty DEST would mean the root folder.
             Case{{"extract", archive, ""}, "extract: DEST is empty"},
             Case{{"extract", "--flat", archive, "", "a.txt"}, "extract: DEST is empty"},
         }) {
        // Every case must give status 2, a message on standard error starting with the program
        // name, and nothing on standard output.
        const TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitStatus, 2) << c.message;
        EXPECT_TRUE(StartsWith(r.Err, "pellory-cli: ")) << r.Err;
        // Only the message itself is searched for, so text around it may differ.
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_TRUE(r.Out.empty()) << r.Out;
    }
}

TEST_F(CliTest, ArchiveThatCannotBeOpenedExitsWithTwo) {
    const std::string missing = PathOf("missing.kvres");
    const std::string shortFile = PathOf("short.kvres");
    // 785 bytes of 'K' are fewer than the archive header needs, as the expected message says, so
    // the size check rejects the file.
    std::ofstream(shortFile, std::ios::binary) << std::string(785, 'K');
    TBuiltVorn wrongMagic = BuildVorn(TVornPlan{});
    // Changing the first byte of a valid empty archive keeps its size right but leaves the header
    // unrecognised.
    wrongMagic.Bytes[0] = 'k';
    const std::string wrong = SaveArchive(wrongMagic, "wrong.kvres");

    // A FIFO is refused at once instead of waiting for a writer.
    const std::string fifo = PathOf("pipe.kvres");
    // ASSERT stops the test if the FIFO cannot be made, since the FIFO case would then only test a
    // missing file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each opening failure gives status 2, exactly this message and nothing on standard output,
    // even with --json.
    for (const Case& c : {
             Case{{"info", fifo}, "pellory-cli: Cannot open file " + fifo + "\n"},
             Case{{"info", missing}, "pellory-cli: Cannot open file " + missing + "\n"},
             Case{{"list", missing}, "pellory-cli: Cannot open file " + missing + "\n"},
             Case{{"cat", missing, "a"}, "pellory-cli: Cannot open file " + missing + "\n"},
             Case{{"test", missing}, "pellory-cli: Cannot open file " + missing + "\n"},
             Case{{"list", "--json", shortFile},
                  "pellory-cli: Cannot open file: size < sizeof(TVornHeader)\n"},
             Case{{"test", wrong}, "pellory-cli: Unknown header!\n"},
         }) {
        const TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitStatus, 2) << c.args[0];
        EXPECT_EQ(r.Err, c.err);
        EXPECT_TRUE(r.Out.empty()) << r.Out;
    }
}
