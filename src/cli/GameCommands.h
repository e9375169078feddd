// The commands' forms for a folder: the layered view of its archives.
#pragma once

#include "archive/VornFile.h"
#include "cli/Commands.h"

#include <cstdint>
#include <string>

int RunFolderInfo(const TInvocation& invocation);
int RunFolderList(const TInvocation& invocation);
int RunFolderCat(const TInvocation& invocation);
int RunFolderTest(const TInvocation& invocation);
int RunFolderExtract(const TInvocation& invocation);

// test's work on one archive: decodes every file entry, prints each failure
// as "<prefix>PATH: message" and adds to the counts. A damaged tree is
// counted as one failure.
void TestArchiveEntries(const TVornFile& vorn, const TInvocation& invocation, const std::string& prefix,
                        uint64_t& tested, uint64_t& failed);
// "N entries tested, M failed"
std::string SummaryLine(uint64_t tested, uint64_t failed);
