// cat [--png] ARCHIVE PATH: the decoded bytes of one file entry to standard output.
#include "archive/DecodeStream.h"
#include "archive/VornError.h"
#include "cli/ArchiveAccess.h"
#include "cli/CatPicture.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/EntryPaths.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/Output.h"

#include <cstdio>
#include <optional>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Operands[0] and [1] are read unchecked, relying on ParseCommandLine having held the count to
// CatCommand's operand bounds.
int RunCat(const TInvocation& invocation) {
    // A game folder goes to the layered-view version of cat instead.
    if (IsFolderOperand(invocation.Operands[0])) return RunFolderCat(invocation);
    const auto vorn = OpenArchive(invocation.Operands[0]);
    const std::string& wanted = invocation.Operands[1];
    const std::optional<uint32_t> offset = FindEntryByPath(*vorn, wanted);
    // A missing entry and a folder entry both stop with ExitTrouble before anything is written.
    if (!offset) throw ECliError(EscapeControls(wanted) + ": no such entry", ExitTrouble);
    if (vorn->IsDirectory(*offset))
        throw ECliError(EscapeControls(wanted) + ": is a folder, not a file entry", ExitTrouble);

#ifdef _WIN32
    // Without binary mode, the Windows C runtime would translate newline bytes in the entry's
    // data.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // --png converts the whole entry before writing, so a refused picture writes nothing.
    if (invocation.Has("--png")) {
        WritePictureAsPng(*vorn, *offset, wanted);
        return ExitSuccess;
    }
    // Written as decoded; the exit status tells whether the check passed.
    try {
        // Each decoded chunk goes out at once. A CRC or decode failure therefore surfaces only
        // after the earlier chunks were written, and the exit status reports it.
        DecodeEntry(*vorn, *offset, [](const uint8_t* data, size_t count) {
            WriteOut(reinterpret_cast<const char*>(data), count);
        });
    } catch (const EVornError& error) {
        // Only archive errors become ExitDamaged; other exceptions pass through unchanged.
        throw ECliError(EscapeControls(wanted) + ": " + DisplayText(error.what()), ExitDamaged);
    }
    return ExitSuccess;
}

}  // namespace

// The only option is the --png flag; PATH must name a file entry.
extern const TCommandDef CatCommand = {
    "cat",
    "ARCHIVE|FOLDER PATH",
    "Write one file entry's decoded bytes to standard output",
    "PATH is the entry's path as 'list' prints it: the names below the root\n"
    "joined by \"/\". The bytes are written as they are decoded and checked\n"
    "against the entry's CRC-32 on the way: a damaged entry ends with a message\n"
    "on standard error and exit status 1, after the bytes decoded before the\n"
    "damage showed.\n"
    "\n"
    "--png writes a texture (or a \".bmp\" bitmap) as a PNG file instead: the\n"
    "picture the image viewer shows, keeping the texture's alpha unless it is\n"
    "all 0. An entry that is no picture gives the viewer's message and exit\n"
    "status 1, with nothing written.\n"
    "\n"
    "FOLDER: the version the game uses: the entry that wins PATH among the\n"
    "archives 'info FOLDER' lists (letters a-z of PATH in either case).\n",
    {
        {"--png", "", "write the texture or bitmap as a PNG file"},
    },
    2,
    2,
    RunCat,
};
