// diff OLD NEW: what differs between two archives or two game folders (each
// folder as its layered view), path by path.
#include "app/game/ViewDiff.h"
#include "archive/VornError.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/GameAccess.h"
#include "cli/Output.h"

#include <cstdio>
#include <exception>
#include <future>

namespace {

const char* KindText(TDiffKind kind) {
    switch (kind) {
        case TDiffKind::Added: return "added";
        case TDiffKind::Removed: return "removed";
        case TDiffKind::Changed: return "changed";
        case TDiffKind::Same: break;
    }
    return "same";
}

// {"size":N,"crc":"XXXXXXXX","archive":"..."} of a node's winner, or a folder.
void AppendSide(std::string& out, const TLayeredView& view, uint32_t node, const std::string& operand) {
    if (view.IsDirectory(node)) {
        out += "{\"type\":\"dir\"}";
        return;
    }
    const uint32_t v = view.FirstVersion(node);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", view.VornOf(v).GetCRC32(view.OffsetOf(v)));
    out += "{\"type\":\"file\",\"size\":" + std::to_string(view.VornOf(v).GetSize(view.OffsetOf(v))) +
           ",\"crc\":\"" + crc + "\",\"archive\":";
    AppendJsonString(out, DecodeToUtf8(LayerName(view, view.LayerOf(v), operand)));
    out += '}';
}

int RunDiff(const TInvocation& invocation) {
    const std::string& oldOperand = invocation.Operands[0];
    const std::string& newOperand = invocation.Operands[1];
    // The two views are built side by side.
    auto oldFuture = std::async(std::launch::async, [&] { return OpenAsView(oldOperand); });
    std::unique_ptr<TLayeredView> newView, oldView;
    std::exception_ptr failure;
    try {
        newView = OpenAsView(newOperand);
    } catch (...) {
        failure = std::current_exception();
    }
    oldView = oldFuture.get();  // its failure goes first
    if (failure) std::rethrow_exception(failure);
    const bool leftOut = ReportLeftOut(*oldView) | ReportLeftOut(*newView);

    const bool json = invocation.Has("--json");
    const bool verify = invocation.Has("--verify");
    std::string out = json ? "{\"changes\":[" : "";
    bool first = true;
    uint64_t confirmedDifferent = 0;
    const TDiffCounts counts = DiffViews(*oldView, *newView, [&](const TDiffRow& row) {
        TDiffKind kind = row.Kind;
        if (kind == TDiffKind::Same && verify) {
            try {
                if (!SameContents(*oldView, row.OldNode, *newView, row.NewNode)) {
                    kind = TDiffKind::Changed;
                    ++confirmedDifferent;
                }
            } catch (const EVornError& error) {
                throw ECliError(EscapeControls(DisplayPathOf(*newView, row.NewNode)) + ": " +
                                    DisplayText(error.what()),
                                ExitTrouble);
            }
        }
        if (kind == TDiffKind::Same) return;
        const std::string path = row.NewNode != TLayeredView::None ? DisplayPathOf(*newView, row.NewNode)
                                                                   : DisplayPathOf(*oldView, row.OldNode);
        if (json) {
            out += first ? "\n  {\"path\":" : ",\n  {\"path\":";
            AppendJsonString(out, path);
            out += ",\"status\":\"" + std::string(KindText(kind)) + "\"";
            if (row.OldNode != TLayeredView::None) {
                out += ",\"old\":";
                AppendSide(out, *oldView, row.OldNode, oldOperand);
            }
            if (row.NewNode != TLayeredView::None) {
                out += ",\"new\":";
                AppendSide(out, *newView, row.NewNode, newOperand);
            }
            out += '}';
        } else {
            out += std::string(1, KindText(kind)[0] - ('a' - 'A')) + " " + EscapeControls(path) + "\n";
        }
        first = false;
        if (out.size() >= 64 * 1024) {
            WriteOut(out);
            out.clear();
        }
    });
    const uint64_t changed = counts.Changed + confirmedDifferent;
    const uint64_t same = counts.Same - confirmedDifferent;
    if (json) {
        out += first ? "],\n" : "\n ],\n";
        out += " \"added\":" + std::to_string(counts.Added) + ",\"removed\":" + std::to_string(counts.Removed) +
               ",\"changed\":" + std::to_string(changed) + ",\"same\":" + std::to_string(same) +
               ",\"verified\":" + (verify ? "true" : "false") + "}\n";
    } else {
        out += std::to_string(counts.Added) + " added, " + std::to_string(counts.Removed) + " removed, " +
               std::to_string(changed) + " changed, " + std::to_string(same) + " the same\n";
    }
    WriteOut(out);
    if (leftOut) return ExitTrouble;
    return counts.Added + counts.Removed + changed == 0 ? ExitSuccess : 1;
}

}  // namespace

extern const TCommandDef DiffCommand = {
    "diff",
    "OLD NEW",
    "Show what differs between two archives or folders",
    "OLD and NEW are two archives, or two folders taken as their layered views\n"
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
