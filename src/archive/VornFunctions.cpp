/*
 * Turns raw archive header and entry values into display texts that need no locale. FILETIME
 * counts become DOS-range dates through a day-count-to-calendar helper. Numbers, flags,
 * priorities, GUIDs, versions and four-byte ids become fixed-pattern strings. FileTimeToIsoStr
 * builds on FileTimeToDateTime; the other converters stand alone and keep no state.
 */
#include "VornFunctions.h"

#include "VornError.h"

#include <tuple>

namespace {

// A FILETIME counts 100-nanosecond ticks, so dividing by this gives whole seconds and drops the
// fraction.
constexpr uint64_t FileTimeTicksPerSecond = 10000000;
// Subtracted from a day count since 1601 to give the count since 1970 that CivilFromDays expects.
constexpr int64_t DaysFrom1601To1970 = 134774;

// Proleptic Gregorian date of a day count from 1970-01-01.
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    // Shifts the count so each counted year starts on a March 1, which puts any leap day at its
    // end. With days = 0 (1970-01-01) the steps give era 4, dayOfEra 135080, yearOfEra 369,
    // dayOfYear 306 and shiftedMonth 10, so day 1, month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    // Rounds toward negative infinity, so a count before the shifted start falls into a negative
    // era rather than era 0.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March here: 0 is March, 10 is January and 11 is February; the month
    // step below maps them back to 1..12.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February belong to the counted year that began the previous March, hence the
    // added one.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

// Two values are equal only when all six fields match.
bool TDosDateTime::operator==(const TDosDateTime& o) const {
    return std::tie(Year, Month, Day, Hour, Minute, Second) ==
           std::tie(o.Year, o.Month, o.Day, o.Hour, o.Minute, o.Second);
}

// Lexicographic from Year down to Second, so the order is chronological.
bool TDosDateTime::operator<(const TDosDateTime& o) const {
    return std::tie(Year, Month, Day, Hour, Minute, Second) <
           std::tie(o.Year, o.Month, o.Day, o.Hour, o.Minute, o.Second);
}

std::string CardinalToStr(uint32_t value) { return std::to_string(value); }

std::optional<TDosDateTime> FileTimeToDateTime(uint64_t fileTime) {
    const uint64_t seconds = fileTime / FileTimeTicksPerSecond;
    const int64_t days = static_cast<int64_t>(seconds / 86400);
    const uint32_t secondOfDay = static_cast<uint32_t>(seconds % 86400);

    TDosDateTime result;
    // FileTime 0 lands on 1601-01-01 and is refused by the range check below. Only the year is
    // checked; secondOfDay is 0..86399, so the hour is always 0..23.
    CivilFromDays(days - DaysFrom1601To1970, result.Year, result.Month, result.Day);
    if (result.Year < 1980 || result.Year > 2107) return std::nullopt;
    result.Hour = static_cast<int>(secondOfDay / 3600);
    result.Minute = static_cast<int>(secondOfDay / 60 % 60);
    // Clearing the low bit rounds odd seconds down: 59 becomes 58.
    result.Second = static_cast<int>(secondOfDay % 60) & ~1;  // DOS keeps even seconds
    return result;
}

std::string FileTimeToIsoStr(uint64_t fileTime) {
    const auto time = FileTimeToDateTime(fileTime);
    // An out-of-range time gives an empty text, not a placeholder.
    if (!time) return std::string();
    return FormatMessage("%04d-%02d-%02dT%02d:%02d:%02d", time->Year, time->Month, time->Day, time->Hour,
                         time->Minute, time->Second);
}

std::string VersionToStr(const uint16_t version[6]) {
    // Each field gets at least two digits (the third at least four), and the last two are joined
    // with no separator: {1,2,3,4,5,6} gives "01.[02].0003.04.0506".
    return FormatMessage("%.2d.[%.2d].%.4d.%.2d.%.2d%.2d", version[0], version[1], version[2], version[3],
                         version[4], version[5]);
}

std::string PriorityToStr(uint32_t priority) {
    // The class is bits 12..15 of the low half, bits 0..11 are ignored, and the high half is the
    // number. Example: 0x00033000 gives class 3 and number 3, so PriorityNames[3] + " + 3".
    const uint32_t priorityClass = (priority & 0xFFFF) >> 12;
    // Classes 5..15 have no name and print as "?", whatever the number.
    if (priorityClass >= 5) return "?";
    std::string text = PriorityNames[priorityClass];
    const uint32_t number = priority >> 16;
    // A number of 0 adds nothing, leaving just the class name.
    if (number != 0) text += " + " + std::to_string(number);
    return text;
}

std::string SystemTimeToStr(const TSystemTime& time) {
    return FormatMessage("%.2d/%.2d(%d)/%d, %.2d:%.2d:%.2d.%d", time.wMonth, time.wDay, time.wDayOfWeek,
                         time.wYear, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
}

std::string FlagsToStr(uint32_t flags) {
    // An empty set gets a word rather than an empty text.
    if (flags == 0) return "None";
    std::string text;
    for (int bit = 0; bit < 32; ++bit) {
        // Bit n is named by FlagNames[n + 1]. Every set bit, bit 31 too, ends with "; ", so 0x5
        // gives FlagNames[1] + "; " + FlagNames[3] + "; " with the trailing separator kept.
        if (flags & (1u << bit)) {
            if (bit + 1 < 32)  // the table has no entry for bit 31: its name is empty
                text += FlagNames[bit + 1];
            text += "; ";
        }
    }
    return text;
}

std::string FormatToStr(uint16_t format) {
    // Values 0..DATAFORMAT_LZO index FormatNames directly; anything higher is "Unknown".
    return format <= DATAFORMAT_LZO ? FormatNames[format] : "Unknown";
}

std::string CompressionRatioToStr(uint32_t size, uint32_t compressedSize) {
    // Keeps the division below from dividing by zero.
    if (size == 0) return std::string();
    // 100 - compressed / size * 100 = 100 * (size - compressed) / size, done in
    // integers so that exact halves are seen as halves and go to the even side.
    const int64_t numerator = 100 * (int64_t{size} - int64_t{compressedSize});
    const int64_t denominator = size;
    int64_t quotient = numerator / denominator;
    int64_t remainder = numerator % denominator;
    // C++ division truncates toward zero; this turns it into floor division, so the remainder is
    // 0..size-1 and the rounding test works for negative ratios. Size 3, compressed 4: -100/3 is
    // -33 r -1, adjusted to -34 r 2, then rounded below to -33.
    if (remainder < 0) {  // floor division
        quotient -= 1;
        remainder += denominator;
    }
    // Rounds half to even. Size 8, compressed 7: 100/8 is 12 r 4, a half with an even quotient, so
    // "12%". Compressed 5: 300/8 is 37 r 4, odd, so "38%".
    if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0)) quotient += 1;
    return std::to_string(quotient) + "%";
}

std::string HeaderVersionToStr(uint32_t version) {
    // The high 16 bits are the major part and the low 16 the minor: 0x00010002 gives "1.2".
    return std::to_string(version >> 16) + "." + std::to_string(version & 0xFFFF);
}

std::string HexToStr(uint32_t value) { return FormatMessage("0x%08X", value); }

std::string FourCCToStr(const char id[4]) {
    std::string text;
    // Stops at the first NUL byte, so an id of "AB" and two NULs gives "AB"; four non-NUL bytes
    // give four characters.
    for (int i = 0; i < 4 && id[i] != '\0'; ++i) text += id[i];
    return text;
}

std::string CreatorIdToStr(const char id[4]) {
    // Only the all-zero id gets the placeholder; any other keeps all four bytes, embedded NULs
    // included.
    if (id[0] == 0 && id[1] == 0 && id[2] == 0 && id[3] == 0) return "<none>";
    return std::string(id, 4);
}

std::string GuidToStr(const TGuid& guid) {
    const uint8_t* b = guid.Data4;
    // Data1 is printed as 8 hex digits and Data2 and Data3 as 4 each. The eight Data4 bytes follow
    // at two digits each, split 2 and 6.
    return FormatMessage("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                         guid.Data3, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    // The input length is only a lower bound, since one code unit can need up to three bytes.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        // A high surrogate followed by a low one is joined into one code point, and the low unit
        // is skipped. Example: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // An unpaired surrogate, high or low, becomes U+FFFD and is written as three bytes
            // below.
            code = 0xFFFD;  // lone surrogate
        }
        // UTF-8 lengths: one byte below 0x80, two below 0x800, three below 0x10000, otherwise
        // four.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}
