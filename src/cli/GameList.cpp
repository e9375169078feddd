// list FOLDER: the merged tree of the layered view, depth-first, with the
// winning archive of each path; --conflicts: only the paths more than one
// archive holds, with every version in layer order.
#include "archive/VornError.h"
#include "archive/VornFunctions.h"
#include "cli/CliError.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/ListColumns.h"
#include "cli/MatchOption.h"
#include "cli/MergedWalk.h"
#include "cli/Output.h"

#include <algorithm>
#include <optional>

namespace {

// Held by more than one archive (one archive holding a name twice is not).
bool HeldByOthers(const TLayeredView& view, uint32_t node) {
    // Walks the version chain from the first, the winner, and stops at the first version whose
    // layer differs from the winner's. For example, versions in layers 2, 2 give false, and
    // versions in layers 2, 0 give true. A name held twice in one archive is left to HeldTwice.
    const uint32_t first = view.FirstVersion(node);
    for (uint32_t v = view.NextVersion(first); v != TLayeredView::None; v = view.NextVersion(v))
        if (view.LayerOf(v) != view.LayerOf(first)) return true;
    return false;
}

// Digits of `value`, at least `width` of them (leading zeros).
void AppendNumber(std::string& out, uint64_t value, int width = 1) {
    // Twenty digits are enough for any uint64_t. The digits are produced least significant first
    // and copied out in reverse. For example, value 7 with width 2 collects '7' then '0' and
    // appends "07".
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || count < width);
    while (count > 0) out += digits[--count];
}

// "YYYY-MM-DDTHH:MM:SS" as FileTimeToIsoStr writes it; nothing when the time
// cannot be converted. Written by hand: a listing writes millions.
bool AppendIsoTime(std::string& out, uint64_t fileTime) {
    // On failure nothing has been appended yet, so a caller can tell exactly what to undo.
    const auto t = FileTimeToDateTime(fileTime);
    if (!t) return false;
    // The year is padded to 4 digits and the other parts to 2, so year 987 becomes "0987" and
    // month 3 becomes "03".
    AppendNumber(out, static_cast<uint64_t>(t->Year), 4);
    const int parts[5] = {t->Month, t->Day, t->Hour, t->Minute, t->Second};
    const char separators[5] = {'-', '-', 'T', ':', ':'};
    for (int i = 0; i < 5; ++i) {
        out += separators[i];
        AppendNumber(out, static_cast<uint64_t>(parts[i]), 2);
    }
    return true;
}

// Writes eight upper-case nibbles from the top down, so 0x1A2B becomes "00001A2B", the same form
// as "%08X".
void AppendHex8(std::string& out, uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 28; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
}

// Call Start once, then Row or Conflict for each visited node in walk order, then Finish. All text
// collects in FOut, which is written out whenever it passes FlushThreshold and before each error
// message. Everything that depends on a layer is built once in the constructor and indexed by
// layer number.
class TFolderLister {
public:
    TFolderLister(const TLayeredView& view, const std::string& folder, bool json)
        : FView(view), FFolder(folder), FJson(json) {
        // The archive column is the widest archive text plus 6, which leaves room for the 6
        // characters of " (tie)" that Row may add.
        for (uint32_t i = 0; i < view.Layers().size(); ++i) {
            FArchiveTexts.push_back(DisplayText(LayerName(view, i, folder)));
            std::string jsonName;
            AppendJsonString(jsonName, DecodeToUtf8(LayerName(view, i, folder)));
            FArchiveJson.push_back(jsonName);
            FPriorityTexts.push_back(PriorityToStr(view.Layers()[i].Priority));
            FPriorityColumns.emplace_back();
            AppendPadded(FPriorityColumns.back(), FPriorityTexts.back(), 18, false);
            FArchiveTails.push_back("  " + FArchiveTexts.back() + "\n");
            FArchiveWidth = std::max(FArchiveWidth, DisplayWidth(FArchiveTexts.back()) + 6);
        }
    }

    void Start(bool conflicts) {
        // JSON output opens the array here, and Finish closes it.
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
        // If FFirst is still set, no entry was written, so the output is "[]". Otherwise each
        // entry began with ",\n  " or "\n  ", and the closing bracket goes on its own line.
        if (FJson) FOut += FFirst ? "]\n" : "\n]\n";
        WriteOut(FOut);
    }

    // One row of the merged tree.
    void Row(uint32_t node, const std::string& path) {
        // The first version in the chain is the one the merged tree shows.
        const uint32_t winner = FView.FirstVersion(node);
        const TVornFile& vorn = FView.VornOf(winner);
        const uint32_t offset = FView.OffsetOf(winner);
        std::string error;
        if (FJson) {
            FOut += FFirst ? "\n  " : ",\n  ";
            // AppendJsonEntry leaves the object open, so the winner fields can follow before the
            // brace. A non-empty result means some detail could not be read, and it is reported
            // below.
            error = AppendJsonEntry(FOut, vorn, offset, path, DecodeToUtf8(std::string(FView.Name(node))), "");
            AppendWinnerFields(node);
            FOut += '}';
        } else {
            TListColumns columns;
            // If reading fails, `columns` stays default-constructed, so the row is still printed
            // with empty columns and the path.
            try {
                columns = ListColumnsOf(vorn, offset);
            } catch (const EVornError& e) {
                error = e.what();
            }
            // "(tie)": chosen by path among archives of equal priority.
            std::string archive = ArchiveText(FView.LayerOf(winner));
            if (FView.WinnerTied(node)) archive += " (tie)";
            AppendTextRow(FOut, columns, EscapeControls(path), archive, FArchiveWidth);
        }
        FFirst = false;
        // The error goes out after this row has been buffered, and Damage writes the buffer first,
        // so the message follows its row.
        if (!error.empty()) Damage(EscapeControls(path) + ": " + DisplayText(error));
        Flush();
    }

    // A path with every version.
    void Conflict(uint32_t node, const std::string& path) {
        if (FJson) {
            FOut += FFirst ? "\n  {\"path\":" : ",\n  {\"path\":";
            AppendJsonString(FOut, path);
            // clash and held_twice let a reader tell apart the ways a path can land in this list.
            FOut += std::string(",\"clash\":") + (FView.Clash(node) ? "true" : "false") +
                    ",\"held_twice\":" + (FView.HeldTwice(node) ? "true" : "false") + ",\"versions\":[";
        } else {
            FOut += EscapeControls(path);
            if (FView.Clash(node)) FOut += "  (a folder in one archive, a file in another)";
            if (FView.HeldTwice(node)) FOut += "  (held twice in one archive: the first in stored order wins)";
            FOut += '\n';
        }
        FFirst = false;
        // Numbering starts at 1. Version uses index 1 to decide whether a comma goes before the
        // object.
        int index = 0;
        for (uint32_t v = FView.FirstVersion(node); v != TLayeredView::None; v = FView.NextVersion(v)) {
            try {
                Version(v, ++index);
            } catch (const EVornError& e) {
                // A version that cannot be read is reported and skipped, and the loop goes on with
                // the next one.
                Damage(EscapeControls(path) + ": " + DisplayText(e.what()));
            }
        }
        if (FJson) FOut += "]}";
        Flush();
    }

    bool Damaged() const { return FDamaged; }

private:
    const std::string& ArchiveText(uint32_t layer) const { return FArchiveTexts[layer]; }

    void AppendWinnerFields(uint32_t node) {
        const uint32_t winner = FView.FirstVersion(node);
        FOut += ",\"archive\":" + FArchiveJson[FView.LayerOf(winner)];
        // This is the number of versions in the chain, counted with the winner.
        FOut += ",\"versions\":" + std::to_string(FView.VersionCount(node));
        FOut += std::string(",\"tied\":") + (FView.WinnerTied(node) ? "true" : "false");
    }

    // One version: its fields are read before anything is written, so a
    // damaged record leaves no half line.
    void Version(uint32_t v, int index) {
        const TVornFile& vorn = FView.VornOf(v);
        const uint32_t offset = FView.OffsetOf(v);
        const uint32_t layer = FView.LayerOf(v);
        const bool isDir = vorn.IsDirectory(offset);
        const uint64_t fileTime = vorn.GetFileTime(offset);
        // Folders have no size or CRC. Zeros stand in and are never printed for them.
        const uint32_t size = isDir ? 0 : vorn.GetSize(offset);
        const uint32_t crc = isDir ? 0 : vorn.GetCRC32(offset);
        const bool tied = FView.TiedWithNext(v);
        if (FJson) {
            FOut += index == 1 ? "{\"archive\":" : ",{\"archive\":";
            FOut += FArchiveJson[layer];
            FOut += ",\"priority\":\"" + FPriorityTexts[layer] + '"';
            FOut += isDir ? ",\"type\":\"dir\"" : ",\"type\":\"file\"";
            if (!isDir) {
                FOut += ",\"size\":";
                AppendNumber(FOut, size);
                FOut += ",\"crc\":\"";
                AppendHex8(FOut, crc);
                FOut += '"';
            }
            FOut += ",\"mtime\":";
            // `before` marks the opening quote. If the time cannot be converted, AppendIsoTime has
            // appended nothing, so replacing from that quote to the end turns the value into null.
            const size_t before = FOut.size();
            FOut += '"';
            if (AppendIsoTime(FOut, fileTime))
                FOut += '"';
            else
                FOut.replace(before, std::string::npos, "null");
            FOut += tied ? ",\"tied_with_next\":true}" : ",\"tied_with_next\":false}";
            return;
        }
        // "  NN= PRIORITY KIND SIZE CRC TIME  ARCHIVE", written piece by
        // piece: a listing writes millions of these lines.
        FOut += "  ";
        // Indexes below 10 get a leading space so that up to 99 versions keep one width. For
        // example, 7 becomes " 7" and 12 stays "12".
        if (index < 10) FOut += ' ';
        AppendNumber(FOut, static_cast<uint64_t>(index));
        // "=" marks a version tied in priority with the next one, as the conflict heading
        // explains.
        FOut += tied ? "= " : "  ";
        FOut += FPriorityColumns[layer];
        if (isDir) {
            // The blank fill covers the 10-wide size, a space and the 8 CRC digits, so the time
            // column lines up with file lines.
            FOut += " folder " + std::string(10 + 1 + 8, ' ');
        } else {
            FOut += " file   ";
            const size_t before = FOut.size();
            AppendNumber(FOut, size);
            const size_t digits = FOut.size() - before;
            // Right-aligns the size in 10 columns by inserting spaces before its digits. For
            // example, 12345 has 5 digits, so 5 spaces go in front.
            if (digits < 10) FOut.insert(before, 10 - digits, ' ');
            FOut += ' ';
            AppendHex8(FOut, crc);
        }
        FOut += ' ';
        FOut += TimeColumn(fileTime);
        FOut += FArchiveTails[layer];
    }

    // The time text padded to 19, the last one kept: most versions share it.
    const std::string& TimeColumn(uint64_t fileTime) {
        // After the resize the text is never empty. So the empty check only forces the first call,
        // where a file time of 0 would otherwise match the initial FLastTime and return an empty
        // column. A time that cannot be converted gives 19 spaces.
        if (fileTime != FLastTime || FLastTimeText.empty()) {
            FLastTime = fileTime;
            FLastTimeText.clear();
            AppendIsoTime(FLastTimeText, fileTime);
            FLastTimeText.resize(std::max<size_t>(FLastTimeText.size(), 19), ' ');
        }
        return FLastTimeText;
    }

    void Damage(const std::string& message) {
        // Writes the buffered output first so that stdout and stderr stay in order when they share
        // a terminal. FDamaged later turns the exit status into ExitDamaged.
        WriteOut(FOut);
        FOut.clear();
        PrintError(message);
        FDamaged = true;
    }

    void Flush() {
        // Output is written only in blocks of at least FlushThreshold bytes. Finish writes
        // whatever remains.
        if (FOut.size() < FlushThreshold) return;
        WriteOut(FOut);
        FOut.clear();
    }

    const TLayeredView& FView;
    // This is a reference, so the caller's string must outlive the lister. RunFolderList passes a
    // reference into the invocation's operands.
    const std::string& FFolder;
    bool FJson;
    size_t FArchiveWidth = 7;  // "Archive"
    std::vector<std::string> FArchiveTexts;   // per layer: its path below the folder, escaped
    std::vector<std::string> FArchiveJson;    // the same as a JSON string
    std::vector<std::string> FPriorityTexts;  // "Patch + 1"
    std::vector<std::string> FPriorityColumns;  // the same padded to 18
    std::vector<std::string> FArchiveTails;     // "  ARCHIVE\n"
    // FLastTime and FLastTimeText cache the last time column, which TimeColumn reuses when
    // consecutive versions share a time.
    uint64_t FLastTime = 0;
    std::string FLastTimeText;
    std::string FOut;
    // True until the first entry has been written. It picks the separators in JSON and in Finish.
    bool FFirst = true;
    bool FDamaged = false;
};

}  // namespace

// Reports the folder's left-out files before listing. Either those or a damaged entry make the
// exit status ExitDamaged.
int RunFolderList(const TInvocation& invocation) {
    const std::string& folder = invocation.Operands[0];
    const auto view = OpenGameFolder(folder);
    const bool leftOut = ReportLeftOut(*view);
    const bool conflicts = invocation.Has("--conflicts");
    TFolderLister lister(*view, folder, invocation.Has("--json"));
    lister.Start(conflicts);
    std::optional<TFindMatcher> match;
    // The pattern is built once, before the walk, and not once per node.
    if (invocation.Has("--match")) match.emplace(MatchPattern(invocation));
    WalkMerged(*view, [&](uint32_t node, const std::string& path, const TFolderText& folderText) {
        // A node that does not match is skipped, but the visitor still returns true. Its folder is
        // therefore still entered, so matching entries below it are listed.
        if (match && !match->Matches(folderText, view->Name(node))) return true;
        if (!conflicts)
            lister.Row(node, path);
        else if ((!view->IsDirectory(node) || view->Clash(node)) && (HeldByOthers(*view, node) || view->HeldTwice(node)))
            lister.Conflict(node, path);
        return true;
    });
    lister.Finish();
    return leftOut || lister.Damaged() ? ExitDamaged : ExitSuccess;
}
