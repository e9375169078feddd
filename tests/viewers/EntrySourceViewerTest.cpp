// The viewers on bytes read as they are shown: long lines cut at span edges
// read the same both ways, a large text is checked off the window's thread,
// a read error shows below the view, and a large entry opens through the
// entry reader.
#include "archive/VornError.h"
#include "viewers/ByteSource.h"
#include "viewers/FormHexViewer.h"
#include "viewers/FormTextViewer.h"
#include "viewers/TextRows.h"
#include "viewers/TextView.h"
#include "viewers/ViewDispatch.h"

#include "VornWriter.h"
#include "ViewerTestSupport.h"

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TVornFile> SaveAndOpen(const QTemporaryDir& dir, const TBuiltVorn& built) {
    const std::string path = dir.filePath("a.vorn").toStdString();
    built.Save(path);
    return TVornFile::Open(path);
}

std::string Lines(size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += "line " + std::to_string(i) + " of the text\n";
    text.resize(size);
    return text;
}

template <typename T>
T* FindOpened() {
    for (QWidget* window : VisibleWindows())
        if (auto* found = qobject_cast<T*>(window)) return found;
    return nullptr;
}

}  // namespace

TEST(TextRowsFromSource, LinesLongerThanASpanReadTheSameBothWays) {
    // Two lines of 1.5 spans (one with a 3-byte character on a span edge),
    // then short lines.
    std::string text(size_t(TTextRows::kSpanBytes * 3 / 2), 'a');
    text.replace(size_t(TTextRows::kSpanBytes) - 1, 3, "\xE2\x82\xAC");
    text += "\r\n" + std::string(size_t(TTextRows::kSpanBytes * 3 / 2), 'b') + "\n" + Lines(5000);
    TTextRows rows;
    rows.SetText(MakeBuffer(text));
    rows.SetWidth(100);
    ASSERT_TRUE(rows.IsUtf8());
    std::vector<int64_t> forward;
    QString joined;
    for (int64_t row = 0; row >= 0; row = rows.NextRow(row)) {
        forward.push_back(row);
        joined += rows.RowText(row);
    }
    std::vector<int64_t> backward{rows.LastRow()};
    while (rows.PreviousRow(backward.back()) >= 0) backward.push_back(rows.PreviousRow(backward.back()));
    EXPECT_EQ(std::vector<int64_t>(backward.rbegin(), backward.rend()), forward);
    QString expected = QString::fromUtf8(text.data(), qsizetype(text.size()));
    expected.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    EXPECT_EQ(joined, expected);
    for (int64_t row : forward) EXPECT_EQ(rows.RowStartAt(row), row);
}

TEST(TextRowsFromSource, TextOfWholeSpansWithoutALineBreakEndsOnItsLastRow) {
    TTextRows rows;
    rows.SetText(MakeBuffer(std::string(size_t(TTextRows::kSpanBytes), 'x')));
    rows.SetWidth(80);
    EXPECT_EQ(rows.LastRow(), rows.RowStartAt(TTextRows::kSpanBytes - 1));
    EXPECT_EQ(rows.NextRow(rows.LastRow()), -1);
}

TEST(TextViewFromSource, LargeTextIsCheckedOffTheWindowsThread) {
    // Valid UTF-8 for more than the part checked at once, then a stray
    // Windows-1252 byte and a NUL where the text ends.
    std::string text = Lines(size_t(TTextRows::kCheckNowBytes) + 1000);
    text += "\ncaf\xE9 ok";
    const int64_t length = int64_t(text.size());
    text += std::string(1, '\0') + "after";
    TTextView view;
    view.resize(400, 300);
    view.SetSource(BufferSource(MakeBuffer(text)));
    EXPECT_TRUE(view.Rows().IsUtf8()) << "the start decides until the check ends";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.Checking(); }, 20000));
    EXPECT_EQ(view.Rows().Length(), length);
    EXPECT_FALSE(view.Rows().IsUtf8());
    EXPECT_EQ(view.Rows().RowText(view.Rows().LastRow()), QString::fromLatin1("caf\xE9 ok"));
}

TEST(ViewersFromSource, ReadErrorShowsBelowTheViewAfterThePaint) {
    const std::string text = Lines(40000);
    TVornPlan plan;
    plan.Root.AddFile("t.txt", BytesOf(text)).Zlib().Chunked(4096);
    TBuiltVorn built = BuildVorn(plan);
    built.Bytes[built.At("t.txt").DataPos + built.At("t.txt").StoredSize - 20] ^= 0xFF;  // the last chunk
    QTemporaryDir dir;
    const uint32_t offset = built.OffsetOf("t.txt");
    auto archive = SaveAndOpen(dir, built);
    TDataBuffer whole;
    std::string message;
    try {
        archive->ReadFileData(offset, whole);
    } catch (const EVornError& e) {
        message = e.what();
    }
    ASSERT_FALSE(message.empty());

    TfrmViewerHex hex;
    hex.SetSource(EntrySource(SaveAndOpen(dir, built), offset), "t.txt");
    hex.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hex));
    QCoreApplication::processEvents();
    EXPECT_TRUE(hex.ErrorText().isEmpty()) << "the first rows decode";
    hex.ScrollBar()->setValue(hex.ScrollBar()->maximum());
    hex.grab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hex.ErrorText().isEmpty(); }, 5000));
    EXPECT_EQ(hex.ErrorText().toStdString(), message);

    TfrmViewerText viewer;
    viewer.LoadSource(EntrySource(SaveAndOpen(dir, built), offset));
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(viewer.Memo()->VisibleTexts().first(), "line 0 of the text");
    QTest::keyClick(viewer.Memo(), Qt::Key_End);
    viewer.grab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer.ErrorText().isEmpty(); }, 5000));
    EXPECT_EQ(viewer.ErrorText().toStdString(), message);
}

TEST(ViewersFromSource, LargeEntryOpensThroughTheReader) {
    const std::string text = Lines(size_t(kWholeDecodeLimit) + 100);
    TVornPlan plan;
    plan.Root.AddFile("big.txt", BytesOf(text)).Zlib(1).Chunked(1 << 16);
    std::string binary(size_t(kWholeDecodeLimit) + 100, '\x01');
    plan.Root.AddFile("big.bin", BytesOf(binary)).Zlib(1).Chunked(1 << 16);
    TBuiltVorn built = BuildVorn(plan);
    QTemporaryDir dir;
    const auto archive = SaveAndOpen(dir, built);
    OpenEntryViewer(*archive, built.OffsetOf("big.txt"));
    OpenEntryViewer(*archive, built.OffsetOf("big.bin"));
    auto* viewer = FindOpened<TfrmViewerText>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "big.txt - Text Viewer");
    EXPECT_EQ(viewer->Memo()->VisibleTexts().first(), "line 0 of the text");
    auto* hex = FindOpened<TfrmViewerHex>();
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->windowTitle(), "big.bin - Hex Viewer");
    EXPECT_EQ(hex->ScrollBar()->maximum() + hex->VisibleRows() - 1, int(binary.size() / 16));
    CloseAllWindows();
}
