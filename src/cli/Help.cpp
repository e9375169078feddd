/*
 * Builds the help texts. The main one lists every command in CommandTable, and the per-command one
 * lists that command's options. CommandSynopsis gives each command's name, each option in brackets
 * and then its operands, and both texts use it. The main text aligns summaries in a column as wide
 * as the longest synopsis of at most 28 characters. Longer synopses stand on a line of their own,
 * with the summary on the next line. Both texts end with ExitStatusText.
 */
#include "cli/Commands.h"

#include <algorithm>

namespace {

// Shared by both help texts, so the two always state the same exit codes.
const char ExitStatusText[] =
    "Exit status: 0 success; 1 damaged entries or a damaged tree in an archive\n"
    "that opened, or a file of a FOLDER left out; 2 bad usage, an archive that\n"
    "cannot be opened, or a PATH that names no file entry. diff: 0 nothing\n"
    "differs, 1 something does, 2 trouble.\n";

std::string OptionLabel(const TOptionDef& option) {
    // An option without a value name shows bare. An option named --x with value name N shows as
    // "--x=N".
    return option.ValueName.empty() ? option.Name : option.Name + "=" + option.ValueName;
}

std::string PadRight(std::string text, size_t width) {
    // Longer text is returned unchanged, never cut.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

std::string CommandSynopsis(const TCommandDef& command) {
    std::string synopsis = command.Name;
    for (const TOptionDef& option : command.Options) synopsis += " [" + OptionLabel(option) + "]";
    if (!command.Operands.empty()) synopsis += " " + command.Operands;
    return synopsis;
}

std::string MainHelpText() {
    // Synopses longer than this put their summary on the next line.
    constexpr size_t MaxSynopsisColumn = 28;
    // If every synopsis is longer than 28, width stays 0 and every summary goes on its own line.
    size_t width = 0;
    for (const TCommandDef* command : CommandTable()) {
        const size_t length = CommandSynopsis(*command).size();
        if (length <= MaxSynopsisColumn) width = std::max(width, length);
    }

    std::string text =
        "Usage: pellory-cli COMMAND [OPTIONS] ARGUMENTS\n"
        "       pellory-cli COMMAND --help\n"
        "\n"
        "Reads Vorn archives of the game Karvold. It never changes an archive.\n"
        "\n"
        "Commands:\n";
    for (const TCommandDef* command : CommandTable()) {
        const std::string synopsis = CommandSynopsis(*command);
        // A synopsis wider than the column is printed alone. The summary then follows on the next
        // line, padded past an empty synopsis. For example, with width 20, a 30-character synopsis
        // gets its own line and its summary starts after 24 columns.
        if (synopsis.size() > width) text += "  " + synopsis + "\n";
        text += "  " + PadRight(synopsis.size() > width ? "" : synopsis, width + 2) + command->Summary + "\n";
    }
    text +=
        "\n"
        "Options:\n"
        "  --help     show this help\n"
        "  --version  show the program's version\n"
        "\n"
        "A FOLDER where an archive is expected means the game's archives below it,\n"
        "layered by priority as the game layers them (see 'info --help').\n"
        "\n"
        "Names and texts are printed as UTF-8; control characters appear as \\xHH\n"
        "and a backslash as \\\\.\n"
        "\n";
    text += ExitStatusText;
    return text;
}

std::string CommandHelpText(const TCommandDef& command) {
    std::string text = "Usage: pellory-cli " + CommandSynopsis(command) + "\n\n";
    text += command.Summary + ".\n\n";
    if (!command.Details.empty()) text += command.Details + "\n";

    // This works on a copy, so --help shows in the list and counts toward the label column without
    // changing the command's definition.
    std::vector<TOptionDef> options = command.Options;
    options.push_back({"--help", "", "show this help"});
    size_t width = 0;
    for (const TOptionDef& option : options) width = std::max(width, OptionLabel(option).size());
    text += "Options:\n";
    for (const TOptionDef& option : options)
        text += "  " + PadRight(OptionLabel(option), width + 2) + option.Help + "\n";
    text += "\n";
    text += ExitStatusText;
    return text;
}
