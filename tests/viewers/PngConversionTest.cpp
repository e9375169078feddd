// The PNG written for a texture holds the picture the image viewer shows:
// rows upright, first surface only, alpha kept unless it is all 0. The PNG
// is read back with the library that wrote it.
#include "app/pictures/PngEncode.h"
#include "viewers/RawTexture.h"

#include "ViewerTestSupport.h"

#include <gtest/gtest.h>
#include <spng.h>

#include <vector>

namespace {

// A width and height of 0 with no pixels means the PNG could not be read, which makes the size
// assertions in the tests fail.
struct TDecodedPng {
    uint32_t Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;
};

// Decodes with libspng into 8-bit RGBA, four bytes per pixel and rows from the top, with the
// buffer sized by spng_decoded_image_size; on any error it returns an empty result.
TDecodedPng ReadPng(const std::vector<uint8_t>& png) {
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, png.data(), png.size());
    spng_ihdr header{};
    TDecodedPng out;
    size_t size = 0;
    if (spng_get_ihdr(context, &header) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        out.Width = header.width;
        out.Height = header.height;
        out.Rgba.resize(size);
        // If decoding fails after the header was read, the size is cleared too, so a half-filled
        // buffer is never compared.
        if (spng_decode_image(context, out.Rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0) out = {};
    }
    spng_ctx_free(context);
    return out;
}

// A texture whose pixel (x, y), counted from the first stored row, is
// `pixel(x, y)`; a second surface of other colours follows.
std::string Texture(uint16_t width, uint16_t height, uint32_t (*pixel)(uint32_t x, uint32_t y)) {
    // Pixel values are written little-endian after the 16-byte header, so 0xAARRGGBB is stored as
    // blue, green, red, alpha; the appended 0x7F bytes stand for a smaller surface that the
    // conversion must ignore, 24 bytes for a 5 x 3 texture (3 x 2 x 4).
    std::string out = MakeTexture(2, width, height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int byte = 0; byte < 4; ++byte)
                out[16 + (y * width + x) * 4 + byte] = char(pixel(x, y) >> (8 * byte));
    out += std::string(size_t(width / 2 + 1) * (height / 2 + 1) * 4, '\x7f');
    return out;
}

// Red is x * 40, green y * 30 and blue (x ^ y) * 17, so each pixel of the test sizes differs from
// its neighbours and none of the values passes 255.
uint32_t Opaque(uint32_t x, uint32_t y) { return 0xFF000000u | x * 40 << 16 | y * 30 << 8 | (x ^ y) * 17; }
// Alpha is x * 50 + y + 1, which is never 0 and at most 156 for the 4 x 6 case, so the alpha is
// kept and varies from pixel to pixel.
uint32_t Translucent(uint32_t x, uint32_t y) { return (x * 50 + y + 1) << 24 | 0x00336699u; }
// The same colours as Opaque with every alpha byte 0, the case that is written as fully opaque.
uint32_t NoAlpha(uint32_t x, uint32_t y) { return 0x00FFFFFFu & Opaque(x, y); }

}  // namespace

// The colours must equal the viewer's decoded picture, which has no alpha, while the expected
// alpha is read straight from the texture bytes, or is 255 when it is not kept.
TEST(PngConversion, PixelsEqualTheViewersPictureWithTheAlphaRule) {
    const struct {
        const char* what;
        std::string texture;
        bool keepsAlpha;
    } cases[] = {
        {"opaque 5 x 3", Texture(5, 3, Opaque), false},
        {"alpha varies, 4 x 6", Texture(4, 6, Translucent), true},
        {"alpha all 0 is written opaque", Texture(3, 2, NoAlpha), false},
        {"one pixel", Texture(1, 1, Translucent), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.texture.data());
        const QImage shown = DecodeRawTexture(bytes, uint32_t(c.texture.size()));
        const TDecodedPng png = ReadPng(RawTextureToPng(bytes, c.texture.size()));
        ASSERT_EQ(int(png.Width), shown.width());
        ASSERT_EQ(int(png.Height), shown.height());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const uint8_t* p = &png.Rgba[(size_t(y) * png.Width + x) * 4];
                const QRgb expected = shown.pixel(x, y);
                EXPECT_EQ(qRgb(p[0], p[1], p[2]), expected) << x << "," << y;
                // Row y of the picture is stored row height - 1 - y.
                const size_t stored = 16 + ((size_t(shown.height()) - 1 - y) * png.Width + x) * 4;
                const uint8_t alpha = c.keepsAlpha ? uint8_t(c.texture[stored + 3]) : 255;
                EXPECT_EQ(p[3], alpha) << x << "," << y;
            }
    }
}

// A texture with no surface makes the conversion throw the same error text the decoder uses.
TEST(PngConversion, FailsWithTheViewersMessage) {
    const std::string noSurface = MakeTexture(0, 2, 2, 0);
    try {
        RawTextureToPng(reinterpret_cast<const uint8_t*>(noSurface.data()), noSurface.size());
        FAIL() << "converted";
    } catch (const ERawTextureError& error) {
        EXPECT_STREQ(error.what(), "No surface present!");
    }
}

// The same picture is stored as 32-bit, 24-bit and 8-bit indexed BMP; a width of 7 makes 21-byte
// rows at 24 bits, which BMP pads to 24, and each PNG pixel, alpha included, must equal what Qt's
// own BMP reader gives.
TEST(PngConversion, BitmapsReadWithoutQtMatchQtsReader) {
    QImage picture(7, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) picture.setPixel(x, y, qRgb(x * 30, y * 80, 200 - x * 20));
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        const QImage stored = picture.convertToFormat(format);
        const std::string bmp = MakeBitmapFile(stored);
        const TDecodedPng png =
            ReadPng(BitmapToPng(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
        const QImage shown = QImage::fromData(QByteArray::fromStdString(bmp), "BMP");
        ASSERT_EQ(int(png.Width), shown.width());
        ASSERT_EQ(int(png.Height), shown.height());
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const uint8_t* p = &png.Rgba[(size_t(y) * png.Width + x) * 4];
                EXPECT_EQ(qRgba(p[0], p[1], p[2], p[3]), shown.pixel(x, y)) << x << "," << y;
            }
    }
}
