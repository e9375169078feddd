// The commands' forms for a folder: the layered view of its archives.
#pragma once

#include "app/extract/ExtractEngine.h"
#include "app/game/FolderExtraction.h"
#include "app/game/LayeredView.h"
#include "archive/VornFile.h"
#include "cli/Commands.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

int RunFolderInfo(const TInvocation& invocation);
int RunFolderList(const TInvocation& invocation);
int RunFolderCat(const TInvocation& invocation);
int RunFolderTest(const TInvocation& invocation);

// extract FOLDER's nodes: those --match matches (a matching folder and
// nothing below it), else those the PATH operands name (one inside a named
// folder left out), else the root. ECliError for a path not in the view.
std::vector<uint32_t> FolderExtractNodes(const TLayeredView& view, const TInvocation& invocation);

// Receives each failure of test: the entry's path and the message (UTF-8,
// not escaped); an empty path for a damaged tree.
using TTestReport = std::function<void(const std::string& path, const std::string& message)>;

// test's work on one archive: decodes every file entry, reports each failure
// and adds to the counts. A damaged tree is counted as one failure.
void TestArchiveEntries(const TVornFile& vorn, const TInvocation& invocation, const TTestReport& report,
                        uint64_t& tested, uint64_t& failed);

// test's output: "<prefix>PATH: message" lines (a damaged tree on standard
// error), or with --json the failures gathered for one archive's object.
struct TTestOutput {
    explicit TTestOutput(bool json) : Json(json) {}
    const bool Json;
    void Failure(const std::string& prefix, const std::string& path, const std::string& message);
    // "\"tested\":N,\"failed\":M,\"failures\":[...]"; starts the next archive afresh.
    std::string TakeJsonFields(uint64_t tested, uint64_t failed);

private:
    std::string FFailures;
};
// "N entries tested, M failed"
std::string SummaryLine(uint64_t tested, uint64_t failed);
