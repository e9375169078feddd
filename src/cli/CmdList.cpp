// list [--json] ARCHIVE: every entry below the root, depth-first, children
// in stored order.
#include "app/find/ArchiveSearch.h"
#include "archive/TreeWalk.h"
#include "archive/VornError.h"
#include "archive/VornFunctions.h"
#include "cli/ArchiveAccess.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/EntryPaths.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/MatchOption.h"
#include "cli/ListColumns.h"
#include "cli/Output.h"

#include <optional>
#include <string>

namespace {

// The message of a name that cannot be read, or "". Reads the name as a
// view: the row reads it again, and this runs once per entry.
std::string NameError(const TVornFile& vorn, uint32_t offset) {
    // GetNameView's result is thrown away; the call is made only to see whether it raises
    // EVornError, so an empty string means the name reads.
    try {
        vorn.GetNameView(offset);
        return {};
    } catch (const EVornError& e) {
        // The raw message is returned; callers pass it through DisplayText before it is printed.
        return e.what();
    }
}

// A folder operand goes to RunFolderList before any archive is opened, and --conflicts is refused
// with ExitTrouble for an archive, also before it is opened.
int RunList(const TInvocation& invocation) {
    if (IsFolderOperand(invocation.Operands[0])) return RunFolderList(invocation);
    if (invocation.Has("--conflicts")) throw ECliError("list: --conflicts is for a FOLDER", ExitTrouble);
    const auto vorn = OpenArchive(invocation.Operands[0]);
    const bool json = invocation.Has("--json");

    // Rows collect here and are written in batches; the buffer is also written before each damage
    // message, so standard output and standard error keep the walk's order.
    std::string out;
    if (json) {
        out += '[';
    } else {
        // The header row: six columns, then the Path column last, as every row has it.
        AppendTextRow(out, {"Type", "Size", "Ratio", "Format", "CRC", "Last Modified"}, "Path");
    }
    // Set by every damage message, from an entry or from the walk itself; it alone makes the exit
    // status ExitDamaged.
    bool damaged = false;
    // Damage goes to standard error in its place among the rows.
    const auto printDamage = [&](const std::string& displayText) {
        WriteOut(out);
        out.clear();
        PrintError(displayText);
        damaged = true;
    };
    // With damaged names marked, an unreadable name becomes "<entry at offset N>" instead of
    // raising, so a bad name never ends the walk.
    TPathTracker paths(true);
    std::optional<TWalkMatcher> match;
    if (invocation.Has("--match")) match.emplace(MatchPattern(invocation));
    // Picks the separator before each JSON object; it stays true when nothing was listed, which
    // closes the array as "[]".
    bool first = true;
    const auto visit = [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
        // Every entry is visited, matched or not, because the tracker builds each path from the
        // one before it in walk order.
        paths.Visit(*vorn, offset, ancestors);
        std::string error = NameError(*vorn, offset);
        // An entry whose name cannot be read cannot be matched: its damage is
        // still reported, without a row.
        if (match && !error.empty()) {
            printDamage(EscapeControls(paths.Path()) + ": " + DisplayText(error));
            return true;
        }
        if (match && !match->Matches(*vorn, offset, ancestors)) return true;
        if (json) {
            out += first ? "\n  " : ",\n  ";
            // The name error goes in, and the message to report comes back; the object is closed
            // here after its fields.
            error = AppendJsonEntry(out, *vorn, offset, paths.Path(), paths.Name(), error);
            out += '}';
        } else {
            TListColumns columns;
            try {
                // Columns are read only for a readable name; otherwise, or when reading them
                // fails, they stay default and the row is still printed with its path.
                if (error.empty()) columns = ListColumnsOf(*vorn, offset);
            } catch (const EVornError& e) {
                error = e.what();
            }
            AppendTextRow(out, columns, EscapeControls(paths.Path()));
        }
        // Each damaged entry gets one message, after its row or object is already in the buffer,
        // since printDamage writes the buffer first.
        if (!error.empty()) printDamage(EscapeControls(paths.Path()) + ": " + DisplayText(error));
        // Cleared only once an object or row is appended; entries that --match skips return
        // earlier.
        first = false;
        // Writing in batches bounds the buffer for large archives.
        if (out.size() >= FlushThreshold) {
            WriteOut(out);
            out.clear();
        }
        return true;
    };
    // Damage the walk meets in the tree itself goes through printDamage without a path, so it too
    // writes pending rows first and sets the exit status.
    WalkTreeReporting(*vorn, vorn->GetRootOffset(), visit,
                      [&](const std::string& message) { printDamage(DisplayText(message)); });
    // With no objects this gives "[]\n"; otherwise the last object ends its line before "]".
    if (json) out += first ? "]\n" : "\n]\n";
    WriteOut(out);
    return damaged ? ExitDamaged : ExitSuccess;
}

}  // namespace

// Exactly one operand; --conflicts, --json and --match are the only options, and RunList does the
// work.
extern const TCommandDef ListCommand = {
    "list",
    "ARCHIVE|FOLDER",
    "List every entry below the root (a folder: merged)",
    "Walks the tree depth-first, children in stored order, and prints one line\n"
    "per entry: type, size, ratio, format, CRC, last modified and path (names\n"
    "below the root joined by \"/\"). Sizes are kilobytes rounded up, as in the\n"
    "program's file list; --json gives exact sizes.\n"
    "\n"
    "With --json: one array of objects with \"path\", \"name\", \"type\" (\"dir\" or\n"
    "\"file\"), \"mtime\" (\"YYYY-MM-DDTHH:MM:SS\" or null) and, for files, \"size\",\n"
    "\"compressed_size\", \"format\", \"crc\" (8 upper-case hex digits) and \"flags\".\n"
    "\n"
    "A stored entry's compressed size is its size.\n"
    "\n"
    "--match PATTERN lists only the entries it matches, as the program's Find\n"
    "does: text matches anywhere in a name, letters a-z in either case; with *\n"
    "or ? it is a wildcard over the whole name; with / or \\ it is matched\n"
    "against the path below the root (\"/art/*.raw\").\n"
    "\n"
    "Damage in the index (a folder loop, a record reaching outside the index)\n"
    "does not stop the listing: every entry that can be reached is listed, each\n"
    "damage is printed as \"pellory-cli: PATH: message\" on standard error, a\n"
    "damaged entry's object carries \"error\" with the message and only the\n"
    "fields read before it, and the exit status is 1. The JSON output is always\n"
    "one whole document.\n"
    "\n"
    "FOLDER: the merged tree of the archives below it, as 'info FOLDER' layers\n"
    "them (names compared with letters a-z in either case): each path once,\n"
    "from the archive whose version wins, named in the column \"Archive\" (with\n"
    "\"(tie)\" when equal priority left the choice to the paths); the\n"
    "objects of --json carry \"archive\", \"versions\" (how many entries hold the\n"
    "path) and \"tied\" (the winner has equal priority with the next version and\n"
    "was chosen by path). Below a path where a file wins over a folder nothing\n"
    "of that folder is listed. Files left out are named on standard error and\n"
    "make the exit status 1.\n"
    "--conflicts lists only the paths more than one archive holds (files, and\n"
    "paths that are a folder in one archive and a file in another), each with\n"
    "every version in layer order: priority, kind, size, CRC, time, archive;\n"
    "\"=\" marks a version of equal priority with the next, ordered by path.\n"
    "A path one archive holds twice (names differing in letter case) is listed\n"
    "too: the first in stored order wins.\n"
    "--json: [{\"path\", \"clash\", \"held_twice\", \"versions\": [{\"archive\",\n"
    "\"priority\", \"type\", \"size\", \"crc\", \"mtime\", \"tied_with_next\"}]}].\n",
    {
        {"--conflicts", "", "FOLDER: only paths held by more than one archive"},
        {"--json", "", "print one JSON array instead of text lines"},
        {"--match", "PATTERN", "only the entries the pattern matches"},
    },
    1,
    1,
    RunList,
};
