// Display texts of header and entry values, and the name tables behind them.
#include "archive/VornFunctions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Formatting, CardinalIsUnsignedDecimal) {
    EXPECT_EQ(CardinalToStr(0), "0");
    EXPECT_EQ(CardinalToStr(3000000000u), "3000000000");
    EXPECT_EQ(CardinalToStr(4294967295u), "4294967295");
}

// Fields 1, 2, 4, 5 and 6 pad to two digits and field 3 to four, with wider values kept whole: 11
// and 65535 join as 1165535.
TEST(Formatting, VersionPadsEachNumberAndJoinsTheLastTwo) {
    struct Case {
        uint16_t version[6];
        const char* text;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, "01.[02].0003.04.0506"},
        {{0, 0, 0, 0, 0, 0}, "00.[00].0000.00.0000"},
        {{0, 0, 12345, 0, 0, 0}, "00.[00].12345.00.0000"},
        {{65535, 100, 9, 10, 11, 65535}, "65535.[100].0009.10.1165535"},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionToStr(c.version), c.text);
}

// Bits 12 to 15 pick the class, 0 to 4 named and others "?", lower bits are ignored, and a nonzero
// high word is appended as " + n" unless the class is unknown, as 0x0001F000 shows.
TEST(Formatting, PriorityNamesTheClassAndAddsTheHighWord) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "Factory"},   {0x1000, "Language"},          {0x3000, "Patch"},
        {0x4000, "User"}, {0x00032000, "Expansion + 3"}, {0x0FFF, "Factory"},
        {0x5000, "?"},    {0xFFFF4000, "User + 65535"},  {0x0001F000, "?"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(PriorityToStr(value), text) << std::hex << value;
}

// Fields are year, month, weekday, day, hour, minute, second, milliseconds; milliseconds are
// printed unpadded, so 6 gives .6, not .006.
TEST(Formatting, SystemTimeIsMonthDayWeekdayYearThenTime) {
    TSystemTime time{2002, 5, 5, 31, 13, 4, 5, 60};
    EXPECT_EQ(SystemTimeToStr(time), "05/31(5)/2002, 13:04:05.60");
    time.wMilliseconds = 6;
    EXPECT_EQ(SystemTimeToStr(time), "05/31(5)/2002, 13:04:05.6");
    EXPECT_EQ(SystemTimeToStr(TSystemTime{65535, 0, 0, 0, 0, 0, 0, 0}), "00/00(0)/65535, 00:00:00.0");
}

// Bit i takes FlagNames[i + 1]: bit 2 gives PROTECTED_CONTENT, and bit 3, whose name is empty,
// leaves only the separator.
TEST(Formatting, FlagsListEverySetBitWithSeparator) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "None"}, {1, "NON_RETAIL; "}, {6, "ALLOW_MULTIPLAYER_XFER; PROTECTED_CONTENT; "},
        {8, "; "},   {0x80000000u, "; "}, {0x80000005u, "NON_RETAIL; PROTECTED_CONTENT; ; "},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FlagsToStr(value), text) << std::hex << value;
}

TEST(Formatting, FormatNamesAndUnknownCodes) {
    EXPECT_EQ(FormatToStr(DATAFORMAT_RAW), "Raw");
    EXPECT_EQ(FormatToStr(DATAFORMAT_ZLIB), "Zlib");
    EXPECT_EQ(FormatToStr(DATAFORMAT_LZO), "Lzo");
    EXPECT_EQ(FormatToStr(3), "Unknown");
    EXPECT_EQ(FormatToStr(65535), "Unknown");
}

TEST(Formatting, NameTables) {
    EXPECT_STREQ(PriorityNames[1], "Language");
    EXPECT_STREQ(PriorityNames[4], "User");
    EXPECT_STREQ(FlagNames[0], "NONE");
    EXPECT_STREQ(FlagNames[3], "PROTECTED_CONTENT");
    for (int i = 4; i < 32; ++i) EXPECT_STREQ(FlagNames[i], "") << i;
}

// The percentage saved is (size - compressed) / size: 875 of 1000 saves 12.5, which goes to even
// 12; 625 saves 37.5, going to 38.
TEST(Formatting, CompressionRatioRoundsHalvesToEven) {
    struct Case {
        uint32_t size, compressed;
        const char* text;
    };
    const Case cases[] = {
        {100, 25, "75%"},
        {1000, 875, "12%"},
        {1000, 625, "38%"},
        {1000, 1100, "-10%"},
        {200, 1, "100%"},
        {3, 1, "67%"},
        {100, 0, "100%"},
        {1, 4000000000u, "-399999999900%"},
        // Exact halves that binary fractions cannot hold.
        {40, 23, "42%"},
        {40, 21, "48%"},
        {8, 3, "62%"},
        {8, 9, "-12%"},
        {8, 11, "-38%"},
        {4294967295u, 4294967295u, "0%"},
        {4294967294u, 1, "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompressionRatioToStr(c.size, c.compressed), c.text) << c.compressed << "/" << c.size;
}

TEST(Formatting, EveryExactHalfRatioGoesToTheEvenNeighbour) {
    int halves = 0;
    for (int64_t size = 1; size <= 2000; ++size) {
        for (int64_t compressed = 0; compressed <= size; ++compressed) {
            // Twice the percentage is a whole odd number exactly when the percentage ends in .5;
            // e.g. size 8, compressed 3: 1000 / 8 = 125, odd, and below = 62, already even.
            const int64_t twiceSaved = 200 * (size - compressed);  // twice the percentage, times size
            if (twiceSaved % size != 0 || (twiceSaved / size) % 2 == 0) continue;  // not a half
            ++halves;
            const int64_t below = twiceSaved / size / 2;
            const int64_t even = below % 2 == 0 ? below : below + 1;
            ASSERT_EQ(CompressionRatioToStr(uint32_t(size), uint32_t(compressed)), std::to_string(even) + "%")
                << compressed << "/" << size;
        }
    }
    // Guards against a sweep that finds no halves and so tests nothing.
    EXPECT_GT(halves, 1000);
}

TEST(Formatting, HeaderValueTexts) {
    // High word before the dot, low word after; hex is eight upper-case digits.
    EXPECT_EQ(HeaderVersionToStr(0x00010002), "1.2");
    EXPECT_EQ(HeaderVersionToStr(0xFFFF0000), "65535.0");
    EXPECT_EQ(HexToStr(0x312), "0x00000312");
    EXPECT_EQ(HexToStr(0xDEADBEEF), "0xDEADBEEF");
    EXPECT_EQ(FourCCToStr("Kvrd"), "Kvrd");
    const char zeros[4] = {0, 0, 0, 0};
    const char someZero[4] = {'A', 0, 0, 'B'};
    EXPECT_EQ(CreatorIdToStr(zeros), "<none>");
    EXPECT_EQ(CreatorIdToStr("Orwn"), "Orwn");
    EXPECT_EQ(CreatorIdToStr(someZero), std::string("A\0\0B", 4));

    TGuid guid{0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    // Data4's first two bytes form the fourth group and the other six the fifth.
    EXPECT_EQ(GuidToStr(guid), "{0123ABCD-4567-89EF-FEDC-BA9876543210}");
    EXPECT_EQ(GuidToStr(TGuid{}), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Formatting, Utf16ToUtf8) {
    EXPECT_EQ(Utf16ToUtf8(u"Karvold"), "Karvold");
    EXPECT_EQ(Utf16ToUtf8(u"\u00e9\u20ac"), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    // A lone high or low surrogate becomes the three-byte replacement character, and the text
    // after it still converts.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

}  // namespace
