// Find on an archive of 1,000,000 entries, side by side in one run:
//   baseline      one pass over every (folder, name) with the pattern's
//                 comparison, names located beforehand
//   from index    the same, each name read from the index by entry offset
//   search        SearchArchive from the root: walk, checks, results, batches
//   first screen  SearchArchive until its first batch arrives
// Each figure is the best of RUNS runs, in thread CPU time (the machine is
// shared) with the wall time beside it.
// Usage: find_bench [ARCHIVE] [RUNS] [PATTERN...]
#include "app/find/ArchiveSearch.h"
#include "archive/TreeWalk.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct TTimes {
    double Cpu = 1e99;   // ms
    double Wall = 1e99;  // ms
};

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void KeepBest(TTimes& best, const TTimes& t) {
    best.Cpu = std::min(best.Cpu, t.Cpu);
    best.Wall = std::min(best.Wall, t.Wall);
}

struct TNamedEntry {
    const TFolderText* Folder;
    std::string_view Name;
    uint32_t Offset;
};

// Every entry below the root with its folder's path text, in walk order.
struct TNameList {
    std::unordered_map<uint32_t, TFolderText> Folders;
    std::vector<TNamedEntry> Entries;

    explicit TNameList(const TVornFile& vorn) {
        Folders[vorn.GetRootOffset()] = TFolderText();
        WalkTree(vorn, vorn.GetRootOffset(), [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
            const TFolderText& folder = Folders[ancestors.back()];
            const std::string_view name = vorn.GetNameView(offset);
            Entries.push_back({&folder, name, offset});
            if (vorn.IsDirectory(offset)) Folders[offset] = folder.Child(name);
            return true;
        });
    }
};

TTimes Baseline(const TNameList& names, const TFindPattern& pattern, size_t& matches) {
    TFindMatcher matcher(pattern);
    const double cpu = ThreadCpuMs(), wall = WallMs();
    matches = 0;
    for (const TNamedEntry& entry : names.Entries) matches += matcher.Matches(*entry.Folder, entry.Name);
    return {ThreadCpuMs() - cpu, WallMs() - wall};
}

// The same pass, each name read from the index by its entry offset.
TTimes BaselineFromIndex(const TVornFile& vorn, const TNameList& names, const TFindPattern& pattern) {
    TFindMatcher matcher(pattern);
    const double cpu = ThreadCpuMs(), wall = WallMs();
    size_t matches = 0;
    for (const TNamedEntry& entry : names.Entries)
        matches += matcher.Matches(*entry.Folder, vorn.GetNameView(entry.Offset));
    const TTimes t{ThreadCpuMs() - cpu, WallMs() - wall};
    return matches == ~size_t{0} ? TTimes{} : t;  // uses the count, so the loop stays
}

TTimes Search(const TVornFile& vorn, const TFindPattern& pattern, uint64_t& matches) {
    std::atomic<bool> cancel{false};
    size_t rows = 0;
    const double cpu = ThreadCpuMs(), wall = WallMs();
    const TFindSummary summary = SearchArchive(
        vorn, pattern, [&](TFindBatch&& batch) { rows += batch.Entries.size(); }, cancel);
    const TTimes t{ThreadCpuMs() - cpu, WallMs() - wall};
    matches = rows == summary.Matches ? summary.Matches : ~uint64_t{0};
    return t;
}

// Until the first batch is in hand; the search is then cancelled.
TTimes FirstScreen(const TVornFile& vorn, const TFindPattern& pattern, size_t& rows) {
    std::atomic<bool> cancel{false};
    TTimes t{0, 0};
    rows = 0;
    const double cpu = ThreadCpuMs(), wall = WallMs();
    SearchArchive(
        vorn, pattern,
        [&](TFindBatch&& batch) {
            if (rows == 0) t = {ThreadCpuMs() - cpu, WallMs() - wall};
            rows += batch.Entries.size();
            cancel = true;
        },
        cancel);
    if (rows == 0) t = {ThreadCpuMs() - cpu, WallMs() - wall};
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string archive = argc > 1 ? argv[1] : PELLORY_BENCH_DATA_DEFAULT "/index.kvres";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const auto vorn = TVornFile::Open(archive);
    const TNameList names(*vorn);
    std::printf("%s: %zu entries; best of %d runs, CPU ms [wall ms]\n\n", archive.c_str(),
                names.Entries.size(), runs);
    std::printf("%-16s %8s %15s %15s %15s %12s %-6s %15s %4s %s\n", "pattern", "matches", "baseline",
                "from index", "search", "ratio (idx)", "<= 2x", "first screen", "rows", "<= 100 ms");

    std::vector<const char*> patterns = {
        "obj0001", "ZONE5", "*1.dat", "obj?????.dat", "/area07/zone1", "\\*\\zone9?\\*7.dat",
        "nothing", "obj"};
    if (argc > 3) patterns.assign(argv + 3, argv + argc);
    for (const char* text : patterns) {
        const TFindPattern pattern(QString::fromUtf8(text));
        size_t baselineMatches = 0, firstRows = 0;
        uint64_t searchMatches = 0;
        // Interleaved, so that load on the machine falls on all three alike.
        TTimes base, fromIndex, search, first;
        for (int i = 0; i < runs; ++i) {
            KeepBest(base, Baseline(names, pattern, baselineMatches));
            KeepBest(fromIndex, BaselineFromIndex(*vorn, names, pattern));
            KeepBest(search, Search(*vorn, pattern, searchMatches));
            KeepBest(first, FirstScreen(*vorn, pattern, firstRows));
        }
        const double ratio = search.Cpu / base.Cpu;
        std::printf(
            "%-16s %8zu %6.1f [%6.1f] %6.1f [%6.1f] %6.1f [%6.1f] %5.2fx (%4.2f) %-6s "
            "%6.1f [%6.1f] %4zu %s%s\n",
            text, baselineMatches, base.Cpu, base.Wall, fromIndex.Cpu, fromIndex.Wall, search.Cpu,
            search.Wall, ratio, search.Cpu / fromIndex.Cpu, ratio <= 2.0 ? "met" : "MISSED", first.Cpu,
            first.Wall, firstRows, first.Wall <= 100.0 ? "met" : "MISSED",
            searchMatches == baselineMatches ? "" : "  (counts differ!)");
    }
    return 0;
}
