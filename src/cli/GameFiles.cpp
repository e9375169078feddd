// cat, extract and test on a FOLDER: the files the game uses (each path's
// winning entry), and a check of every archive in full.
#include "app/extract/ExtractNames.h"
#include "app/extract/ExtractTime.h"
#include "archive/DecodeStream.h"
#include "archive/VornError.h"
#include "cli/CliError.h"
#include "cli/GameAccess.h"
#include "cli/GameCommands.h"
#include "cli/Output.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

uint32_t FindFileNode(const TLayeredView& view, const std::string& wanted) {
    const uint32_t node = FindDisplayPath(view, wanted);
    if (node == TLayeredView::None) throw ECliError(EscapeControls(wanted) + ": no such entry", ExitTrouble);
    return node;
}

// Writes the winning files below the nodes asked for into a folder.
class TFolderExtractor {
public:
    TFolderExtractor(const TLayeredView& view, const std::string& destination, bool overwrite, bool verbose)
        : FView(view), FDestination(destination), FOverwrite(overwrite), FVerbose(verbose) {}

    // The node and everything below it.
    void Extract(uint32_t node) {
        if (FChildStart.empty()) FView.BuildChildLists(FChildStart, FChildList);
        std::vector<uint32_t> pending{node};
        while (!pending.empty()) {
            const uint32_t current = pending.back();
            pending.pop_back();
            if (FView.IsDirectory(current)) {
                for (uint32_t i = FChildStart[current + 1]; i-- > FChildStart[current];)
                    pending.push_back(FChildList[i]);
            } else {
                WriteFile(current);
            }
        }
    }

    bool Failed() const { return FFailed; }

private:
    void Fail(uint32_t node, const std::string& message) {
        PrintError(EscapeControls(DisplayPathOf(FView, node)) + ": " + message);
        FFailed = true;
    }

    // DEST/the/disk/names, folders made on the way; empty when a name is refused.
    std::string DiskPath(uint32_t node) {
        std::vector<uint32_t> way;
        for (uint32_t n = node; n != TLayeredView::Root; n = FView.Parent(n)) way.push_back(n);
        std::string path = FDestination;
        for (auto it = way.rbegin(); it != way.rend(); ++it) {
            std::string diskName;
            if (const auto reason = DiskNameOf(FView.Name(*it), diskName)) {
                Fail(node, "not extracted: " + reason->toStdString());
                return {};
            }
            path += "/" + diskName;
            if (*it == node) continue;
            if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
                Fail(node, path + ": " + std::strerror(errno));
                return {};
            }
            struct stat info {};
            if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                Fail(node, path + ": not a folder (symbolic links are refused)");
                return {};
            }
        }
        return path;
    }

    void WriteFile(uint32_t node) {
        const std::string path = DiskPath(node);
        if (path.empty()) return;
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (FOverwrite ? O_TRUNC : O_EXCL);
        const int fd = open(path.c_str(), flags, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                if (FVerbose) WriteOut("kept existing " + EscapeControls(path) + "\n");
                return;
            }
            Fail(node, path + ": " + std::strerror(errno));
            return;
        }
        const uint32_t winner = FView.FirstVersion(node);
        const TVornFile& vorn = FView.VornOf(winner);
        std::string error;
        try {
            DecodeEntry(vorn, FView.OffsetOf(winner), [&](const uint8_t* data, size_t count) {
                while (count != 0) {
                    const ssize_t written = write(fd, data, count);
                    if (written < 0 && errno == EINTR) continue;
                    if (written <= 0) throw EVornError(std::strerror(errno));
                    data += written;
                    count -= static_cast<size_t>(written);
                }
            });
        } catch (const EVornError& e) {
            error = DisplayText(e.what());
        }
        if (const auto epoch = StoredTimeToEpoch(vorn.GetFileTime(FView.OffsetOf(winner)))) {
            const timespec times[2] = {{*epoch, 0}, {*epoch, 0}};
            futimens(fd, times);
        }
        if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
        if (!error.empty()) {
            unlink(path.c_str());  // no half-written file stays
            Fail(node, error);
            return;
        }
        if (FVerbose) WriteOut("extracted " + EscapeControls(path) + "\n");
    }

    const TLayeredView& FView;
    std::string FDestination;
    bool FOverwrite;
    bool FVerbose;
    bool FFailed = false;
    std::vector<uint32_t> FChildStart, FChildList;
};

}  // namespace

int RunFolderCat(const TInvocation& invocation) {
    const auto view = OpenGameFolder(invocation.Operands[0]);
    const std::string& wanted = invocation.Operands[1];
    const uint32_t node = FindFileNode(*view, wanted);
    if (view->IsDirectory(node))
        throw ECliError(EscapeControls(wanted) + ": is a folder, not a file entry", ExitTrouble);
    if (invocation.Has("--png")) throw ECliError("cat: --png is for an archive, not a folder", ExitTrouble);
    const uint32_t winner = view->FirstVersion(node);
    try {
        DecodeEntry(view->VornOf(winner), view->OffsetOf(winner), [](const uint8_t* data, size_t count) {
            WriteOut(reinterpret_cast<const char*>(data), count);
        });
    } catch (const EVornError& error) {
        throw ECliError(EscapeControls(wanted) + ": " + DisplayText(error.what()), ExitDamaged);
    }
    return ExitSuccess;
}

int RunFolderExtract(const TInvocation& invocation) {
    for (const char* option : {"--flat", "--match", "--textures", "--exact"})
        if (invocation.Has(option))
            throw ECliError(std::string("extract: ") + option + " is for an archive, not a folder", ExitTrouble);
    const std::string overwrite = invocation.Value("--overwrite");
    if (invocation.Has("--overwrite") && overwrite != "all" && overwrite != "none")
        throw ECliError("extract: with a FOLDER --overwrite takes all or none", ExitTrouble);
    const std::string& destination = invocation.Operands[1];
    if (mkdir(destination.c_str(), 0777) != 0 && errno != EEXIST)
        throw ECliError("extract: " + EscapeControls(destination) + ": " + std::strerror(errno), ExitTrouble);
    const auto view = OpenGameFolder(invocation.Operands[0]);
    const bool leftOut = ReportLeftOut(*view);
    std::vector<uint32_t> nodes;
    for (size_t i = 2; i < invocation.Operands.size(); ++i) nodes.push_back(FindFileNode(*view, invocation.Operands[i]));
    if (nodes.empty()) nodes.push_back(TLayeredView::Root);
    TFolderExtractor extractor(*view, destination, overwrite == "all", invocation.Has("-v"));
    for (const uint32_t node : nodes) extractor.Extract(node);
    return leftOut || extractor.Failed() ? ExitDamaged : ExitSuccess;
}

int RunFolderTest(const TInvocation& invocation) {
    const std::string& folder = invocation.Operands[0];
    const auto view = OpenGameFolder(folder);
    TTestOutput output{invocation.Has("--json")};
    uint64_t tested = 0, failed = 0;
    std::string json = "{\"archives\":[";
    for (uint32_t layer = 0; layer < view->Layers().size(); ++layer) {
        const std::string name = LayerName(*view, layer, folder);
        uint64_t archiveTested = 0, archiveFailed = 0;
        TestArchiveEntries(
            *view->Layers()[layer].Vorn, invocation,
            [&](const std::string& path, const std::string& message) {
                output.Failure(DisplayText(name) + ": ", path, message);
            },
            archiveTested, archiveFailed);
        tested += archiveTested;
        failed += archiveFailed;
        json += layer == 0 ? "\n  {\"path\":" : ",\n  {\"path\":";
        AppendJsonString(json, DecodeToUtf8(name));
        json += "," + output.TakeJsonFields(archiveTested, archiveFailed) + "}";
    }
    json += view->Layers().empty() ? "],\n \"left_out\":[" : "\n ],\n \"left_out\":[";
    std::string text;
    for (size_t i = 0; i < view->LeftOut().size(); ++i) {
        const TLeftOut& left = view->LeftOut()[i];
        const std::string below = LayerPathBelow(left.Path, folder);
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
    return failed == 0 && view->LeftOut().empty() ? ExitSuccess : ExitDamaged;
}
