// Writes the benchmark archives into a directory (once; a stamp file marks
// a finished set):
//   index.kvres       1,000,000 empty file entries in 10,000 folders
//   zlib-whole.kvres, zlib-chunked.kvres, lzo-whole.kvres, lzo-chunked.kvres
//                     the same four 32 MiB entries, whole or in 64 KiB chunks,
//                     each with a .manifest of its streams for the baseline
//   content/          the four entries as plain files, for zip
// Usage: make_bench_archives DIRECTORY
#include "BenchDataMain.h"
#include "DirectDecode.h"
#include "TextContent.h"
#include "VornWriter.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

namespace {

constexpr int kEntries = 4;
// 32 MiB per entry; with 64 KiB chunks, each chunked entry has 512 chunks.
constexpr uint32_t kEntrySize = 32u << 20;
constexpr uint32_t kChunkSize = 64u << 10;
constexpr int kZlibLevel = 6;
// The stamp's name is the data's version: changing it makes the next run write everything again.
const char* const kStamp = "bench-data-v1";

const char* const kWords[] = {"the",    "valley", "road",  "north",  "mine",  "gate", "lantern", "silver",
                              "river",  "tower",  "Maren", "Tobin",  "guard", "inn",  "supper",  "winter",
                              "thaw",   "cart",   "stone", "bridge", "quest", "item", "sword",   "shield",
                              "potion", "gold",   "map",   "door",   "key",   "chest"};

TBytes Content(uint32_t size, uint32_t seed) { return TextContent(size, seed, kWords); }

// The CRC is read from the built record bytes. An unchunked entry becomes one stream of StoredSize
// stored bytes expanding to the full size; a chunked one gives one stream per chunk header, placed
// relative to DataPos.
TBenchManifest ManifestOf(const TBuiltVorn& vorn, const std::string& archive, const TVornPlan& plan) {
    TBenchManifest manifest;
    manifest.Archive = archive;
    for (const TEntryPlan& file : plan.Root.Children) {
        const TEntryLayout& l = vorn.At(file.Name);
        TBenchEntry entry;
        entry.Format = file.Format;
        entry.Size = static_cast<uint32_t>(file.Contents.size());
        entry.Crc = ReadU32(vorn.Bytes, l.RecordPos + VornRecord::FileCRC32);
        if (l.ChunkCount == 0) entry.Streams.push_back({l.DataPos, l.StoredSize, entry.Size, 0});
        for (uint32_t i = 0; i < l.ChunkCount; ++i) {
            TChunkHeader h;
            // Copies the i-th header out of the chunk table in the built bytes by value.
            std::memcpy(&h, &vorn.Bytes[l.ChunkTablePos + sizeof h * i], sizeof h);
            entry.Streams.push_back({l.DataPos + uint64_t{h.m_ChunkOffset}, h.m_CompressedSize,
                                     h.m_UncompressedSize, h.m_ExtraBytes});
        }
        manifest.Entries.push_back(entry);
    }
    return manifest;
}

// 100 areas, each with 99 zones plus the area itself as a folder, each holding 100 empty files:
// 1,000,000 files in 10,000 folders.
void WriteIndexArchive(const std::string& dir) {
    TVornPlan plan;
    plan.Header.Title = u"Index benchmark";
    char name[32];
    for (int top = 0; top < 100; ++top) {
        std::snprintf(name, sizeof name, "area%02d", top);
        TEntryPlan& area = plan.Root.AddDir(name);
        for (int sub = 0; sub < 100; ++sub) {
            TEntryPlan* folder = &area;  // the area itself is the 100th folder
            if (sub < 99) {
                std::snprintf(name, sizeof name, "zone%02d", sub);
                folder = &area.AddDir(name);
            }
            for (int f = 0; f < 100; ++f) {
                // Numbering by f + 100 * sub keeps names unique within an area; the area's own
                // files (sub 99) are obj09900 to obj09999.
                std::snprintf(name, sizeof name, "obj%05d.dat", f + 100 * sub);
                folder->AddFile(name, TBytes{});
            }
        }
    }
    BuildVorn(plan).Save(dir + "/index.kvres");
}

// The four contents use seeds 1 to 4. They are built once, saved as plain files, and reused for
// all four archives, so every archive holds identical data.
void WriteDataArchives(const std::string& dir) {
    mkdir((dir + "/content").c_str(), 0755);
    std::vector<TBytes> contents;
    for (int i = 0; i < kEntries; ++i) {
        contents.push_back(Content(kEntrySize, static_cast<uint32_t>(i + 1)));
        SaveBytes(dir + "/content/part" + std::to_string(i) + ".txt", contents.back());
    }
    // Two formats times whole or chunked makes four archives; a ChunkSize of 0 gives the
    // whole-entry form.
    for (const uint16_t format : {DATAFORMAT_ZLIB, DATAFORMAT_LZO})
        for (const bool chunked : {false, true}) {
            TVornPlan plan;
            for (int i = 0; i < kEntries; ++i) {
                TEntryPlan& file = plan.Root.AddFile("part" + std::to_string(i) + ".txt", contents[i]);
                file.Format = format;
                file.ZlibLevel = kZlibLevel;
                file.ChunkSize = chunked ? kChunkSize : 0;
            }
            const std::string base =
                dir + "/" + (format == DATAFORMAT_ZLIB ? "zlib" : "lzo") + (chunked ? "-chunked" : "-whole");
            const TBuiltVorn vorn = BuildVorn(plan);
            vorn.Save(base + ".kvres");
            // The manifest records the archive as dir plus name, so a relative dir only resolves
            // from the same working directory.
            SaveManifest(base + ".manifest", ManifestOf(vorn, base + ".kvres", plan));
        }
}

}  // namespace

// RunBenchDataMaker checks the arguments, honours the stamp and reports errors; the lambda writes
// the index archive, then the data archives.
int main(int argc, char** argv) {
    return RunBenchDataMaker(argc, argv, "make_bench_archives", kStamp, [](const std::string& dir) {
        WriteIndexArchive(dir);
        WriteDataArchives(dir);
    });
}
