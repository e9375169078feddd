// test ARCHIVE: decodes every file entry and checks it; prints each failure
// as "PATH: message" and one summary line.
#include "app/extract/ExtractDecodeAhead.h"
#include "archive/TreeWalk.h"
#include "archive/VornError.h"
#include "cli/ArchiveAccess.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/EntryPaths.h"
#include "cli/ExactOption.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/JobsOption.h"
#include "cli/Output.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

namespace {

// The path of a failed entry (UTF-8, not escaped); an entry whose name
// cannot be read is named by its offset.
std::string FailurePath(const TVornFile& vorn, const std::vector<uint32_t>& ancestors, uint32_t offset) {
    // Any std::exception, not only EVornError, falls back to naming the entry by its offset, so a
    // report always has a path.
    try {
        return EntryPath(vorn, ancestors, offset);
    } catch (const std::exception&) {
        return "<entry at offset " + std::to_string(offset) + ">";
    }
}

// The file entries in walk order, each with its way down kept as a folder
// number: a few bytes an entry even for millions of entries.
class TWalkedFiles {
public:
    // Folder 0 is the root, its own parent; FDepthFolders starts at [0] so entries directly below
    // the root get folder 0.
    explicit TWalkedFiles(uint32_t root) : FFolders{{root, 0}}, FDepthFolders{0} {}

    // Expects at least the root in ancestors. Trace: dir A below root (ancestors size 1) gets
    // parent 0, FDepthFolders becomes [0,1] and FFolders[1] is {A,0}; a file in A (size 2) then
    // gets parent FDepthFolders[1] = 1.
    void Visit(const TVornFile& vorn, uint32_t offset, const std::vector<uint32_t>& ancestors) {
        const uint32_t parent = FDepthFolders[ancestors.size() - 1];
        if (!vorn.IsDirectory(offset)) {
            Files.push_back(offset);
            FParents.push_back(parent);
            return;
        }
        // Cutting to this depth drops the folders of branches already left: in walk order a new
        // folder at this depth replaces them.
        FDepthFolders.resize(ancestors.size());
        FDepthFolders.push_back(static_cast<uint32_t>(FFolders.size()));
        FFolders.push_back({offset, parent});
    }

    // The ancestors of file `index` as WalkTree passed them.
    std::vector<uint32_t> AncestorsOf(size_t index) const {
        std::vector<uint32_t> ancestors;
        for (uint32_t folder = FParents[index];; folder = FFolders[folder].Parent) {
            ancestors.push_back(FFolders[folder].Offset);
            if (folder == 0) break;
        }
        std::reverse(ancestors.begin(), ancestors.end());
        return ancestors;
    }

    // Offsets in walk order; index i here matches FParents[i].
    std::vector<uint32_t> Files;

private:
    struct TFolder {
        uint32_t Offset;
        uint32_t Parent;
    };
    std::vector<TFolder> FFolders;        // [0] is the root
    std::vector<uint32_t> FParents;       // per file: its folder
    std::vector<uint32_t> FDepthFolders;  // folders on the current way down
};

}  // namespace

// Singular only for exactly one: "1 entry tested", but "0 entries tested".
std::string SummaryLine(uint64_t tested, uint64_t failed) {
    return std::to_string(tested) + (tested == 1 ? " entry" : " entries") + " tested, " +
           std::to_string(failed) + " failed\n";
}

// tested and failed are added to, never reset, so the caller starts them and reads the totals
// afterwards.
void TestArchiveEntries(const TVornFile& archive, const TInvocation& invocation, const TTestReport& report,
                        uint64_t& tested, uint64_t& failed) {
    const TVornFile* vorn = &archive;
    // The walk comes first, so the workers know every entry ahead; a damaged
    // tree still has the entries met before it tested.
    TWalkedFiles walked(vorn->GetRootOffset());
    std::string treeError;
    try {
        // WalkTree raises at the first damage and ends the walk there; files collected before it
        // are still tested.
        WalkTree(*vorn, vorn->GetRootOffset(), [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
            walked.Visit(*vorn, offset, ancestors);
            return true;
        });
    } catch (const EVornError& error) {
        treeError = DecodeToUtf8(error.what());
    }
    TDecodeAhead decoder(*vorn, JobsOf(invocation), false);
    // The whole list is given before any Decode, and the loop below asks for the files in that
    // same order.
    decoder.Expect(walked.Files);

    for (size_t index = 0; index < walked.Files.size(); ++index) {
        const uint32_t offset = walked.Files[index];
        // Ancestors are rebuilt only when an entry fails, from the folder numbers kept.
        const auto ancestors = [&] { return walked.AncestorsOf(index); };
        ++tested;
        try {
            // The bytes are thrown away; only a raised error counts as a failure.
            decoder.Decode(offset, [](const uint8_t*, size_t) {});
        } catch (const std::bad_alloc&) {
            ++failed;
            report(FailurePath(*vorn, ancestors(), offset), "out of memory");
        } catch (const EVornError& error) {
            ++failed;
            report(FailurePath(*vorn, ancestors(), offset), DecodeToUtf8(error.what()));
        }
    }
    // Reported after every entry failure, with an empty path, which Failure treats as tree damage.
    if (!treeError.empty()) {
        // The tree itself is damaged (a loop, a child list outside the index):
        // the entries below cannot be reached. Counted as one failure.
        ++failed;
        report(std::string(), treeError);
    }
}

// In JSON, failures gather in FFailures for TakeJsonFields; in text, entry failures go to standard
// output and tree damage, with no path, to standard error.
void TTestOutput::Failure(const std::string& prefix, const std::string& path, const std::string& message) {
    if (Json) {
        // Every object but the first is preceded by a comma.
        FFailures += FFailures.empty() ? "{\"path\":" : ",{\"path\":";
        if (path.empty())
            FFailures += "null";
        else
            AppendJsonString(FFailures, path);
        FFailures += ",\"message\":";
        AppendJsonString(FFailures, message);
        FFailures += '}';
    } else if (path.empty()) {
        PrintError(prefix + EscapeControls(message));  // a damaged tree
    } else {
        WriteOut(prefix + EscapeControls(path) + ": " + EscapeControls(message) + "\n");
    }
}

// Clears the gathered failures, so a later call starts a new list.
std::string TTestOutput::TakeJsonFields(uint64_t tested, uint64_t failed) {
    std::string fields = "\"tested\":" + std::to_string(tested) + ",\"failed\":" + std::to_string(failed) +
                         ",\"failures\":[" + FFailures + "]";
    FFailures.clear();
    return fields;
}

namespace {

int RunTest(const TInvocation& invocation) {
    // Applied before the folder test is chosen, so both paths decode with the same setting.
    ApplyExactOption(invocation);
    if (IsFolderOperand(invocation.Operands[0])) return RunFolderTest(invocation);
    const auto vorn = OpenArchive(invocation.Operands[0]);
    uint64_t tested = 0;
    uint64_t failed = 0;
    TTestOutput output{invocation.Has("--json")};
    TestArchiveEntries(
        *vorn, invocation,
        [&](const std::string& path, const std::string& message) { output.Failure("", path, message); }, tested,
        failed);
    // The summary comes after every failure line, as a JSON object or as the text line.
    WriteOut(output.Json ? "{" + output.TakeJsonFields(tested, failed) + "}\n" : SummaryLine(tested, failed));
    return failed == 0 ? ExitSuccess : ExitDamaged;
}

}  // namespace

// Exactly one operand; RunTest does the work.
extern const TCommandDef TestCommand = {
    "test",
    "ARCHIVE|FOLDER",
    "Decode and check every file entry (a folder: every archive)",
    "Decodes every file entry below the root and checks its CRC-32 and size.\n"
    "Each failure is printed as \"PATH: message\", then one summary line\n"
    "\"N entries tested, M failed\". Exit status 0 when every entry is sound,\n"
    "1 when any failed. A damaged tree (for example a child list that leads\n"
    "back to an ancestor) is reported on standard error, counted as one\n"
    "failure, and ends the walk.\n"
    "Entries are decoded by --jobs threads (default: one per core); the\n"
    "output is the same as with --jobs 1.\n"
    "\n"
    "--exact decodes every zlib stream with zlib itself, so the verdict is\n"
    "zlib's. Without it, faster decoders do the work and zlib decodes a stream\n"
    "again only where one of them fails; they check just the first block's\n"
    "codes against zlib's rules, so a stream whose later block zlib refuses\n"
    "(287 or 288 literal codes, 31 or 32 distance codes, an incomplete code)\n"
    "can pass when its data matches the CRC. Use it before shipping an\n"
    "archive you made or changed; it costs 2 to 3.5 times the CPU time on\n"
    "zlib entries.\n"
    "\n"
    "FOLDER: every archive 'info FOLDER' lists, each in full, each failure as\n"
    "\"ARCHIVE: PATH: message\"; each file left out is a failure \"FILE: reason\".\n"
    "The summary line starts with the counts of archives and of files left out.\n"
    "\n"
    "--json: {\"tested\", \"failed\", \"failures\": [{\"path\", \"message\"}]} (\"path\"\n"
    "null for a damaged tree); for a FOLDER {\"archives\": [{\"path\", \"tested\",\n"
    "\"failed\", \"failures\"}], \"left_out\": [{\"path\", \"reason\"}], \"tested\",\n"
    "\"failed\"}.\n",
    {
        ExactOptionDef(),
        {"--jobs", "N", "decode with N threads (default: one per core)"},
        {"--json", "", "print one JSON object instead of text lines"},
    },
    1,
    1,
    RunTest,
};
