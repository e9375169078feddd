// Rows of the file list: building, completing the detail fields, column
// texts and the type-ahead match.
#include "AppTestUtil.h"

#include "app/browse/FileRows.h"
#include "app/browse/SortFunctions.h"
#include "archive/VornFile.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the format registry: ".bmp" is a picture, the rest documents.
const TFileTypeLookup TestTypes{[](const std::string& name) {
                                    // A name counts as a bitmap only when it is longer than four
                                    // characters and ends in ".bmp". A bare ".bmp" is therefore
                                    // "Some File".
                                    return name.size() > 4 && name.substr(name.size() - 4) == ".bmp"
                                               ? std::string("Bitmap")
                                               : std::string("Some File");
                                },
                                [](const std::string& name) {
                                    // The second lookup gives the icon index, 8 for bitmaps and 4
                                    // otherwise. The test below expects pic.bmp's row to carry
                                    // ListIconIndex::Picture and B.TXT's to carry
                                    // ListIconIndex::Document.
                                    return name.size() > 4 && name.substr(name.size() - 4) == ".bmp" ? 8 : 4;
                                }};

TVornPlan MixedFolder() {
    TVornPlan plan;
    plan.Root.AddDir("b");
    plan.Root.AddDir("A").Time(FileTimeOf(2003, 1, 2, 0, 0, 0));
    plan.Root.AddFile("z.txt", std::string(1000, 'z')).Zlib(9);
    plan.Root.AddFile("B.TXT", "b").WithFlags(0x8000).Time(FileTimeOf(2004, 5, 26, 13, 14, 16));
    plan.Root.AddFile("pic.bmp", "BM").NoCrc();
    plan.Root.AddFile("odd.dat", "abcd").ForceFormat = 7;
    return plan;
}

std::vector<std::string> Names(const TRows& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.Name);
    return names;
}

// Throws when no row has the name, so a missing row fails the test instead of returning a
// reference to nothing.
const TVornChildItem& Find(const TRows& rows, const std::string& name) {
    for (const auto& row : rows)
        if (row.Name == name) return row;
    throw std::out_of_range(name);
}

}  // namespace

// BuildRows fills only what the directory index holds. The CRC, format name and other detail
// fields wait for CompleteRows, and every row is marked Pending until then.
TEST(FileRows, BuildOnePendingRowPerChildFromTheIndexOnly) {
    TTempFolder temp;
    auto vorn = OpenSaved(temp.Save("mixed.kvres", MixedFolder()));
    TRows rows;
    BuildRows(*vorn, vorn->GetRootOffset(), TestTypes, rows);
    // Same order as the plan: "b" before "A" shows the rows are not sorted.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"b", "A", "z.txt", "B.TXT", "pic.bmp", "odd.dat"}));

    const TVornChildItem& dir = Find(rows, "A");
    EXPECT_TRUE(dir.IsDirectory);
    EXPECT_EQ(RowKindOf(dir.IconIndex), TRowKind::Folder);
    EXPECT_EQ(dir.TypeName, "Folder");
    // A directory row reports a size of 0 whatever it contains.
    EXPECT_EQ(dir.Size, 0u);
    ASSERT_TRUE(dir.Modified.has_value());
    EXPECT_EQ(dir.Modified->Year, 2003);

    const TVornChildItem& file = Find(rows, "B.TXT");
    EXPECT_FALSE(file.IsDirectory);
    EXPECT_EQ(file.TypeName, "Some File");
    EXPECT_EQ(file.IconIndex, ListIconIndex::Document);
    EXPECT_EQ(RowKindOf(file.IconIndex), TRowKind::File);
    EXPECT_EQ(file.Size, 1u);
    EXPECT_EQ(file.Flags, 0x8000);
    EXPECT_EQ(Find(rows, "pic.bmp").IconIndex, ListIconIndex::Picture);
    for (const auto& row : rows) {
        EXPECT_TRUE(row.Pending) << row.Name;
        EXPECT_EQ(row.CRC, 0u) << row.Name;
        EXPECT_TRUE(row.FormatName.empty()) << row.Name;
    }
}

TEST(FileRows, CompletingReadsTheDetailFieldsOnce) {
    TTempFolder temp;
    auto vorn = OpenSaved(temp.Save("mixed.kvres", MixedFolder()));
    TRows rows;
    BuildRows(*vorn, vorn->GetRootOffset(), TestTypes, rows);
    // The range is inclusive at both ends, so the last index is size - 1.
    CompleteRows(*vorn, rows, 0, static_cast<int>(rows.size()) - 1);

    const TVornChildItem& zipped = Find(rows, "z.txt");
    EXPECT_FALSE(zipped.Pending);
    EXPECT_EQ(zipped.FormatName, "Zlib");
    // The completed CRC is the one the archive reports for the entry's offset.
    EXPECT_EQ(zipped.CRC, vorn->GetCRC32(zipped.Offset));
    EXPECT_NE(zipped.CRC, 0u);
    // 1000 identical bytes zip well below their raw size.
    EXPECT_LT(zipped.CompressedSize, 1000u);
    EXPECT_EQ(Find(rows, "B.TXT").FormatName, "Raw");
    // The forced format 7 has no known name and reads as "Unkn".
    EXPECT_EQ(Find(rows, "odd.dat").FormatName, "Unkn");
    // pic.bmp was saved with NoCrc, so its CRC stays 0 even after completing.
    EXPECT_EQ(Find(rows, "pic.bmp").CRC, 0u);
    EXPECT_FALSE(Find(rows, "A").Pending);
    // A directory is completed too, but it gets no format name.
    EXPECT_TRUE(Find(rows, "A").FormatName.empty());

    // A range outside the rows is ignored.
    TRows fresh;
    BuildRows(*vorn, vorn->GetRootOffset(), TestTypes, fresh);
    // An end index equal to the row count is one past the last row. The whole call is then ignored
    // rather than clamped, so even row 0 stays pending.
    CompleteRows(*vorn, fresh, 0, static_cast<int>(fresh.size()));
    EXPECT_TRUE(fresh[0].Pending);
}

TEST(FileRows, AnEmptyDirectoryListsNoRows) {
    TTempFolder temp;
    TVornPlan plan;
    plan.Root.AddDir("empty");
    auto vorn = OpenSaved(temp.Save("e.kvres", plan));
    TRows rows;
    BuildRows(*vorn, vorn->GetRootOffset(), TestTypes, rows);
    ASSERT_EQ(rows.size(), 1u);
    TRows inside;
    // The only root row is the "empty" folder; its offset used as the parent lists nothing.
    BuildRows(*vorn, rows[0].Offset, TestTypes, inside);
    EXPECT_TRUE(inside.empty());
}

namespace {
// Pending is cleared so that ColumnText shows the detail fields of the row.
TVornChildItem FileRow(uint32_t size, uint16_t format, uint32_t compressed, uint32_t crc = 0) {
    TVornChildItem row;
    row.Name = "f.dat";
    row.TypeName = "DAT File";
    row.Size = size;
    row.Format = format;
    row.CompressedSize = compressed;
    row.CRC = crc;
    row.Pending = false;
    return row;
}
}  // namespace

// Sizes round up to whole kB: 1025 gives 2 kB, and 0xFFFFFFFF gives 4194304 kB without wrapping.
// The ratio is the percentage saved: 250 of 1000 gives 75%. The exact halves 37.5 and 62.5 show as
// 38% and 62%. A larger compressed size goes negative (-50%). Raw data or a size of 0 shows no
// ratio. A CRC of 0 shows "-", any other CRC eight upper-case hex digits.
TEST(ColumnTexts, SizeRatioFormatAndCrc) {
    const TDateTimeFormat dates(QLocale::c());
    struct {
        TVornChildItem row;
        int column;
        const char* expected;
    } cases[] = {
        {FileRow(0, 0, 0), ColSize, "0 kB"},
        {FileRow(1, 0, 0), ColSize, "1 kB"},
        {FileRow(1024, 0, 0), ColSize, "1 kB"},
        {FileRow(1025, 0, 0), ColSize, "2 kB"},
        {FileRow(0xFFFFFFFFu, 0, 0), ColSize, "4194304 kB"},
        {FileRow(1000, DATAFORMAT_RAW, 1000), ColRatio, ""},
        {FileRow(1000, DATAFORMAT_ZLIB, 250), ColRatio, "75%"},
        {FileRow(400, DATAFORMAT_LZO, 250), ColRatio, "38%"},
        {FileRow(400, DATAFORMAT_ZLIB, 150), ColRatio, "62%"},
        {FileRow(100, DATAFORMAT_ZLIB, 150), ColRatio, "-50%"},
        {FileRow(0, DATAFORMAT_ZLIB, 8), ColRatio, ""},
        {FileRow(1, 0, 0, 0), ColCRC, "-"},
        {FileRow(1, 0, 0, 255), ColCRC, "000000FF"},
        {FileRow(1, 0, 0, 0xDEADBEEF), ColCRC, "DEADBEEF"},
        {FileRow(1, 0, 0), ColType, "DAT File"},
        {FileRow(1, 0, 0), ColName, "f.dat"},
    };
    // The column and size are streamed with each failure to tell the table rows apart.
    for (const auto& c : cases)
        EXPECT_EQ(ColumnText(c.row, c.column, dates), QString(c.expected))
            << "column " << c.column << " size " << c.row.Size;
}

TEST(ColumnTexts, DirectoriesShowOnlyNameTypeAndTime) {
    TVornChildItem dir;
    dir.Name = "maps";
    dir.TypeName = "Folder";
    dir.IsDirectory = true;
    dir.IconIndex = ListIconIndex::Folder;
    dir.Modified = TDosDateTime{2004, 5, 26, 12, 0, 0};
    const TDateTimeFormat dates(QLocale::c());
    EXPECT_EQ(ColumnText(dir, ColType, dates), "Folder");
    EXPECT_FALSE(ColumnText(dir, ColModified, dates).isEmpty());
    // A directory shows only name, type and time. Its size, ratio, format and CRC columns are
    // empty strings.
    for (int column : {ColSize, ColRatio, ColFormat, ColCRC})
        EXPECT_EQ(ColumnText(dir, column, dates), QString()) << column;
}

TEST(ColumnTexts, DatesUseTheShortDateAndLongTimeWithoutZoneAndDropMidnight) {
    const TDateTimeFormat us(QLocale(QLocale::English, QLocale::UnitedStates));
    // The short date and long time come from the locale, hence the two-digit year.
    EXPECT_EQ(us.Format(TDosDateTime{2004, 5, 26, 13, 14, 16}), "5/26/04 1:14:16 PM");
    // In the list an exact midnight time is dropped and only the date is shown.
    EXPECT_EQ(us.Format(TDosDateTime{2004, 5, 26, 0, 0, 0}), "5/26/04");
    // Outside the list a midnight time is written out like any other.
    EXPECT_EQ(us.FormatWithTime(TDosDateTime{2004, 5, 26, 0, 0, 0}), "5/26/04 12:00:00 AM");
    EXPECT_EQ(us.FormatWithTime(TDosDateTime{2004, 5, 26, 13, 14, 16}), "5/26/04 1:14:16 PM");
    const TDateTimeFormat german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.Format(TDosDateTime{2004, 5, 26, 13, 14, 16}), "26.05.04 13:14:16");
}

// The search starts at the given row itself and ignores case. With wrap it continues from row 0
// after the end, so a start of 3 past the last row still finds "alpha". Without wrap it gives -1.
// Empty text matches the start row, and a text longer than the name never matches.
TEST(TypeAhead, FindsTheFirstRowFromTheStartWhoseNameBeginsWithTheText) {
    TRows rows(3);
    rows[0].Name = "alpha";
    rows[1].Name = "Beta";
    rows[2].Name = "beta2";
    struct {
        const char* text;
        int start;
        bool wrap;
        int expected;
    } cases[] = {
        {"be", 0, true, 1},   {"BE", 2, true, 2},        {"bETA2", 0, true, 2}, {"al", 1, true, 0},
        {"al", 1, false, -1}, {"al", 3, true, 0},        {"al", 3, false, -1},  {"x", 0, true, -1},
        {"", 1, true, 1},     {"alphabet", 0, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindRowByPrefix(rows, c.text, c.start, c.wrap), c.expected)
            << c.text << " from " << c.start;
    // No rows means no match, whatever the wrap flag.
    EXPECT_EQ(FindRowByPrefix(TRows(), "a", 0, true), -1);
}

// Row names are bytes. Valid UTF-8 is matched as UTF-8; any other bytes are read as Windows-1252,
// so the typed text must be the character as it would be shown.
TEST(TypeAhead, NamesInEitherEncodingMatchAsTheyAreShown) {
    TRows rows(4);
    rows[0].Name = "\xC3\xA4pfel";  // UTF-8
    rows[1].Name = "\xE4x";         // Windows-1252
    rows[2].Name =
        "a\xE4"
        "b";
    rows[3].Name = "\xC3";  // a broken UTF-8 start: Windows-1252
    EXPECT_EQ(FindRowByPrefix(rows, QString::fromUtf8("\xC3\xA4p"), 0, true), 0);
    EXPECT_EQ(FindRowByPrefix(rows, QString::fromUtf8("\xC3\xA4x"), 0, true), 1);
    EXPECT_EQ(FindRowByPrefix(rows, QString::fromUtf8("A\xC3\xA4"), 0, true), 2);
    EXPECT_EQ(FindRowByPrefix(rows, QString::fromUtf8("\xC3\x83"), 0, true), 3);
    // "A" skips row 0, whose first character is not an ASCII letter, and finds the plain "a" of
    // row 2.
    EXPECT_EQ(FindRowByPrefix(rows, "A", 0, true), 2);
    EXPECT_EQ(FindRowByPrefix(rows, "C", 0, true), -1);
}

// Case folding covers only A to Z. An accented capital does not match its small form, and "[" and
// "{" do not match although they differ by the same bit as a letter pair.
TEST(TypeAhead, OnlyTheLettersAToZIgnoreCase) {
    EXPECT_TRUE(NameStartsWith("Beta", "bE"));
    EXPECT_FALSE(NameStartsWith(QString::fromUtf8("\xC3\x84pfel"), QString::fromUtf8("\xC3\xA4")));
    EXPECT_FALSE(NameStartsWith("[x", "{"));
}
