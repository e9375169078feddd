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

constexpr uint32_t kRawHeaderSize = 16;

struct TRawTextureSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// The viewer's checks alone; raises ERawTextureError as below.
TRawTextureSize CheckRawTexture(const uint8_t* data, size_t size);

// Row `y` of the upright first surface (B, G, R, A bytes) of a texture that
// passed CheckRawTexture.
inline const uint8_t* RawTextureRow(const uint8_t* data, TRawTextureSize texture, uint32_t y) {
    return data + kRawHeaderSize + size_t(texture.Width) * 4 * (texture.Height - 1 - y);
}

// The first surface, upright (the last stored row at the top), alpha as
// stored. Raises ERawTextureError: "Invalid file!", "Unsupported
// Pixelformat!", "No surface present!", "Empty picture!", or "Texture data is
// shorter than its header says!". Never reads past `size` bytes.
TPicture DecodeRawTexturePicture(const uint8_t* data, size_t size);
