/*
 * Chooses between UTF-8 and Windows-1252 for archive bytes by validating the whole byte sequence
 * first, then decodes it either as UTF-8 or byte by byte, using the table only for 0x80-0x9F. The
 * same validator gates both the QString result and the code-point result, so both decode a given
 * sequence the same way. ToUtf8String turns a decoded text back into bytes.
 */
#include "app/formats/NameDecoding.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of Windows-1252 equals
// Latin-1. Undefined bytes keep their own value.
const char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Plain ASCII eight bytes at a time: long texts are mostly that.
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // The mask holds the high bit of each of the eight bytes, so any non-ASCII byte stops
            // the fast path.
            if (word & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p == end) break;
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length;
        uint32_t minimum;
        uint32_t code;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the bytes.
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if (!IsContinuation(p[i])) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // C0 80 gives 0, below 0x80 (overlong); ED A0 80 gives 0xD800 (surrogate); F4 90 80 80
        // gives 0x110000; each is rejected.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += length;
    }
    return true;
}

QString DecodeWindows1252(const std::string& bytes) {
    // Sized once: every byte becomes exactly one UTF-16 unit.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(Windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QString DecodeArchiveText(const std::string& bytes) {
    // One bad sequence sends the whole string to Windows-1252, even when most of it is valid
    // UTF-8.
    if (!IsValidUtf8(bytes)) return DecodeWindows1252(bytes);
    // A leading byte order mark is part of the name: QString::fromUtf8 would drop it.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void DecodeArchiveCodePoints(std::string_view bytes, std::u32string& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    if (!IsValidUtf8(bytes)) {
        // The same mapping as DecodeWindows1252, one code point per byte.
        for (; p < end; ++p) out.push_back((*p >= 0x80 && *p < 0xA0) ? Windows1252High[*p - 0x80] : *p);
        return;
    }
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        // Well-formed: the lead byte tells the length.
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        char32_t code = lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) code = (code << 6) | (*p++ & 0x3F);
        out.push_back(code);
    }
}

std::string ToUtf8String(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}
