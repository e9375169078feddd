/*
 * Implements the image window: a TZoomedPicture label inside a scrolling area that does not
 * stretch it. SetPicture loads the pixmap at 100 % and sizes the window; every zoom change, from
 * the actions or Ctrl+wheel, goes through TForm1::SetZoom, which resizes the label and updates the
 * caption. The actions carry the shortcuts and also fill the pop-up menu. Escape and Ctrl+wheel
 * are caught by an event filter on the scrolling area and its viewport. Save Picture As asks a
 * function shared by all windows for its folder.
 */
#include "viewers/ImageFormatForm.h"

#include "app/settings/ProgramNames.h"
#include "viewers/PictureCommands.h"
#include "viewers/RawTexture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

// The picture label: at 100 % the label draws its pixmap; otherwise only
// the exposed part is drawn scaled, nearest-neighbour when enlarged and
// smooth when reduced.
class TZoomedPicture : public QLabel {
public:
    void SetZoom(int percent) {
        FZoom = percent;
        // The label takes the zoomed size so the scrolling area's bars cover the whole zoomed
        // picture: 300 by 200 at 150 % becomes 450 by 300.
        resize(pixmap().size() * (percent / 100.0));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (FZoom == 100) return QLabel::paintEvent(event);
        const QPixmap picture = pixmap();
        const double scale = FZoom / 100.0;
        // The exposed rectangle mapped back to picture pixels. At 200 %, exposed (100, 50, 40 by
        // 20) maps to source (50, 25, 20 by 10), clipped to the picture and drawn back at (100,
        // 50) as 40 by 20. Only that part is scaled, never the whole picture.
        const QRectF source =
            QRectF(QRectF(event->rect()).topLeft() / scale, QRectF(event->rect()).size() / scale)
                .intersected(QRectF(picture.rect()));
        // Nothing to draw when the exposed part misses the picture.
        if (source.isEmpty()) return;
        QPainter painter(this);
        // Smoothing only when reducing; enlarged pixels stay sharp squares.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, FZoom < 100);
        painter.drawPixmap(QRectF(source.topLeft() * scale, source.size() * scale), picture, source);
    }

private:
    int FZoom = 100;
};

namespace {
std::function<QString()>& SaveFolderSource() {
    // Function-local static: empty until SetSaveFolderSource is called, then shared by every
    // window.
    static std::function<QString()> source;
    return source;
}
}  // namespace

void TForm1::SetSaveFolderSource(std::function<QString()> source) { SaveFolderSource() = std::move(source); }

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form1");
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The label keeps its own zoomed size and the area scrolls over it instead of stretching it to
    // fit.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->installEventFilter(this);
    // The area itself receives the key presses; its viewport receives the wheel events.
    ScrollBox1->viewport()->installEventFilter(this);

    // Created without a parent; setWidget gives it to the scrolling area.
    Image1 = new TZoomedPicture;
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    ScrollBox1->setWidget(Image1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);
    CreateActions();
}

void TForm1::CreateActions() {
    // Each action belongs to the window and is added to its actions, so the shortcuts work
    // anywhere in it and the pop-up menu lists it.
    const auto add = [this](const QString& text, const QList<QKeySequence>& keys, auto slot) {
        auto* action = new QAction(text, this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    actSavePicture = add("Save Picture As...", {QKeySequence("Ctrl+S")}, [this] { SavePictureAs(); });
    actCopy = add("Copy", {QKeySequence("Ctrl+C")}, [this] { CopyPicture(); });
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    actZoomIn =
        add("Zoom In", {QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}, [this] { SetZoom(ZoomIn(FZoom)); });
    actZoomOut = add("Zoom Out", {QKeySequence("Ctrl+-")}, [this] { SetZoom(ZoomOut(FZoom)); });
    actActualSize = add("Actual Size", {QKeySequence("Ctrl+0")}, [this] { SetZoom(100); });
    // The pop-up menu lists the same commands.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QLabel* TForm1::Image() const { return Image1; }

void TForm1::SetPicture(QImage picture, const QString& name) {
    FName = name;
    // Reset before the label's zoom so a later SetZoom compares against 100, not the previous
    // picture's zoom.
    FZoom = 100;
    const QSize size = picture.size();
    Image1->setPixmap(QPixmap::fromImage(std::move(picture)));  // converted in place, not copied
    // Also sizes the label to the new pixmap and clears any zoom left on it by a previous picture.
    Image1->SetZoom(100);
    // A window larger than the screen would only be cut by it, after
    // drawing every pixel of a huge picture once.
    resize(ImageWindowClientSize(size).boundedTo(screen()->availableSize()));
    setWindowTitle(PictureCaption(name, FZoom));
}

void TForm1::SetZoom(int percent) {
    // An unchanged zoom leaves label and caption alone; ZoomIn at the last step returns the same
    // value and ends here.
    if (percent == FZoom) return;
    FZoom = percent;
    Image1->SetZoom(percent);
    setWindowTitle(PictureCaption(FName, FZoom));
}

bool TForm1::SavePictureTo(const QString& path, QString* error) const {
    const TPictureTarget target = PictureTarget(path);
    QSaveFile file(target.Path);
    QImageWriter writer(&file, target.Format);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was; a failed open skips the write.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(Image1->pixmap().toImage()) || !file.commit()) {
        if (error) {
            const QString reason =
                file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
            *error =
                QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(target.Path), reason);
        }
        return false;
    }
    return true;
}

void TForm1::SavePictureAs() {
    // An unset source or an empty folder falls back to the home folder.
    const QString folder = SaveFolderSource() ? SaveFolderSource()() : QString();
    const QString proposed =
        QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(ProposedPictureName(FName));
    const QString path = QFileDialog::getSaveFileName(this, "Save Picture As", proposed,
                                                      "PNG picture (*.png);;Bitmap (*.bmp)");
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    QString error;
    if (!SavePictureTo(path, &error)) QMessageBox::critical(this, ApplicationTitle, error);
}

// The pixmap holds the unscaled picture, so the copy is at natural size whatever the zoom.
void TForm1::CopyPicture() const { QApplication::clipboard()->setImage(Image1->pixmap().toImage()); }

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Key presses reach the window before the scrolling area.
    if (watched == ScrollBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            // A Ctrl+wheel event is consumed even when its vertical delta is 0, so the area does
            // not scroll with Ctrl held; without Ctrl the event goes on and scrolls.
            if (delta != 0) SetZoom(delta > 0 ? ZoomIn(FZoom) : ZoomOut(FZoom));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
