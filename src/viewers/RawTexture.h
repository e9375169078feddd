// Decoding the game's raw textures ("ipaR", pixel format "8888") into a picture.
#pragma once

#include "app/pictures/RawTextureDecode.h"
#include "archive/VornFile.h"

#include <QImage>
#include <QSize>

#include <cstdint>

// The first surface as an opaque picture, its first stored row at the bottom.
// Raises ERawTextureError: "Invalid file!", "Unsupported Pixelformat!",
// "No surface present!", or for an empty picture or pixels past the data.
// Never reads past `size` bytes.
QImage DecodeRawTexture(const uint8_t* data, uint32_t size);

// The same picture made inside the decoded entry itself: rows swapped and set
// opaque in place, the picture owning the bytes from then on (no second copy
// of a 64 MiB texture). Raises as above and leaves `data` alone then.
QImage TakeRawTexture(TDataBuffer& data);

// Client size of the image window for a picture: 10 pixels larger than the
// picture, at least 150 by 150.
QSize ImageWindowClientSize(const QSize& picture);
