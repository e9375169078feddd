// Decoding raw textures and sizing the image window, without any window.
#include "viewers/RawTexture.h"

#include "ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Decodes with the copying decoder and checks that decoding in place inside a
// buffer of the same bytes gives the same picture, or the same error with the
// buffer left as it was.
QImage Decode(const std::string& bytes) {
    // The buffer gets its own copy of the bytes because TakeRawTexture may take it over, while the
    // copying decoder reads the string.
    TDataBuffer buffer;
    buffer.Data = std::make_unique<uint8_t[]>(bytes.size());
    buffer.Size = uint32_t(bytes.size());
    std::memcpy(buffer.Data.get(), bytes.data(), bytes.size());
    try {
        const QImage copied =
            DecodeRawTexture(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
        // Decoding in place takes the buffer over; on success Data must be null afterwards.
        const QImage inPlace = TakeRawTexture(buffer);
        EXPECT_EQ(inPlace.size(), copied.size());
        EXPECT_EQ(inPlace.format(), copied.format());
        // Byte for byte: a comparison of opaque pictures would skip the alpha bytes.
        for (int y = 0; y < copied.height() && inPlace.size() == copied.size(); ++y)
            EXPECT_EQ(
                std::memcmp(inPlace.constScanLine(y), copied.constScanLine(y), size_t(copied.width()) * 4), 0)
                << "row " << y;
        EXPECT_EQ(buffer.Data, nullptr);
        return copied;
    } catch (const ERawTextureError&) {
        // On failure the in-place decoder must throw as well and leave the buffer's size and bytes
        // untouched; the error is then thrown again for the caller.
        EXPECT_THROW(TakeRawTexture(buffer), ERawTextureError);
        EXPECT_EQ(buffer.Size, bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data.get()), buffer.Size), bytes);
        throw;
    }
}

// Returns the error text, or "(decoded)" when nothing was thrown, so a table of cases can compare
// plain strings.
std::string DecodeError(const std::string& bytes) {
    try {
        Decode(bytes);
    } catch (const ERawTextureError& error) {
        return error.what();
    }
    return "(decoded)";
}

constexpr uint32_t kRed = 0xFFFF0000;  // bytes 00 00 FF FF: blue, green, red, alpha
// Stored as FF 00 00 FF: blue 255, green 0, red 0, alpha 255.
constexpr uint32_t kBlue = 0xFF0000FF;

}  // namespace

TEST(RawTexture, RefusesBadHeadersAndShortData) {
    // One byte of the signature is changed in one copy and byte 7, the pixel format, in another;
    // the full 4 x 4 texture is a 16-byte header plus 64 bytes of pixels.
    std::string badSignature = MakeTexture(1, 2, 2);
    badSignature[0] = 'I';
    std::string badFormat = MakeTexture(1, 2, 2);
    badFormat[7] = '4';
    const std::string full = MakeTexture(1, 4, 4);

    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty", "", "Invalid file!"},
        {"signature only half there", "ip", "Invalid file!"},
        {"wrong signature", badSignature, "Invalid file!"},
        {"wrong pixel format", badFormat, "Unsupported Pixelformat!"},
        {"header cut short", full.substr(0, 12), "Invalid file!"},
        {"no surface", MakeTexture(0, 2, 2), "No surface present!"},
        {"width 0", MakeTexture(1, 0, 5), "Empty picture!"},
        {"height 0", MakeTexture(1, 5, 0), "Empty picture!"},
        {"one pixel byte missing", full.substr(0, full.size() - 1),
         "Texture data is shorter than its header says!"},
        {"no pixels at all", full.substr(0, 16), "Texture data is shorter than its header says!"},
    };
    // The cases cover each check in turn: cut headers, wrong signature or format, no surface, an
    // empty size, and pixel data one byte or all pixels short of what the header promises.
    for (const auto& c : cases) EXPECT_EQ(DecodeError(c.bytes), c.message) << c.what;
}

TEST(RawTexture, FirstStoredRowIsTheBottomRowAndAlphaIsIgnored) {
    // The red row, which is the first stored row, must show at y = 3, the bottom of the 4 rows,
    // and every other row must be blue.
    const QImage image = Decode(MakeTexture(1, 3, 4, kBlue, kRed));
    ASSERT_EQ(image.size(), QSize(3, 4));
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image.pixel(x, 3), qRgb(255, 0, 0)) << x;
        for (int y = 0; y < 3; ++y) EXPECT_EQ(image.pixel(x, y), qRgb(0, 0, 255)) << x << y;
    }

    // With an odd height of 3 the first stored row still lands at the bottom row, y = 2.
    const QImage odd = Decode(MakeTexture(1, 2, 3, kBlue, kRed));
    EXPECT_EQ(odd.pixel(0, 2), qRgb(255, 0, 0));
    EXPECT_EQ(odd.pixel(1, 1), qRgb(0, 0, 255));

    // Textures that differ only in an alpha of 0xFF or 0x00 decode to the same opaque picture, so
    // the colours of fully transparent texels are still shown.
    const QImage opaque = Decode(MakeTexture(1, 2, 2, 0xFF123456));
    const QImage clear = Decode(MakeTexture(1, 2, 2, 0x00123456));
    EXPECT_EQ(opaque, clear);
    EXPECT_EQ(clear.pixel(1, 1), qRgb(0x12, 0x34, 0x56));
    EXPECT_FALSE(clear.hasAlphaChannel());
}

TEST(RawTexture, ShowsOnlyTheFirstSurface) {
    // Three surfaces: the second and third (green) follow the first (blue).
    std::string bytes = MakeTexture(3, 2, 2, kBlue);
    // Dropping the 16-byte header leaves only the pixels of one 2 x 2 green surface, appended
    // twice as the second and third surfaces.
    const std::string green = MakeTexture(1, 2, 2, 0xFF00FF00).substr(16);
    bytes += green + green;
    const QImage image = Decode(bytes);
    EXPECT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
}

// Each side of the window is the picture's side plus 10, but at least 150, taken separately: 140
// becomes 150, 141 becomes 151, and 4000 becomes 4010.
TEST(ImageWindowSize, IsTenPixelsLargerThanThePictureAndAtLeast150) {
    const struct {
        QSize picture;
        QSize window;
    } cases[] = {
        {{64, 32}, {150, 150}},
        {{256, 512}, {266, 522}},
        {{140, 141}, {150, 151}},
        {{1, 4000}, {150, 4010}},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageWindowClientSize(c.picture), c.window) << c.picture.width();
}
