// Writes the texture benchmark archive: 1,000 textures of 256 x 256 pixels
// ("ipaR", "8888", one surface) in 10 folders, zlib level 6 as the game
// stores them. Smooth shading with fine grain, like terrain and wall art.
// With --crafted, a small archive (about 40 KB) of textures that claim more
// than they hold or reuse one chunk many times: two entries claim 2 GB over
// 15 MB of real data (headers of 23170 x 23170 and 2048 x 2048 pixels);
// two are sound, one 4 MiB chunk listed 512 times (2 GiB, 2048 x 2048) and
// 17 times (68 MiB, 4096 x 4096). Nothing in it may make extraction hold
// what the entries claim.
// Usage: make_texture_bench [--crafted] ARCHIVE
#include "VornWriter.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

namespace {

constexpr int kFolders = 10;
constexpr int kPerFolder = 100;
constexpr int kSide = 256;

uint32_t Grain(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (h ^ (h >> 16)) & 15;
}

TBytes Texture(int seed) {
    TBytes out = {'i', 'p', 'a', 'R', '8', '8', '8', '8', 0, 0, 1, 0, 0, 1, 0, 1};
    out.reserve(out.size() + kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double shade = 60 + 40 * std::sin((x + seed) * 0.045) * std::cos(y * 0.03 + seed);
            const uint32_t g = Grain(uint32_t(x), uint32_t(y), uint32_t(seed));
            out.push_back(uint8_t(shade * 0.6 + g));       // blue
            out.push_back(uint8_t(shade + 30 + g));        // green
            out.push_back(uint8_t(shade * 0.9 + 40 + g));  // red
            out.push_back(255);
        }
    return out;
}

TBytes Header(uint16_t width, uint16_t height) {
    return {'i',
            'p',
            'a',
            'R',
            '8',
            '8',
            '8',
            '8',
            0,
            0,
            1,
            0,
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8)};
}

void ClaimMore(TEntryPlan& dir, const std::string& name, TBytes data) {
    constexpr uint32_t kClaimed = 2150129792u;
    data.resize(15 << 20, 0);
    dir.AddFile(name, data).Zlib(9).Chunked(kClaimed).ForceSize = kClaimed;
}

// One chunk listed `times` times, with the CRC of the whole.
void ReuseChunk(TEntryPlan& dir, const std::string& name, TBytes data, uint32_t times) {
    constexpr uint32_t kChunk = 4 << 20;
    data.resize(kChunk, 0);
    const uLong one = crc32(0, data.data(), kChunk);
    uLong whole = one;
    for (uint32_t i = 1; i < times; ++i) whole = crc32_combine(whole, one, kChunk);
    TEntryPlan& file = dir.AddFile(name, data).Zlib(9).Chunked(kChunk);
    file.ForceSize = kChunk * times;
    file.ForceCrc = static_cast<uint32_t>(whole);
    file.EditChunks = [times](std::vector<TChunkHeader>& chunks) { chunks.resize(times, chunks[0]); };
}

TVornPlan CraftedPlan() {
    TVornPlan plan;
    TEntryPlan& dir = plan.Root.AddDir("tex");
    ClaimMore(dir, "claims-2g-huge.raw", Header(23170, 23170));
    ClaimMore(dir, "claims-2g-2k.raw", Header(2048, 2048));
    ReuseChunk(dir, "reused-2k.raw", Header(2048, 2048), 512);
    ReuseChunk(dir, "reused-4k.raw", Header(4096, 4096), 17);
    return plan;
}

}  // namespace

int main(int argc, char** argv) {
    const bool crafted = argc == 3 && std::string(argv[1]) == "--crafted";
    if (argc != 2 && !crafted) {
        std::fprintf(stderr, "usage: make_texture_bench [--crafted] ARCHIVE\n");
        return 2;
    }
    try {
        if (crafted) {
            BuildVorn(CraftedPlan()).Save(argv[2]);
            return 0;
        }
        TVornPlan plan;
        for (int folder = 0; folder < kFolders; ++folder) {
            TEntryPlan& dir = plan.Root.AddDir("set" + std::to_string(folder));
            for (int i = 0; i < kPerFolder; ++i)
                dir.AddFile("tex" + std::to_string(i) + ".raw", Texture(folder * kPerFolder + i)).Zlib(6);
        }
        BuildVorn(plan).Save(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_texture_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
