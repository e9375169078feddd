#include "cli/CatPicture.h"

#include "app/extract/EntryConversion.h"
#include "app/pictures/PictureTypes.h"
#include "app/pictures/PngEncode.h"
#include "app/pictures/RawTextureDecode.h"
#include "archive/DecodeStream.h"
#include "archive/VornError.h"
#include "archive/VornFile.h"
#include "cli/CliError.h"
#include "cli/Output.h"

#include <cstring>
#include <new>
#include <vector>

void WritePictureAsPng(const TVornFile& archive, uint32_t entry, const std::string& path) {
    std::vector<uint8_t> png;
    try {
        // The picture is checked before anything is written. A texture's
        // header bounds what is held (its first surface) before the rest
        // is decoded; a bitmap is held as it is decoded.
        // Anything but a bitmap is taken as a texture, so a file that is no
        // picture fails the texture checks ("Invalid file!").
        const TPictureType* type = PictureTypeOfName(archive.GetName(entry));
        const TConversion conversion =
            type && type->Kind == TPictureKind::Bitmap
                ? TConversion{BitmapToPng, 0, nullptr, nullptr}
                : TConversion{RawTextureToPng, kRawHeaderSize, RawTextureBytesToConvert, nullptr};
        TConversionInput input(conversion, archive.GetSize(entry));
        DecodeEntry(archive, entry, [&](const uint8_t* bytes, size_t count) { input.Add(bytes, count); });
        TConvertedEntry converted = input.Finish();
        if (converted.Refused) throw EPictureError(*converted.Refused);
        png = std::move(converted.Converted);
    } catch (const std::bad_alloc&) {
        throw ECliError(EscapeControls(path) + ": Out of memory", ExitDamaged);
    } catch (const std::exception& error) {
        throw ECliError(EscapeControls(path) + ": " + DisplayText(error.what()), ExitDamaged);
    }
    WriteOut(reinterpret_cast<const char*>(png.data()), png.size());
}
