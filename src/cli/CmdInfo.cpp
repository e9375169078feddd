// info ARCHIVE|FOLDER: the header texts, then every header field as the archive
// info window shows it, one "key: value" line each.
#include "archive/VornFunctions.h"
#include "cli/ArchiveAccess.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/Output.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The description: its first line follows the key; every further line is
// printed indented by two spaces, so no line of it can look like a key.
std::string DescriptionText(const std::string& utf8) {
    std::string text;
    std::string line;
    // Walks one position past the end, where a made-up '\n' flushes the last line. CR, LF and CR
    // LF each end a line, so "a\r\nb" gives "a\n  b". A trailing line break leaves a final "\n  "
    // with nothing after it.
    for (size_t i = 0; i <= utf8.size(); ++i) {
        const char c = i < utf8.size() ? utf8[i] : '\n';
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // A CR directly followed by LF counts as one break, not two.
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;  // CR LF
        text += EscapeControls(line);
        // No break is added after the last line, so the caller's own newline ends the row.
        if (i < utf8.size()) text += "\n  ";
        line.clear();
    }
    return text;
}

int RunInfo(const TInvocation& invocation) {
    // A folder operand gets the folder's archive listing instead.
    if (IsFolderOperand(invocation.Operands[0])) return RunFolderInfo(invocation);
    const auto vorn = OpenArchive(invocation.Operands[0]);
    const TVornHeader& h = vorn->Header();

    // The order of these rows is the printed order for both text and JSON.
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"Title", Utf16ToUtf8(vorn->GetTitle())},
        {"Copyright", Utf16ToUtf8(vorn->GetCopyright())},
        {"Author", Utf16ToUtf8(vorn->GetAuthor())},
        {"Build Info", Utf16ToUtf8(vorn->GetBuildInfo())},
        {"Description", Utf16ToUtf8(vorn->Description())},
        {"m_ProductId", DecodeToUtf8(FourCCToStr(h.m_ProductId))},
        {"m_VornId", DecodeToUtf8(FourCCToStr(h.m_VornId))},
        {"m_HeaderVersion", HeaderVersionToStr(h.m_HeaderVersion)},
        {"m_DirSetOffset", HexToStr(h.m_DirSetOffset)},
        {"m_FileSetOffset", HexToStr(h.m_FileSetOffset)},
        {"m_IndexSize", CardinalToStr(h.m_IndexSize)},
        {"m_DataOffset", HexToStr(h.m_DataOffset)},
        {"m_ProductVersion", VersionToStr(h.m_ProductVersion)},
        {"m_MinimumVersion", VersionToStr(h.m_MinimumVersion)},
        {"m_Priority", PriorityToStr(h.m_Priority)},
        {"m_Flags", FlagsToStr(h.m_Flags)},
        {"m_CreatorId", DecodeToUtf8(CreatorIdToStr(h.m_CreatorId))},
        {"m_GUID", GuidToStr(h.m_GUID)},
        {"m_IndexCRC32", HexToStr(h.m_IndexCRC32)},
        {"m_DataCRC32", HexToStr(h.m_DataCRC32)},
        {"m_UtcBuildTime", SystemTimeToStr(h.m_UtcBuildTime)},
    };
    std::string out;
    if (invocation.Has("--json")) {
        // The same keys and texts, escapes undone: one object.
        out += '{';
        for (const auto& [key, value] : rows) {
            // Before the first pair, out holds only '{', so that pair gets no leading comma.
            out += out.size() == 1 ? "\n " : ",\n ";
            AppendJsonString(out, key);
            out += ':';
            // Values go in as UTF-8 text with only JSON's own escapes, without EscapeControls.
            AppendJsonString(out, value);
        }
        out += "\n}\n";
    } else {
        for (const auto& [key, value] : rows)
            out += std::string(key) + ": " +
                   (std::string(key) == "Description" ? DescriptionText(value) : EscapeControls(value)) + "\n";
    }
    WriteOut(out);
    return ExitSuccess;
}

}  // namespace

// The info command takes exactly one operand, an archive or a folder, and --json is its only
// option.
extern const TCommandDef InfoCommand = {
    "info",
    "ARCHIVE|FOLDER",
    "Show an archive's header, or a game folder's archives",
    "ARCHIVE: prints Title, Copyright, Author, Build Info and Description, then\n"
    "every header field (m_ProductId ... m_UtcBuildTime), one \"key: value\" line\n"
    "each.\n"
    "Further lines of a multi-line description are indented by two spaces.\n"
    "--json prints one object with the same keys and texts (nothing escaped\n"
    "but what JSON needs).\n"
    "\n"
    "FOLDER: every resource and map archive below it (.kvres, .kvmap; saves\n"
    "are left out), in the order the game layers them: a higher priority class\n"
    "wins (Factory, Language, Expansion, Patch, User), then a higher number.\n"
    "Archives of exactly equal priority are ordered by path and marked \"=\".\n"
    "Each row: order, priority, entries, files that win, files shadowed, files\n"
    "shadowing another archive's, and the archive's path below FOLDER. Then\n"
    "the counts of paths and every file left out with the reason (damaged, not\n"
    "an archive, unreadable, a symbolic-link loop); exit status 1 when any.\n"
    "--json: {\"folder\", \"archives\": [{\"path\", \"priority\",\n"
    "\"priority_class\", \"priority_number\", \"entries\", \"winning\", \"shadowed\",\n"
    "\"shadowing\", \"tied_with_next\"}], \"left_out\": [{\"path\", \"reason\"}],\n"
    "\"paths\": {\"files\", \"conflicts\", \"clashes\", \"ties\", \"held_twice\"}}.\n",
    {
        {"--json", "", "print one JSON object instead of text lines"},
    },
    1,
    1,
    RunInfo,
};
