// Writes the data of the mount's read benchmark into a directory (once; a
// stamp file marks a finished set):
//   one-chunk.kvres   one.bin: 256 MiB of text in one zlib chunk
//   chunks.kvres      chunks.bin: 200 MB of text in 64 KiB zlib chunks
//   claimed.kvres     a.bin, b.bin: zlib streams of 7 MB of noise whose
//                     headers claim 4,000,000,000 bytes each (the stream
//                     pads with zeros), 15 MB in all
//   damaged.kvres     stored.bin, chunked.bin, stream.bin: 32 MiB of text
//                     each (stored, zlib in 64 KiB chunks, one zlib stream)
//                     with a CRC-32 that does not match
// Usage: make_mount_read_bench DIRECTORY
#include "BenchDataMain.h"
#include "TextContent.h"
#include "VornWriter.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <random>
#include <string>

namespace {

const char* const kStamp = "mount-read-bench-v2";
const char* const kWords[] = {"the",   "valley", "road", "north", "mine",  "gate",   "lantern",
                              "river", "tower",  "inn",  "cart",  "stone", "bridge", "gold"};

TBytes Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    TBytes bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

void Write(const std::string& path, const TVornPlan& plan) {
    BuildVorn(plan).Save(path);
    std::printf("wrote %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchDataMaker(argc, argv, "make_mount_read_bench", kStamp, [](const std::string& dir) {
        {
            TVornPlan plan;
            plan.Root.Add("one.bin", TextContent(256u << 20, 1, kWords)).Zlib(1).Chunked(256u << 20);
            Write(dir + "/one-chunk.kvres", plan);
        }
        {
            TVornPlan plan;
            plan.Root.Add("chunks.bin", TextContent(200u * 1000 * 1000, 5, kWords))
                .Zlib(6)
                .Chunked(64u << 10);
            Write(dir + "/chunks.kvres", plan);
        }
        {
            TVornPlan plan;
            plan.Root.Add("a.bin", Noise(7000000, 2)).Zlib(1).ForceSize = 4000000000u;
            plan.Root.Add("b.bin", Noise(7000000, 3)).Zlib(1).ForceSize = 4000000000u;
            Write(dir + "/claimed.kvres", plan);
        }
        {
            TVornPlan plan;
            const TBytes text = TextContent(32u << 20, 4, kWords);
            plan.Root.Add("stored.bin", text).ForceCrc = 0x12345678;
            plan.Root.Add("chunked.bin", text).Zlib(1).Chunked(64u << 10).ForceCrc = 0x12345678;
            plan.Root.Add("stream.bin", text).Zlib(1).ForceCrc = 0x12345678;
            Write(dir + "/damaged.kvres", plan);
        }
    });
}
