/*
 * Turns a raw texture into a picture in two ways, both checking the data with CheckRawTexture
 * first. DecodeRawTexture copies each row into a new picture. TakeRawTexture reuses the entry's
 * buffer: it swaps rows in place and hands the buffer to the picture together with a deleter,
 * falling back to the copy when the pixels are not aligned for 32-bit access.
 */
#include "viewers/RawTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

QImage DecodeRawTexture(const uint8_t* data, uint32_t size) {
    const TRawTextureSize texture = CheckRawTexture(data, size);
    QImage image(int(texture.Width), int(texture.Height), QImage::Format_RGB32);
    // QImage is null when its pixels could not be allocated.
    if (image.isNull()) throw ERawTextureError("Out of memory for the picture!");
    // Both hold B, G, R, A bytes; the display ignores the alpha byte, so it
    // is set opaque as the format asks.
    for (uint32_t y = 0; y < texture.Height; ++y) {
        const uint8_t* source = RawTextureRow(data, texture, y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        std::memcpy(target, source, size_t(texture.Width) * 4);
        // Sets the alpha byte: 0x00102030 becomes 0xFF102030.
        for (uint32_t x = 0; x < texture.Width; ++x) target[x] |= 0xFF000000u;
    }
    return image;
}

namespace {

void SetOpaque(uint32_t* row, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x) row[x] |= 0xFF000000u;
}

}  // namespace

QImage TakeRawTexture(TDataBuffer& data) {
    const TRawTextureSize texture = CheckRawTexture(data.Data.get(), data.Size);
    uint8_t* pixels = data.Data.get() + kRawHeaderSize;
    // The rows are worked on as uint32_t, which needs 4-byte alignment; the copying path leaves
    // the buffer untouched.
    if (reinterpret_cast<uintptr_t>(pixels) % alignof(uint32_t) != 0)
        return DecodeRawTexture(data.Data.get(), data.Size);
    const size_t rowBytes = size_t(texture.Width) * 4;
    const auto row = [&](uint32_t y) { return reinterpret_cast<uint32_t*>(pixels + rowBytes * y); };
    std::vector<uint32_t> spare(texture.Width);
    // Runs top up to the middle: for height 5, top takes 0, 1, 2, swapping 0 with 4 and 1 with 3;
    // the middle row 2 is only set opaque. For height 4, top takes 0 and 1.
    for (uint32_t top = 0; top < texture.Height - top; ++top) {
        const uint32_t bottom = texture.Height - 1 - top;
        if (top != bottom) {
            std::memcpy(spare.data(), row(top), rowBytes);
            std::memcpy(row(top), row(bottom), rowBytes);
            std::memcpy(row(bottom), spare.data(), rowBytes);
            SetOpaque(row(bottom), texture.Width);
        }
        SetOpaque(row(top), texture.Width);
    }
    // Released so the buffer is not freed twice; the picture's cleanup deletes the whole
    // allocation, header included, from its start, not from pixels.
    uint8_t* owned = data.Data.release();
    data.Size = 0;
    return QImage(
        pixels, int(texture.Width), int(texture.Height), qsizetype(rowBytes), QImage::Format_RGB32,
        [](void* bytes) { delete[] static_cast<uint8_t*>(bytes); }, owned);
}

QSize ImageWindowClientSize(const QSize& picture) {
    // Example: 100 by 400 gives 150 by 410.
    return {std::max(150, picture.width() + 10), std::max(150, picture.height() + 10)};
}
