// The text and image viewer windows on the offscreen platform.
#include "viewers/FormHexViewer.h"
#include "viewers/FormTextViewer.h"
#include "viewers/TextView.h"
#include "viewers/ImageFormat.h"
#include "viewers/ImageFormatForm.h"
#include "viewers/ViewDispatch.h"

#include "ViewerTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns the first visible window of the given type after waiting until it is exposed, or null if
// there is none, so callers assert on the result before using it.
template <typename Window>
Window* FindOpened() {
    for (QWidget* window : VisibleWindows())
        if (auto* found = qobject_cast<Window*>(window)) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(found));
            return found;
        }
    return nullptr;
}

class ViewerWindows : public ::testing::Test {
protected:
    // Closing every window after each test keeps FindOpened from finding a window left over from
    // an earlier test.
    void TearDown() override { CloseAllWindows(); }

    // Shows the texture through a TRawFormat handler directly, without the registry, and returns
    // the image window it opened.
    TForm1* ViewTexture(const std::string& name, const std::string& bytes) {
        TDataBuffer buffer = MakeBuffer(bytes);
        TRawFormat handler;
        EXPECT_TRUE(handler.View(name, buffer));
        EXPECT_EQ(buffer.Data, nullptr) << "released once the picture is built";
        return FindOpened<TForm1>();
    }
};

}  // namespace

TEST_F(ViewerWindows, TextViewerShowsReadOnlyWrappedFixedPitchText) {
    // The three kinds of line break, CR, LF and CR LF, each end one line in the text shown.
    TDataBuffer buffer = MakeBuffer("one\rtwo\nthree\r\nfour");
    EXPECT_TRUE(ViewAsText("notes.txt", buffer));
    EXPECT_EQ(buffer.Data, nullptr) << "released once loaded";

    auto* text = FindOpened<TfrmViewerText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->windowTitle(), "notes.txt - Text Viewer");
    // A 631 x 480 window less the frame gives 623 x 453.
    EXPECT_EQ(text->size(), QSize(631 - 8, 480 - 8 - 19)) << "631 x 480 outside a 4-pixel, 19-pixel frame";
    TTextView* memo = text->Memo();
    EXPECT_EQ(memo->VisibleTexts(), QStringList({"one", "two", "three", "four"}));
    const QFontMetrics metrics(memo->font());
    // Equal advances for a narrow and a wide letter show that the font is fixed-pitch.
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')))
        << "fixed pitch";

    // Typed keys leave the text as it was, because the view is read-only; Ctrl+A then selects
    // everything, with each line break given as "\n".
    QTest::keyClicks(memo, "xyz");
    EXPECT_EQ(memo->VisibleTexts(), QStringList({"one", "two", "three", "four"}));
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo->SelectedText(), "one\ntwo\nthree\nfour");
}

// One line of 3 MB: the first screen is there at once, wrapped at the right
// edge, and End, Home and the scroll bar reach every part of it.
TEST_F(ViewerWindows, OneHugeLineWrapsAtTheEdgeAndScrollsToItsEnd) {
    std::string bytes;
    // Numbers with semicolons until there are 3,000,000 bytes, then "LAST", without any line
    // break, so the entry is a single line.
    for (int i = 0; bytes.size() < 3'000'000; ++i) bytes += std::to_string(i) + ";";
    bytes += "LAST";
    TDataBuffer buffer = MakeBuffer(bytes);
    ViewAsText("oneline.csv", buffer);
    auto* text = FindOpened<TfrmViewerText>();
    ASSERT_NE(text, nullptr);
    TTextView* memo = text->Memo();
    const QStringList first = memo->VisibleTexts();
    // The first screen is already full, one text per visible row.
    ASSERT_EQ(first.size(), memo->VisibleRows());
    // The row width is counted in character cells; with a fixed-pitch font, that many 'W's must
    // fit inside the viewport.
    const int width = memo->Rows().Width();
    const qreal textWidth = QFontMetricsF(memo->font()).horizontalAdvance(QString(width, 'W'));
    EXPECT_LE(textWidth, memo->viewport()->width()) << "rows fit inside the view";
    EXPECT_GT(width, 60);
    EXPECT_TRUE(first[0].startsWith("0;1;2;3;"));
    for (const QString& row : first) EXPECT_LE(row.size(), width);

    // End must show the row holding "LAST" with a full page above it and the scroll bar at its
    // maximum.
    QTest::keyClick(memo, Qt::Key_End);
    EXPECT_TRUE(memo->VisibleTexts().last().endsWith("LAST"));
    EXPECT_EQ(memo->VisibleTexts().size(), memo->VisibleRows()) << "a full last page";
    EXPECT_EQ(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    QTest::keyClick(memo, Qt::Key_Home);
    EXPECT_EQ(memo->VisibleTexts(), first);

    // The thumb dragged to the middle shows the rows around the middle byte.
    memo->verticalScrollBar()->setValue(int(bytes.size() / 2));
    const int64_t top = memo->TopRow();
    EXPECT_LE(top, int64_t(bytes.size() / 2));
    EXPECT_GT(top, int64_t(bytes.size() / 2) - width * 4);
    // Down moves the top by exactly one row, to the row NextRow gives.
    QTest::keyClick(memo, Qt::Key_Down);
    EXPECT_EQ(memo->TopRow(), memo->Rows().NextRow(top));
}

TEST_F(ViewerWindows, DraggingSelectsTextAndCtrlCCopiesIt) {
    TDataBuffer buffer = MakeBuffer("first line\r\nsecond line\r\nthird");
    ViewAsText("sel.txt", buffer);
    auto* text = FindOpened<TfrmViewerText>();
    ASSERT_NE(text, nullptr);
    TTextView* memo = text->Memo();
    const QFontMetricsF metrics(memo->font());
    // The line height is the viewport height shared evenly among the visible rows, and at() gives
    // a point in the middle of a row at a column's distance of 'W' advances.
    const int line = memo->viewport()->height() / memo->VisibleRows();
    const auto at = [&](int column, int row) {
        return QPoint(3 + int(column * metrics.horizontalAdvance('W')), row * line + line / 2);
    };
    // The press at column 6 of "first line" and the release at column 6 of "second line" select
    // from "line" to the end of "second", with the CR LF between them turned into "\n".
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, at(6, 0));
    // The move event is built by hand so that it carries the held left button, which the drag
    // needs to extend the selection.
    QMouseEvent move(QEvent::MouseMove, at(6, 1), memo->viewport()->mapToGlobal(at(6, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo->viewport(), &move);
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, at(6, 1));
    EXPECT_EQ(memo->SelectedText(), "line\nsecond");
    // Ctrl+C puts the same selected text on the clipboard.
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "line\nsecond");
}

TEST_F(ViewerWindows, EscapeInTheTextClosesTheTextViewer) {
    TDataBuffer buffer = MakeBuffer("text");
    ViewAsText("a.txt", buffer);
    QPointer<TfrmViewerText> text = FindOpened<TfrmViewerText>();
    ASSERT_FALSE(text.isNull());
    QTest::keyClick(text->Memo(), Qt::Key_Escape);
    // The window is destroyed, not just hidden: once the deferred deletions have run, the guarded
    // pointer is null.
    FlushDeletes();
    EXPECT_TRUE(text.isNull());
}

TEST_F(ViewerWindows, ImageWindowFitsThePictureWithAMinimumOf150) {
    // A 64 x 32 picture is smaller than the minimum, so the window is 150 x 150.
    TForm1* small = ViewTexture("small.raw", MakeTexture(1, 64, 32));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->size(), QSize(150, 150));
    EXPECT_EQ(small->windowTitle(), "small.raw - Image Viewer");
    small->close();

    // A 256 x 512 picture gives a 266 x 522 window, with the label at the top-left corner exactly
    // the size of the picture and the first stored row, red, at y = 511.
    TForm1* large = ViewTexture("large.raw", MakeTexture(1, 256, 512, 0xFF0000FF, 0xFFFF0000));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->size(), QSize(266, 522));
    QLabel* image = large->Image();
    EXPECT_EQ(image->pos(), QPoint(0, 0));
    EXPECT_EQ(image->size(), QSize(256, 512));
    const QImage shown = image->pixmap().toImage();
    EXPECT_EQ(shown.pixel(10, 511), qRgb(255, 0, 0)) << "first stored row at the bottom";
    EXPECT_EQ(shown.pixel(10, 0), qRgb(0, 0, 255));

    // Smaller than the picture: the area scrolls.
    large->resize(150, 150);
    // Events are processed so the scroll area lays itself out again before its scroll bars are
    // checked.
    QCoreApplication::processEvents();
    auto* area = large->findChild<QScrollArea*>("ScrollBox1");
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
}

// A 300 x 20 bitmap gives a window 310 wide and, at the minimum, 150 high; Escape on the scroll
// area closes and deletes the window.
TEST_F(ViewerWindows, BitmapOpensInTheImageWindowAndEscapeClosesIt) {
    QImage picture(300, 20, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    TDataBuffer buffer = MakeBuffer(MakeBitmapFile(picture));
    TBitmapFormat handler;
    EXPECT_TRUE(handler.View("wide.bmp", buffer));
    EXPECT_EQ(buffer.Data, nullptr);

    QPointer<TForm1> window = FindOpened<TForm1>();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->size(), QSize(310, 150));
    EXPECT_EQ(window->Image()->pixmap().toImage().pixel(5, 5), qRgb(1, 2, 3));
    QTest::keyClick(window->findChild<QScrollArea*>("ScrollBox1"), Qt::Key_Escape);
    FlushDeletes();
    EXPECT_TRUE(window.isNull());
}

TEST_F(ViewerWindows, RejectedPictureLeavesTheBufferAndOpensNothing) {
    const QList<QWidget*> before = VisibleWindows();
    // A bitmap with a valid mark but junk after it, a texture of width 0 and a texture with no
    // surface are each refused by both handlers, which leave the buffer's bytes and size as they
    // were and open no window.
    for (const std::string& bytes : {std::string("BM junk"), MakeTexture(1, 0, 4), MakeTexture(0, 4, 4)}) {
        TDataBuffer buffer = MakeBuffer(bytes);
        TBitmapFormat bitmap;
        TRawFormat raw;
        EXPECT_FALSE(bitmap.View("x.bmp", buffer));
        EXPECT_FALSE(raw.View("x.raw", buffer));
        EXPECT_NE(buffer.Data, nullptr);
        EXPECT_EQ(buffer.Size, bytes.size());
    }
    EXPECT_EQ(VisibleWindows(), before);
}

// With the main window at 900 x 700, the text, hex and image viewers must each open with their
// centre at most 4 pixels from its centre.
TEST_F(ViewerWindows, ViewersOpenCentredOverTheMainWindow) {
    QMainWindow main;
    main.setGeometry(100, 80, 900, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    TDataBuffer text = MakeBuffer("text");
    ViewAsText("a.txt", text);
    TDataBuffer binary = MakeBuffer(std::string(4, '\0'));
    ViewAsHex("a.bin", binary);
    TForm1* image = ViewTexture("a.raw", MakeTexture(1, 8, 8));
    ASSERT_NE(image, nullptr);
    const QList<QWidget*> viewers = {FindOpened<TfrmViewerText>(), FindOpened<TfrmViewerHex>(), image};
    for (QWidget* viewer : viewers) {
        ASSERT_NE(viewer, nullptr);
        const QPoint offset = viewer->geometry().center() - main.geometry().center();
        EXPECT_LE(offset.manhattanLength(), 4) << qPrintable(viewer->windowTitle());
    }
}
