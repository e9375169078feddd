#include "viewers/RawTexture.h"

#include <algorithm>
#include <cstring>

QImage DecodeRawTexture(const uint8_t* data, uint32_t size) {
    const TRawTextureSize texture = CheckRawTexture(data, size);
    QImage image(int(texture.Width), int(texture.Height), QImage::Format_RGB32);
    if (image.isNull()) throw ERawTextureError("Out of memory for the picture!");
    // Both hold B, G, R, A bytes; the display ignores the alpha byte, so it
    // is set opaque as the format asks.
    for (uint32_t y = 0; y < texture.Height; ++y) {
        const uint8_t* source = RawTextureRow(data, texture, y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        std::memcpy(target, source, size_t(texture.Width) * 4);
        for (uint32_t x = 0; x < texture.Width; ++x) target[x] |= 0xFF000000u;
    }
    return image;
}

QSize ImageWindowClientSize(const QSize& picture) {
    return {std::max(150, picture.width() + 10), std::max(150, picture.height() + 10)};
}
