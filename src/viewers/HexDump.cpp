/*
 * Lays out the hex viewer's 75-character lines: an 8-digit hex offset, two hex digits per byte
 * from kHexColumn and the byte's character from kCharColumn. FormatHexLine picks a row's bytes out
 * of the whole buffer and hands them to FormatHexRow.
 */
#include "viewers/HexDump.h"

#include <algorithm>

const char kHexHeader[] = "Address    0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F  -- ASCII Data --";

namespace {
const char kDigits[] = "0123456789ABCDEF";
}

char HexDisplayChar(uint8_t byte) { return (byte >= 32 && byte <= 125) ? static_cast<char>(byte) : '.'; }

std::string FormatHexLine(const uint8_t* data, uint32_t size, uint32_t row) {
    const uint64_t start = static_cast<uint64_t>(row) * kHexBytesPerRow;
    // Example: size 20, row 1 gives start 16 and count 4; row 2 gives start 32, past the end, so
    // count 0 and null bytes, and only the offset is written.
    const int count = start < size ? int(std::min<uint64_t>(kHexBytesPerRow, size - start)) : 0;
    return FormatHexRow(count > 0 ? data + start : nullptr, count, row);
}

std::string FormatHexRow(const uint8_t* bytes, int count, uint32_t row) {
    std::string line(kHexLineLength, ' ');
    // Offsets are shown with 8 digits; rows past 4 GiB cannot hold data.
    const uint32_t offset = row * static_cast<uint32_t>(kHexBytesPerRow);
    for (int i = 0; i < 8; ++i) line[7 - i] = kDigits[(offset >> (4 * i)) & 0xF];

    for (int k = 0; k < std::min(count, kHexBytesPerRow); ++k) {
        const uint8_t byte = bytes[k];
        line[kHexColumn + 3 * k] = kDigits[byte >> 4];
        line[kHexColumn + 3 * k + 1] = kDigits[byte & 0xF];
        line[kCharColumn + k] = HexDisplayChar(byte);
    }
    return line;
}

THexScrollRange ComputeHexScrollRange(uint32_t size, int visibleRows) {
    const int64_t fullRows = size / kHexBytesPerRow;
    THexScrollRange range;
    // Example: size 100, 5 visible rows: 6 full rows, Maximum 2, enabled; the 4 bytes of the
    // partial row are not counted in fullRows.
    range.Maximum = static_cast<int>(std::max<int64_t>(0, fullRows - visibleRows + 1));
    range.PageStep = visibleRows;
    range.Enabled = fullRows >= visibleRows;
    return range;
}
