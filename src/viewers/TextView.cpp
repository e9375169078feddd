/*
 * Paints a text entry in a fixed-pitch font as the wrapped rows that a TTextRows works out, with a
 * mouse selection that can be copied. SetSource hands the bytes to FRows and, where needed, starts
 * a TSourceGrowth or a TTextCheck; their signals reach Grown and Checked, which re-fit the scroll
 * shift, redo the layout and repaint. The vertical bar holds byte offsets shifted right by
 * FScrollShift, while FTop names the top row by its starting offset. Bar actions move FTop by rows
 * through StepRows, and a drag maps the bar's value back to the row holding that offset. FAnchor
 * and FCursor are the byte offsets that bound the selection.
 */
#include "viewers/TextView.h"

#include "viewers/ByteSource.h"
#include "viewers/FixedFont.h"
#include "viewers/SourceGrowth.h"
#include "viewers/TextCheck.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr int kFontPixels = 11;
constexpr int kMargin = 3;
constexpr int kWheelNotch = 120;
}  // namespace

TTextView::TTextView(QWidget* parent) : QAbstractScrollArea(parent) {
    const QFont font = FixedPitchFont(kFontPixels);
    setFont(font);
    const QFontMetricsF metrics(font);
    // Is at least 1, because UpdateLayout and OffsetAt divide by the cell width.
    FCellWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('W')));
    // Rounded up to whole pixels and at least 1, because VisibleRows and OffsetAt divide by it.
    FLineHeight = std::max(1, int(std::ceil(metrics.lineSpacing())));

    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines wrap, so the horizontal bar is there but has nothing to scroll.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setEnabled(false);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &TTextView::OnScrollAction);
}

void TTextView::SetText(TDataBuffer buffer) { SetSource(BufferSource(std::move(buffer))); }

void TTextView::SetSource(std::shared_ptr<TByteSource> source) {
    // Destroying a TTextCheck stops it and joins its thread.
    delete FCheck;
    FCheck = nullptr;
    delete FGrowth;
    FGrowth = nullptr;
    FErrorReported = false;
    // Watched before the rows take what is ready: no growth is missed.
    auto* growth = new TSourceGrowth(source, this);
    FRows.SetSource(std::move(source));
    // A watcher that reports Active is kept and connected; any other is deleted at once.
    if (growth->Active()) {
        FGrowth = growth;
        connect(FGrowth, &TSourceGrowth::Grown, this, &TTextView::Grown);
    } else {
        delete growth;
    }
    // FRows has checked only the start of the text. The rest is checked on TTextCheck's thread,
    // and Finished is connected before Start, as Start requires.
    if (FRows.NeedsCheck()) {
        FCheck = new TTextCheck(FRows.Source(), this);
        connect(FCheck, &TTextCheck::Finished, this, &TTextView::Checked);
        FCheck->Start();
    }
    // Positions are reset before FitScrollShift and UpdateLayout use them.
    FTop = FAnchor = FCursor = 0;
    FitScrollShift();
    UpdateLayout();
    viewport()->update();
}

// Scroll bar values hold the text's length.
void TTextView::FitScrollShift() {
    // For example, a length of 5,000,000,000 is over INT_MAX at shift 0 and 1, but 1,250,000,000
    // fits at shift 2, so each bar unit covers 4 bytes.
    FScrollShift = 0;
    while ((FRows.Length() >> FScrollShift) > INT_MAX) ++FScrollShift;
}

void TTextView::Grown(qint64 ready) {
    if (sender() != FGrowth) return;  // the source shown before
    FRows.SetReady(ready);
    // Once all bytes are ready the watcher is no longer needed. deleteLater is used because this
    // slot runs inside the watcher's own signal.
    if (FRows.Ready() >= FRows.SourceSize()) {
        FGrowth->deleteLater();
        FGrowth = nullptr;
    }
    FitScrollShift();
    UpdateLayout();
    viewport()->update();
    emit LoadProgress(FRows.Ready(), FRows.SourceSize());
}

void TTextView::Checked(qint64 length, bool utf8, const QString& error) {
    if (sender() != FCheck) return;  // the check of a text shown before
    FCheck->deleteLater();
    FCheck = nullptr;
    FRows.SetExtent(length, utf8);
    // The checked length can be shorter than the one guessed from the start of the text, for
    // example when a NUL byte lies further on. All offsets are clamped so none points past the
    // text.
    FTop = std::min<int64_t>(FTop, FRows.Length());
    FAnchor = std::min<int64_t>(FAnchor, FRows.Length());
    FCursor = std::min<int64_t>(FCursor, FRows.Length());
    FitScrollShift();
    UpdateLayout();
    viewport()->update();
    // FErrorReported is shared with ReportReadError, so one source reports at most one error.
    if (!error.isEmpty() && !FErrorReported) {
        FErrorReported = true;
        emit ReadFailed(error);
    }
}

// A read error met while laying out or painting, told through the event
// queue: whoever shows it may change the window's layout.
void TTextView::ReportReadError() {
    if (FErrorReported || FRows.ReadError().isEmpty()) return;
    FErrorReported = true;
    QMetaObject::invokeMethod(
        this, [this, message = FRows.ReadError()] { emit ReadFailed(message); }, Qt::QueuedConnection);
}

int TTextView::VisibleRows() const { return std::max(1, viewport()->height() / FLineHeight); }

// Row width from the view's width; the top row and the scroll range follow it.
void TTextView::UpdateLayout() {
    // The cells that fit between the two margins; SetWidth raises the count to at least 1.
    FRows.SetWidth(int((viewport()->width() - 2 * kMargin) / FCellWidth));
    // A new width moves row starts, so FTop is snapped back to the start of the row holding it.
    FTop = FRows.RowStartAt(FTop);
    FScrollMax = FRows.LastPageTop(VisibleRows());
    FTop = std::min(FTop, FScrollMax);
    QScrollBar* bar = verticalScrollBar();
    // Blocked signals keep scrollContentsBy from turning the shifted value back into FTop, which
    // would lose its low bits.
    const QSignalBlocker block(bar);
    bar->setRange(0, ScrollValue(FScrollMax));
    // A page in bytes is estimated as rows times cells per row. For example, 40 rows of 80 cells
    // give 3200 at shift 0.
    bar->setPageStep(std::max(1, ScrollValue(int64_t(VisibleRows()) * FRows.Width())));
    bar->setSingleStep(1);
    bar->setValue(ScrollValue(FTop));
}

int64_t TTextView::StepRows(int64_t row, int count) const {
    // Stepping forward stops at FScrollMax, so the last page is never scrolled past.
    for (; count > 0 && row < FScrollMax; --count) {
        const int64_t next = FRows.NextRow(row);
        if (next < 0) break;
        row = next;
    }
    for (; count < 0; ++count) {
        const int64_t previous = FRows.PreviousRow(row);
        if (previous < 0) break;
        row = previous;
    }
    return std::min(row, FScrollMax);
}

void TTextView::ScrollToRow(int64_t row) {
    FTop = std::clamp<int64_t>(row, 0, FScrollMax);
    const QSignalBlocker block(verticalScrollBar());
    verticalScrollBar()->setValue(ScrollValue(FTop));
    viewport()->update();
}

// Arrows and page clicks on the scroll bar move by rows, not by bytes.
void TTextView::OnScrollAction(int action) {
    QScrollBar* bar = verticalScrollBar();
    int64_t row = FTop;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            row = StepRows(FTop, 1);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            row = StepRows(FTop, -1);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            row = StepRows(FTop, VisibleRows());
            break;
        case QAbstractSlider::SliderPageStepSub:
            row = StepRows(FTop, -VisibleRows());
            break;
        case QAbstractSlider::SliderToMinimum:
            row = 0;
            break;
        case QAbstractSlider::SliderToMaximum:
            row = FScrollMax;
            break;
        default:
            return;  // a drag: the new value names a byte offset
    }
    FTop = row;
    // The bar applies an action after emitting actionTriggered, taking the slider position set
    // here in place of its own byte step. FTop is set first, so scrollContentsBy finds a matching
    // value and keeps it.
    bar->setSliderPosition(ScrollValue(row));
    viewport()->update();
}

void TTextView::scrollContentsBy(int, int) {
    const int value = verticalScrollBar()->value();
    // Only a value that differs from FTop's comes from a drag. It is shifted back and snapped to
    // its row; for example, value 1000 at shift 2 gives offset 4000.
    if (value != ScrollValue(FTop))
        FTop = std::min(FRows.RowStartAt(int64_t(value) << FScrollShift), FScrollMax);
    viewport()->update();
}

void TTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateLayout();
}

void TTextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QFontMetricsF metrics(font());
    const int64_t selFrom = std::min(FAnchor, FCursor);
    const int64_t selTo = std::max(FAnchor, FCursor);
    const int width = viewport()->width();
    int64_t row = FRows.Length() > 0 ? FTop : -1;
    // Drawing up to VisibleRows inclusive also fills the partly shown row at the bottom.
    for (int i = 0; row >= 0 && i <= VisibleRows(); ++i) {
        const int top = i * FLineHeight;
        const QString text = FRows.RowText(row);
        const QPointF origin(kMargin, top + metrics.ascent());
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(origin, text);
        const int64_t next = FRows.NextRow(row);
        const int64_t rowLimit = next < 0 ? FRows.Length() : next;
        if (selFrom < selTo && selFrom < rowLimit && selTo > row) {
            // The selected part: highlight, then the same text in its colour.
            const qreal left = kMargin + FRows.CellOfOffset(row, std::max(selFrom, row)) * FCellWidth;
            // When the selection runs on past the row to another row, the band reaches the
            // viewport's edge to show that the break is selected.
            const qreal right =
                selTo >= rowLimit && next >= 0
                    ? width
                    : kMargin + FRows.CellOfOffset(row, std::min(selTo, rowLimit)) * FCellWidth;
            const QRectF band(left, top, std::max<qreal>(right - left, 1), FLineHeight);
            painter.fillRect(band, palette().color(QPalette::Highlight));
            painter.save();
            painter.setClipRect(band);
            painter.setPen(palette().color(QPalette::HighlightedText));
            painter.drawText(origin, text);
            painter.restore();
        }
        row = next;
    }
    // Reports any read error met while the rows above were read.
    ReportReadError();
}

QStringList TTextView::VisibleTexts() const {
    QStringList texts;
    int64_t row = FRows.Length() > 0 ? FTop : -1;
    // Collects only the rows shown whole, unlike paintEvent.
    for (int i = 0; row >= 0 && i < VisibleRows(); ++i) {
        texts << FRows.RowText(row);
        row = FRows.NextRow(row);
    }
    return texts;
}

void TTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        if (FAnchor != FCursor) QApplication::clipboard()->setText(SelectedText());
    } else {
        QScrollBar* bar = verticalScrollBar();
        switch (event->key()) {
            case Qt::Key_Up:
                bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
                break;
            case Qt::Key_Down:
                bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                break;
            case Qt::Key_PageUp:
                bar->triggerAction(QAbstractSlider::SliderPageStepSub);
                break;
            case Qt::Key_PageDown:
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                break;
            case Qt::Key_Home:
                bar->triggerAction(QAbstractSlider::SliderToMinimum);
                break;
            case Qt::Key_End:
                bar->triggerAction(QAbstractSlider::SliderToMaximum);
                break;
            default:
                QAbstractScrollArea::keyPressEvent(event);
                return;
        }
    }
    event->accept();
}

void TTextView::wheelEvent(QWheelEvent* event) {
    // Wheel deltas smaller than a notch add up here. For example, two deltas of 60 make one notch.
    // A positive y scrolls toward the start, hence -notches.
    FWheelRemainder += event->angleDelta().y();
    const int notches = FWheelRemainder / kWheelNotch;
    FWheelRemainder -= notches * kWheelNotch;
    if (notches != 0) ScrollToRow(StepRows(FTop, -notches * QApplication::wheelScrollLines()));
    event->accept();
}

int64_t TTextView::OffsetAt(const QPoint& point) const {
    if (FRows.Length() == 0) return 0;
    int64_t row = FTop;
    // Walks down one row for each row height from FTop; running past the last row gives the text's
    // end.
    for (int i = point.y() / FLineHeight; i > 0; --i) {
        const int64_t next = FRows.NextRow(row);
        if (next < 0) return FRows.Length();
        row = next;
    }
    // A point above the viewport gives the row above the top row, for selecting upward by
    // dragging.
    if (point.y() < 0) row = StepRows(row, -1);
    // Rounded to the nearest cell edge, so a click on the right half of a character puts the
    // cursor after it.
    const int cell = std::max(0, int(std::lround((point.x() - kMargin) / FCellWidth)));
    return FRows.OffsetAtCell(row, cell);
}

void TTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    FCursor = OffsetAt(event->position().toPoint());
    // With Shift held, the anchor stays and the selection is extended.
    if (!(event->modifiers() & Qt::ShiftModifier)) FAnchor = FCursor;
    viewport()->update();
}

void TTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint point = event->position().toPoint();
    // Dragging past the top or bottom edge scrolls a row.
    if (point.y() < 0) ScrollToRow(StepRows(FTop, -1));
    if (point.y() >= viewport()->height()) ScrollToRow(StepRows(FTop, 1));
    FCursor = OffsetAt(point);
    viewport()->update();
}

void TTextView::SelectAll() {
    FAnchor = 0;
    FCursor = FRows.Length();
    viewport()->update();
}

QString TTextView::SelectedText() const {
    // TextBetween turns CR LF and lone CR into '\n' for the clipboard.
    return FRows.TextBetween(std::min(FAnchor, FCursor), std::max(FAnchor, FCursor));
}
