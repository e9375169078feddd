// Writes the extraction benchmark data into a directory (once; a stamp file
// marks a finished set):
//   big-whole.kvres, big-chunked.kvres   one 200 MB zlib entry, whole or in
//                                        64 KiB chunks, each with a .manifest
//                                        of its streams for the baseline
//   many.kvres                           20,000 files of 8 KiB in 200 folders, zlib
//   many/                                the same files as a plain tree, for zip
//   parts.kvres, parts/                  24 zlib entries of 4 MB, and the same files
//   big/big.txt                          the 200 MB entry as a plain file, for zip
//   deep.kvres                           a chain of 20,000 folders, one file at the bottom
//   with --huge: huge-whole.kvres, huge-chunked.kvres   one 1 GiB zlib entry
//                                        (memory benchmark; 1 GiB of RAM to write)
// Usage: make_extract_bench DIRECTORY [--huge]
#include "DirectDecode.h"
#include "TextContent.h"
#include "VornWriter.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr uint32_t kBigSize = 200u * 1000 * 1000;
constexpr uint32_t kChunkSize = 64u << 10;
constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
constexpr uint32_t kSmallSize = 8u << 10;
constexpr int kZlibLevel = 6;
const char* const kStamp = "extract-bench-v2";
constexpr int kParts = 24;
constexpr uint32_t kPartSize = 4u * 1000 * 1000;
constexpr uint32_t kHugeSize = 1u << 30;
constexpr int kDeepLevels = 20000;

const char* const kWords[] = {"the",    "valley", "road",  "north",  "mine",  "gate",   "lantern",
                              "silver", "river",  "tower", "guard",  "inn",   "supper", "winter",
                              "thaw",   "cart",   "stone", "bridge", "quest", "gold"};

TBytes Content(uint32_t size, uint64_t seed) { return TextContent(size, seed, kWords); }

TBenchManifest ManifestOf(const TBuiltVorn& vorn, const std::string& archive, uint32_t size) {
    const TEntryLayout& l = vorn.At("big.txt");
    TBenchEntry entry;
    entry.Format = DATAFORMAT_ZLIB;
    entry.Size = size;
    entry.Crc = ReadU32(vorn.Bytes, l.RecordPos + VornRecord::FileCRC32);
    if (l.ChunkCount == 0) entry.Streams.push_back({l.DataPos, l.StoredSize, size, 0});
    for (uint32_t i = 0; i < l.ChunkCount; ++i) {
        TChunkHeader h;
        std::memcpy(&h, &vorn.Bytes[l.ChunkTablePos + sizeof h * i], sizeof h);
        entry.Streams.push_back({l.DataPos + uint64_t{h.m_ChunkOffset}, h.m_CompressedSize,
                                 h.m_UncompressedSize, h.m_ExtraBytes});
    }
    return TBenchManifest{archive, {entry}};
}

void WriteBig(const std::string& dir) {
    const TBytes content = Content(kBigSize, 7);
    for (const bool chunked : {false, true}) {
        TVornPlan plan;
        plan.Root.AddFile("big.txt", content).Zlib(kZlibLevel).Chunked(chunked ? kChunkSize : 0);
        const std::string base = dir + (chunked ? "/big-chunked" : "/big-whole");
        const TBuiltVorn vorn = BuildVorn(plan);
        vorn.Save(base + ".kvres");
        SaveManifest(base + ".manifest", ManifestOf(vorn, base + ".kvres", kBigSize));
    }
    mkdir((dir + "/big").c_str(), 0755);
    SaveBytes(dir + "/big/big.txt", content);
}

void WriteParts(const std::string& dir) {
    TVornPlan plan;
    mkdir((dir + "/parts").c_str(), 0755);
    char name[32];
    for (int i = 0; i < kParts; ++i) {
        std::snprintf(name, sizeof name, "part%02d.txt", i);
        TBytes content = Content(kPartSize, 500 + i);
        SaveBytes(dir + "/parts/" + name, content);
        plan.Root.AddFile(name, std::move(content)).Zlib(kZlibLevel);
    }
    BuildVorn(plan).Save(dir + "/parts.kvres");
}

void WriteHuge(const std::string& dir) {
    const TBytes content = Content(kHugeSize, 11);
    for (const bool chunked : {false, true}) {
        TVornPlan plan;
        plan.Root.AddFile("huge.txt", content).Zlib(1).Chunked(chunked ? kChunkSize : 0);
        BuildVorn(plan).Save(dir + (chunked ? "/huge-chunked.kvres" : "/huge-whole.kvres"));
    }
}

void WriteMany(const std::string& dir) {
    TVornPlan plan;
    mkdir((dir + "/many").c_str(), 0755);
    char name[32];
    for (int f = 0; f < kFolders; ++f) {
        std::snprintf(name, sizeof name, "folder%03d", f);
        const std::string folder = name;
        mkdir((dir + "/many/" + folder).c_str(), 0755);
        TEntryPlan& dirPlan = plan.Root.AddDir(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            std::snprintf(name, sizeof name, "file%05d.txt", f * kFilesPerFolder + i);
            TBytes content = Content(kSmallSize, uint64_t(f) * 1000 + i + 100);
            SaveBytes(dir + "/many/" + folder + "/" + name, content);
            dirPlan.AddFile(name, std::move(content)).Zlib(kZlibLevel);
        }
    }
    BuildVorn(plan).Save(dir + "/many.kvres");
}

// A chain of kDeepLevels folders with one file at the bottom: the walks
// must stay linear in the depth.
void WriteDeep(const std::string& dir) {
    TVornPlan plan;
    TEntryPlan* folder = &plan.Root;
    for (int level = 0; level < kDeepLevels; ++level) folder = &folder->AddDir("d");
    folder->AddFile("bottom.txt", Content(1000, 7)).Zlib(kZlibLevel);
    BuildVorn(plan).Save(dir + "/deep.kvres");
}

}  // namespace

int main(int argc, char** argv) {
    const bool huge = argc == 3 && std::string(argv[2]) == "--huge";
    if (argc != 2 && !huge) {
        std::fprintf(stderr, "usage: make_extract_bench DIRECTORY [--huge]\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (huge) {
        std::FILE* f = std::fopen((dir + "/huge-chunked.kvres").c_str(), "r");
        if (f) {
            std::fclose(f);
            return 0;
        }
        mkdir(dir.c_str(), 0755);
        WriteHuge(dir);
        return 0;
    }
    if (std::FILE* f = std::fopen((dir + "/deep.kvres").c_str(), "r")) {
        std::fclose(f);
    } else {
        mkdir(dir.c_str(), 0755);
        WriteDeep(dir);
    }
    const std::string stamp = dir + "/" + kStamp;
    if (std::FILE* f = std::fopen(stamp.c_str(), "r")) {
        std::fclose(f);
        return 0;
    }
    try {
        mkdir(dir.c_str(), 0755);
        WriteBig(dir);
        WriteMany(dir);
        WriteParts(dir);
        SaveBytes(stamp, TBytes{});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_extract_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
