#include "app/extract/ExtractTextures.h"

#include "app/pictures/PngEncode.h"
#include "app/pictures/RawTextureDecode.h"

bool IsTextureName(const QString& name) { return name.endsWith(QLatin1String(".raw")); }

QString PngName(const QString& textureName) { return textureName.chopped(4) + QStringLiteral(".png"); }

TConversion TextureConversion() {
    return {[](const uint8_t* data, size_t size) { return RawTextureToPng(data, size); }, kRawHeaderSize,
            RawTextureBytesToConvert,
            [](const uint8_t* data, size_t size, const TByteSink& sink) {
                RawTextureToPngInto(data, size, sink);
            }};
}
