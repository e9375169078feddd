// The hex viewer window on the offscreen platform: size, caption, keys,
// wheel, row colours and closing.
#include "viewers/FormHexViewer.h"
#include "viewers/ViewDispatch.h"

#include "ViewerTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "viewers/HexDump.h"

namespace {

class HexViewerWindow : public ::testing::Test {
protected:
    // There is no SetUp: each test opens its window through Open, and TearDown closes whatever was
    // shown.
    void TearDown() override { CloseAllWindows(); }

    // Opens a hex viewer on `size` bytes through the dispatch's entry point.
    TfrmViewerHex* Open(uint32_t size, const std::string& name = "data.bin") {
        // The buffer holds `size` zero bytes, since only the size matters to the layout and
        // scrolling checked here.
        TDataBuffer buffer = MakeBuffer(std::string(size, '\0'));
        EXPECT_TRUE(ViewAsHex(name, buffer));
        EXPECT_EQ(buffer.Data, nullptr) << "the window keeps the buffer";
        // Returns the first hex viewer among the shown windows, but only after it is exposed, so
        // tests measure a shown window.
        for (QWidget* window : VisibleWindows())
            if (auto* hex = qobject_cast<TfrmViewerHex*>(window)) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(hex));
                return hex;
            }
        ADD_FAILURE() << "no hex viewer opened";
        return nullptr;
    }

    static void Press(QWidget* window, Qt::Key key) { QTest::keyClick(window, key); }

    static void Wheel(QWidget* target, int delta) {
        // A vertical wheel event at a fixed local point. 120 units make one notch, and a negative
        // delta scrolls down.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    }

    static bool LastRowVisible(TfrmViewerHex* hex, uint32_t size) {
        // The last byte's row: for 100000 bytes, (100000 - 1) / 16 = 6249. It counts as visible
        // when it lies between the top row and the last row on screen. `size` must be above zero.
        const int lastRow = int((size - 1) / 16);
        const int top = hex->ScrollPosition();
        return lastRow >= top && lastRow < top + hex->VisibleRows();
    }
};

}  // namespace

TEST_F(HexViewerWindow, EmptyEntryShowsHeaderAndDisabledScrollBar) {
    // An empty name gives a caption without the name and its dash.
    TfrmViewerHex* hex = Open(0, "");
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->windowTitle(), "Hex Viewer");
    const QLabel* header = hex->findChild<QLabel*>("lblHeader");
    EXPECT_EQ(header->text(), QString::fromLatin1(kHexHeader));
    const QFontMetrics metrics(header->font());
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')))
        << "the columns line up in a fixed-pitch font";
    EXPECT_FALSE(hex->ScrollBar()->isEnabled());
    EXPECT_EQ(hex->ScrollBar()->maximum(), 0);

    // Nothing is drawn where the first offset would stand.
    const QImage dump = hex->findChild<QWidget*>("pbxHex")->grab().toImage();
    const QRgb background = dump.pixel(0, 0);
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < TfrmViewerHex::kLineHeight; ++y)
            ASSERT_EQ(dump.pixel(x, y), background) << x << "," << y;
}

// The sizes are outer sizes: inside a frame of 4-pixel borders and a
// 19-pixel caption the dump opens 429 pixels high, 33 rows.
TEST_F(HexViewerWindow, FixedWidthAndHeightBetween320And480OutsideTheFrame) {
    TfrmViewerHex* hex = Open(20, "x.bin");
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->windowTitle(), "x.bin - Hex Viewer");
    // 631 x 476 outside is 623 x 449 for the widget, of which the dump gets 429 pixels of height.
    const QSize frame(8, 8 + 19);
    EXPECT_EQ(hex->size(), QSize(631, 476) - frame);
    EXPECT_EQ(hex->findChild<QWidget*>("pbxHex")->height(), 429);
    EXPECT_EQ(hex->VisibleRows(), 33);
    EXPECT_EQ(hex->minimumSize(), QSize(631, 320) - frame);
    EXPECT_EQ(hex->maximumSize(), QSize(631, 480) - frame);
    EXPECT_FALSE(hex->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Requests beyond the limits are clamped: the width never changes, and the height stays
    // between 320 and 480 outside.
    hex->resize(900, 1000);
    EXPECT_EQ(hex->size(), QSize(631, 480) - frame);
    hex->resize(100, 100);
    EXPECT_EQ(hex->size(), QSize(631, 320) - frame);
}

TEST_F(HexViewerWindow, TheRuleUnderTheHeaderIsBlack) {
    TfrmViewerHex* hex = Open(20, "x.bin");
    ASSERT_NE(hex, nullptr);
    QWidget* rule = hex->findChild<QWidget*>("shpTopLine");
    ASSERT_NE(rule, nullptr);
    const QImage window = hex->grab().toImage();
    // Samples the rule's top edge at its middle, mapped into window coordinates.
    const QPoint middle = rule->mapTo(hex, QPoint(rule->width() / 2, 0));
    EXPECT_EQ(QColor(window.pixel(middle)), QColor(Qt::black));
}

TEST_F(HexViewerWindow, KeysMoveTheScrollPosition) {
    const uint32_t size = 100000;
    TfrmViewerHex* hex = Open(size);
    ASSERT_NE(hex, nullptr);
    const int rows = hex->VisibleRows();
    // The expected maximum comes from the pure range function, so the window must agree with
    // HexDump.
    const int maximum = ComputeHexScrollRange(size, rows).Maximum;
    ASSERT_GT(rows, 0);
    EXPECT_EQ(hex->ScrollBar()->maximum(), maximum);

    const struct {
        Qt::Key key;
        int position;
    } steps[] = {
        {Qt::Key_Down, 1},
        {Qt::Key_Down, 2},
        {Qt::Key_Up, 1},
        {Qt::Key_PageDown, 1 + rows},
        {Qt::Key_PageUp, 1},
        {Qt::Key_PageUp, 0},
        {Qt::Key_Up, 0},
        {Qt::Key_End, maximum},
        {Qt::Key_PageDown, maximum},
        {Qt::Key_Down, maximum},
        {Qt::Key_Left, maximum},
        {Qt::Key_Home, 0},
    };
    // Down and Up move one row, and PageDown and PageUp move `rows`, clamped at 0 and at maximum.
    // End and Home jump to the ends, and Left leaves the position alone.
    for (const auto& step : steps) {
        Press(hex, step.key);
        EXPECT_EQ(hex->ScrollPosition(), step.position) << step.key;
    }
    Press(hex, Qt::Key_End);
    EXPECT_TRUE(LastRowVisible(hex, size));
}

TEST_F(HexViewerWindow, ShrunkWindowStillReachesTheLastRow) {
    const uint32_t size = 5000;
    TfrmViewerHex* hex = Open(size);
    ASSERT_NE(hex, nullptr);
    const int tallRows = hex->VisibleRows();
    // A height of 200 is below the minimum, so the window settles at its smallest height and shows
    // fewer rows.
    hex->resize(631, 200);
    QCoreApplication::processEvents();
    EXPECT_LT(hex->VisibleRows(), tallRows);
    Press(hex, Qt::Key_End);
    EXPECT_TRUE(LastRowVisible(hex, size));
    // The page step is kept equal to the rows visible after the resize.
    EXPECT_EQ(hex->ScrollBar()->pageStep(), hex->VisibleRows());
}

TEST_F(HexViewerWindow, WheelMovesOneRowPerNotch) {
    TfrmViewerHex* hex = Open(10000);
    ASSERT_NE(hex, nullptr);
    QWidget* dump = hex->findChild<QWidget*>("pbxHex");
    // The dump and the scroll bar both scroll one row per 120 units: -120 gives 1, then -240 gives
    // 3.
    Wheel(dump, -120);
    EXPECT_EQ(hex->ScrollPosition(), 1);
    Wheel(hex->ScrollBar(), -240);
    EXPECT_EQ(hex->ScrollPosition(), 3);
    Wheel(dump, 120);
    EXPECT_EQ(hex->ScrollPosition(), 2);
    Wheel(dump, 60);  // half a notch waits for the other half
    EXPECT_EQ(hex->ScrollPosition(), 2);
    Wheel(dump, 60);
    EXPECT_EQ(hex->ScrollPosition(), 1);
}

TEST_F(HexViewerWindow, RowColourBelongsToTheRowNumber) {
    TfrmViewerHex* hex = Open(1000);
    ASSERT_NE(hex, nullptr);
    QWidget* dump = hex->findChild<QWidget*>("pbxHex");
    const int h = TfrmViewerHex::kLineHeight;
    const QRgb white = qRgb(255, 255, 255);
    // Rows alternate between white and this cyan by their number in the entry, not by their place
    // on screen: row 0 is white, row 1 cyan.
    const QRgb cyan = qRgb(187, 255, 255);
    // Sample the right edge, past the text.
    auto rowColour = [&](int screenRow) {
        return dump->grab().toImage().pixel(dump->width() - 2, screenRow * h + h / 2);
    };
    EXPECT_EQ(rowColour(0), white);
    EXPECT_EQ(rowColour(1), cyan);
    Press(hex, Qt::Key_Down);
    // After one row down, the screen's first line shows row 1, so the colours swap.
    EXPECT_EQ(rowColour(0), cyan);
    EXPECT_EQ(rowColour(1), white);

    // SetColor2 replaces the colour of odd rows, and row 1 is now on top.
    hex->SetColor2(QColor(10, 20, 30));
    EXPECT_EQ(rowColour(0), qRgb(10, 20, 30));
}

TEST_F(HexViewerWindow, EscapeClosesAndDestroysTheWindow) {
    QPointer<TfrmViewerHex> hex = Open(64);
    ASSERT_FALSE(hex.isNull());
    // Escape closes the window, and FlushDeletes runs the deferred deletion. The QPointer turns
    // null once the object is destroyed.
    Press(hex, Qt::Key_Escape);
    FlushDeletes();
    EXPECT_TRUE(hex.isNull());
}
