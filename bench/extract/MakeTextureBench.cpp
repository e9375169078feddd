// Writes the texture benchmark archive: 1,000 textures of 256 x 256 pixels
// ("ipaR", "8888", one surface) in 10 folders, zlib level 6 as the game
// stores them. Smooth shading with fine grain, like terrain and wall art.
// Usage: make_texture_bench ARCHIVE
#include "VornWriter.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_texture_bench ARCHIVE\n");
        return 2;
    }
    try {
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
