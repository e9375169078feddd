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
#include "cli/MatchOption.h"
#include "cli/ListColumns.h"
#include "cli/Output.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

// Output is collected in blocks of about this size before it is written.
constexpr size_t FlushThreshold = 64 * 1024;

// Counts code points, so names and type texts beyond ASCII line up.
size_t DisplayWidth(const std::string& utf8) {
    size_t width = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

void AppendPadded(std::string& out, const std::string& text, size_t width, bool alignRight) {
    const size_t used = DisplayWidth(text);
    const size_t padding = used < width ? width - used : 0;
    if (alignRight) out.append(padding, ' ');
    out += text;
    if (!alignRight) out.append(padding, ' ');
}

void AppendTextRow(std::string& out, const TListColumns& c, const std::string& path) {
    AppendPadded(out, c.Type, 14, false);
    out += ' ';
    AppendPadded(out, c.Size, 10, true);
    out += ' ';
    AppendPadded(out, c.Ratio, 6, true);
    out += "  ";
    AppendPadded(out, c.Format, 6, false);
    out += ' ';
    AppendPadded(out, c.Crc, 8, false);
    out += "  ";
    AppendPadded(out, c.Modified, 19, false);
    out += "  ";
    out += path;
    out += '\n';
}

// Appends one entry's JSON object. A detail that cannot be read ends the
// object's fields early with "error"; its message is returned ("" if none).
std::string AppendJsonEntry(std::string& out, const TVornFile& vorn, uint32_t offset,
                            const TPathTracker& paths, const std::string& nameError) {
    out += "{\"path\":";
    AppendJsonString(out, paths.Path());
    out += ",\"name\":";
    AppendJsonString(out, paths.Name());
    const bool isDir = vorn.IsDirectory(offset);
    out += isDir ? ",\"type\":\"dir\"" : ",\"type\":\"file\"";
    std::string error = nameError;
    try {
        // Each value is read before its key is written, so a failure leaves
        // only whole fields behind.
        const std::string mtime = FileTimeToIsoStr(vorn.GetFileTime(offset));
        out += ",\"mtime\":";
        out += mtime.empty() ? "null" : "\"" + mtime + "\"";
        if (!isDir) {
            const uint32_t size = vorn.GetSize(offset);
            out += ",\"size\":" + std::to_string(size);
            const uint16_t format = vorn.GetFormat(offset);
            // A stored entry's stored size is its size, whatever word follows its name.
            const uint32_t compressed = format == DATAFORMAT_RAW ? size : vorn.GetCompressedSize(offset);
            out += ",\"compressed_size\":" + std::to_string(compressed);
            out += ",\"format\":";
            AppendJsonString(out, FormatToStr(format));
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08X", vorn.GetCRC32(offset));
            out += ",\"crc\":\"" + std::string(crc) + "\"";
            out += ",\"flags\":" + std::to_string(vorn.GetFileFlags(offset));
        }
    } catch (const EVornError& e) {
        if (error.empty()) error = e.what();
    }
    if (!error.empty()) {
        out += ",\"error\":";
        AppendJsonString(out, DecodeToUtf8(error));
    }
    out += '}';
    return error;
}

// The message of a name that cannot be read, or "". Reads the name as a
// view: the row reads it again, and this runs once per entry.
std::string NameError(const TVornFile& vorn, uint32_t offset) {
    try {
        vorn.GetNameView(offset);
        return {};
    } catch (const EVornError& e) {
        return e.what();
    }
}

int RunList(const TInvocation& invocation) {
    const auto vorn = OpenArchive(invocation.Operands[0]);
    const bool json = invocation.Has("--json");

    std::string out;
    if (json) {
        out += '[';
    } else {
        AppendTextRow(out, {"Type", "Size", "Ratio", "Format", "CRC", "Last Modified"}, "Path");
    }
    bool damaged = false;
    // Damage goes to standard error in its place among the rows.
    const auto printDamage = [&](const std::string& displayText) {
        WriteOut(out);
        out.clear();
        PrintError(displayText);
        damaged = true;
    };
    TPathTracker paths(true);
    std::optional<TWalkMatcher> match;
    if (invocation.Has("--match")) match.emplace(MatchPattern(invocation));
    bool first = true;
    const auto visit = [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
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
            error = AppendJsonEntry(out, *vorn, offset, paths, error);
        } else {
            TListColumns columns;
            try {
                if (error.empty()) columns = ListColumnsOf(*vorn, offset);
            } catch (const EVornError& e) {
                error = e.what();
            }
            AppendTextRow(out, columns, EscapeControls(paths.Path()));
        }
        if (!error.empty()) printDamage(EscapeControls(paths.Path()) + ": " + DisplayText(error));
        first = false;
        if (out.size() >= FlushThreshold) {
            WriteOut(out);
            out.clear();
        }
        return true;
    };
    WalkTreeReporting(*vorn, vorn->GetRootOffset(), visit,
                      [&](const std::string& message) { printDamage(DisplayText(message)); });
    if (json) out += first ? "]\n" : "\n]\n";
    WriteOut(out);
    return damaged ? ExitDamaged : ExitSuccess;
}

}  // namespace

extern const TCommandDef ListCommand = {
    "list",
    "ARCHIVE",
    "List every entry below the root",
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
    "one whole document.\n",
    {
        {"--json", "", "print one JSON array instead of text lines"},
        {"--match", "PATTERN", "only the entries the pattern matches"},
    },
    1,
    1,
    RunList,
};
