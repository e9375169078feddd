// Pictures written as PNG files in memory.
#pragma once

#include "app/pictures/Picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Row `y` (top first) of a picture as B, G, R, A bytes.
using TBgraRows = std::function<const uint8_t*(uint32_t y)>;

// A PNG of the picture. Alpha is kept as given, except that a picture whose
// alpha bytes are all 0 (or all 255) is written opaque, without an alpha
// channel: other programs would show it invisible. Raises EPictureError when
// the encoder fails.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const TBgraRows& rows);
std::vector<uint8_t> EncodePng(const TPicture& picture);

// The first surface of a raw texture as a PNG, straight from its bytes;
// raises ERawTextureError with the image viewer's message.
std::vector<uint8_t> RawTextureToPng(const uint8_t* data, size_t size);

// A picture entry as a PNG by its name: a ".bmp" entry as a Windows bitmap,
// anything else as a raw texture (so a file that is no texture fails the
// texture checks, "Invalid file!"). Raises EPictureError.
std::vector<uint8_t> PictureEntryToPng(const std::string& name, const uint8_t* data, size_t size);
