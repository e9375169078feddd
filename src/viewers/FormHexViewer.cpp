/*
 * A fixed-width window that shows a TByteSource as a hex dump, painting only the rows on screen.
 * SetSource replaces the source. A TSourceGrowth, kept only while that source is still decoding,
 * drives Grown, which advances FReady, updates the progress label and repaints. Painting runs
 * through the event filter on pbxHex: it reads the visible rows up to FReady, formats each with
 * FormatHexRow and stripes them with FColor1 and FColor2. The scroll bar's value is the first row
 * shown; its range is recomputed on resize and on a new source, and keys and the wheel move it.
 * Read errors are queued to ShowError so the label appears after the paint.
 */
#include "viewers/FormHexViewer.h"

#include "viewers/ByteSource.h"
#include "viewers/HexDump.h"
#include "viewers/SourceGrowth.h"
#include "viewers/ViewerWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// Outer sizes, frame included; the inside is smaller by the frame.
constexpr int kWidth = 631;
constexpr int kInitialHeight = 476;
// Minimum and maximum share kWidth, so only the height can change, and only between these two.
constexpr int kMinHeight = 320;
constexpr int kMaxHeight = 480;
// Qt reports one standard wheel notch as 120 units of angleDelta.
constexpr int kWheelNotch = 120;
}  // namespace

// CustomizeWindowHint keeps only the listed decorations: title, system menu, minimize and close,
// with no maximize button.
TfrmViewerHex::TfrmViewerHex(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      FColor1(Qt::white),
      FColor2(QColor(187, 255, 255)) {
    setObjectName("frmViewerHex");
    setWindowTitle("Hex Viewer");
    // One font serves both the header and the dump, so the header's captions line up with the
    // dump's columns.
    const QFont font = FixedFontForCell(kLineHeight);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName("pnlMain");
    pnlMain->setFrameStyle(QFrame::Box | QFrame::Plain);
    pnlMain->setLineWidth(1);
    pnlMain->setBackgroundRole(QPalette::Base);
    pnlMain->setAutoFillBackground(true);

    lblHeader = new QLabel(QString::fromLatin1(kHexHeader), pnlMain);
    lblHeader->setObjectName("lblHeader");
    lblHeader->setFont(font);
    lblHeader->setFixedHeight(15);
    lblHeader->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblHeader->setLineWidth(1);
    lblHeader->setMargin(0);
    lblHeader->setAutoFillBackground(true);

    shpTopLine = new QFrame(pnlMain);
    shpTopLine->setObjectName("shpTopLine");
    shpTopLine->setFixedHeight(1);
    shpTopLine->setAutoFillBackground(true);
    // Its own role: it would take the panel's white one otherwise.
    shpTopLine->setBackgroundRole(QPalette::Window);
    QPalette linePalette = shpTopLine->palette();
    linePalette.setColor(QPalette::Window, Qt::black);
    shpTopLine->setPalette(linePalette);

    pbxHex = new QWidget(pnlMain);
    pbxHex->setObjectName("pbxHex");
    pbxHex->setFont(font);
    pbxHex->setMinimumWidth(602);
    pbxHex->setBackgroundRole(QPalette::Base);
    pbxHex->setAutoFillBackground(true);
    // Paint, resize and wheel events of pbxHex are handled in eventFilter.
    pbxHex->installEventFilter(this);

    sbrMain = new QScrollBar(Qt::Vertical, pnlMain);
    sbrMain->setObjectName("sbrMain");
    sbrMain->setFixedWidth(16);
    sbrMain->setRange(0, 0);
    sbrMain->setSingleStep(1);
    // The empty range keeps the bar disabled until RecomputeScrollBar sees a source.
    sbrMain->setEnabled(false);
    // The bar takes no focus, so the arrow and page keys still reach keyPressEvent.
    sbrMain->setFocusPolicy(Qt::NoFocus);
    // The wheel over the bar is routed through ScrollByWheel too, giving one row per notch there
    // as well.
    sbrMain->installEventFilter(this);
    // Each value change repaints the dump, which reads the position during painting.
    connect(sbrMain, &QScrollBar::valueChanged, pbxHex, qOverload<>(&QWidget::update));

    auto* dumpRow = new QHBoxLayout;
    dumpRow->setContentsMargins(0, 0, 0, 0);
    dumpRow->setSpacing(0);
    dumpRow->addWidget(pbxHex, 1);
    dumpRow->addWidget(sbrMain);

    auto* panelLayout = new QVBoxLayout(pnlMain);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(lblHeader);
    panelLayout->addWidget(shpTopLine);
    panelLayout->addLayout(dumpRow, 1);

    // Hidden until a read fails: the dump cannot show what did not decode.
    lblError = new QLabel(this);
    lblError->setObjectName("lblError");
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("color: #b00000; padding: 2px"));
    lblError->hide();
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    lblProgress->setStyleSheet(QStringLiteral("padding: 2px"));
    lblProgress->hide();

    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(pnlMain);
    windowLayout->addWidget(lblError);
    windowLayout->addWidget(lblProgress);

    // This gives the header the background of the even rows.
    SetColor1(FColor1);
    setFocusPolicy(Qt::StrongFocus);
    // The constants are outer sizes, so each one is turned into a client size before use.
    setMinimumSize(InsideOfFrame({kWidth, kMinHeight}));
    setMaximumSize(InsideOfFrame({kWidth, kMaxHeight}));
    resize(InsideOfFrame({kWidth, kInitialHeight}));
}

TfrmViewerHex::~TfrmViewerHex() = default;

void TfrmViewerHex::SetData(TDataBuffer buffer, const QString& name) {
    SetSource(BufferSource(std::move(buffer)), name);
}

void TfrmViewerHex::SetSource(std::shared_ptr<TByteSource> source, const QString& name) {
    setWindowTitle(name.isEmpty() ? QStringLiteral("Hex Viewer") : name + QStringLiteral(" - Hex Viewer"));
    // The previous growth is deleted before the new one is made, so its Grown no longer drives
    // this window.
    delete FGrowth;
    FGrowth = nullptr;
    // The growth is built from `source` before it is moved into FSource.
    auto* growth = new TSourceGrowth(source, this);
    FSource = std::move(source);
    // A null source gives size 0, and the paint then draws nothing but the background.
    FSize = FSource ? FSource->Size() : 0;
    FReady = FSource ? std::min<uint64_t>(FSource->Ready(), FSize) : 0;
    // Only a source still decoding keeps a growth; for one ready whole, FReady already equals
    // FSize.
    if (growth->Active()) {
        FGrowth = growth;
        connect(FGrowth, &TSourceGrowth::Grown, this, &TfrmViewerHex::Grown);
    } else {
        delete growth;
    }
    lblProgress->setText(DecodingText(int64_t(FReady), FSize));
    lblProgress->setVisible(FGrowth != nullptr);
    lblError->clear();
    lblError->hide();
    // The position returns to the top before the range is recomputed for the new size.
    sbrMain->setValue(0);
    RecomputeScrollBar();
    pbxHex->update();
}

void TfrmViewerHex::SetColor1(const QColor& color) {
    FColor1 = color;
    QPalette headerPalette = lblHeader->palette();
    headerPalette.setColor(QPalette::Window, color);
    lblHeader->setPalette(headerPalette);
    pbxHex->update();
}

void TfrmViewerHex::SetColor2(const QColor& color) {
    FColor2 = color;
    pbxHex->update();
}

QString TfrmViewerHex::ErrorText() const { return lblError->text(); }

// Empty once decoding has ended, even though the label keeps its last text.
QString TfrmViewerHex::ProgressText() const {
    return lblProgress->isHidden() ? QString() : lblProgress->text();
}

void TfrmViewerHex::Grown(qint64 ready) {
    // Only the current growth may update the window; a report queued by an older one is dropped
    // here.
    if (sender() != FGrowth) return;  // the source shown before
    FReady = std::min<uint64_t>(uint64_t(ready), FSize);
    lblProgress->setText(DecodingText(int64_t(FReady), FSize));
    // Decoding is complete: deleteLater is used because the growth is the sender of this very
    // call, and from now on every row is read.
    if (FReady >= FSize) {
        FGrowth->deleteLater();
        FGrowth = nullptr;
        lblProgress->hide();
    }
    pbxHex->update();
}

// Called from the paint through the event queue: showing the label lays the
// window out again, which a paint must not do.
void TfrmViewerHex::ShowError(const QString& message) {
    // Only the first error is shown; later ones are dropped until SetSource clears the label.
    if (!lblError->text().isEmpty()) return;
    lblError->setText(message);
    lblError->show();
}

int TfrmViewerHex::ScrollPosition() const { return sbrMain->value(); }

// Whole lines only: a pbxHex two and a half lines tall gives 2, and the paint covers the partial
// line with one extra row.
int TfrmViewerHex::VisibleRows() const { return pbxHex->height() / kLineHeight; }

void TfrmViewerHex::RecomputeScrollBar() {
    const THexScrollRange range = ComputeHexScrollRange(FSize, VisibleRows());
    sbrMain->setMaximum(range.Maximum);
    sbrMain->setPageStep(range.PageStep);
    sbrMain->setEnabled(range.Enabled);
}

// Reads whole rows into `out` and sets the byte count of each; a failure
// leaves the counts at 0 and shows its message after the paint.
bool TfrmViewerHex::ReadRows(uint64_t offset, uint8_t* out, size_t count, int* rowCounts) {
    try {
        // Each row gets up to one row of what came back: a four-row read returning two and a half
        // rows' bytes gives counts full, full, half, 0.
        size_t got = FSource->Read(offset, out, count);
        for (size_t row = 0; row * kHexBytesPerRow < count;
             ++row, got -= std::min<size_t>(got, kHexBytesPerRow))
            rowCounts[row] = int(std::min<size_t>(got, kHexBytesPerRow));
        return true;
    } catch (const std::exception& error) {
        // The message is posted to the event queue rather than shown now, because this runs inside
        // the paint.
        QMetaObject::invokeMethod(
            this, [this, message = QString::fromLocal8Bit(error.what())] { ShowError(message); },
            Qt::QueuedConnection);
        return false;
    }
}

void TfrmViewerHex::pbxHexPaint() {
    QPainter painter(pbxHex);
    if (FSize == 0) return;
    painter.setPen(palette().color(QPalette::WindowText));
    const int position = sbrMain->value();
    const int rows = VisibleRows();
    const int width = pbxHex->width();
    // Only the bytes on screen are read; rows that fail to read show their offset.
    // Rows past the decoded bytes are not read: they wait for the decoding.
    const uint64_t first = uint64_t(position) * kHexBytesPerRow;
    // One row more than VisibleRows, so that a partly visible last row is also drawn.
    std::vector<uint8_t> bytes(size_t(rows + 1) * kHexBytesPerRow);
    std::vector<int> counts(size_t(rows + 1), 0);
    // Fully decoded, the whole buffer is asked for, and Read returns fewer bytes at the end.
    // Otherwise only the bytes decoded past `first` are read: with FReady at half a row past
    // `first`, half a row is read and the rows after it keep count 0.
    const size_t ready = FReady >= FSize
                             ? bytes.size()
                             : size_t(std::min<uint64_t>(bytes.size(), FReady > first ? FReady - first : 0));
    // If the whole range fails, it is read again row by row, so the rows that do decode still show
    // and only the failing ones stay at 0.
    if (ready > 0 && !ReadRows(first, bytes.data(), ready, counts.data()))
        for (size_t row = 0; row * kHexBytesPerRow < ready; ++row)
            ReadRows(first + row * kHexBytesPerRow, bytes.data() + row * kHexBytesPerRow,
                     std::min<size_t>(kHexBytesPerRow, ready - row * kHexBytesPerRow), &counts[row]);
    // Rows are numbered from the start of the data, so each stripe colour stays with its bytes
    // while scrolling.
    for (int64_t row = position; row <= int64_t(position) + rows; ++row) {
        const QRect rect(0, int(row - position) * kLineHeight, width, kLineHeight);
        painter.fillRect(rect, row % 2 == 0 ? FColor1 : FColor2);
        const size_t at = size_t(row - position) * kHexBytesPerRow;
        const int count = counts[size_t(row - position)];
        const std::string line = FormatHexRow(bytes.data() + at, count, uint32_t(row));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(line.data(), qsizetype(line.size())));
    }
}

void TfrmViewerHex::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            close();
            break;
        case Qt::Key_PageUp:
            // setValue clamps to the range, so Page Up at the top stays at 0 and Down at the end
            // stays at the maximum.
            sbrMain->setValue(sbrMain->value() - sbrMain->pageStep());
            break;
        case Qt::Key_PageDown:
            sbrMain->setValue(sbrMain->value() + sbrMain->pageStep());
            break;
        case Qt::Key_Home:
            sbrMain->setValue(0);
            break;
        case Qt::Key_End:
            sbrMain->setValue(sbrMain->maximum());
            break;
        case Qt::Key_Up:
            sbrMain->setValue(sbrMain->value() - 1);
            break;
        case Qt::Key_Down:
            sbrMain->setValue(sbrMain->value() + 1);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void TfrmViewerHex::ScrollByWheel(QWheelEvent* event) {
    // One row per notch, whatever the desktop's wheel setting.
    FWheelRemainder += event->angleDelta().y();
    // Partial deltas add up: a device sending 40 units per event moves one row every third event,
    // and wheeling away from the user scrolls up.
    while (FWheelRemainder >= kWheelNotch) {
        sbrMain->triggerAction(QAbstractSlider::SliderSingleStepSub);
        FWheelRemainder -= kWheelNotch;
    }
    while (FWheelRemainder <= -kWheelNotch) {
        sbrMain->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        FWheelRemainder += kWheelNotch;
    }
    event->accept();
}

void TfrmViewerHex::wheelEvent(QWheelEvent* event) { ScrollByWheel(event); }

void TfrmViewerHex::resizeEvent(QResizeEvent* event) {
    // The window's resize also resizes pbxHex; the range is recomputed here and again on pbxHex's
    // own resize.
    QWidget::resizeEvent(event);
    RecomputeScrollBar();
}

bool TfrmViewerHex::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pbxHex && event->type() == QEvent::Paint) {
        // Returning true keeps QWidget from painting pbxHex itself after this paint.
        pbxHexPaint();
        return true;
    }
    if (watched == pbxHex && event->type() == QEvent::Resize) RecomputeScrollBar();
    if ((watched == sbrMain || watched == pbxHex) && event->type() == QEvent::Wheel) {
        // Consumed, so the scroll bar does not also scroll by the desktop's wheel setting.
        ScrollByWheel(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// On Windows the left and right borders report no hit, so they show no sizing
// cursor; elsewhere the fixed width already keeps them from resizing.
bool TfrmViewerHex::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
    auto* msg = static_cast<MSG*>(message);
    if (msg->message == WM_NCHITTEST) {
        // The default hit test is asked first; every answer other than the left or right border is
        // left to normal handling.
        const LRESULT hit = DefWindowProcW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        if (hit == HTLEFT || hit == HTRIGHT) {
            *result = HTNOWHERE;
            return true;
        }
    }
#endif
    return QWidget::nativeEvent(eventType, message, result);
}
