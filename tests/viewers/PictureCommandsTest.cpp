// The image window's commands: zoom steps, caption, the name proposed for
// saving and the format chosen by the name; then save, copy and zoom on a
// real window.
#include "viewers/ImageFormat.h"
#include "viewers/ImageFormatForm.h"
#include "viewers/PictureCommands.h"

#include "ViewerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

TEST(PictureCommands, ZoomStepsClampAtBothEnds) {
    const struct {
        int from, in, out;
    } cases[] = {{100, 150, 67}, {10, 25, 10}, {1600, 1600, 1200}, {67, 100, 50}, {120, 150, 100}};
    // Values on the step list move one step, and the ends stay put: 10 zooms out to 10, and 1600
    // zooms in to 1600. A value between steps, such as 120, goes to the next step up (150) or down
    // (100).
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomIn(c.from), c.in) << c.from;
        EXPECT_EQ(ZoomOut(c.from), c.out) << c.from;
    }
}

TEST(PictureCommands, CaptionShowsTheZoomOnlyAwayFromNaturalSize) {
    // At 100% the caption carries no percentage.
    EXPECT_EQ(PictureCaption("wall.raw", 100), "wall.raw - Image Viewer");
    EXPECT_EQ(PictureCaption("wall.raw", 200), "wall.raw - Image Viewer (200%)");
    EXPECT_EQ(PictureCaption("wall.raw", 33), "wall.raw - Image Viewer (33%)");
}

TEST(PictureCommands, SaveNameAndFormat) {
    const struct {
        const char* entry;
        const char* proposed;
    } names[] = {{"wall.raw", "wall.png"},
                 {"art\\ui\\splash.BMP", "splash.png"},
                 {"a.b.raw", "a.b.png"},
                 {"noext", "noext.png"},
                 {".raw", ".raw.png"}};
    // The part after the last backslash keeps everything before its last dot and takes .png. A
    // name whose only dot leads it, such as .raw, is kept whole and gains .png.
    for (const auto& n : names) EXPECT_EQ(ProposedPictureName(n.entry), n.proposed) << n.entry;

    const struct {
        const char* chosen;
        const char* path;
        const char* format;
    } targets[] = {{"/t/a.png", "/t/a.png", "png"},
                   {"/t/a.BMP", "/t/a.BMP", "bmp"},
                   {"/t/a", "/t/a.png", "png"},
                   {"/t/a.jpg", "/t/a.jpg.png", "png"}};
    // Names ending in .png or .bmp, in either case, keep their path and choose that format. Any
    // other name gets .png appended, even after another extension such as .jpg.
    for (const auto& t : targets) {
        const TPictureTarget target = PictureTarget(t.chosen);
        EXPECT_EQ(target.Path, t.path);
        EXPECT_STREQ(target.Format, t.format);
    }
}

namespace {
class PictureWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A 40 x 20 two-colour texture, opened by the texture handler directly, so its window can
        // be found among the shown ones.
        TDataBuffer buffer = MakeBuffer(MakeTexture(1, 40, 20, 0xFF0000FF, 0xFFFF0000));
        TRawFormat handler;
        ASSERT_TRUE(handler.View("wall.raw", buffer));
        for (QWidget* window : VisibleWindows())
            if ((Window = qobject_cast<TForm1*>(window))) break;
        ASSERT_NE(Window, nullptr);
        // The picture shown at 100% is kept as the reference for the save, copy and zoom checks.
        Picture = Window->Image()->pixmap().toImage();
    }
    void TearDown() override { CloseAllWindows(); }

    TForm1* Window = nullptr;
    QImage Picture;
};
}  // namespace

TEST_F(PictureWindow, SavesPngOrBmpAtNaturalSizeAndReportsAFailure) {
    QTemporaryDir dir;
    // Saving at 300% must still write the picture at its natural size.
    Window->SetZoom(300);
    QString error;
    // A name with no extension is saved as out.png.
    ASSERT_TRUE(Window->SavePictureTo(dir.filePath("out"), &error)) << qPrintable(error);
    QImage png(dir.filePath("out.png"), "png");
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), Picture.convertToFormat(QImage::Format_RGB32));

    ASSERT_TRUE(Window->SavePictureTo(dir.filePath("out.bmp"), &error));
    QFile bmp(dir.filePath("out.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // A BMP file starts with the bytes BM.
    EXPECT_EQ(bmp.read(2), "BM");
    EXPECT_EQ(QImage(dir.filePath("out.bmp")).convertToFormat(QImage::Format_RGB32),
              Picture.convertToFormat(QImage::Format_RGB32));

    // A path inside a directory that does not exist must fail, give an error message and leave no
    // file.
    EXPECT_FALSE(Window->SavePictureTo(dir.filePath("missing/out.png"), &error));
    EXPECT_TRUE(error.startsWith("Cannot save \"")) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/out.png")));
}

TEST_F(PictureWindow, CopyPutsThePictureOnTheClipboard) {
    QApplication::clipboard()->clear();
    // Both images are compared in RGB32, so a different pixel format on the clipboard does not
    // count as a difference.
    Window->actCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              Picture.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(Window->actCopy->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(Window->actSavePicture->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(Window->actions().size(), 6) << "the pop-up menu: five commands and a separator";
    EXPECT_EQ(Window->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST_F(PictureWindow, ZoomScalesTheShownPictureAndTheCaptionSaysSo) {
    // Two steps in from 100 go to 150, then 200, which doubles the 40 x 20 picture to 80 x 40.
    Window->actZoomIn->trigger();
    Window->actZoomIn->trigger();
    EXPECT_EQ(Window->Zoom(), 200);
    EXPECT_EQ(Window->Image()->size(), QSize(80, 40));
    EXPECT_EQ(Window->windowTitle(), "wall.raw - Image Viewer (200%)");
    // Enlarged: nearest neighbour keeps the two colours' edge sharp.
    const QImage shown = Window->Image()->grab().toImage();
    // At 200%, shown pixel x = 4 comes from source x = 2, and y = 39 from y = 19, so each source
    // pixel stays a sharp block.
    EXPECT_EQ(shown.pixel(4, 0), Picture.pixel(2, 0));
    EXPECT_EQ(shown.pixel(4, 39), Picture.pixel(2, 19));

    auto* viewport = Window->findChild<QScrollArea*>("ScrollBox1")->viewport();
    // Ctrl with one notch down zooms out one step, from 200 to 150.
    QWheelEvent down(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(Window->Zoom(), 150);
    // Actual size returns to 100%, giving the natural size and a caption without a percentage.
    Window->actActualSize->trigger();
    EXPECT_EQ(Window->Image()->size(), QSize(40, 20));
    EXPECT_EQ(Window->windowTitle(), "wall.raw - Image Viewer");
}
