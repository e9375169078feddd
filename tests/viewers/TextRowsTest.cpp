// How the text viewer cuts an entry into lines and wrapped rows, worked out
// around one offset at a time.
#include "viewers/TextRows.h"

#include "ViewerTestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Builds rows over a copy of the bytes, with the width given in character cells.
TTextRows Rows(const std::string& bytes, int width) {
    TTextRows rows;
    rows.SetText(MakeBuffer(bytes));
    rows.SetWidth(width);
    return rows;
}

// Every row from the top, as shown.
QStringList AllRows(const TTextRows& rows) {
    QStringList texts;
    // A row is named by the byte offset where it starts, and NextRow gives a negative value after
    // the last row, which ends the loop.
    for (int64_t row = 0; row >= 0; row = rows.NextRow(row)) texts << rows.RowText(row);
    return texts;
}

}  // namespace

// An empty text still has one empty row; a break at the end adds an empty last row, so "\r\r"
// after "b" gives two empty rows, while CR followed by LF counts as one break.
TEST(TextRows, EveryLineEndFormEndsOneLine) {
    const struct {
        const char* what;
        std::string bytes;
        QStringList rows;
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\nthree", {"one", "two", "three"}},
        {"LF", "one\ntwo\nthree", {"one", "two", "three"}},
        {"CR", "one\rtwo\rthree", {"one", "two", "three"}},
        {"mixed", "one\rtwo\r\nthree", {"one", "two", "three"}},
        {"empty lines and a final break", "a\n\r\nb\r\r", {"a", "", "b", "", ""}},
        {"empty", "", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllRows(Rows(c.bytes, 80)), c.rows) << c.what;
}

TEST(TextRows, TextEndsAtTheFirstNul) {
    std::string bytes(3000, 'z');
    bytes[1999] = '\0';
    // A NUL at index 1999 ends the text at a length of 1999, and a NUL first gives a length of 0.
    EXPECT_EQ(Rows(bytes, 80).Length(), 1999);
    EXPECT_EQ(Rows(std::string("\0abc", 4), 80).Length(), 0);
}

TEST(TextRows, DecodesUtf8ElseWindows1252) {
    EXPECT_EQ(AllRows(Rows("caf\xC3\xA9", 80)), QStringList{QString::fromUtf8("caf\xC3\xA9")});
    // Bytes that are no valid UTF-8 are read as Windows-1252, where 0xE9 is é and 0x80 is the euro
    // sign.
    EXPECT_EQ(AllRows(Rows("caf\xE9 \x80", 80)), QStringList{QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")});
}

TEST(TextRows, LongLinesWrapAfterTheLastSpaceThatFits) {
    const struct {
        const char* what;
        std::string bytes;
        int width;
        QStringList rows;
    } cases[] = {
        {"words", "the quick brown fox", 10, {"the quick ", "brown fox"}},
        {"a word longer than the row", "abcdefghijkl xy", 5, {"abcde", "fghij", "kl xy"}},
        {"a space at the edge stays on the row", "abcde fgh", 5, {"abcde ", "fgh"}},
        {"tabs to the next eighth cell", "a\tb\tc", 10, {"a       ", "b       c"}},
        {"characters, not bytes",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         3,
         {QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9"), QString::fromUtf8("\xC3\xA9")}},
    };
    // A row breaks after the last space or tab that fits, or hard at the width if a word is longer
    // than the row; in "a\tb\tc" at width 10, "a" and its tab fill 8 cells, "b" and the next tab
    // would pass 10, so the row breaks after the first tab and the tabs are shown as spaces.
    for (const auto& c : cases) EXPECT_EQ(AllRows(Rows(c.bytes, c.width)), c.rows) << c.what;
}

// Going forward, going back and looking up any offset give the same rows,
// also across the pieces of a line longer than kPieceBytes and between
// multi-byte characters.
TEST(TextRows, RowsAgreeFromEveryDirection) {
    // A fixed seed gives the same text on each run, at least three pieces long.
    std::mt19937 random(7);
    std::string bytes;
    const char* parts[] = {"word ", "\xE2\x82\xAC", "\t", "x", "\r\n", "\n", "\r", "  "};
    while (bytes.size() < 3 * size_t(TTextRows::kPieceBytes))
        bytes += random() % 40 == 0 ? parts[4 + random() % 3] : parts[random() % 8 == 0 ? 2 : random() % 4];
    // One long line of one-byte and three-byte characters across the pieces.
    for (int i = 0; i < 40000; ++i) bytes += i % 3 ? "ab" : "\xE2\x82\xAC";

    // Width 3 makes almost every word wrap, while width 80 wraps far fewer rows.
    for (const int width : {3, 80}) {
        const TTextRows rows = Rows(bytes, width);
        std::vector<int64_t> starts;
        for (int64_t row = 0; row >= 0; row = rows.NextRow(row)) {
            // Row starts from NextRow must strictly increase.
            ASSERT_TRUE(starts.empty() || row > starts.back());
            starts.push_back(row);
        }
        ASSERT_EQ(rows.LastRow(), starts.back()) << width;
        // Walks back in steps of 1 to 7 rows (1 + i % 7, capped at i), so from i = 10 the next
        // check is at i = 6; PreviousRow of each start checked must be the start before it.
        for (size_t i = starts.size() - 1; i > 0; i -= std::min<size_t>(i, 1 + i % 7))
            ASSERT_EQ(rows.PreviousRow(starts[i]), starts[i - 1]) << width << " row " << i;
        // Every offset lies in the row that starts at or before it.
        size_t index = 0;
        // Offsets step by 1 + offset % 1009, as in 0, 1, 3, 7, 15, so the gaps vary up to 1009,
        // and the text's end offset is included.
        for (int64_t offset = 0; offset <= rows.Length(); offset += 1 + offset % 1009) {
            while (index + 1 < starts.size() && starts[index + 1] <= offset) ++index;
            ASSERT_EQ(rows.RowStartAt(offset), starts[index]) << "offset " << offset << " width " << width;
        }
        // No row is wider than the width, except a lone wide tab or hanging space.
        for (const int64_t row : starts) ASSERT_LE(rows.RowText(row).trimmed().size(), std::max(width, 8));
    }
}

// Joining every row must give back the text byte for byte, so no character is lost or doubled
// where a row wraps.
TEST(TextRows, OneLongLineHasEveryCharacterOnceAndAFullLastPage) {
    std::string bytes;
    for (int i = 0; bytes.size() < 300000; ++i) bytes += "field" + std::to_string(i) + ",";
    const TTextRows rows = Rows(bytes, 64);
    QString joined;
    int count = 0;
    for (int64_t row = 0; row >= 0; row = rows.NextRow(row), ++count) joined += rows.RowText(row);
    EXPECT_EQ(joined, QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
    // LastPageTop(30) must give a row from which exactly 30 rows remain to the end.
    int64_t top = rows.LastPageTop(30);
    int below = 0;
    for (; top >= 0; top = rows.NextRow(top)) ++below;
    EXPECT_EQ(below, 30);
    EXPECT_GT(count, 300000 / 64);
}

// In "a\tb\xC3\xA9z", the tab fills cells 1 to 7, b is at cell 8 (offset 2), é at cell 9 (offsets
// 3 and 4) and z at cell 10 (offset 5); a cell inside the tab maps to the tab's offset, and a cell
// past the end maps to the end offset, 6.
TEST(TextRows, CellsAndOffsetsOfARow) {
    const TTextRows rows = Rows("a\tb\xC3\xA9z", 80);
    EXPECT_EQ(rows.CellOfOffset(0, 2), 8) << "after the tab";
    EXPECT_EQ(rows.CellOfOffset(0, 5), 10) << "after the two-byte character";
    EXPECT_EQ(rows.OffsetAtCell(0, 4), 1) << "inside the tab";
    EXPECT_EQ(rows.OffsetAtCell(0, 9), 3);
    EXPECT_EQ(rows.OffsetAtCell(0, 50), 6);
    // Offsets 1 to 12 of "one\r\ntwo\rthree" give "ne", a break, "two", a break and "thr", with
    // each break turned into "\n".
    EXPECT_EQ(Rows("one\r\ntwo\rthree", 80).TextBetween(1, 12), "ne\ntwo\nthr");
}
