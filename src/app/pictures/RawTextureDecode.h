// The game's raw textures ("ipaR", pixel format "8888"): the image viewer's
// checks and the first surface as a picture.
#pragma once

#include "app/pictures/Picture.h"

#include <cstddef>
#include <cstdint>

// A texture that cannot be shown; the message names the failed check.
class ERawTextureError : public EPictureError {
public:
    using EPictureError::EPictureError;
};

// The first four bytes of every texture.
inline constexpr char kRawTextureSignature[] = "ipaR";
constexpr uint32_t kRawHeaderSize = 16;

struct TRawTextureSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// The viewer's checks alone; raises ERawTextureError as below.
TRawTextureSize CheckRawTexture(const uint8_t* data, size_t size);

// The largest first surface a conversion (to PNG) takes: 16 MiB of pixels,
// as 2048 x 2048. A conversion holds the whole surface, since the PNG's
// first row is the texture's last.
constexpr uint64_t kMaxConvertedSurfaceBytes = uint64_t{16} << 20;

// The bytes a conversion reads of a texture entry of `entrySize` bytes (its
// header and first surface), told from its first `size` bytes: the header,
// or the whole entry when it is shorter. Raises ERawTextureError with the
// viewer's messages, "Texture data is shorter than its header says!" when
// the surface does not fit the entry, or "Texture of W x H pixels is larger
// than the 16 MiB (2048 x 2048 pixels) a conversion takes" past
// kMaxConvertedSurfaceBytes.
uint64_t RawTextureBytesToConvert(const uint8_t* data, size_t size, uint64_t entrySize);

// Row `y` of the upright first surface (B, G, R, A bytes) of a texture that
// passed CheckRawTexture.
inline const uint8_t* RawTextureRow(const uint8_t* data, TRawTextureSize texture, uint32_t y) {
    return data + kRawHeaderSize + size_t(texture.Width) * 4 * (texture.Height - 1 - y);
}
