// list FOLDER: the merged tree of the layered view, depth-first, with the
// winning archive of each path; --conflicts: only the paths more than one
// archive holds, with every version in layer order.
#include "archive/VornError.h"
#include "archive/VornFunctions.h"
#include "cli/CliError.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/ListColumns.h"
#include "cli/Output.h"

#include <algorithm>
#include <cstdio>

namespace {

// Calls `visit(node, path)` for every path of the merged tree that is not
// hidden, depth-first, children in the order the view made them.
template <class TVisit>
void WalkMerged(const TLayeredView& view, TVisit&& visit) {
    std::vector<uint32_t> start, list;
    view.BuildChildLists(start, list);
    struct TFrame {
        uint32_t Next, End;
        size_t PathEnd;
    };
    std::string path;
    std::vector<TFrame> stack{{start[TLayeredView::Root], start[TLayeredView::Root + 1], 0}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.Next == top.End) {
            stack.pop_back();
            continue;
        }
        const uint32_t node = list[top.Next++];
        path.resize(top.PathEnd);
        if (!path.empty()) path += '/';
        path += DecodeToUtf8(std::string(view.Name(node)));
        visit(node, path);
        if (view.IsDirectory(node)) stack.push_back({start[node], start[node + 1], path.size()});
    }
}

// Held by more than one archive (one archive holding a name twice is not).
bool HeldByOthers(const TLayeredView& view, uint32_t node) {
    const uint32_t first = view.FirstVersion(node);
    for (uint32_t v = view.NextVersion(first); v != TLayeredView::None; v = view.NextVersion(v))
        if (view.LayerOf(v) != view.LayerOf(first)) return true;
    return false;
}

class TFolderLister {
public:
    TFolderLister(const TLayeredView& view, const std::string& folder, bool json)
        : FView(view), FFolder(folder), FJson(json) {
        for (uint32_t i = 0; i < view.Layers().size(); ++i)
            FArchiveWidth = std::max(FArchiveWidth, DisplayWidth(ArchiveText(i)));
    }

    void Start(bool conflicts) {
        if (FJson)
            FOut += '[';
        else if (conflicts)
            FOut += "Versions of each path held by more than one archive, the winner first\n"
                    "(\"=\": equal priority with the next, ordered by path):\n";
        else
            AppendTextRow(FOut, {"Type", "Size", "Ratio", "Format", "CRC", "Last Modified"}, "Path", "Archive",
                          FArchiveWidth);
    }

    void Finish() {
        if (FJson) FOut += FFirst ? "]\n" : "\n]\n";
        WriteOut(FOut);
    }

    // One row of the merged tree.
    void Row(uint32_t node, const std::string& path) {
        const uint32_t winner = FView.FirstVersion(node);
        const TVornFile& vorn = FView.VornOf(winner);
        const uint32_t offset = FView.OffsetOf(winner);
        std::string error;
        if (FJson) {
            FOut += FFirst ? "\n  " : ",\n  ";
            error = AppendJsonEntry(FOut, vorn, offset, path, DecodeToUtf8(std::string(FView.Name(node))), "");
            AppendWinnerFields(node);
            FOut += '}';
        } else {
            TListColumns columns;
            try {
                columns = ListColumnsOf(vorn, offset);
            } catch (const EVornError& e) {
                error = e.what();
            }
            std::string archive = ArchiveText(FView.LayerOf(winner));
            AppendTextRow(FOut, columns, EscapeControls(path), archive, FArchiveWidth);
        }
        FFirst = false;
        if (!error.empty()) Damage(EscapeControls(path) + ": " + DisplayText(error));
        Flush();
    }

    // A path with every version.
    void Conflict(uint32_t node, const std::string& path) {
        if (FJson) {
            FOut += FFirst ? "\n  {\"path\":" : ",\n  {\"path\":";
            AppendJsonString(FOut, path);
            FOut += std::string(",\"clash\":") + (FView.Clash(node) ? "true" : "false") + ",\"versions\":[";
        } else {
            FOut += EscapeControls(path) + (FView.Clash(node) ? "  (a folder in one archive, a file in another)" : "") +
                    "\n";
        }
        FFirst = false;
        int index = 0;
        for (uint32_t v = FView.FirstVersion(node); v != TLayeredView::None; v = FView.NextVersion(v)) {
            try {
                Version(v, ++index);
            } catch (const EVornError& e) {
                Damage(EscapeControls(path) + ": " + DisplayText(e.what()));
            }
        }
        if (FJson) FOut += "]}";
        Flush();
    }

    bool Damaged() const { return FDamaged; }

private:
    std::string ArchiveText(uint32_t layer) const { return DisplayText(LayerName(FView, layer, FFolder)); }

    void AppendWinnerFields(uint32_t node) {
        const uint32_t winner = FView.FirstVersion(node);
        FOut += ",\"archive\":";
        AppendJsonString(FOut, DecodeToUtf8(LayerName(FView, FView.LayerOf(winner), FFolder)));
        FOut += ",\"versions\":" + std::to_string(FView.VersionCount(node));
        FOut += std::string(",\"tied\":") + (FView.WinnerTied(node) ? "true" : "false");
    }

    void Version(uint32_t v, int index) {
        const TVornFile& vorn = FView.VornOf(v);
        const uint32_t offset = FView.OffsetOf(v);
        const uint32_t layer = FView.LayerOf(v);
        const bool isDir = vorn.IsDirectory(offset);
        const std::string mtime = FileTimeToIsoStr(vorn.GetFileTime(offset));
        char crc[9] = "";
        if (!isDir) std::snprintf(crc, sizeof crc, "%08X", vorn.GetCRC32(offset));
        const std::string size = isDir ? "" : std::to_string(vorn.GetSize(offset));
        const bool tied = FView.TiedWithNext(v);
        if (FJson) {
            FOut += index == 1 ? "{\"archive\":" : ",{\"archive\":";
            AppendJsonString(FOut, DecodeToUtf8(LayerName(FView, layer, FFolder)));
            FOut += ",\"priority\":";
            AppendJsonString(FOut, PriorityToStr(FView.Layers()[layer].Priority));
            FOut += isDir ? ",\"type\":\"dir\"" : ",\"type\":\"file\"";
            if (!isDir) FOut += ",\"size\":" + size + ",\"crc\":\"" + crc + "\"";
            FOut += ",\"mtime\":" + (mtime.empty() ? std::string("null") : "\"" + mtime + "\"");
            FOut += std::string(",\"tied_with_next\":") + (tied ? "true" : "false") + "}";
            return;
        }
        char line[128];
        std::snprintf(line, sizeof line, "  %2d%s %-18s %-6s %10s %-8s %-19s  ", index, tied ? "=" : " ",
                      PriorityToStr(FView.Layers()[layer].Priority).c_str(), isDir ? "folder" : "file",
                      size.c_str(), crc, mtime.c_str());
        FOut += line + ArchiveText(layer) + "\n";
    }

    void Damage(const std::string& message) {
        WriteOut(FOut);
        FOut.clear();
        PrintError(message);
        FDamaged = true;
    }

    void Flush() {
        if (FOut.size() < FlushThreshold) return;
        WriteOut(FOut);
        FOut.clear();
    }

    const TLayeredView& FView;
    const std::string& FFolder;
    bool FJson;
    size_t FArchiveWidth = 7;  // "Archive"
    std::string FOut;
    bool FFirst = true;
    bool FDamaged = false;
};

}  // namespace

int RunFolderList(const TInvocation& invocation) {
    if (invocation.Has("--match")) throw ECliError("list: --match is for an archive, not a folder", ExitTrouble);
    const std::string& folder = invocation.Operands[0];
    const auto view = OpenGameFolder(folder);
    const bool leftOut = ReportLeftOut(*view);
    const bool conflicts = invocation.Has("--conflicts");
    TFolderLister lister(*view, folder, invocation.Has("--json"));
    lister.Start(conflicts);
    WalkMerged(*view, [&](uint32_t node, const std::string& path) {
        if (!conflicts)
            lister.Row(node, path);
        else if ((!view->IsDirectory(node) || view->Clash(node)) && HeldByOthers(*view, node))
            lister.Conflict(node, path);
    });
    lister.Finish();
    return leftOut || lister.Damaged() ? ExitDamaged : ExitSuccess;
}
