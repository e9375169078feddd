// diff OLD NEW: what differs between two archives or two game folders (each
// folder as its layered view), path by path.
#include "app/game/ViewDiff.h"
#include "archive/VornError.h"
#include "cli/ArchiveAccess.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/GameAccess.h"
#include "cli/Output.h"

#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <utility>

namespace {

const char* KindText(TDiffKind kind) {
    switch (kind) {
        case TDiffKind::Added: return "added";
        case TDiffKind::Removed: return "removed";
        case TDiffKind::Changed: return "changed";
        // Same has no text of its own here; it leaves the switch and gets "same" below.
        case TDiffKind::Same: break;
    }
    return "same";
}

// {"type":..,"size":N,"crc":"XXXXXXXX","archive":"..."} of one side.
void AppendSide(std::string& out, const TDiffSide& side, const std::string& archive) {
    // A folder side carries no size, CRC or archive name.
    if (side.IsDirectory()) {
        out += "{\"type\":\"dir\"}";
        return;
    }
    // Eight hex digits plus the terminating NUL.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", side.Vorn->GetCRC32(side.Offset));
    out += "{\"type\":\"file\",\"size\":" + std::to_string(side.Vorn->GetSize(side.Offset)) + ",\"crc\":\"" +
           crc + "\",\"archive\":";
    AppendJsonString(out, DecodeToUtf8(archive));
    out += '}';
}

// One operand: a folder's layered view, or an archive.
struct TOperand {
    // The operand as typed; it names the archive when there is no view.
    std::string Given;
    // OpenOperand fills View for a folder and Vorn for an archive; MakeView trades an archive's
    // Vorn for a View.
    std::unique_ptr<TLayeredView> View;  // folders, and archives once a view is needed
    std::unique_ptr<TVornFile> Vorn;     // archives

    // With a view, the side's layer index names the archive inside it; a lone archive is named by
    // its operand.
    std::string ArchiveName(const TDiffSide& side) const {
        return View ? LayerName(*View, side.Layer, Given) : Given;
    }
};

TOperand OpenOperand(const std::string& given) {
    TOperand operand{given, nullptr, nullptr};
    if (IsFolderOperand(given))
        operand.View = OpenGameFolder(given);
    else
        operand.Vorn = OpenArchive(given);
    return operand;
}

// Both operands, opened side by side.
std::pair<TOperand, TOperand> OpenBoth(const std::string& oldGiven, const std::string& newGiven) {
    // The old operand opens on another thread while this thread opens the new one, so two slow
    // opens overlap.
    auto oldFuture = std::async(std::launch::async, [&] { return OpenOperand(oldGiven); });
    std::exception_ptr failure;
    TOperand newOperand;
    try {
        newOperand = OpenOperand(newGiven);
    } catch (...) {
        // The new side's failure is held back until the old side has finished.
        failure = std::current_exception();
    }
    // get() waits for the task, so the task is done with the captured strings before this function
    // returns. It also rethrows the old side's failure ahead of the new side's.
    TOperand oldOperand = oldFuture.get();  // its failure is reported first
    if (failure) std::rethrow_exception(failure);
    return {std::move(oldOperand), std::move(newOperand)};
}

// An archive as a view of itself, for a folder on the other side or a name
// held twice in one folder.
void MakeView(TOperand& operand) {
    if (operand.View) return;
    // The archive is dropped before the same path is reopened as a view, so the operand never
    // holds both.
    operand.Vorn.reset();
    operand.View = OpenAsView(operand.Given);
}

class TDiffPrinter {
public:
    TDiffPrinter(const TOperand& oldOperand, const TOperand& newOperand, bool json, bool verify)
        : FOld(oldOperand), FNew(newOperand), FJson(json), FVerify(verify) {
        // The JSON text is opened here; Row appends to it and Finish closes it.
        if (FJson) Out = "{\"changes\":[";
    }

    void Row(const TDiffRow& row) {
        TDiffKind kind = row.Kind;
        // --verify rechecks only pairs judged the same; added, removed and changed rows need no
        // decoding.
        if (kind == TDiffKind::Same && FVerify) {
            try {
                if (!SameContents(row.Old, row.New)) {
                    kind = TDiffKind::Changed;
                    // Counted so that Finish can move these pairs from the same count to the
                    // changed count.
                    ++FConfirmedDifferent;
                }
            } catch (const EVornError& error) {
                throw ECliError(DisplayText(row.Path) + ": " + DisplayText(error.what()), ExitTrouble);
            }
        }
        // Pairs still the same print nothing and show only in the totals.
        if (kind == TDiffKind::Same) return;
        std::string path;
        AppendDecodedName(path, row.Path);
        if (FJson) {
            // The first printed row gets no leading comma.
            Out += FFirst ? "\n  {\"path\":" : ",\n  {\"path\":";
            AppendJsonString(Out, path);
            Out += ",\"status\":\"" + std::string(KindText(kind)) + "\"";
            // A side is written only where the path exists, so added rows lack "old" and removed
            // rows lack "new".
            if (row.Old.Vorn) {
                Out += ",\"old\":";
                AppendSide(Out, row.Old, FOld.ArchiveName(row.Old));
            }
            if (row.New.Vorn) {
                Out += ",\"new\":";
                AppendSide(Out, row.New, FNew.ArchiveName(row.New));
            }
            Out += '}';
        } else {
            // Upper-cases the first letter of the kind: "added" gives 'A', "removed" 'R',
            // "changed" 'C'.
            Out += static_cast<char>(KindText(kind)[0] - ('a' - 'A'));
            Out += ' ' + EscapeControls(path) + '\n';
        }
        FFirst = false;
    }

    // Returns the exit status.
    int Finish(const TDiffCounts& counts) {
        const uint64_t changed = counts.Changed + FConfirmedDifferent;
        // Confirmed differences move from same to changed: counts.Same 10 with 2 confirmed gives 8
        // same, and changed grows by 2.
        const uint64_t same = counts.Same - FConfirmedDifferent;
        if (FJson) {
            // With no rows, the array closes right after its opening bracket, giving "changes":[].
            Out += FFirst ? "],\n" : "\n ],\n";
            Out += " \"added\":" + std::to_string(counts.Added) + ",\"removed\":" + std::to_string(counts.Removed) +
                   ",\"changed\":" + std::to_string(changed) + ",\"same\":" + std::to_string(same) +
                   ",\"verified\":" + (FVerify ? "true" : "false") + "}\n";
        } else {
            Out += std::to_string(counts.Added) + " added, " + std::to_string(counts.Removed) + " removed, " +
                   std::to_string(changed) + " changed, " + std::to_string(same) + " the same\n";
        }
        // 0 when nothing differs, 1 otherwise; files left out of a view are turned into
        // ExitTrouble by RunDiff.
        return counts.Added + counts.Removed + changed == 0 ? ExitSuccess : 1;
    }

    // Kept whole until the end: a comparison that must start again as views
    // has printed nothing.
    std::string Out;

private:
    const TOperand& FOld;
    const TOperand& FNew;
    bool FJson, FVerify;
    // Turns false only when a row is printed, not when one is merely seen.
    bool FFirst = true;
    uint64_t FConfirmedDifferent = 0;
};

int RunDiff(const TInvocation& invocation) {
    auto [oldOperand, newOperand] = OpenBoth(invocation.Operands[0], invocation.Operands[1]);
    const bool json = invocation.Has("--json");
    const bool verify = invocation.Has("--verify");
    // Two plain archives are first compared directly, without building views.
    if (oldOperand.Vorn && newOperand.Vorn) {
        TDiffPrinter printer(oldOperand, newOperand, json, verify);
        try {
            // If DiffArchives throws ENeedsLayeredView, this printer and its unwritten text are
            // dropped, and the comparison starts again with views below.
            const TDiffCounts counts = DiffArchives(*oldOperand.Vorn, *newOperand.Vorn,
                                                    [&](const TDiffRow& row) { printer.Row(row); });
            const int status = printer.Finish(counts);
            WriteOut(printer.Out);
            return status;
        } catch (const ENeedsLayeredView&) {
        } catch (const EVornError& error) {
            throw ECliError(DisplayText(error.what()), ExitTrouble);
        }
    }
    MakeView(oldOperand);
    MakeView(newOperand);
    // Bitwise | runs both calls, so both views report what they left out.
    const bool leftOut = ReportLeftOut(*oldOperand.View) | ReportLeftOut(*newOperand.View);
    TDiffPrinter printer(oldOperand, newOperand, json, verify);
    const TDiffCounts counts =
        DiffViews(*oldOperand.View, *newOperand.View, [&](const TDiffRow& row) { printer.Row(row); });
    const int status = printer.Finish(counts);
    WriteOut(printer.Out);
    // A file left out of either view makes the result ExitTrouble even when everything else
    // matched; the differences are still printed first.
    return leftOut ? ExitTrouble : status;
}

}  // namespace

extern const TCommandDef DiffCommand = {
    "diff",
    "OLD NEW",
    "Show what differs between two archives or folders",
    "OLD and NEW are two archives, or folders taken as their layered views\n"
    "(see 'pellory-cli info --help'). Every file path of either is added,\n"
    "removed, changed or the same, judged by the size and the stored CRC-32 of\n"
    "the entry that wins it; letters a-z of a path may differ in case. A path\n"
    "that is a file on one side and a folder on the other is changed. One line\n"
    "per path that differs: \"A PATH\", \"R PATH\" or \"C PATH\", then the counts.\n"
    "An entry that recorded no CRC (0) is judged by size alone unless --verify.\n"
    "\n"
    "--verify decodes both versions of each path judged the same and compares\n"
    "their bytes; a pair that differs counts as changed.\n"
    "--json: {\"changes\": [{\"path\", \"status\", \"old\": {\"type\", \"size\", \"crc\",\n"
    "\"archive\"}, \"new\": {...}}], \"added\", \"removed\", \"changed\", \"same\",\n"
    "\"verified\"}; a side a path is not on is left out.\n"
    "\n"
    "Exit status: 0 when nothing differs, 1 when something does, 2 on trouble\n"
    "(an operand that cannot be read, a file left out of a folder's view, an\n"
    "entry --verify cannot decode).\n",
    {
        {"--json", "", "print one JSON object instead of text lines"},
        {"--verify", "", "decode the versions judged the same and compare them"},
    },
    2,
    2,
    RunDiff,
};
