// Pictures and binary data for the sample archive.
#include "SampleContent.h"

#include <algorithm>
#include <cmath>

namespace {

// Writes the low 16 bits of v in little-endian order, low byte first, and drops any higher bits,
// so 0x1234 becomes the bytes 34 12.
void Put16(TBytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes the low half and then the high half, so 0x11223344 becomes the bytes 44 33 22 11.
void Put32(TBytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

// Mixes x, y and seed with multiplies and xor-shifts, so the same three inputs always give the
// same byte; negative coordinates wrap through the unsigned cast.
uint8_t Noise(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<uint8_t>(h ^ (h >> 16));
}

TBytes MakeBitmap(int width, int height, const TPixelFunction& pixel) {
    // Each 24-bit row is padded up to a multiple of 4 bytes: width 5 gives (15 + 3) & ~3 = 16,
    // while width 120 gives 360, which needs no padding.
    const uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowSize * static_cast<uint32_t>(height);
    TBytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 14 + 40 + pixelBytes);  // file size
    Put32(out, 0);                     // reserved
    Put32(out, 14 + 40);               // offset of the pixels
    Put32(out, 40);                    // BITMAPINFOHEADER
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));  // positive: bottom-up
    Put16(out, 1);                              // planes
    Put16(out, 24);                             // bits per pixel
    Put32(out, 0);                              // BI_RGB
    Put32(out, pixelBytes);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // Rows are stored bottom-up, so the last row comes first, but the pixel function still
    // receives top-down y.
    for (int row = height - 1; row >= 0; --row) {
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t bgra = pixel(x, row, width, height);
            // The low three bytes of the BGRA value are blue, green and red; alpha is dropped
            // because the bitmap is 24-bit.
            out.push_back(static_cast<uint8_t>(bgra));
            out.push_back(static_cast<uint8_t>(bgra >> 8));
            out.push_back(static_cast<uint8_t>(bgra >> 16));
        }
        // Pads the row with zero bytes up to rowSize.
        out.resize(start + rowSize, 0);
    }
    return out;
}

TBytes MakeRawTexture(int width, int height, int surfaces, const TPixelFunction& pixel) {
    TBytes out = {'i', 'p', 'a', 'R', '8', '8', '8', '8'};
    Put16(out, 1);  // not read by the viewer
    Put16(out, static_cast<uint32_t>(surfaces));
    Put16(out, static_cast<uint32_t>(width));
    Put16(out, static_cast<uint32_t>(height));
    for (int s = 0; s < surfaces; ++s) {
        // Each surface halves the previous size but never drops below 1: a 64-wide picture with 3
        // surfaces gives 64, 32 and 16.
        const int w = std::max(1, width >> s), h = std::max(1, height >> s);
        // First stored row is the bottom row of the picture.
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x) Put32(out, pixel(x, y, w, h));
    }
    return out;
}

// One byte per sample, with rows stored top to bottom after a 16-byte header.
TBytes MakeHeightMap(int width, int height) {
    TBytes out = {'H', 'M', 'A', 'P'};
    Put32(out, 2);  // version
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double hills =
                96 + 60 * std::sin(x * 0.07) * std::cos(y * 0.05) + 30 * std::sin((x + y) * 0.021);
            // The hills term stays between 96 - 60 - 30 = 6 and 96 + 60 + 30 = 186, and the noise
            // adds 0 to 7.
            out.push_back(static_cast<uint8_t>(std::clamp(hills + (Noise(x, y, 7) & 7), 0.0, 255.0)));
        }
    return out;
}
