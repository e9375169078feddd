// Writes the game-folder benchmark's archives into a directory (once; a
// stamp file marks a finished set):
//   layers/NN.kvres   40 archives, 2,000,000 files in all: each holds 12,500
//                     files of its own (aNN/dXX/fYYY.txt) and 37,500 of a pool
//                     of 500,000 shared paths (shared/dXXX/fYYY.txt), each
//                     shared path held by three archives (the third writes
//                     its name in upper case). So half of the 1,000,000
//                     paths are held by more than one archive. Priorities
//                     run through the five classes, numbers 0-7; the last two
//                     archives have equal priority.
//   union/all.kvres   one archive of the 1,000,000 paths the layers give, each
//                     with the contents and name of the highest-numbered
//                     holder (of the tied pair 38 and 39 the layered view
//                     takes one by path: names and sizes are the same):
//                     the one-archive equivalent of a mount of layers/
//   diff/old.kvres, diff/new.kvres
//                     1,000,000 files in 1,000 folders each; every tenth
//                     file of new has other contents.
// Usage: make_game_bench DIRECTORY
#include "BenchDataMain.h"
#include "VornWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kStamp = "game-data-v2";
constexpr int Archives = 40;
constexpr int OwnFiles = 12500;
constexpr int SharedPaths = 500000;
constexpr int SharedFolderSize = 500;
constexpr int Holders[3] = {0, 13, 27};  // archive offsets of a shared path's holders

uint32_t PriorityOf(int archive) {
    const int index = archive == Archives - 1 ? archive - 1 : archive;  // the last two tie
    const uint32_t priorityClass = index / 8;
    const uint32_t number = index % 8;
    return number << 16 | priorityClass << 12;
}

std::string Numbered(const char* pattern, int value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void WriteLayer(const std::string& dir, int archive) {
    TVornPlan plan;
    plan.Header.Priority = PriorityOf(archive);
    TEntryPlan& own = plan.Root.AddDir(Numbered("a%02d", archive));
    TEntryPlan* folder = nullptr;
    for (int i = 0; i < OwnFiles; ++i) {
        if (i % 125 == 0) folder = &own.AddDir(Numbered("d%02d", i / 125));
        folder->AddFile(Numbered("f%03d.txt", i % 125), Numbered("own file %d\n", i) + own.Name);
    }
    TEntryPlan& shared = plan.Root.AddDir("shared");
    int lastFolder = -1;
    for (int path = 0; path < SharedPaths; ++path) {
        int holder = -1;
        for (int h = 0; h < 3; ++h)
            if ((path + Holders[h]) % Archives == archive) holder = h;
        if (holder < 0) continue;
        if (path / SharedFolderSize != lastFolder) {
            lastFolder = path / SharedFolderSize;
            folder = &shared.AddDir(Numbered("d%03d", lastFolder));
        }
        const std::string name = Numbered(holder == 2 ? "F%03d.TXT" : "f%03d.txt", path % SharedFolderSize);
        folder->AddFile(name, Numbered("shared file %d of ", path) + own.Name + "\n");
    }
    BuildVorn(plan).Save(dir + "/layers/" + Numbered("%02d.kvres", archive));
}

void WriteOneArchiveUnion(const std::string& dir) {
    TVornPlan plan;
    for (int archive = 0; archive < Archives; ++archive) {
        TEntryPlan& own = plan.Root.AddDir(Numbered("a%02d", archive));
        TEntryPlan* folder = nullptr;
        for (int i = 0; i < OwnFiles; ++i) {
            if (i % 125 == 0) folder = &own.AddDir(Numbered("d%02d", i / 125));
            folder->AddFile(Numbered("f%03d.txt", i % 125), Numbered("own file %d\n", i) + own.Name);
        }
    }
    TEntryPlan& shared = plan.Root.AddDir("shared");
    TEntryPlan* folder = nullptr;
    for (int path = 0; path < SharedPaths; ++path) {
        if (path % SharedFolderSize == 0) folder = &shared.AddDir(Numbered("d%03d", path / SharedFolderSize));
        int winner = -1, holder = 0;
        for (int h = 0; h < 3; ++h) {
            const int archive = (path + Holders[h]) % Archives;
            if (archive > winner) winner = archive, holder = h;
        }
        const std::string name = Numbered(holder == 2 ? "F%03d.TXT" : "f%03d.txt", path % SharedFolderSize);
        folder->AddFile(name, Numbered("shared file %d of ", path) + Numbered("a%02d", winner) + "\n");
    }
    BuildVorn(plan).Save(dir + "/union/all.kvres");
}

void WriteDiffPair(const std::string& dir) {
    for (const bool changed : {false, true}) {
        TVornPlan plan;
        for (int f = 0; f < 1000; ++f) {
            TEntryPlan& folder = plan.Root.AddDir(Numbered("d%03d", f));
            for (int i = 0; i < 1000; ++i) {
                const int n = f * 1000 + i;
                const bool differs = changed && n % 10 == 0;
                folder.AddFile(Numbered("f%03d.dat", i), Numbered(differs ? "new contents %d\n" : "contents %d\n", n));
            }
        }
        BuildVorn(plan).Save(dir + (changed ? "/diff/new.kvres" : "/diff/old.kvres"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchDataMaker(argc, argv, "make_game_bench", kStamp, [](const std::string& dir) {
        ::mkdir((dir + "/layers").c_str(), 0755);
        ::mkdir((dir + "/diff").c_str(), 0755);
        ::mkdir((dir + "/union").c_str(), 0755);
        for (int archive = 0; archive < Archives; ++archive) WriteLayer(dir, archive);
        WriteOneArchiveUnion(dir);
        WriteDiffPair(dir);
    });
}
