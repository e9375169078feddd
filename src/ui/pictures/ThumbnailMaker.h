// Small pictures of picture entries for the file list, made on
// worker threads (QImage only, no pixmaps). Which names have one is the
// picture type table's rule (IsPictureName in app/pictures).
#pragma once

#include <QImage>

#include <cstdint>
#include <string_view>

// The entry's picture scaled down to fit a square of `edge` pixels, keeping
// its aspect ratio (a smaller picture keeps its size), centred on a
// transparent square. A null image when the name has no thumbnail or the
// bytes do not decode.
QImage MakeThumbnail(std::string_view name, const uint8_t* data, uint32_t size, int edge);
