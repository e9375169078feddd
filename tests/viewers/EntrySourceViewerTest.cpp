// The viewers on bytes read as they are shown: long lines cut at span edges
// read the same both ways, a large text is checked off the window's thread,
// a read error shows below the view, and a large entry opens through the
// entry reader; a source still decoding shows what is ready, never waits for
// the rest on the window's thread, and grows as it decodes.
#include "archive/VornError.h"
#include "viewers/ByteSource.h"
#include "viewers/SourceGrowth.h"
#include "viewers/FormHexViewer.h"
#include "viewers/FormTextViewer.h"
#include "viewers/TextRows.h"
#include "viewers/TextView.h"
#include "viewers/ViewDispatch.h"

#include "VornWriter.h"
#include "ViewerTestSupport.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Writes the built archive to a.vorn and opens it anew. Each call reopens the same file, so every
// EntrySource gets an archive object of its own.
std::unique_ptr<TVornFile> SaveAndOpen(const QTemporaryDir& dir, const TBuiltVorn& built) {
    const std::string path = dir.filePath("a.vorn").toStdString();
    built.Save(path);
    return TVornFile::Open(path);
}

// Repeats numbered lines until `size` bytes are reached, then cuts the text to exactly `size`, so
// the final line may stop mid-word without a newline.
std::string Lines(size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += "line " + std::to_string(i) + " of the text\n";
    text.resize(size);
    return text;
}

// A source whose decoding the test drives: Grow (from a thread of its own)
// makes more bytes ready and tells the watchers. Reads past the ready bytes
// wait, as the entry reader's do; on the window's thread they are counted.
class TGatedSource : public TByteSource {
public:
    // Nothing is ready until the first Grow.
    explicit TGatedSource(std::string bytes) : FBytes(std::move(bytes)) {}
    uint32_t Size() const override { return uint32_t(FBytes.size()); }
    // Locked because Grow changes FReady from another thread.
    uint64_t Ready() const override {
        const std::lock_guard<std::mutex> hold(FLock);
        return FReady;
    }
    // The requested end is clipped to the bytes held. On the window's thread, a read past the
    // ready bytes is only counted in WindowWaits and does not block. On any other thread it waits
    // on FGrew until Grow has made the whole range ready. A read at or past the end returns 0.
    size_t Read(uint64_t offset, uint8_t* out, size_t count) override {
        const uint64_t end = std::min<uint64_t>(offset + count, FBytes.size());
        std::unique_lock<std::mutex> hold(FLock);
        if (end > FReady && QThread::currentThread() == QCoreApplication::instance()->thread())
            ++WindowWaits;
        else
            FGrew.wait(hold, [&] { return FReady >= end; });
        if (offset >= end) return 0;
        std::copy(FBytes.begin() + std::ptrdiff_t(offset), FBytes.begin() + std::ptrdiff_t(end), out);
        return size_t(end - offset);
    }
    // The id is the map's size at the time of the call. The returned handle holds no object, and
    // its deleter removes the watcher, so dropping the last copy of the handle ends the
    // notifications.
    std::shared_ptr<void> WatchGrowth(TGrowth grown) override {
        const std::lock_guard<std::mutex> hold(FLock);
        const int id = int(FWatchers.size());
        FWatchers.emplace(id, std::move(grown));
        return std::shared_ptr<void>(nullptr, [this, id](void*) {
            const std::lock_guard<std::mutex> lock(FLock);
            FWatchers.erase(id);
        });
    }
    // Makes `ready` bytes ready, told from a thread that is not the window's.
    void Grow(uint64_t ready) {
        // The new thread is joined before Grow returns, so watchers are told off the window's
        // thread while Grow stays synchronous. The lock is held across the notifications, and
        // watchers receive the requested count rather than the clipped one.
        std::thread([&] {
            const std::lock_guard<std::mutex> hold(FLock);
            FReady = std::min<uint64_t>(ready, FBytes.size());
            FGrew.notify_all();
            for (const auto& [id, grown] : FWatchers) grown(ready);
        }).join();
    }
    // Incremented only from Read on the window's thread. The tests expect it to stay zero.
    std::atomic<int> WindowWaits{0};

private:
    const std::string FBytes;
    mutable std::mutex FLock;
    std::condition_variable FGrew;
    uint64_t FReady = 0;
    std::map<int, TGrowth> FWatchers;
};

// Returns the first visible window of type T, or nullptr when none is shown.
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
    // The three UTF-8 bytes fill positions kSpanBytes - 1 to kSpanBytes + 1, so the character
    // starts in the first span and ends in the second.
    text.replace(size_t(TTextRows::kSpanBytes) - 1, 3, "\xE2\x82\xAC");
    text += "\r\n" + std::string(size_t(TTextRows::kSpanBytes * 3 / 2), 'b') + "\n" + Lines(5000);
    TTextRows rows;
    rows.SetText(MakeBuffer(text));
    rows.SetWidth(100);
    ASSERT_TRUE(rows.IsUtf8());
    std::vector<int64_t> forward;
    QString joined;
    // NextRow returns -1 after the last row, which ends the walk.
    for (int64_t row = 0; row >= 0; row = rows.NextRow(row)) {
        forward.push_back(row);
        joined += rows.RowText(row);
    }
    // Walks back from LastRow until PreviousRow gives a negative value. Reversed, this list must
    // equal the forward walk.
    std::vector<int64_t> backward{rows.LastRow()};
    while (rows.PreviousRow(backward.back()) >= 0) backward.push_back(rows.PreviousRow(backward.back()));
    EXPECT_EQ(std::vector<int64_t>(backward.rbegin(), backward.rend()), forward);
    QString expected = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Rows carry no CR or LF, so the joined rows must equal the decoded text without them. Nothing
    // may be lost or repeated at a span edge.
    expected.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    EXPECT_EQ(joined, expected);
    // A row's id is the byte offset at which it starts.
    for (int64_t row : forward) EXPECT_EQ(rows.RowStartAt(row), row);
}

TEST(TextRowsFromSource, TextOfWholeSpansWithoutALineBreakEndsOnItsLastRow) {
    TTextRows rows;
    rows.SetText(MakeBuffer(std::string(size_t(TTextRows::kSpanBytes), 'x')));
    rows.SetWidth(80);
    // The last row is the one holding the final byte, at kSpanBytes - 1, and no row follows it.
    EXPECT_EQ(rows.LastRow(), rows.RowStartAt(TTextRows::kSpanBytes - 1));
    EXPECT_EQ(rows.NextRow(rows.LastRow()), -1);
}

TEST(TextViewFromSource, LargeTextIsCheckedOffTheWindowsThread) {
    // Valid UTF-8 for more than the part checked at once, then a stray
    // Windows-1252 byte and a NUL where the text ends.
    std::string text = Lines(size_t(TTextRows::kCheckNowBytes) + 1000);
    text += "\ncaf\xE9 ok";
    // The length is taken before the NUL, because the text is expected to end there.
    const int64_t length = int64_t(text.size());
    text += std::string(1, '\0') + "after";
    TTextView view;
    view.resize(400, 300);
    view.SetSource(BufferSource(MakeBuffer(text)));
    // Only the first kCheckNowBytes are checked at once, and they are valid UTF-8. The stray byte
    // 0xE9 lies beyond them.
    EXPECT_TRUE(view.Rows().IsUtf8()) << "the start decides until the check ends";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.Checking(); }, 20000));
    EXPECT_EQ(view.Rows().Length(), length);
    // Once the whole text is checked, the stray byte makes it not UTF-8, and the last row is read
    // as Latin-1.
    EXPECT_FALSE(view.Rows().IsUtf8());
    EXPECT_EQ(view.Rows().RowText(view.Rows().LastRow()), QString::fromLatin1("caf\xE9 ok"));
}

TEST(ViewersFromSource, ReadErrorShowsBelowTheViewAfterThePaint) {
    const std::string text = Lines(40000);
    TVornPlan plan;
    // 40000 bytes are compressed in 4096-byte chunks. Flipping a byte 20 bytes before the end of
    // the stored data damages only the last chunk.
    plan.Root.AddFile("t.txt", BytesOf(text)).Zlib().Chunked(4096);
    TBuiltVorn built = BuildVorn(plan);
    built.Bytes[built.At("t.txt").DataPos + built.At("t.txt").StoredSize - 20] ^= 0xFF;  // the last chunk
    QTemporaryDir dir;
    const uint32_t offset = built.OffsetOf("t.txt");
    auto archive = SaveAndOpen(dir, built);
    TDataBuffer whole;
    std::string message;
    try {
        // Decoding the whole entry directly gives the exact message the viewers are expected to
        // show.
        archive->ReadFileData(offset, whole);
    } catch (const EVornError& e) {
        message = e.what();
    }
    ASSERT_FALSE(message.empty());

    TfrmViewerHex hex;
    // Each viewer gets its own opened archive, because EntrySource takes the unique_ptr.
    hex.SetSource(EntrySource(SaveAndOpen(dir, built), offset), "t.txt");
    hex.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hex));
    QCoreApplication::processEvents();
    EXPECT_TRUE(hex.ErrorText().isEmpty()) << "the first rows decode";
    // Scrolling to the end and grabbing forces a paint that needs the damaged last chunk. The
    // error is awaited afterwards rather than checked at once.
    hex.ScrollBar()->setValue(hex.ScrollBar()->maximum());
    hex.grab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hex.ErrorText().isEmpty(); }, 5000));
    EXPECT_EQ(hex.ErrorText().toStdString(), message);

    TfrmViewerText viewer;
    viewer.LoadSource(EntrySource(SaveAndOpen(dir, built), offset));
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // The first rows lie before the damaged chunk, so the text viewer opens normally.
    EXPECT_EQ(viewer.Memo()->VisibleTexts().first(), "line 0 of the text");
    QTest::keyClick(viewer.Memo(), Qt::Key_End);
    viewer.grab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer.ErrorText().isEmpty(); }, 5000));
    EXPECT_EQ(viewer.ErrorText().toStdString(), message);
}

TEST(ViewersFromSource, LargeEntryOpensThroughTheReader) {
    // Just over kWholeDecodeLimit, so OpenEntryViewer opens the entry through the reader rather
    // than decoding it whole. A text entry and an all-0x01 entry check that the text test still
    // picks the viewer.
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
    // With Maximum = size / 16 + 1 - rows, as in the HexDump range cases, maximum + rows - 1
    // equals size / 16. So the range covers the whole entry.
    EXPECT_EQ(hex->ScrollBar()->maximum() + hex->VisibleRows() - 1, int(binary.size() / 16));
    // This test has no fixture, so the two windows are closed here.
    CloseAllWindows();
}

TEST(ViewersFromSource, ADecodingSourceShowsWhatIsReadyAndGrows) {
    // 3 MiB of text, of which only the first 64 KiB are ready when the viewer opens.
    const std::string text = Lines(3 << 20);
    const int64_t size = int64_t(text.size());
    const int64_t start = 64 * 1024;
    // The final line: the text after the last newline before the closing byte, with any trailing
    // newline removed.
    const QString lastLine =
        QString::fromStdString(text.substr(text.rfind('\n', text.size() - 2) + 1)).remove(QLatin1Char('\n'));

    auto textSource = std::make_shared<TGatedSource>(text);
    textSource->Grow(uint64_t(start));
    TfrmViewerText viewer;
    // Whatever fails, the check's thread is let go before the viewer waits for it.
    const auto releaseText = qScopeGuard([&] { textSource->Grow(uint64_t(size)); });
    viewer.LoadSource(textSource);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(viewer.Memo()->VisibleTexts().first(), "line 0 of the text");
    EXPECT_EQ(viewer.ProgressText(), DecodingText(start, size));
    QTest::keyClick(viewer.Memo(), Qt::Key_End);
    viewer.grab();
    // With 64 KiB ready, End can only bring up rows inside the ready part.
    EXPECT_LT(viewer.Memo()->TopRow(), start);
    textSource->Grow(uint64_t(size / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.ProgressText() == DecodingText(size / 2, size); }, 5000));
    QTest::keyClick(viewer.Memo(), Qt::Key_End);
    viewer.grab();
    // After half the text is ready, End goes past the first part but not past the ready half.
    EXPECT_GT(viewer.Memo()->TopRow(), start);
    EXPECT_LT(viewer.Memo()->TopRow(), size / 2);
    textSource->Grow(uint64_t(size));
    // Done when the progress text is cleared and the background check of the now complete text has
    // ended.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return viewer.ProgressText().isEmpty() && !viewer.Memo()->Checking(); }, 5000));
    QTest::keyClick(viewer.Memo(), Qt::Key_End);
    EXPECT_EQ(viewer.Memo()->VisibleTexts().last(), lastLine);
    // No read on the window's thread ever asked for bytes that were not ready.
    EXPECT_EQ(textSource->WindowWaits, 0);

    auto hexSource = std::make_shared<TGatedSource>(text);
    hexSource->Grow(uint64_t(start));
    TfrmViewerHex hex;
    hex.SetSource(hexSource, "t.txt");
    hex.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hex));
    EXPECT_EQ(hex.ProgressText(), DecodingText(start, size));
    // The scroll range already spans the full size, because Size() is known before the bytes are
    // ready.
    EXPECT_EQ(hex.ScrollBar()->maximum() + hex.VisibleRows() - 1, int(size / 16));
    hex.ScrollBar()->setValue(hex.ScrollBar()->maximum());
    // Painting the last rows before they are ready must neither block nor report an error.
    hex.grab();
    hexSource->Grow(uint64_t(size));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hex.ProgressText().isEmpty(); }, 5000));
    hex.grab();
    EXPECT_EQ(hexSource->WindowWaits, 0);
    EXPECT_TRUE(hex.ErrorText().isEmpty());
}
