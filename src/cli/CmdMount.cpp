// mount ARCHIVE MOUNTPOINT: the archive as a read-only folder through FUSE,
// served in the background unless --foreground.
#include "app/mount/FuseMount.h"
#include "archive/EntryReader.h"
#include "cli/ArchiveAccess.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace {

// "64M", "512K", "1G" or plain bytes; suffixes count in 1024s.
uint64_t CacheSizeOf(const std::string& text) {
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    const std::string suffix = text.substr(digits);
    unsigned shift = 0;
    if (suffix == "K" || suffix == "k")
        shift = 10;
    else if (suffix == "M" || suffix == "m")
        shift = 20;
    else if (suffix == "G" || suffix == "g")
        shift = 30;
    else if (!suffix.empty())
        digits = 0;
    if (digits == 0 || digits > 12)
        throw ECliError(
            "mount: --cache takes a size such as 64M, 512K or 1G, not '" + EscapeControls(text) + "'",
            ExitTrouble);
    return std::stoull(text.substr(0, digits)) << shift;
}

int RunMount(const TInvocation& invocation) {
    TMountRequest request;
    request.ProgramName = "pellory-cli";
    request.Foreground = invocation.Has("--foreground");
    request.CacheBytes =
        invocation.Has("--cache") ? CacheSizeOf(invocation.Value("--cache")) : TEntryReader::DefaultBudget;
    const auto vorn = OpenArchive(invocation.Operands[0]);
    try {
        request.MountPoint = CheckMountPoint(invocation.Operands[1]);
        ServeMount(*vorn, request);
    } catch (const EMountSetupError& error) {
        throw ECliError("mount: " + EscapeControls(error.what()), ExitTrouble);
    }
    return ExitSuccess;
}

}  // namespace

extern const TCommandDef MountCommand = {
    "mount",
    "ARCHIVE MOUNTPOINT",
    "Show the archive as a read-only folder (FUSE)",
    "MOUNTPOINT must be an empty folder. The folder shows the files and folders\n"
    "extraction would write: the same names, modes (owned by and writable for\n"
    "you, so copies are ordinary files), sizes and modification times. Entries\n"
    "whose names extraction refuses and damaged folders are left out and\n"
    "reported once. The mount is read-only: every write fails with EROFS.\n"
    "A read that needs data that fails to decode fails with EIO, and so does the\n"
    "read that ends an in-order reading of an entry whose CRC-32 does not match;\n"
    "bytes read out of order are checked only once the entry has been read whole.\n"
    "Failures go to standard error as \"pellory-cli: PATH: message\" (to the\n"
    "system log in the background).\n"
    "\n"
    "Without --foreground the command returns once the mount answers and serves\n"
    "it in the background. 'fusermount3 -u MOUNTPOINT', SIGINT or SIGTERM\n"
    "unmount it. --cache bounds the memory for decoded bytes (default 64M).\n",
    {
        {"--cache", "SIZE", "memory for decoded bytes, such as 64M (default), 512K or 1G"},
        {"--foreground", "", "serve in this process until unmounted"},
    },
    2,
    2,
    RunMount,
};
