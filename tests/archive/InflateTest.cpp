// The fast inflaters give zlib's outcome on the streams where they once did
// not (the differential fuzz harness's regression inputs: 4 bytes of decoded
// capacity, then a zlib stream), decoded whole and in pieces.
#include "archive/Inflate.h"
#include "archive/VornError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Decodes in one call into a buffer of exactly `capacity` bytes and returns only the written
// prefix. A thrown EVornError becomes its message text, so a failure is an outcome that can be
// compared like any output.
std::string Whole(const std::vector<uint8_t>& in, uint32_t capacity) {
    std::vector<uint8_t> out(capacity);
    try {
        const uint32_t written =
            InflateWhole(out.data(), capacity, in.data(), static_cast<uint32_t>(in.size()));
        return std::string(out.begin(), out.begin() + written);
    } catch (const EVornError& e) {
        return std::string("error: ") + e.what();
    }
}

// Drives InflatePieces with three callbacks. The reader copies from `in` at `position`. The second
// callback sets `position` back to 0, so later reads start again from the first byte. The sink
// appends whatever is decoded to `out`.
std::string Pieces(const std::vector<uint8_t>& in, uint32_t capacity) {
    std::string out;
    size_t position = 0;
    try {
        InflatePieces(
            capacity, in.size(),
            [&](uint8_t* into, size_t room) {
                // Gives at most what is left, so with 10 input bytes, `position` 8 and `room` 16
                // it copies 2, and once all input is used it returns 0.
                const size_t count = std::min(room, in.size() - position);
                std::memcpy(into, in.data() + position, count);
                position += count;
                return count;
            },
            [&] { position = 0; }, [&](const uint8_t* data, size_t count) { out.append(data, data + count); },
            16);
        return out;
    } catch (const EVornError& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(Inflate, FastInflatersGiveZlibsOutcomeOnTheKeptRegressions) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PELLORY_INFLATE_REGRESSIONS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> in((std::istreambuf_iterator<char>(file)), {});
        ASSERT_GE(in.size(), 4u);
        uint32_t capacity;
        // The capacity prefix is copied raw, so it is read in host byte order.
        std::memcpy(&capacity, in.data(), 4);
        in.erase(in.begin(), in.begin() + 4);
        // UseInflater sets the decoder that the later Whole and Pieces calls use, so the reference
        // has to be taken before switching to Fast. The zlib piecewise run is checked against it
        // as well.
        UseInflater(TInflater::Zlib);
        const std::string reference = Whole(in, capacity);
        EXPECT_EQ(Pieces(in, capacity), reference) << entry.path();
        UseInflater(TInflater::Fast);
        EXPECT_EQ(Whole(in, capacity), reference) << entry.path();
        EXPECT_EQ(Pieces(in, capacity), reference) << entry.path();
        ++files;
    }
    // Fails the test if the directory held no inputs, which would otherwise pass with nothing
    // checked.
    EXPECT_GT(files, 0);
}

}  // namespace
