// Rows of the archive info and file properties dialogs.
#include "PrefsTestUtil.h"

#include "app/browse/InfoRows.h"
#include "archive/VornError.h"
#include "archive/VornFunctions.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>

namespace {

// Returns the value of the first row with this key. A missing key records a non-fatal failure and
// returns an empty string, so the test goes on and reports its other checks.
QString ValueOf(const TInfoRows& rows, const QString& key) {
    for (const auto& [k, v] : rows)
        if (k == key) return v;
    ADD_FAILURE() << "no row " << key.toStdString();
    return {};
}

QStringList KeysOf(const TInfoRows& rows) {
    QStringList keys;
    for (const auto& row : rows) keys << row.first;
    return keys;
}

TVornHeader KnownHeader() {
    TVornHeader h{};
    std::memcpy(h.m_ProductId, "Kvrd", 4);
    std::memcpy(h.m_VornId, "Vorn", 4);
    // The high and low 16 bits appear as "1.2" in the rows.
    h.m_HeaderVersion = 0x00010002;
    // 786 is 0x312, which the rows print as eight hex digits: 0x00000312.
    h.m_DirSetOffset = 786;
    h.m_FileSetOffset = 0x1A2B;
    // This is above the signed 32-bit range and must still print as 4000000000, so the field is
    // formatted unsigned.
    h.m_IndexSize = 4000000000u;
    h.m_DataOffset = 0xFFFFFFFF;
    // Six 16-bit parts are copied into both version fields. The expected text comes from
    // VersionToStr rather than being written out.
    const uint16_t version[6] = {1, 2, 3, 4, 0, 0};
    std::memcpy(h.m_ProductVersion, version, sizeof version);
    std::memcpy(h.m_MinimumVersion, version, sizeof version);
    h.m_Priority = 1;
    // Shown as {01234567-89AB-CDEF-0123-456789ABCDEF}: the first three parts in order, then the
    // eight bytes split 2 and 6.
    h.m_GUID = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    h.m_IndexCRC32 = 0xDEADBEEF;
    h.m_UtcBuildTime = {2004, 5, 3, 26, 10, 30, 15, 0};
    return h;
}

// The type callback handed to EntryPropertyRows. Its output, "type of <name>", shows that the Type
// row of a file comes from the callback.
std::string TypeOf(const std::string& name) { return "type of " + name; }

// Builds the known archive, saves it in a temporary folder and opens it. built is kept to turn an
// entry path into its index offset for RowsOf.
class EntryRows : public ::testing::Test {
protected:
    void SetUp() override {
        built = BuildVorn(KnownArchivePlan());
        const QString file = MakeTempFolder() + "/known.kvres";
        built.Save(file.toStdString());
        vorn = TVornFile::Open(file.toStdString());
    }
    TInfoRows RowsOf(const std::string& path) {
        return EntryPropertyRows(*vorn, built.OffsetOf(path), TypeOf);
    }
    TBuiltVorn built;
    std::unique_ptr<TVornFile> vorn;
};

}  // namespace

// EXPECT_EQ compares the whole sequence, so both the field order and every text must match.
TEST(HeaderRows, EveryFieldInOrderWithItsText) {
    const TInfoRows rows = HeaderInfoRows(KnownHeader());
    const TInfoRows expected = {
        {"m_ProductId", "Kvrd"},
        {"m_VornId", "Vorn"},
        {"m_HeaderVersion", "1.2"},
        {"m_DirSetOffset", "0x00000312"},
        {"m_FileSetOffset", "0x00001A2B"},
        {"m_IndexSize", "4000000000"},
        {"m_DataOffset", "0xFFFFFFFF"},
        {"m_ProductVersion", QString::fromStdString(VersionToStr(KnownHeader().m_ProductVersion))},
        {"m_MinimumVersion", QString::fromStdString(VersionToStr(KnownHeader().m_MinimumVersion))},
        {"m_Priority", QString::fromStdString(PriorityToStr(1))},
        {"m_Flags", "None"},
        {"m_CreatorId", "<none>"},
        {"m_GUID", "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
        {"m_IndexCRC32", "0xDEADBEEF"},
        {"m_DataCRC32", "0x00000000"},
        {"m_UtcBuildTime", QString::fromStdString(SystemTimeToStr(KnownHeader().m_UtcBuildTime))},
    };
    EXPECT_EQ(rows, expected);
}

TEST(HeaderRows, CreatorIdShownUpToItsFirstZeroByte) {
    TVornHeader h = KnownHeader();
    // Four bytes with a zero after "AB": the text stops there and "C" is not shown.
    std::memcpy(h.m_CreatorId, "AB\0C", 4);
    EXPECT_EQ(ValueOf(HeaderInfoRows(h), "m_CreatorId"), "AB");
    // All four bytes are nonzero, so the whole field is shown without needing a terminator.
    std::memcpy(h.m_CreatorId, "OSTR", 4);
    EXPECT_EQ(ValueOf(HeaderInfoRows(h), "m_CreatorId"), "OSTR");
}

TEST(HeaderTexts, TextsOfTheArchiveEndAtTheirFirstZero) {
    TVornPlan plan = KnownArchivePlan();
    // The length 12 is given explicitly so the string keeps the embedded zero and "hidden". A
    // constructor given only the pointer would stop at the zero.
    plan.Header.Description = std::u16string(u"shown\0hidden", 12);
    const QString file = MakeTempFolder() + "/texts.kvres";
    BuildVorn(plan).Save(file.toStdString());
    const auto vorn = TVornFile::Open(file.toStdString());
    const THeaderTexts texts = HeaderTexts(*vorn);
    EXPECT_EQ(texts.Title, "Karvold Resources");
    EXPECT_EQ(texts.Copyright, "(c) Ostren");
    EXPECT_EQ(texts.Author, "Build Team");
    EXPECT_EQ(texts.BuildInfo, "nightly 42");
    EXPECT_EQ(texts.Description, "shown");
}

TEST_F(EntryRows, DirectoryHasNameTypeAndPathOnly) {
    // A folder row at the root has "\" as its path and no size or compression rows.
    const TInfoRows expected = {{"Name", "docs"}, {"Type", "Directory"}, {"Path", "\\"}};
    EXPECT_EQ(RowsOf("docs"), expected);
}

TEST_F(EntryRows, StoredFileShowsRawNoRatioAndTheValueAfterItsName) {
    const TInfoRows expected = {
        {"Name", "readme.txt"}, {"Type", "type of readme.txt"}, {"Path", "\\docs\\"},        {"Size", "12"},
        {"Compression", "Raw"}, {"Compression Ratio", "None"},  {"Compressed size", "1234"},
    };
    EXPECT_EQ(RowsOf("docs/readme.txt"), expected);
}

TEST_F(EntryRows, CompressedFileShowsItsRatio) {
    const TInfoRows rows = RowsOf("big.dat");
    EXPECT_EQ(KeysOf(rows), QStringList({"Name", "Type", "Path", "Size", "Compression", "Compression Ratio",
                                         "Compressed size"}));
    // The ratio is built from 1000 as the data size and the stored size the builder recorded, so
    // it follows whatever size the compressor produced.
    const uint32_t stored = built.At("big.dat").StoredSize;
    EXPECT_EQ(ValueOf(rows, "Compression"), "Zlib");
    EXPECT_EQ(ValueOf(rows, "Compressed size"), QString::number(stored));
    EXPECT_EQ(ValueOf(rows, "Compression Ratio"),
              QString::fromStdString(CompressionRatioToStr(1000, stored)));
    EXPECT_NE(ValueOf(rows, "Compression Ratio"), "None");
}

TEST_F(EntryRows, EmptyCompressedFileHasNoRatio) {
    // Size 0 gives the ratio "None" even though the entry is compressed.
    EXPECT_EQ(ValueOf(RowsOf("empty.bin"), "Compression Ratio"), "None");
    EXPECT_EQ(ValueOf(RowsOf("empty.bin"), "Size"), "0");
}

// A stored entry at the very end of the index without a compression header:
// the compressed size is never read from past the index.
TEST(EntryRowsAtIndexEnd, StoredEntryWithoutHeaderShowsItsSize) {
    TVornPlan plan;
    // Turning the raw compression header off makes this entry the last thing in the index, as the
    // assert below checks.
    plan.Root.AddFile("last.txt", "twelve bytes").RawCompressionHeader = false;
    const TBuiltVorn built = BuildVorn(plan);
    ASSERT_EQ(built.At("last.txt").CompressionHeaderPos, 0u);
    const QString file = MakeTempFolder() + "/end.kvres";
    built.Save(file.toStdString());
    const auto vorn = TVornFile::Open(file.toStdString());
    // With no header to read, the row falls back to 12, the length of "twelve bytes".
    EXPECT_EQ(ValueOf(EntryPropertyRows(*vorn, built.OffsetOf("last.txt"), TypeOf), "Compressed size"), "12");
}

TEST_F(EntryRows, OffsetOutsideTheIndexRaises) {
    // An offset far beyond the index must raise EVornError rather than read outside it.
    EXPECT_THROW(EntryPropertyRows(*vorn, 0xFFFFFFF0u, TypeOf), EVornError);
}
