#include "app/pictures/PngEncode.h"

#include "app/pictures/BitmapDecode.h"
#include "app/pictures/RawTextureDecode.h"

#include <spng.h>

#include <exception>
#include <cstring>
#include <memory>

namespace {

// Stored deflate blocks and no filter: zlib's cheapest compression still
// costs about ten times the extraction of a texture, while these PNGs are
// written at nearly the speed of the texture itself and are never larger
// than it (three bytes a pixel for opaque art, four where alpha is kept).
constexpr int CompressionLevel = 0;

enum class TAlpha { Opaque, Kept };

uint32_t PixelAt(const uint8_t* bytes) {
    uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;  // 0xAARRGGBB
}

TAlpha AlphaOf(uint32_t width, uint32_t height, const TBgraRows& rows) {
    // Whole pixels ANDed and ORed: the alpha byte of each tells at the end.
    uint32_t all = 0xFFFFFFFFu, any = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = rows(y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t pixel = PixelAt(row + 4 * x);
            all &= pixel;
            any |= pixel;
        }
        if ((all >> 24) != 0xFF && (any >> 24) != 0) return TAlpha::Kept;
    }
    return TAlpha::Opaque;
}

struct TSpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// The sink's exception is kept and raised again once the encoder returns:
// nothing may be thrown through it.
struct TSinkState {
    const TPngSink& Sink;
    std::exception_ptr Error;
};

int WriteToSink(spng_ctx*, void* user, void* data, size_t length) {
    auto* state = static_cast<TSinkState*>(user);
    try {
        state->Sink(static_cast<const uint8_t*>(data), length);
        return 0;
    } catch (...) {
        state->Error = std::current_exception();
        return SPNG_IO_ERROR;
    }
}

void Check(int result) {
    if (result != 0) throw EPictureError(std::string("PNG encoding failed: ") + spng_strerror(result));
}

}  // namespace

void EncodePngInto(uint32_t width, uint32_t height, const TBgraRows& rows, const TPngSink& sink) {
    const TAlpha alpha = AlphaOf(width, height, rows);
    const size_t channels = alpha == TAlpha::Kept ? 4 : 3;

    const std::unique_ptr<spng_ctx, TSpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) throw std::bad_alloc();
    spng_ctx* png = context.get();
    TSinkState state{sink, nullptr};
    Check(spng_set_png_stream(png, WriteToSink, &state));
    Check(spng_set_option(png, SPNG_IMG_COMPRESSION_LEVEL, CompressionLevel));
    Check(spng_set_option(png, SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING));
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = alpha == TAlpha::Kept ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    Check(spng_set_ihdr(png, &header));
    const int started =
        spng_encode_image(png, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    if (state.Error) std::rethrow_exception(state.Error);
    Check(started);

    const size_t rowBytes = size_t(width) * channels;
    std::vector<uint8_t> row(rowBytes + 1);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* source = rows(y);
        uint8_t* target = row.data();
        // B, G, R, A to R, G, B (, A): four bytes stored per pixel, the
        // fourth overwritten by the next pixel when there are three.
        const uint32_t keep = channels == 4 ? 0xFF000000u : 0;
        for (uint32_t x = 0; x < width; ++x, target += channels) {
            const uint32_t pixel = PixelAt(source + 4 * x);
            const uint32_t swapped = (__builtin_bswap32(pixel) >> 8) | (pixel & keep);
            std::memcpy(target, &swapped, 4);
        }
        const int result = spng_encode_row(png, row.data(), rowBytes);
        if (state.Error) std::rethrow_exception(state.Error);
        // The last row answers that the image is complete.
        if (result != 0 && !(result == SPNG_EOI && y + 1 == height)) Check(result);
    }
}

std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const TBgraRows& rows) {
    std::vector<uint8_t> out;
    EncodePngInto(width, height, rows,
                  [&](const uint8_t* data, size_t count) { out.insert(out.end(), data, data + count); });
    return out;
}

std::vector<uint8_t> EncodePng(const TPicture& picture) {
    return EncodePng(picture.Width, picture.Height, [&](uint32_t y) { return picture.Row(y); });
}

void RawTextureToPngInto(const uint8_t* data, size_t size, const TPngSink& sink) {
    RawTextureBytesToConvert(data, size, size);
    const TRawTextureSize texture = CheckRawTexture(data, size);
    EncodePngInto(
        texture.Width, texture.Height, [&](uint32_t y) { return RawTextureRow(data, texture, y); }, sink);
}

std::vector<uint8_t> RawTextureToPng(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    RawTextureToPngInto(
        data, size, [&](const uint8_t* bytes, size_t count) { out.insert(out.end(), bytes, bytes + count); });
    return out;
}

std::vector<uint8_t> BitmapToPng(const uint8_t* data, size_t size) {
    return EncodePng(DecodeBitmapPicture(data, size));
}
