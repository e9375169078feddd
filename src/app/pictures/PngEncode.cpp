#include "app/pictures/PngEncode.h"

#include "app/pictures/BitmapDecode.h"
#include "app/pictures/RawTextureDecode.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace {

// Fast settings: one cheap filter ("up": the best size of the single
// filters on game art) and the quickest zlib level keep the conversion close
// to the cost of writing the texture as stored.
constexpr int CompressionLevel = 1;

enum class TAlpha { Opaque, Kept };

TAlpha AlphaOf(uint32_t width, uint32_t height, const TBgraRows& rows) {
    bool allZero = true, allFull = true;
    for (uint32_t y = 0; y < height && (allZero || allFull); ++y) {
        const uint8_t* row = rows(y);
        for (uint32_t x = 0; x < width; ++x) {
            allZero = allZero && row[4 * x + 3] == 0;
            allFull = allFull && row[4 * x + 3] == 255;
        }
    }
    return allZero || allFull ? TAlpha::Opaque : TAlpha::Kept;
}

struct TSpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

void Check(int result) {
    if (result != 0) throw EPictureError(std::string("PNG encoding failed: ") + spng_strerror(result));
}

}  // namespace

std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const TBgraRows& rows) {
    const TAlpha alpha = AlphaOf(width, height, rows);
    const size_t channels = alpha == TAlpha::Kept ? 4 : 3;

    const std::unique_ptr<spng_ctx, TSpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) throw std::bad_alloc();
    spng_ctx* png = context.get();
    Check(spng_set_option(png, SPNG_ENCODE_TO_BUFFER, 1));
    Check(spng_set_option(png, SPNG_IMG_COMPRESSION_LEVEL, CompressionLevel));
    Check(spng_set_option(png, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP));
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = alpha == TAlpha::Kept ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    Check(spng_set_ihdr(png, &header));
    Check(spng_encode_image(png, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));

    std::vector<uint8_t> row(size_t(width) * channels);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* source = rows(y);
        uint8_t* target = row.data();
        for (uint32_t x = 0; x < width; ++x, source += 4, target += channels) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            if (channels == 4) target[3] = source[3];
        }
        const int result = spng_encode_row(png, row.data(), row.size());
        // The last row answers that the image is complete.
        if (result != 0 && !(result == SPNG_EOI && y + 1 == height)) Check(result);
    }

    size_t size = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(png, &size, &error);
    Check(error);
    const std::unique_ptr<void, decltype(&std::free)> owned(buffer, &std::free);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<uint8_t> EncodePng(const TPicture& picture) {
    return EncodePng(picture.Width, picture.Height, [&](uint32_t y) { return picture.Row(y); });
}

std::vector<uint8_t> RawTextureToPng(const uint8_t* data, size_t size) {
    const TRawTextureSize texture = CheckRawTexture(data, size);
    return EncodePng(texture.Width, texture.Height,
                     [&](uint32_t y) { return RawTextureRow(data, texture, y); });
}

std::vector<uint8_t> PictureEntryToPng(const std::string& name, const uint8_t* data, size_t size) {
    const std::string bitmap = ".bmp";
    if (name.size() >= bitmap.size() && name.compare(name.size() - bitmap.size(), bitmap.size(), bitmap) == 0)
        return EncodePng(DecodeBitmapPicture(data, size));
    return RawTextureToPng(data, size);
}
