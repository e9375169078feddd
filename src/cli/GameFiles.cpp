// cat, extract and test on a FOLDER: the files the game uses (each path's
// winning entry, read from its archive with the archive's own machinery),
// and a check of every archive in full.
#include "app/extract/ExtractNames.h"
#include "app/formats/NameDecoding.h"
#include "archive/DecodeStream.h"
#include "archive/VornError.h"
#include "cli/CatPicture.h"
#include "cli/CliError.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/MatchOption.h"
#include "cli/MergedWalk.h"
#include "cli/Output.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

uint32_t FindFileNode(const TLayeredView& view, const std::string& wanted) {
    const uint32_t node = FindDisplayPath(view, wanted);
    // The error names the path as typed, with control characters escaped, and ends the command
    // with ExitTrouble.
    if (node == TLayeredView::None) throw ECliError(EscapeControls(wanted) + ": no such entry", ExitTrouble);
    return node;
}

}  // namespace

int RunFolderCat(const TInvocation& invocation) {
    const auto view = OpenGameFolder(invocation.Operands[0]);
    const std::string& wanted = invocation.Operands[1];
    const uint32_t node = FindFileNode(*view, wanted);
    if (view->IsDirectory(node))
        throw ECliError(EscapeControls(wanted) + ": is a folder, not a file entry", ExitTrouble);
    const uint32_t winner = view->FirstVersion(node);
    // Only the winning version is read. Its archive must be unchanged on disk, or the command
    // fails with ExitDamaged before writing anything.
    const std::string changed = LayerChangeMessage(*view, view->LayerOf(winner), invocation.Operands[0]);
    if (!changed.empty()) throw ECliError(changed, ExitDamaged);
    if (invocation.Has("--png")) {
        WritePictureAsPng(view->VornOf(winner), view->OffsetOf(winner), wanted);
        return ExitSuccess;
    }
    try {
        // Decoded data is written out chunk by chunk as it arrives, so a decoding error can come
        // after part of the entry has already reached standard output.
        DecodeEntry(view->VornOf(winner), view->OffsetOf(winner), [](const uint8_t* data, size_t count) {
            WriteOut(reinterpret_cast<const char*>(data), count);
        });
    } catch (const EVornError& error) {
        throw ECliError(DisplayText(LayerName(*view, view->LayerOf(winner), invocation.Operands[0])) + ": " +
                            EscapeControls(wanted) + ": " + DisplayText(error.what()),
                        ExitDamaged);
    }
    return ExitSuccess;
}

std::vector<uint32_t> FolderExtractNodes(const TLayeredView& view, const TInvocation& invocation) {
    std::vector<uint32_t> nodes;
    if (invocation.Has("--match")) {
        if (invocation.Operands.size() > 2)
            throw ECliError("extract: --match and PATH cannot be given together", ExitTrouble);
        TFindMatcher matcher(MatchPattern(invocation));
        // Returning false after a match keeps the walk from entering that node, so a matching
        // folder is taken whole and nothing below it is tested. A non-matching node returns true,
        // and its children are still tested.
        WalkMerged(view, [&](uint32_t node, const std::string&, const TFolderText& folderText) {
            if (!matcher.Matches(folderText, view.Name(node))) return true;
            nodes.push_back(node);
            return false;  // a matching folder brings its contents
        });
        return nodes;
    }
    // With only FOLDER and DEST, the whole view is extracted from its root.
    if (invocation.Operands.size() == 2) return {TLayeredView::Root};
    std::vector<uint32_t> named;
    // Every path is resolved before any is filtered, so one unknown path fails the command before
    // anything is planned.
    for (size_t i = 2; i < invocation.Operands.size(); ++i) named.push_back(FindFileNode(view, invocation.Operands[i]));
    // A path inside a folder that is named too is covered by it.
    for (const uint32_t node : named) {
        // A node already taken is skipped as a duplicate, and a node with a named ancestor is
        // covered. Example: naming "data/x.raw" and "data" keeps only "data", in either order,
        // because ancestors are checked against the full named list.
        bool covered = std::count(nodes.begin(), nodes.end(), node) != 0;
        for (uint32_t up = view.Parent(node); up != TLayeredView::Root && !covered; up = view.Parent(up))
            covered = std::count(named.begin(), named.end(), up) != 0;
        if (!covered) nodes.push_back(node);
    }
    return nodes;
}

int RunFolderTest(const TInvocation& invocation) {
    const std::string& folder = invocation.Operands[0];
    const auto view = OpenGameFolder(folder);
    TTestOutput output{invocation.Has("--json")};
    uint64_t tested = 0, failed = 0;
    // The JSON text is built whether or not --json is given; the flag only decides which text is
    // written at the end.
    std::string json = "{\"archives\":[";
    for (uint32_t layer = 0; layer < view->Layers().size(); ++layer) {
        const std::string name = LayerName(*view, layer, folder);
        uint64_t archiveTested = 0, archiveFailed = 0;
        const std::string changed = LayerChangeMessage(*view, layer, folder);
        // A changed archive is not read. It counts as exactly one failure and is reported with an
        // empty prefix and path.
        if (!changed.empty()) {
            output.Failure("", "", changed);
            archiveFailed = 1;
        } else
            TestArchiveEntries(
            *view->Layers()[layer].Vorn, invocation,
            [&](const std::string& path, const std::string& message) {
                output.Failure(DisplayText(name) + ": ", path, message);
            },
            archiveTested, archiveFailed);
        tested += archiveTested;
        failed += archiveFailed;
        // The first object starts without a comma, and every later object is preceded by one.
        json += layer == 0 ? "\n  {\"path\":" : ",\n  {\"path\":";
        AppendJsonString(json, DecodeToUtf8(name));
        json += "," + output.TakeJsonFields(archiveTested, archiveFailed) + "}";
    }
    // With no archives, or no left-out files, the array closes on the same line as its opening
    // bracket and reads "[]".
    json += view->Layers().empty() ? "],\n \"left_out\":[" : "\n ],\n \"left_out\":[";
    std::string text;
    for (size_t i = 0; i < view->LeftOut().size(); ++i) {
        const TLeftOut& left = view->LeftOut()[i];
        const std::string below = LayerPathBelow(left.Path, folder);
        // In text mode the left-out files are listed on standard output ahead of the summary line.
        text += DisplayText(below) + ": " + DisplayText(left.Reason) + "\n";
        json += i == 0 ? "\n  {\"path\":" : ",\n  {\"path\":";
        AppendJsonString(json, DecodeToUtf8(below));
        json += ",\"reason\":";
        AppendJsonString(json, DecodeToUtf8(left.Reason));
        json += '}';
    }
    json += view->LeftOut().empty() ? "],\n" : "\n ],\n";
    json += " \"tested\":" + std::to_string(tested) + ",\"failed\":" + std::to_string(failed) + "}\n";
    if (output.Json)
        WriteOut(json);
    else
        WriteOut(text + std::to_string(view->Layers().size()) + " archives, " +
                 std::to_string(view->LeftOut().size()) + " left out; " + SummaryLine(tested, failed));
    // Any failed entry, changed archive or left-out file makes the exit status ExitDamaged.
    return failed == 0 && view->LeftOut().empty() ? ExitSuccess : ExitDamaged;
}
