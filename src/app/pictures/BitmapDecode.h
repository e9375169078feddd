// Windows bitmap files ("BM") decoded without a toolkit, for the command
// line: uncompressed bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel, with
// the core, info and later headers, colour tables and bit-field masks.
#pragma once

#include "app/pictures/Picture.h"

#include <cstddef>
#include <cstdint>

class EBitmapError : public EPictureError {
public:
    using EPictureError::EPictureError;
};

// The picture, upright. Opaque unless the bitmap gives an alpha mask.
// Raises EBitmapError: "Invalid bitmap!", "Unsupported bitmap format!",
// "Empty picture!", "Bitmap too large!" or "Bitmap data is shorter than its
// header says!". Never reads past `size` bytes.
TPicture DecodeBitmapPicture(const uint8_t* data, size_t size);
