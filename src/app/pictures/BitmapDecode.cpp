/*
 * Decodes BMP files into a top-down BGRA TPicture. ReadHeader parses the file header and a core or
 * info header into THeader and locates the palette and bit-field masks. DecodeBitmapPicture then
 * rejects unsupported formats and builds a palette or per-channel scalers. It checks that the
 * pixel data fits in `size` and converts row by row, flipping bottom-up rows.
 */
#include "app/pictures/BitmapDecode.h"

#include <array>
#include <cstring>

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t InfoHeaderSize = 40;
// BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS
constexpr uint32_t Uncompressed = 0, BitFields = 3, AlphaBitFields = 6;
constexpr uint64_t MaxPixels = uint64_t{1} << 28;

// Little-endian reads.
uint32_t U16(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }
uint32_t U32(const uint8_t* at) { return U16(at) | U16(at + 2) << 16; }

// One colour channel given by a bit mask, scaled to 0..255.
struct TChannel {
    uint32_t Mask = 0;
    unsigned Shift = 0;
    uint64_t Max = 0;

    // Shift counts the trailing zero bits, and Max is the mask shifted down. Example: 0x7C00 gives
    // Shift 10 and Max 31. A field value of 31 maps to 255, and 16 maps to 16 * 255 / 31 = 131.
    explicit TChannel(uint32_t mask = 0) : Mask(mask) {
        if (mask == 0) return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++Shift;
        }
        Max = mask;  // the contiguous low bits; gaps in a mask only dim the channel
    }
    uint8_t Of(uint32_t pixel) const { return Max == 0 ? 0 : uint8_t(((pixel & Mask) >> Shift) * 255 / Max); }
};

struct THeader {
    int64_t Width = 0;
    int64_t Height = 0;  // negative: rows stored top-down
    uint32_t BitCount = 0;
    uint32_t Compression = Uncompressed;
    uint32_t ColoursUsed = 0;
    size_t PaletteAt = 0;
    size_t PaletteEntrySize = 4;
    std::array<uint32_t, 4> Masks{};  // red, green, blue, alpha
    bool HasMasks = false;
};

THeader ReadHeader(const uint8_t* data, size_t size) {
    // 18 bytes are needed to read the info header's size. Accepted sizes are exactly the core size
    // or at least the info size, and they must fit in the file.
    if (size < FileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') throw EBitmapError("Invalid bitmap!");
    const uint8_t* info = data + FileHeaderSize;
    const uint32_t infoSize = U32(info);
    if ((infoSize != CoreHeaderSize && infoSize < InfoHeaderSize) || infoSize > size - FileHeaderSize)
        throw EBitmapError("Invalid bitmap!");
    THeader h;
    h.PaletteAt = FileHeaderSize + infoSize;
    // The core header has 16-bit fields, 3-byte palette entries and no compression field.
    if (infoSize == CoreHeaderSize) {
        h.Width = U16(info + 4);
        h.Height = U16(info + 6);
        h.BitCount = U16(info + 10);
        h.PaletteEntrySize = 3;
        return h;
    }
    // The signed cast makes a negative height mean top-down.
    h.Width = int32_t(U32(info + 4));
    h.Height = int32_t(U32(info + 8));
    h.BitCount = U16(info + 14);
    h.Compression = U32(info + 16);
    h.ColoursUsed = U32(info + 32);
    if (h.Compression == BitFields || h.Compression == AlphaBitFields) {
        const size_t maskCount = h.Compression == AlphaBitFields ? 4 : 3;
        // A plain info header is followed by the masks; later headers hold them.
        const size_t masksAt = infoSize == InfoHeaderSize ? h.PaletteAt : FileHeaderSize + InfoHeaderSize;
        if (masksAt + 4 * maskCount > size) throw EBitmapError("Invalid bitmap!");
        for (size_t i = 0; i < maskCount; ++i) h.Masks[i] = U32(data + masksAt + 4 * i);
        if (infoSize == InfoHeaderSize) h.PaletteAt += 4 * maskCount;
        h.HasMasks = true;
    }
    // A header of 56 bytes or more holds an alpha mask at byte 52. It is read only for bit-field
    // compression.
    if (infoSize >= InfoHeaderSize + 16 && h.HasMasks) h.Masks[3] = U32(info + 52);
    return h;
}

}  // namespace

TPicture DecodeBitmapPicture(const uint8_t* data, size_t size) {
    const THeader h = ReadHeader(data, size);
    // Any compression other than the two bit-field kinds has no masks and is refused.
    const bool masked = h.Compression != Uncompressed;
    if ((h.Compression != Uncompressed && !h.HasMasks) || (masked && h.BitCount != 16 && h.BitCount != 32))
        throw EBitmapError("Unsupported bitmap format!");
    if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 16 && h.BitCount != 24 &&
        h.BitCount != 32)
        throw EBitmapError("Unsupported bitmap format!");
    const bool topDown = h.Height < 0;
    // A negative width becomes 0 and is refused as empty.
    const uint64_t width = uint64_t(h.Width < 0 ? 0 : h.Width);
    const uint64_t height = uint64_t(topDown ? -h.Height : h.Height);
    if (width == 0 || height == 0) throw EBitmapError("Empty picture!");
    // Width and height are each below 2^32, so the product cannot wrap. The cap also bounds the
    // width * height * 4 bytes allocated below.
    if (width * height > MaxPixels) throw EBitmapError("Bitmap too large!");

    std::array<uint8_t, 4 * 256> palette{};  // B, G, R, A; missing entries black
    if (h.BitCount <= 8) {
        // A ColoursUsed of 0, or more than the bit depth allows, means the full 2^BitCount
        // entries. The count is clipped to the entries present. Missing entries stay black but
        // opaque.
        const size_t available = h.PaletteAt <= size ? (size - h.PaletteAt) / h.PaletteEntrySize : 0;
        size_t count =
            h.ColoursUsed == 0 || h.ColoursUsed > (1u << h.BitCount) ? 1u << h.BitCount : h.ColoursUsed;
        if (count > available) count = available;
        for (size_t i = 0; i < count; ++i) {
            std::memcpy(&palette[4 * i], data + h.PaletteAt + i * h.PaletteEntrySize, 3);
            palette[4 * i + 3] = 255;
        }
        for (size_t i = count; i < 256; ++i) palette[4 * i + 3] = 255;
    }
    std::array<uint32_t, 4> masks = h.Masks;
    // Without masks, 16-bit pixels use 5-bit channels and 32-bit pixels use 8-bit channels with no
    // alpha. The masks go unused for 1-, 4-, 8- and 24-bit pixels.
    if (!masked) {
        masks = h.BitCount == 16 ? std::array<uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                 : std::array<uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0};
    }
    const TChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    // Rows are padded to 4 bytes. Example: width 3 at 24 bits gives rowBytes 9 and stride 12, and
    // 5 rows need 12 * 4 + 9 = 57 bytes.
    const uint64_t rowBytes = (width * h.BitCount + 7) / 8;
    const uint64_t stride = (width * h.BitCount + 31) / 32 * 4;
    const uint64_t pixelsAt = U32(data + 10);
    // The last row may go without its padding.
    if (pixelsAt > size || stride * (height - 1) + rowBytes > size - pixelsAt)
        throw EBitmapError("Bitmap data is shorter than its header says!");

    TPicture picture;
    picture.Width = uint32_t(width);
    picture.Height = uint32_t(height);
    picture.Bgra.resize(width * height * 4);
    for (uint64_t y = 0; y < height; ++y) {
        // Bottom-up rows are read from the last stored row first.
        const uint8_t* source = data + pixelsAt + stride * (topDown ? y : height - 1 - y);
        uint8_t* target = picture.Row(uint32_t(y));
        for (uint64_t x = 0; x < width; ++x, target += 4) {
            switch (h.BitCount) {
                case 1:
                case 4:
                case 8: {
                    // Indices are packed from the high bits first. Example: at 4 bits, x = 1 gives
                    // bit 4 and shift 8 - 4 - 4 = 0, the low nibble. An index is below 2^BitCount,
                    // which is at most 256, so it stays inside the palette.
                    const uint64_t bit = x * h.BitCount;
                    const unsigned index =
                        (source[bit / 8] >> (8 - h.BitCount - bit % 8)) & ((1u << h.BitCount) - 1);
                    std::memcpy(target, &palette[4 * index], 4);
                    break;
                }
                case 24:
                    // Stored bytes are already blue, green, red.
                    std::memcpy(target, source + 3 * x, 3);
                    target[3] = 255;
                    break;
                default: {
                    const uint32_t pixel = h.BitCount == 16 ? U16(source + 2 * x) : U32(source + 4 * x);
                    target[0] = blue.Of(pixel);
                    target[1] = green.Of(pixel);
                    target[2] = red.Of(pixel);
                    target[3] = alpha.Mask ? alpha.Of(pixel) : 255;
                }
            }
        }
    }
    return picture;
}
