/*
 * Holds the table of picture types and looks rows up by kind or by name. Both name lookups compare
 * exact, case-sensitive bytes and return the first row whose extension ends the name.
 */
#include "app/pictures/PictureTypes.h"

#include "app/pictures/ListIconIndex.h"

#include <cstring>

const TPictureType PictureTypes[PictureTypeCount] = {
    {TPictureKind::Bitmap, ".bmp", "Bitmap", ListIconIndex::Picture, true, false},
    {TPictureKind::Texture, ".raw", "Texture", ListIconIndex::Picture, true, true},
};

// An unknown kind falls back to the first row.
const TPictureType& PictureTypeOf(TPictureKind kind) {
    for (const TPictureType& type : PictureTypes)
        if (type.Kind == kind) return type;
    return PictureTypes[0];
}

const TPictureType* PictureTypeOfName(std::string_view name) {
    for (const TPictureType& type : PictureTypes) {
        const std::string_view extension = type.Extension;
        // "a.bmp" and ".bmp" itself match, but "a.BMP" does not.
        if (name.size() >= extension.size() && name.substr(name.size() - extension.size()) == extension)
            return &type;
    }
    return nullptr;
}

const TPictureType* PictureTypeOfName(const QString& name) {
    for (const TPictureType& type : PictureTypes)
        if (name.endsWith(QLatin1String(type.Extension), Qt::CaseSensitive)) return &type;
    return nullptr;
}

// True only when a row matches and has Thumbnail set.
bool IsPictureName(std::string_view name) {
    const TPictureType* type = PictureTypeOfName(name);
    return type && type->Thumbnail;
}
