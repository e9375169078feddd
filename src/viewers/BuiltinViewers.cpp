#include "viewers/BuiltinViewers.h"

#include "viewers/ImageFormat.h"

#include <memory>

void RegisterBuiltinFormats() {
    // The built-ins come first; a registry holding anything has them already.
    if (RegisteredFormatCount() != 0) return;
    for (const TPictureType& type : PictureTypes) {
        if (type.Kind == TPictureKind::Bitmap)
            RegisterFormat(std::make_unique<TBitmapFormat>());
        else
            RegisterFormat(std::make_unique<TRawFormat>());
    }
}
