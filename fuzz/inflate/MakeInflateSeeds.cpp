// Writes the bare-stream seeds of the differential inflate harness: zlib
// streams of text and noise made with every level, strategy and a few window
// sizes, each behind a decoded capacity that fits, falls one short or leaves
// room. (The archive seeds come from make_fuzz_seeds.)
// Usage: make_inflate_seeds DIRECTORY
#include "../SeedWriter.h"
#include "VornWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

TBytes Text(size_t size, int seed) {
    TBytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>("karvold vorn data\n"[(i / 3 + seed) % 18]);
    return out;
}

TBytes Deflate(const TBytes& input, int level, int windowBits, int strategy) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, strategy) != Z_OK) return {};
    TBytes out(deflateBound(&stream, input.size()));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TBytes WithCapacity(uint32_t capacity, const TBytes& stream) {
    TBytes out(4);
    std::memcpy(out.data(), &capacity, 4);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_inflate_seeds DIRECTORY\n");
        return 2;
    }
    int n = 0;
    const auto save = [&](const TBytes& bytes) {
        SaveBytes(std::string(argv[1]) + "/stream-" + std::to_string(n++) + ".bin", bytes);
    };
    const TBytes inputs[] = {Text(5000, 1), Noise(3000, 7), Text(40000, 2), TBytes()};
    for (const TBytes& input : inputs) {
        for (const int level : {0, 1, 6, 9})
            for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE})
                for (const int windowBits : {9, 15}) {
                    const TBytes stream = Deflate(input, level, windowBits, strategy);
                    const uint32_t size = static_cast<uint32_t>(input.size());
                    save(WithCapacity(size, stream));
                    if (level == 6 && strategy == Z_DEFAULT_STRATEGY) {
                        save(WithCapacity(size > 0 ? size - 1 : 0, stream));
                        save(WithCapacity(size + 7, stream));
                    }
                }
    }
    return 0;
}
