// The picture types the program shows itself, one row each. The format
// registry takes its built-in type texts and icons from here, the viewers
// their picture windows, the Thumbnails style which rows get a thumbnail,
// extraction which entries it writes as PNG, and cat --png how it decodes.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

enum class TPictureKind { Bitmap, Texture };

struct TPictureType {
    TPictureKind Kind;        // which decoder and picture window
    const char* Extension;    // exact bytes: ".BMP" is not ".bmp"
    const char* Description;  // the "Type" column's text
    int32_t IconIndex;        // the list picture
    bool Thumbnail;           // drawn as a thumbnail in the Thumbnails style
    bool PngOnExtract;        // written as PNG when extraction converts textures
};

// The rows in registration order: bitmap, then texture.
constexpr int PictureTypeCount = 2;
extern const TPictureType PictureTypes[PictureTypeCount];

const TPictureType& PictureTypeOf(TPictureKind kind);
// The type whose extension ends the name exactly (the registry's extension
// rule gives the same answer for these), or null.
const TPictureType* PictureTypeOfName(std::string_view name);
// The same for a name already decoded (the extensions are ASCII).
const TPictureType* PictureTypeOfName(const QString& name);
// True for the names whose entries may have a thumbnail: those of a picture
// type that has one, by the exact extension the viewers use.
bool IsPictureName(std::string_view name);
