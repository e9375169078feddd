/*
 * Checks a raw texture's 16-byte header and sizes its first surface. CheckHeader runs the
 * header-only checks in a fixed order, so the message names the first check that fails. CheckFits
 * compares the surface's bytes with the bytes after the header. CheckRawTexture applies both to
 * the bytes at hand. RawTextureBytesToConvert measures the fit against the whole entry and then
 * applies the conversion cap.
 */
#include "app/pictures/RawTextureDecode.h"

#include <cstring>
#include <string>

namespace {

// Little-endian: the bytes 0x34, 0x12 give 0x1234.
uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

}  // namespace

namespace {

// Four bytes a pixel, counted in 64 bits: 65535 x 4 x 65535 is about 17.2e9, which would overflow
// 32 bits.
uint64_t SurfaceBytes(TRawTextureSize texture) { return uint64_t(texture.Width) * 4 * texture.Height; }

// The checks that need only the header; `size` may be less than 16.
TRawTextureSize CheckHeader(const uint8_t* data, size_t size) {
    if (size < 4 || std::memcmp(data, kRawTextureSignature, 4) != 0) throw ERawTextureError("Invalid file!");
    if (size < 8 || std::memcmp(data + 4, "8888", 4) != 0) throw ERawTextureError("Unsupported Pixelformat!");
    // Comes after the signature and format tests, so a short file with a wrong format reports the
    // format.
    if (size < kRawHeaderSize) throw ERawTextureError("Invalid file!");
    if (ReadU16(data + 10) == 0) throw ERawTextureError("No surface present!");

    const TRawTextureSize texture{ReadU16(data + 12), ReadU16(data + 14)};
    if (texture.Width == 0 || texture.Height == 0) throw ERawTextureError("Empty picture!");
    return texture;
}

void CheckFits(TRawTextureSize texture, uint64_t size) {
    // Example: a 2 x 2 texture needs 16 pixel bytes, so `size` must be at least 32.
    if (SurfaceBytes(texture) > size - kRawHeaderSize)
        throw ERawTextureError("Texture data is shorter than its header says!");
}

}  // namespace

TRawTextureSize CheckRawTexture(const uint8_t* data, size_t size) {
    const TRawTextureSize texture = CheckHeader(data, size);
    CheckFits(texture, size);
    return texture;
}

uint64_t RawTextureBytesToConvert(const uint8_t* data, size_t size, uint64_t entrySize) {
    const TRawTextureSize texture = CheckHeader(data, size);
    CheckFits(texture, entrySize);
    // 2048 x 2048 x 4 is exactly the cap and passes; one more column fails.
    if (SurfaceBytes(texture) > kMaxConvertedSurfaceBytes)
        throw ERawTextureError("Texture of " + std::to_string(texture.Width) + " x " +
                               std::to_string(texture.Height) +
                               " pixels is larger than the 16 MiB (2048 x 2048 pixels) a conversion takes");
    // For a 2 x 2 texture this is 16 + 16 = 32.
    return kRawHeaderSize + SurfaceBytes(texture);
}
