// info FOLDER: the archives in the order the game layers them, with their
// priority and counts, then the files left out and why.
#include "app/game/ArchiveOrder.h"
#include "archive/VornFunctions.h"
#include "cli/CliError.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/Output.h"

#include <cstdio>

namespace {

// Paths of the merged tree: files, those held by more than one archive,
// file/folder clashes, and files (or clashes) whose winner a tie decided.
struct TPathCounts {
    // HeldTwice counts paths stored more than once within a single archive. Conflicts is the field
    // for paths held by more than one archive.
    uint64_t Files = 0, Conflicts = 0, Clashes = 0, Ties = 0, HeldTwice = 0;
};

TPathCounts CountPaths(const TLayeredView& view) {
    TPathCounts counts;
    // Node 0 is not counted, and hidden nodes add to no count.
    for (uint32_t node = 1; node < view.NodeCount(); ++node) {
        if (view.Hidden(node)) continue;
        if (!view.IsDirectory(node)) ++counts.Files;
        if (view.Clash(node)) ++counts.Clashes;
        if (view.HeldTwice(node)) ++counts.HeldTwice;
        // Ties, and Conflicts below, count only files and folders in a file/folder clash; plain
        // folders are left out of both.
        if ((!view.IsDirectory(node) || view.Clash(node)) && view.WinnerTied(node)) ++counts.Ties;
        const uint32_t first = view.FirstVersion(node);
        const uint32_t next = view.NextVersion(first);
        // A path counts as a conflict when the version after the winner lies in a different
        // archive from the winner's.
        if ((!view.IsDirectory(node) || view.Clash(node)) && next != TLayeredView::None &&
            view.LayerOf(next) != view.LayerOf(first))
            ++counts.Conflicts;
    }
    return counts;
}

bool TiedWithNextLayer(const TLayeredView& view, size_t layer) {
    const auto& layers = view.Layers();
    // The last layer is never tied, because it has no next layer; SamePriority decides equality.
    return layer + 1 < layers.size() && SamePriority(layers[layer].Priority, layers[layer + 1].Priority);
}

std::string Row(const std::string& order, const std::string& priority, const std::string& entries,
                const std::string& winning, const std::string& shadowed, const std::string& shadowing,
                const std::string& archive) {
    char line[160];
    // The fixed columns fit well within 160 bytes, and the archive name is appended after
    // snprintf, so a long name is never cut.
    std::snprintf(line, sizeof line, "%-4s %-18s %9s %9s %9s %9s  ", order.c_str(), priority.c_str(),
                  entries.c_str(), winning.c_str(), shadowed.c_str(), shadowing.c_str());
    return line + archive + "\n";
}

std::string TextReport(const TLayeredView& view, const std::string& folder, const TPathCounts& paths) {
    std::string out = Row("#", "Priority", "Entries", "Winning", "Shadowed", "Shadowing", "Archive");
    for (size_t i = 0; i < view.Layers().size(); ++i) {
        const TLayer& layer = view.Layers()[i];
        // "=": equal priority with the next archive, which only the paths order.
        out += Row(std::to_string(i + 1) + (TiedWithNextLayer(view, i) ? "=" : ""), PriorityToStr(layer.Priority),
                   std::to_string(layer.Entries), std::to_string(layer.Counts.Winning),
                   std::to_string(layer.Counts.Shadowed), std::to_string(layer.Counts.Shadowing),
                   DisplayText(LayerName(view, static_cast<uint32_t>(i), folder)));
    }
    // One line per run of archives of equal priority.
    for (size_t i = 0; i < view.Layers().size(); ++i) {
        if (!TiedWithNextLayer(view, i)) continue;
        // Example: if archives 2, 3 and 4 share a priority, i is 1, last grows to 3, and the line
        // reads "2 to 4"; i is then set to 3, so the loop's increment resumes after the run.
        size_t last = i + 1;
        while (TiedWithNextLayer(view, last)) ++last;
        out += "Equal priority (" + PriorityToStr(view.Layers()[i].Priority) + "): " + std::to_string(i + 1) +
               " to " + std::to_string(last + 1) +
               " are ordered by path; nothing in them says which the game takes.\n";
        i = last;
    }
    out += "Paths: " + std::to_string(paths.Files) + " files, " + std::to_string(paths.Conflicts) +
           " held by more than one archive, " + std::to_string(paths.Clashes) + " file/folder clashes, " +
           std::to_string(paths.Ties) + " won by equal priority, " + std::to_string(paths.HeldTwice) +
           " held twice in one archive\n";
    out += "Left out: " + std::to_string(view.LeftOut().size()) + "\n";
    // Left-out paths are shown relative to FOLDER, like the archive names.
    for (const TLeftOut& left : view.LeftOut())
        out += "  " + DisplayText(LayerPathBelow(left.Path, folder)) + ": " + DisplayText(left.Reason) + "\n";
    return out;
}

std::string JsonReport(const TLayeredView& view, const std::string& folder, const TPathCounts& paths) {
    // The JSON carries the same facts as the text report, plus the priority class and number. Its
    // arrays are built by hand: a comma before every object but the first, and "[]" when empty.
    std::string out = "{\"folder\":";
    AppendJsonString(out, DecodeToUtf8(folder));
    out += ",\n \"archives\":[";
    for (size_t i = 0; i < view.Layers().size(); ++i) {
        const TLayer& layer = view.Layers()[i];
        out += i == 0 ? "\n  {\"path\":" : ",\n  {\"path\":";
        AppendJsonString(out, DecodeToUtf8(LayerName(view, static_cast<uint32_t>(i), folder)));
        out += ",\"priority\":";
        AppendJsonString(out, PriorityToStr(layer.Priority));
        out += ",\"priority_class\":" + std::to_string(PriorityClass(layer.Priority)) +
               ",\"priority_number\":" + std::to_string(PriorityNumber(layer.Priority)) +
               ",\"entries\":" + std::to_string(layer.Entries) +
               ",\"winning\":" + std::to_string(layer.Counts.Winning) +
               ",\"shadowed\":" + std::to_string(layer.Counts.Shadowed) +
               ",\"shadowing\":" + std::to_string(layer.Counts.Shadowing) +
               ",\"tied_with_next\":" + (TiedWithNextLayer(view, i) ? "true" : "false") + "}";
    }
    out += view.Layers().empty() ? "],\n \"left_out\":[" : "\n ],\n \"left_out\":[";
    for (size_t i = 0; i < view.LeftOut().size(); ++i) {
        out += i == 0 ? "\n  {\"path\":" : ",\n  {\"path\":";
        AppendJsonString(out, DecodeToUtf8(LayerPathBelow(view.LeftOut()[i].Path, folder)));
        out += ",\"reason\":";
        AppendJsonString(out, DecodeToUtf8(view.LeftOut()[i].Reason));
        out += "}";
    }
    out += view.LeftOut().empty() ? "],\n" : "\n ],\n";
    out += " \"paths\":{\"files\":" + std::to_string(paths.Files) +
           ",\"conflicts\":" + std::to_string(paths.Conflicts) + ",\"clashes\":" + std::to_string(paths.Clashes) +
           ",\"ties\":" + std::to_string(paths.Ties) + ",\"held_twice\":" + std::to_string(paths.HeldTwice) +
           "}}\n";
    return out;
}

}  // namespace

int RunFolderInfo(const TInvocation& invocation) {
    const std::string& folder = invocation.Operands[0];
    const auto view = OpenGameFolder(folder);
    // Paths are counted once, and the result serves whichever report is written.
    const TPathCounts paths = CountPaths(*view);
    WriteOut(invocation.Has("--json") ? JsonReport(*view, folder, paths) : TextReport(*view, folder, paths));
    // A left-out file makes info exit with ExitDamaged even though the report itself is complete.
    return view->LeftOut().empty() ? ExitSuccess : ExitDamaged;
}
