// The four list orders, the header clicks that choose them, and the keyed
// order of many rows.
#include "app/browse/SortFunctions.h"
#include "app/browse/SortOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Builds a folder row with the folder icon and no size, dated 2004-01-<day> at midnight.
TVornChildItem Dir(const std::string& name, int day = 1) {
    TVornChildItem row;
    row.Name = name;
    row.TypeName = "Folder";
    row.IconIndex = ListIconIndex::Folder;
    row.IsDirectory = true;
    row.Modified = TDosDateTime{2004, 1, day, 0, 0, 0};
    return row;
}

// Builds a file row with the document icon, so it sorts as a file unless a test changes IconIndex.
TVornChildItem File(const std::string& name, const std::string& type, uint32_t size, int day = 1) {
    TVornChildItem row;
    row.Name = name;
    row.TypeName = type;
    row.Size = size;
    row.IconIndex = ListIconIndex::Document;
    row.Modified = TDosDateTime{2004, 1, day, 0, 0, 0};
    return row;
}

// Folders b and A; files of three types, two sizes shared, days spread.
TRows Sample() {
    return {File("z.txt", "TXT File", 10, 5),    Dir("b", 3), File("B2.TXT", "TXT File", 10, 1),
            File("map.raw", "Texture", 5000, 2), Dir("A", 6), File("logo.bmp", "Bitmap", 7, 4),
            File("_under.cfg", "CFG File", 3, 4)};
}

// Takes rows by value and sorts that copy, so each case starts from the same Sample order.
std::vector<std::string> Sorted(TRows rows, const TSortOrder& order) {
    SortRows(rows, order);
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.Name);
    return names;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(CompareText, LettersAToZIgnoreCaseEverythingElseByCode) {
    struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"B.TXT", "b.txt", 0}, {"abc", "ABD", -1}, {"ab", "abc", -1}, {"_x", "zz", 1},
                 {"", "", 0},           {"a", "", 1},       {"\xE4", "a", 1},  {"\xE4", "\xC4", 1}};
    for (const auto& c : cases) {
        const int result = CompareText(c.a, c.b);
        // Reduces any result to -1, 0 or 1 before comparing it with the sign.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(SortRows, EachOrderAndItsReversal) {
    struct {
        TSortKey key;
        bool descending;
        Names expected;
    } cases[] = {
        {TSortKey::Name, false, {"A", "b", "B2.TXT", "logo.bmp", "map.raw", "z.txt", "_under.cfg"}},
        {TSortKey::Name, true, {"_under.cfg", "z.txt", "map.raw", "logo.bmp", "B2.TXT", "b", "A"}},
        {TSortKey::Size, false, {"A", "b", "_under.cfg", "logo.bmp", "B2.TXT", "z.txt", "map.raw"}},
        {TSortKey::Size, true, {"map.raw", "z.txt", "B2.TXT", "logo.bmp", "_under.cfg", "b", "A"}},
        {TSortKey::Type, false, {"A", "b", "logo.bmp", "_under.cfg", "map.raw", "B2.TXT", "z.txt"}},
        {TSortKey::Date, false, {"B2.TXT", "map.raw", "b", "logo.bmp", "_under.cfg", "z.txt", "A"}},
        {TSortKey::Date, true, {"A", "z.txt", "_under.cfg", "logo.bmp", "b", "map.raw", "B2.TXT"}},
        // No order chosen yet sorts by name.
        {TSortKey::None, false, {"A", "b", "B2.TXT", "logo.bmp", "map.raw", "z.txt", "_under.cfg"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sorted(Sample(), TSortOrder{c.key, c.descending}), c.expected)
            << static_cast<int>(c.key) << (c.descending ? " descending" : "");
}

TEST(SortRows, SizesOf2GiBAndMoreSortAfterSmallOnes) {
    // 0x80000000 would be negative as a signed 32-bit value, so this checks that sizes compare
    // unsigned.
    TRows rows{File("huge.dat", "DAT File", 0x80000000u), File("small.dat", "DAT File", 1)};
    EXPECT_EQ(Sorted(rows, TSortOrder{TSortKey::Size, false}), (Names{"small.dat", "huge.dat"}));
}

TEST(SortRows, ARowWithoutTimeSortsFirstByDate) {
    TRows rows{File("dated", "F", 1, 2), File("undated", "F", 1)};
    // Clearing the time of one row must sort it before the dated row, not fail.
    rows[1].Modified.reset();
    EXPECT_EQ(Sorted(rows, TSortOrder{TSortKey::Date, false}), (Names{"undated", "dated"}));
}

TEST(HeaderClick, SameHeaderReversesOtherHeaderStartsAscendingInertHeadersChangeNothing) {
    TSortOrder order{TSortKey::Name, false};
    struct {
        TFileColumn column;
        bool sorts;
        TSortKey key;
        bool descending;
    } steps[] = {
        {ColName, true, TSortKey::Name, true},   {ColName, true, TSortKey::Name, false},
        {ColSize, true, TSortKey::Size, false},  {ColSize, true, TSortKey::Size, true},
        {ColRatio, false, TSortKey::Size, true}, {ColFormat, false, TSortKey::Size, true},
        {ColCRC, false, TSortKey::Size, true},   {ColType, true, TSortKey::Type, false},
        {ColName, true, TSortKey::Name, false},  {ColName, true, TSortKey::Name, true},
        {ColType, true, TSortKey::Type, false},  {ColModified, true, TSortKey::Date, false},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(ApplyHeaderClick(order, step.column), step.sorts) << step.column;
        EXPECT_EQ(order.Key, step.key) << step.column;
        EXPECT_EQ(order.Descending, step.descending) << step.column;
    }
}

// The keyed order of many rows agrees with a stable sort by CompareRows for
// every key and direction, over rows made to tie in every key part: names
// sharing their first 8 or 16 bytes or differing only in case, folder rows and a
// file with the folder picture, types equal but for case, missing times.
TEST(StableSortOrder, AgreesWithAStableSortByTheCompareFunctions) {
    // Names are made to tie at their first 8 or 16 bytes, to differ only in case, or to be empty,
    // so each tiebreak is exercised.
    const char* const names[] = {"LongName_0001",
                                 "longname_0001",
                                 "LongName_0002",
                                 "a",
                                 "A",
                                 "B",
                                 "",
                                 "_x",
                                 "obj00001.dat",
                                 "OBJ00001.DAT",
                                 "\xE4z",
                                 "zz",
                                 "a_very_long_name",
                                 "A_VERY_LONG_NAME_two",
                                 "a_very_long_name_one",
                                 "a_very_long_name_ONE"};
    const char* const types[] = {"DAT File", "dat file", "Bitmap", "Texture"};
    // Two equal sizes force ties. The values above 2^31, up to the largest uint32_t, check
    // unsigned order.
    const uint32_t sizes[] = {0, 7, 7, 3000000000u, 4294967295u};
    TRows rows;
    // A fixed seed makes the 600 rows the same on every run. uint32_t arithmetic wraps modulo
    // 2^32, and dividing by 65536 drops the low 16 bits before the modulo.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t below) {
        return (seed = seed * 1103515245u + 12345u) / 65536 % below;
    };
    for (int i = 0; i < 600; ++i) {
        // About one row in six is a folder. The expected order is computed from these same rows,
        // so the order in which the arguments' next() calls run does not affect the check.
        TVornChildItem row =
            next(6) == 0 ? Dir(names[next(std::size(names))], 1 + next(3))
                         : File(names[next(std::size(names))], types[next(4)], sizes[next(5)], 1 + next(3));
        if (next(9) == 0) row.Modified.reset();
        if (next(15) == 0)
            row.IconIndex = ListIconIndex::Folder;  // a file shown with the folder picture sorts as a folder
        if (next(15) == 0) row.IconIndex = ListIconIndex::NeverExtracted;
        rows.push_back(row);
    }
    // Pointers are taken only after rows is fully built, so no later push_back can reallocate them
    // away.
    std::vector<const TVornChildItem*> pointers;
    for (const TVornChildItem& row : rows) pointers.push_back(&row);
    for (const TSortKey key :
         {TSortKey::None, TSortKey::Name, TSortKey::Type, TSortKey::Size, TSortKey::Date})
        for (const bool descending : {false, true}) {
            const TSortOrder order{key, descending};
            // The reference comparator is given Name where the order has None, because no order
            // chosen sorts by name.
            const TSortOrder named{key == TSortKey::None ? TSortKey::Name : key, descending};
            // Indices 0 to n-1 are sorted stably, so rows that tie keep their original index
            // order. StableSortOrder must return exactly these indices into pointers.
            std::vector<uint32_t> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0u);
            std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
                return CompareRows(named, rows[a], rows[b]) < 0;
            });
            EXPECT_EQ(StableSortOrder(pointers, order), expected)
                << static_cast<int>(key) << (descending ? " descending" : "");
        }
}
