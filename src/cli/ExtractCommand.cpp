// extract ARCHIVE DEST [PATH...]: writes entries below DEST with the
// extraction engine, asking about existing files on the terminal.
#include "app/find/ArchiveSearch.h"
#include "app/extract/ExtractEngine.h"
#include "app/extract/ExtractFileSystem.h"
#include "app/formats/NameDecoding.h"
#include "archive/VornFunctions.h"
#include "cli/ArchiveAccess.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/EntryPaths.h"
#include "cli/ExactOption.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/JobsOption.h"
#include "cli/MatchOption.h"
#include "cli/Output.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

// Declared ahead of the definition at the end of the file so that RunExtract can quote the
// command's synopsis in its empty-DEST message; extern is needed because a namespace-scope const
// would otherwise have internal linkage.
extern const TCommandDef ExtractCommand;

namespace {

// Names from an archive or the file system are converted to UTF-8 and passed through
// EscapeControls before any message prints them.
std::string Printable(const QString& text) { return EscapeControls(ToUtf8String(text)); }

std::string TimeText(const std::optional<QDateTime>& time) {
    return time ? time->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString() : "???";
}

// Answers from standard input; the prompt goes to standard error so that
// standard output keeps only the -v lines.
class TCliClient : public IExtractionClient {
public:
    explicit TCliClient(bool verbose) : FVerbose(verbose) {}

    // Loops until a line starts with one of the five answer letters. Only the first character
    // counts, so "yes", "Y" and "yak" all give oaYes, while an empty line or any other letter asks
    // the question again.
    int AskOverwrite(const TOverwriteQuestion& q) override {
        const std::string entryTime = FileTimeToIsoStr(q.EntryFileTime);
        // Standard output is flushed first so that the -v lines printed so far appear before the
        // question when both streams reach the same terminal.
        std::fflush(stdout);
        for (;;) {
            std::fprintf(stderr,
                         "%s already exists (%llu bytes, %s).\n"
                         "Replace it with the archive's (%u bytes, %s)? "
                         "[y]es, [n]o, yes to [a]ll, no [t]o all, [o]nly older: ",
                         Printable(q.ExistingPath).c_str(), static_cast<unsigned long long>(q.ExistingSize),
                         TimeText(q.ExistingTime).c_str(), q.EntrySize,
                         entryTime.empty() ? "???" : entryTime.c_str());
            std::fflush(stderr);
            char line[64];
            if (!std::fgets(line, sizeof line, stdin)) {
                // No more answers: this file and every later one are kept.
                std::fputs("\nNo answer (end of input): existing files are kept.\n", stderr);
                return oaNoToAll;
            }
#ifndef _WIN32
            // Answers read from a pipe are not echoed by a terminal, so the line is copied to
            // standard error to keep each question next to its answer.
            if (!isatty(fileno(stdin))) std::fputs(line, stderr);  // show the answer read from a pipe
#endif
            switch (line[0]) {
                case 'y':
                case 'Y':
                    return oaYes;
                case 'n':
                case 'N':
                    return oaNo;
                case 'a':
                case 'A':
                    return oaYesToAll;
                case 't':
                case 'T':
                    return oaNoToAll;
                case 'o':
                case 'O':
                    return oaOnlyOlder;
                default:
                    break;  // ask again
            }
        }
    }

    // FArchive is empty for a single archive, which gives "PATH: message"; RunFolderExtract sets
    // it for each layer, so the same call prints "ARCHIVE: PATH: message".
    void ReportError(const TExtractFailure& failure) override {
        std::fflush(stdout);
        std::fprintf(stderr, "%s%s: %s\n", FArchive.c_str(), Printable(failure.ArchivePath).c_str(),
                     Printable(failure.Message).c_str());
    }

    // A folder's archive whose entries follow: "ARCHIVE: " in front of each failure.
    void SetArchive(const std::string& prefix) { FArchive = prefix; }

    // This notice carries its own "pellory-cli: " prefix and never the archive prefix, even in a
    // folder run.
    void ReportNotConverted(const TExtractFailure& notice) override {
        std::fflush(stdout);
        std::fprintf(stderr, "pellory-cli: %s: kept as stored, not converted to PNG: %s\n",
                     Printable(notice.ArchivePath).c_str(), Printable(notice.Message).c_str());
    }

    // Nothing is printed without -v. A failed entry is skipped because ReportError has already
    // printed it, and every outcome other than Written is printed as "kept existing".
    void EntryFinished(const QString& targetPath, TEntryOutcome outcome) override {
        if (!FVerbose || outcome == TEntryOutcome::Failed) return;
        WriteOut((outcome == TEntryOutcome::Written ? "extracted " : "kept existing ") +
                 Printable(targetPath) + "\n");
    }

private:
    bool FVerbose;
    std::string FArchive;
};

// Without --overwrite the default depends on standard input: a terminal gets opAsk, anything else
// (a pipe, a file) gets opNoToAll, so an unattended run never waits for an answer; on Windows the
// default is always opNoToAll. Any value but the four listed ends the run with ExitTrouble before
// an archive is opened.
TOverwritePolicy PolicyOf(const TInvocation& invocation) {
    if (!invocation.Has("--overwrite")) {
#ifndef _WIN32
        return isatty(fileno(stdin)) ? opAsk : opNoToAll;
#else
        return opNoToAll;
#endif
    }
    const std::string mode = invocation.Value("--overwrite");
    if (mode == "ask") return opAsk;
    if (mode == "all") return opYesToAll;
    if (mode == "none") return opNoToAll;
    if (mode == "older") return opOnlyOlder;
    throw ECliError("extract: --overwrite takes ask, all, none or older, not '" + EscapeControls(mode) + "'",
                    ExitTrouble);
}

bool TexturesAsPngOf(const TInvocation& invocation) {
    if (!invocation.Has("--textures")) return false;
    const std::string format = invocation.Value("--textures");
    if (format == "png") return true;
    throw ECliError("extract: --textures takes png, not '" + EscapeControls(format) + "'", ExitTrouble);
}

// A DEST that exists but is no folder fails the whole run at once, not
// each entry on its own.
void RefuseDestinationThatIsNoFolder(const std::string& destination) {
    // A failing stat, as for a missing DEST, passes this check; only an existing non-folder is
    // refused. stat follows symbolic links, so a link to a folder is accepted.
    struct stat st;
    if (::stat(destination.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        throw ECliError("extract: DEST '" + EscapeControls(destination) + "' is not a folder", ExitTrouble);
}

// The entries named by PATH operands, in the order given. A PATH inside a
// folder that is named too is covered by it and adds nothing.
std::vector<uint32_t> FindEntries(const TVornFile& vorn, const std::vector<std::string>& wanted) {
    // found[i] holds the entry for wanted[i], or is empty when the path is not in the archive. All
    // named folders are collected in this first pass, so the second pass sees them whatever their
    // order.
    std::vector<std::optional<uint32_t>> found(wanted.size());
    std::vector<std::string> folderPaths;  // named folders, each with a trailing "/"
    for (size_t i = 0; i < wanted.size(); ++i) {
        found[i] = FindEntryByPath(vorn, wanted[i]);
        if (found[i] && vorn.IsDirectory(*found[i])) folderPaths.push_back(wanted[i] + "/");
    }

    std::vector<uint32_t> entries;
    for (size_t i = 0; i < wanted.size(); ++i) {
        bool covered = false;
        // Example: with "data" and "data/x.raw" named, folderPaths is {"data/"}, so "data/x.raw"
        // is skipped even when it is listed first. The test is a prefix match on the text as
        // given.
        for (const std::string& folder : folderPaths)
            covered = covered || wanted[i].compare(0, folder.size(), folder) == 0;
        if (covered) continue;
        // An unknown path ends the command only when no named folder covers it, because covered
        // paths are skipped before this test.
        if (!found[i]) throw ECliError(EscapeControls(wanted[i]) + ": no such entry", ExitTrouble);
        bool duplicate = false;
        // Two spellings that resolve to the same entry add it once, at the position where it was
        // first named.
        for (uint32_t entry : entries) duplicate = duplicate || entry == *found[i];
        if (!duplicate) entries.push_back(*found[i]);
    }
    return entries;
}

// A FOLDER: each winning file read from its archive by that archive's
// extractor, archive by archive in layer order, with one overwrite policy.
int RunFolderExtract(const TInvocation& invocation, const QString& destination, ExtractOptions& options) {
    const auto view = OpenGameFolder(invocation.Operands[0]);
    // Left-out files are printed now, and they also make the run end with ExitDamaged even when
    // every entry is written.
    const bool leftOut = ReportLeftOut(*view);
    const std::vector<TExtractPlan> plans =
        PlanFolderExtraction(*view, destination, FolderExtractNodes(*view, invocation), invocation.Has("--flat"));
    TCliClient client(invocation.Has("-v"));
    uint64_t failed = 0;
    for (size_t layer = 0; layer < plans.size(); ++layer) {
        // Layers with nothing to do are skipped before the change check, so an archive that
        // changed on disk but supplies no winning file is not reported.
        if (plans[layer].Jobs.empty() && plans[layer].Refused.empty()) continue;
        const std::string changed = LayerChangeMessage(*view, static_cast<uint32_t>(layer), invocation.Operands[0]);
        // A changed archive is named once, and all of its jobs and refused entries count as failed
        // without an extractor ever reading it.
        if (!changed.empty()) {
            PrintError(changed);
            failed += plans[layer].Jobs.size() + plans[layer].Refused.size();
            continue;
        }
        client.SetArchive(DisplayText(LayerName(*view, static_cast<uint32_t>(layer), invocation.Operands[0])) + ": ");
        // Each layer gets its own extractor over that layer's archive and the same --jobs count.
        // options is passed by non-const reference and is shared by every layer.
        TExtractor extractor(*view->Layers()[layer].Vorn, client);
        extractor.SetWorkers(JobsOf(invocation));
        failed += extractor.Run(plans[layer], options).Failed;
    }
    return leftOut || failed != 0 ? ExitDamaged : ExitSuccess;
}

// Operands and option values are checked before any archive or folder is opened: an empty or
// non-folder DEST, a bad --overwrite or --textures value.
int RunExtract(const TInvocation& invocation) {
    // An empty DEST would make the root folder the destination.
    if (invocation.Operands[1].empty())
        throw ECliError("extract: DEST is empty; give the folder to write into (usage: pellory-cli " +
                            CommandSynopsis(ExtractCommand) + ")",
                        ExitTrouble);
    RefuseDestinationThatIsNoFolder(invocation.Operands[1]);
    // This must come before any extractor runs, because it switches the decoder for the whole
    // process.
    ApplyExactOption(invocation);
    const bool flat = invocation.Has("--flat");
    // --flat selects fnNone instead of fnRelative, matching the location chosen for each job
    // below.
    ExtractOptions options{flat ? fnNone : fnRelative, PolicyOf(invocation), esSelected};
    options.TexturesAsPng = TexturesAsPngOf(invocation);
    const QString destination = QString::fromLocal8Bit(invocation.Operands[1].c_str());
    // A folder operand takes the layered-view route with the options built here, and nothing below
    // runs for it.
    if (IsFolderOperand(invocation.Operands[0])) return RunFolderExtract(invocation, destination, options);
    const auto vorn = OpenArchive(invocation.Operands[0]);

    std::vector<uint32_t> entries;
    if (invocation.Has("--match")) {
        if (invocation.Operands.size() > 2)
            throw ECliError("extract: --match and PATH cannot be given together", ExitTrouble);
        entries = MatchingEntries(*vorn, MatchPattern(invocation));
    } else if (invocation.Operands.size() > 2) {
        entries = FindEntries(*vorn, {invocation.Operands.begin() + 2, invocation.Operands.end()});
    } else {
        // Without PATH or --match, the root's direct children are queued. The loop is entered only
        // when the root has at least one child.
        const uint32_t root = vorn->GetRootOffset();
        uint32_t child = 0;
        if (vorn->GetChildCount(root) > 0)
            for (uint32_t next = 0;;) {
                // GetChild fills child and returns the position of the next child. A return of 0
                // marks the last child, which is still pushed before the loop breaks.
                next = vorn->GetChild(root, next, child);
                entries.push_back(child);
                if (next == 0) break;
            }
    }

    // Each entry goes below DEST at its archive path (the root's name left
    // out, as 'list' prints it), or straight into DEST with --flat.
    TExtractPlan plan;
    for (uint32_t entry : entries) {
        try {
            // With --flat every job gets DEST itself; otherwise the location is built from the
            // entry's parent, so the entry lands below DEST at its parent's archive path.
            const TExtractLocation location =
                flat ? TExtractLocation{destination, {}}
                     : ArchiveFolderLocation(*vorn, destination, vorn->GetParentOffset(entry), false);
            plan.Jobs.push_back({location, entry});
        } catch (const EExtractError& error) {
            const QString path = ArchivePathOf(*vorn, entry);
            plan.Refused.push_back({destination + "/" + path, path, DecodeArchiveText(error.what())});
        }
    }

    TCliClient client(invocation.Has("-v"));
    TExtractor extractor(*vorn, client);
    extractor.SetWorkers(JobsOf(invocation));
    const TExtractSummary summary = extractor.Run(plan, options);
    // Only summary.Failed decides the exit status: 0 gives ExitSuccess, any other count gives
    // ExitDamaged.
    return summary.Failed == 0 ? ExitSuccess : ExitDamaged;
}

}  // namespace

// The help text describes the defaults that PolicyOf and TCliClient implement and the messages
// they print, so a change to either also needs a change here.
extern const TCommandDef ExtractCommand = {
    "extract",
    "ARCHIVE|FOLDER DEST [PATH...]",
    "Write entries to files below a folder",
    "DEST is the folder to write into; it is created when missing and may not\n"
    "be empty (\"\") or anything but a folder. Use \".\" for the current folder.\n"
    "Without PATH the whole archive is extracted, else the named entries (paths\n"
    "as 'list' prints them) with everything below them. Files are written below\n"
    "DEST at their archive paths; --flat writes every file straight into DEST.\n"
    "--match PATTERN extracts the entries the pattern matches (see 'pellory-cli\n"
    "list --help'), a matching folder with everything below it.\n"
    "Each file gets the entry's stored time. A file is written to a temporary\n"
    "file first and replaces an existing one only when complete. Names that\n"
    "are not a plain file name (\"..\", a slash, a backslash, a colon, a control\n"
    "character) and symbolic links inside DEST are refused.\n"
    "\n"
    "--overwrite decides about existing files: ask (default when standard\n"
    "input is a terminal), all (replace), none (keep; the default otherwise),\n"
    "older (replace only files older than the entry). Asked questions take\n"
    "y (yes), n (no), a (yes to all), t (no to all) or o (only older); at the\n"
    "end of standard input the remaining existing files are kept.\n"
    "Each failure is printed as \"PATH: message\" on standard error and the\n"
    "run goes on; the exit status is then 1.\n"
    "\n"
    "--textures=png writes each \".raw\" texture that the image viewer can show\n"
    "as a PNG file of the same name ending in \".png\": the first surface,\n"
    "upright, alpha as stored (all-0 alpha is written opaque). A texture that\n"
    "fails the viewer's checks, or whose first surface is larger than 16 MiB\n"
    "(2048 x 2048 pixels), is written as stored, with \"PATH: kept as stored,\n"
    "not converted to PNG: message\" on standard error; it does not change the\n"
    "exit status. The header is checked before the texture is held.\n"
    "\n"
    "Entries are decoded by --jobs threads (default: one per core) while files\n"
    "are written, questions asked and failures printed in archive order, the\n"
    "same as with --jobs 1.\n"
    "\n"
    "--exact decodes every zlib stream with zlib itself, so an entry is written\n"
    "exactly when zlib accepts it (see 'pellory-cli test --help').\n"
    "\n"
    "FOLDER: the files the game uses, each path's winning entry among the\n"
    "archives 'info FOLDER' lists, at its merged path (PATH and --match as\n"
    "'list FOLDER' prints the paths), with every option as for an archive;\n"
    "files are written archive by archive, the winning archive first, and a\n"
    "failure is printed as \"ARCHIVE: PATH: message\". An archive changed on\n"
    "disk since the folder was read is named once and not read. Files left\n"
    "out of the view are named on standard error (exit status 1).\n",
    {
        ExactOptionDef(),
        {"--flat", "", "write every file straight into DEST"},
        {"--jobs", "N", "decode with N threads (default: one per core)"},
        {"--match", "PATTERN", "the entries the pattern matches, instead of PATH"},
        {"--overwrite", "MODE", "ask, all, none or older"},
        {"--textures", "png", "write textures as PNG files"},
        {"-v", "", "print one line per file entry"},
    },
    2,
    SIZE_MAX,
    RunExtract,
};
