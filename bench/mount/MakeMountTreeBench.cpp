// Writes the archives of the mount's tree benchmark into a directory (once;
// a stamp file marks a finished set):
//   chain-5000.kvres, chain-10000.kvres, chain-20000.kvres
//                     a chain of folders "d" that deep, a small file in
//                     the last
//   shared.kvres      one folder listed by 300 folders t000..t299
//   cycle.kvres       a folder that lists its own parent
//   long-names.kvres  301 files, every other one named 4,096+ bytes long
//   repeated.kvres    a folder that lists one file 3,000,000 times
// Usage: make_mount_tree_bench DIRECTORY
#include "BenchDataMain.h"
#include "VornWriter.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

namespace {

const char* const kStamp = "mount-tree-data-v3";

void WriteChain(const std::string& dir, int depth) {
    TVornPlan plan;
    TEntryPlan* folder = &plan.Root;
    for (int level = 0; level < depth; ++level) folder = &folder->AddDir("d");
    folder->AddFile("end.txt", "the end\n");
    BuildVorn(plan).Save(dir + "/chain-" + std::to_string(depth) + ".kvres");
}

void WriteShared(const std::string& dir) {
    TVornPlan plan;
    plan.Root.Add("t000/shared/inside.txt", "inside\n");
    char name[16];
    for (int i = 1; i < 300; ++i) {
        std::snprintf(name, sizeof name, "t%03d", i);
        plan.Root.AddDir(name).ForceChildPaths = std::vector<std::string>{"t000/shared"};
    }
    BuildVorn(plan).Save(dir + "/shared.kvres");
}

void WriteCycle(const std::string& dir) {
    TVornPlan plan;
    plan.Root.Add("loop/x.txt", "x\n");
    plan.Root.Add("loop/a/y.txt", "y\n");
    plan.Root.Dir("loop/a").ForceChildPaths = std::vector<std::string>{"loop", "loop/a/y.txt"};
    BuildVorn(plan).Save(dir + "/cycle.kvres");
}

void WriteLongNames(const std::string& dir) {
    TVornPlan plan;
    char name[16];
    for (int i = 0; i <= 300; ++i) {
        std::snprintf(name, sizeof name, "n%03d", i);
        const std::string shown = i % 2 ? std::string(name) + std::string(4096, 'x') : std::string(name);
        plan.Root.AddFile(shown, std::string(name) + "\n");
    }
    BuildVorn(plan).Save(dir + "/long-names.kvres");
}

void WriteRepeated(const std::string& dir) {
    TVornPlan plan;
    plan.Root.Add("many/x.txt", "x\n");
    plan.Root.Dir("many").ForceChildPaths = std::vector<std::string>(3000000, "many/x.txt");
    BuildVorn(plan).Save(dir + "/repeated.kvres");
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchDataMaker(argc, argv, "make_mount_tree_bench", kStamp, [](const std::string& dir) {
        for (const int depth : {5000, 10000, 20000}) WriteChain(dir, depth);
        WriteShared(dir);
        WriteCycle(dir);
        WriteLongNames(dir);
        WriteRepeated(dir);
    });
}
