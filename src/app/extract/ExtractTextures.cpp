/*
 * Decides which entries are written as PNG on extraction, using the picture type their name maps
 * to, renames them, and bundles the raw-texture decoders into the conversion that extraction runs.
 */
#include "app/extract/ExtractTextures.h"

#include "app/pictures/PictureTypes.h"
#include "app/pictures/PngEncode.h"
#include "app/pictures/RawTextureDecode.h"

#include <cstring>

bool IsTextureName(const QString& name) {
    const TPictureType* type = PictureTypeOfName(name);
    return type && type->PngOnExtract;
}

QString PngName(const QString& textureName) {
    const TPictureType* type = PictureTypeOfName(textureName);
    // A name with no known type is kept whole, so "a" becomes "a.png".
    const int extension = type ? int(std::strlen(type->Extension)) : 0;
    return textureName.chopped(extension) + QStringLiteral(".png");
}

TConversion TextureConversion() {
    return {[](const uint8_t* data, size_t size) { return RawTextureToPng(data, size); }, kRawHeaderSize,
            RawTextureBytesToConvert,
            [](const uint8_t* data, size_t size, const TByteSink& sink) {
                RawTextureToPngInto(data, size, sink);
            }};
}
