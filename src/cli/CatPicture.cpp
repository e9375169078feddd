#include "cli/CatPicture.h"

#include "app/pictures/PngEncode.h"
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
        // The picture is checked before anything is written.
        std::vector<uint8_t> data;
        data.reserve(archive.GetSize(entry));
        DecodeEntry(archive, entry, [&](const uint8_t* bytes, size_t count) {
            data.insert(data.end(), bytes, bytes + count);
        });
        png = PictureEntryToPng(archive.GetName(entry), data.data(), data.size());
    } catch (const std::bad_alloc&) {
        throw ECliError(EscapeControls(path) + ": Out of memory", ExitDamaged);
    } catch (const std::exception& error) {
        throw ECliError(EscapeControls(path) + ": " + DisplayText(error.what()), ExitDamaged);
    }
    WriteOut(reinterpret_cast<const char*>(png.data()), png.size());
}
