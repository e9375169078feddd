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

// Receives a PNG's bytes in order; may raise to stop the encoding.
using TPngSink = std::function<void(const uint8_t* data, size_t count)>;

// A PNG of the picture. Alpha is kept as given, except that a picture whose
// alpha bytes are all 0 (or all 255) is written opaque, without an alpha
// channel: other programs would show it invisible. Raises EPictureError when
// the encoder fails.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const TBgraRows& rows);
// The same PNG passed to `sink` as it is made; raises what the sink raised.
void EncodePngInto(uint32_t width, uint32_t height, const TBgraRows& rows, const TPngSink& sink);
std::vector<uint8_t> EncodePng(const TPicture& picture);

// The first surface of a raw texture as a PNG, straight from its bytes;
// raises ERawTextureError with the image viewer's message, or as
// RawTextureBytesToConvert for a surface past the cap.
std::vector<uint8_t> RawTextureToPng(const uint8_t* data, size_t size);
// The same PNG passed to `sink` as it is made (nothing passed when the
// checks fail).
void RawTextureToPngInto(const uint8_t* data, size_t size, const TPngSink& sink);

// A Windows bitmap as a PNG. Raises EPictureError.
std::vector<uint8_t> BitmapToPng(const uint8_t* data, size_t size);
