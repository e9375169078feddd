// A decoded picture in memory, independent of any toolkit.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

// A picture that cannot be decoded; the message names the failed check.
class EPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pixels as bytes blue, green, red, alpha (a little-endian 0xAARRGGBB),
// rows top to bottom without padding.
struct TPicture {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Bgra;

    const uint8_t* Row(uint32_t y) const { return Bgra.data() + size_t(y) * Width * 4; }
    uint8_t* Row(uint32_t y) { return Bgra.data() + size_t(y) * Width * 4; }
};
