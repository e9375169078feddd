// Small pictures of picture entries for the file list, made on
// worker threads (QImage only, no pixmaps).
#pragma once

#include <QImage>

#include <cstdint>
#include <string_view>

// True for the names whose entries may have a thumbnail: those of a picture
// type that has one, by the exact extension the viewers use.
bool IsPictureName(std::string_view name);

// The entry's picture scaled down to fit a square of `edge` pixels, keeping
// its aspect ratio (a smaller picture keeps its size), centred on a
// transparent square. A null image when the bytes do not decode.
QImage MakeThumbnail(std::string_view name, const uint8_t* data, uint32_t size, int edge);
