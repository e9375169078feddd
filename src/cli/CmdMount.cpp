// mount ARCHIVE MOUNTPOINT: the archive (or a game folder's layered view) as
// a read-only folder through FUSE, served in the background unless --foreground.
#include "app/mount/FuseMount.h"
#include "app/mount/MountTree.h"
#include "app/mount/UnionTree.h"
#include "archive/EntryReader.h"
#include "app/mount/SpillStream.h"
#include "cli/ArchiveAccess.h"
#include "cli/CliError.h"
#include "cli/GameAccess.h"
#include "cli/Commands.h"
#include "cli/Output.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// "64M", "512K", "1G" or plain bytes; suffixes count in 1024s. A size that
// does not fit in 64 bits is refused, not wrapped.
uint64_t SizeOf(const std::string& option, const std::string& text) {
    // Digits are counted from the start, so a sign or a leading space leaves none and the text is
    // refused below.
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // Only one K, M or G, in either case, may follow the digits; any other non-empty tail zeroes
    // the digit count so the whole text is refused.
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
    // Also refuses empty text and a bare suffix such as "M".
    if (digits == 0)
        throw ECliError(
            "mount: " + option + " takes a size such as 64M, 512K or 1G, not '" + EscapeControls(text) + "'",
            ExitTrouble);
    // The largest count that can still be shifted without losing bits: for "G", shift 30, this is
    // 2^34 - 1.
    const uint64_t most = UINT64_MAX >> shift;
    uint64_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Holds exactly when value * 10 + digit would pass most. Plain bytes: most is
        // 18446744073709551615; with value 1844674407370955161, digit 5 gives (most - 5) / 10 =
        // 1844674407370955161, accepted, and digit 6 gives ...160, refused.
        if (value > (most - digit) / 10)
            throw ECliError("mount: " + option + " '" + EscapeControls(text) +
                                "' is too large: a size is at most " + std::to_string(most) + suffix,
                            ExitTrouble);
        value = value * 10 + digit;
    }
    // Cannot drop bits, since value never passes most for this shift.
    return value << shift;
}

// A base-10 process id from 1 to INT32_MAX; empty text, trailing characters and out-of-range
// numbers are refused.
pid_t OwnerOf(const std::string& text) {
    char* end = nullptr;
    // strtoll sets errno only on a range error, so a value left over from earlier would refuse a
    // good id.
    errno = 0;
    const long long pid = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || pid <= 0 || pid > INT32_MAX)
        throw ECliError("mount: --owner takes a process id, not '" + EscapeControls(text) + "'", ExitTrouble);
    return static_cast<pid_t>(pid);
}

// Seconds from 0 to 3600, fractions allowed; "2.5" gives 2500 ms and "0.0004" truncates to 0 ms.
std::chrono::milliseconds IdleOf(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Written as !(in range) so NaN, for which every comparison is false, is refused as well.
    if (text.empty() || *end != '\0' || !(seconds >= 0 && seconds <= 3600))
        throw ECliError("mount: --idle takes seconds from 0 to 3600, not '" + EscapeControls(text) + "'",
                        ExitTrouble);
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// The request is filled from the options first; the source is opened next, then the mount point
// checked and the mount served.
int RunMount(const TInvocation& invocation) {
    TMountRequest request;
    request.ProgramName = "pellory-cli";
    request.Foreground = invocation.Has("--foreground");
    // Without --cache the request's default applies; --spill falls back to DefaultSpillLimit.
    request.CacheBytes = invocation.Has("--cache") ? SizeOf("--cache", invocation.Value("--cache"))
                                                   : TMountRequest::DefaultCacheBytes;
    request.SpillBytes =
        invocation.Has("--spill") ? SizeOf("--spill", invocation.Value("--spill")) : DefaultSpillLimit();
    // Owner keeps its default unless given; the server id is printed only when it ends up
    // positive.
    if (invocation.Has("--owner")) request.Linger.Owner = OwnerOf(invocation.Value("--owner"));
    if (invocation.Has("--idle")) request.Linger.Idle = IdleOf(invocation.Value("--idle"));
    request.Linger.RemoveMountPoint = invocation.Has("--rmdir");
    // Exactly one of these is set, by the kind of operand; the serving branch below tests view to
    // choose.
    std::unique_ptr<TVornFile> vorn;
    std::unique_ptr<TLayeredView> view;
    bool leftOut = false;
    if (IsFolderOperand(invocation.Operands[0])) {
        // A game folder: the files the game uses; archives left out are named.
        view = OpenGameFolder(invocation.Operands[0]);
        // Left-out archives change only the exit status; the mount is still made.
        leftOut = ReportLeftOut(*view);
    } else {
        vorn = OpenArchive(invocation.Operands[0]);
        // A tree extraction refuses is refused alike (EVornError: status 1).
        CheckTreeAsExtraction(*vorn);
    }
    pid_t server = 0;
    try {
        // Checked only after the archive or folder opened, so problems with the source are
        // reported first.
        request.MountPoint = CheckMountPoint(invocation.Operands[1]);
        if (view)
            server = ServeMount(
                [&view](mode_t umask, int64_t now, TMountReport report) -> std::unique_ptr<TMountSource> {
                    return std::make_unique<TUnionTree>(*view, umask, now, std::move(report));
                },
                request);
        else
            server = ServeMount(*vorn, request);
    } catch (const EMountSetupError& error) {
        throw ECliError("mount: " + EscapeControls(error.what()), ExitTrouble);
    }
    // The program that owns the mount signals this process to let it go.
    if (!request.Foreground && request.Linger.Owner > 0) WriteOut(std::to_string(server) + "\n");
    // Mounted, but without the archives named above.
    return leftOut ? ExitDamaged : ExitSuccess;
}

}  // namespace

// Exactly two operands, source then mount point; RunMount does the work.
extern const TCommandDef MountCommand = {
    "mount",
    "ARCHIVE|FOLDER MOUNTPOINT",
    "Show the archive as a read-only folder (FUSE)",
    "MOUNTPOINT must be an empty folder. The folder shows the files and folders\n"
    "extraction would write: the same names, modes (owned by and writable for\n"
    "you, so copies are ordinary files), sizes and modification times. Entries\n"
    "whose names extraction refuses, or that are longer than 255 bytes, are left\n"
    "out and reported once. An archive whose tree extraction refuses (a folder\n"
    "loop, a folder listed twice) is refused with extraction's message and exit\n"
    "status 1. The mount is read-only: every write fails with EROFS.\n"
    "A FOLDER shows the files the game uses: each path's winning entry of the\n"
    "layered view (see 'pellory-cli info --help'), read from its archive, named\n"
    "as 'extract FOLDER' names them, with all the checks below. Archives left\n"
    "out are named on standard error; the mount is made without them (exit\n"
    "status 1).\n"
    "An entry that fits --cache is decoded and checked when opened: a damaged\n"
    "one fails to open (EIO). A larger one is checked as it is read, in any\n"
    "order: the read that reaches its end gives the verdict (decoding first\n"
    "what no read has), and a CRC-32 that does not match fails that read and\n"
    "every later one. A read fails only where it needs bytes that fail to\n"
    "decode; the bytes before them are returned.\n"
    "Failures go to standard error as \"pellory-cli: PATH: message\" (to the\n"
    "system log in the background).\n"
    "\n"
    "Without --foreground the command returns once the mount answers and serves\n"
    "it in the background. 'fusermount3 -u MOUNTPOINT', SIGINT or SIGTERM\n"
    "unmount it. --cache bounds the memory for decoded bytes (default 64M).\n"
    "Streams that can only be decoded forward (unchunked entries, chunks larger\n"
    "than --cache) are decoded once into unnamed files in $TMPDIR (or /tmp);\n"
    "--spill bounds their total (default: the smaller of 4G and half the free\n"
    "space there). A stream that would pass it fails its reads from there on.\n"
    "\n"
    "SIGUSR1 asks the mount to go once it is idle: when nothing in it is open\n"
    "(nor any process's working folder) and no request has come for --idle\n"
    "seconds (default 5), so that copies under way finish. With --owner PID it\n"
    "goes the same way once process PID has ended, and the command prints the\n"
    "id of the serving process. --rmdir removes MOUNTPOINT once unmounted, and\n"
    "the folder holding it if that is then empty (for a mount point made in a\n"
    "fresh folder of its own).\n",
    {
        {"--cache", "SIZE", "memory for decoded bytes, such as 64M (default), 512K or 1G"},
        {"--foreground", "", "serve in this process until unmounted"},
        {"--idle", "SECONDS", "how long an idle mount asked to go waits (default 5)"},
        {"--owner", "PID", "go once idle after process PID has ended; print the server's id"},
        {"--rmdir", "", "remove MOUNTPOINT (and its folder, if left empty) once unmounted"},
        {"--spill", "SIZE", "disk for decoded streams in $TMPDIR (default 4G, or half its free space)"},
    },
    2,
    2,
    RunMount,
};
