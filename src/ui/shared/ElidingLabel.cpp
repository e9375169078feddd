/*
 * Draws a plain one-line label cut at the right to fit its width, while its size hints ask for the
 * whole text or the reserved width and allow shrinking to one letter and an ellipsis.
 */
#include "ui/shared/ElidingLabel.h"

#include <QPainter>
#include <QStyle>

TElidingLabel::TElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TElidingLabel::SetReservedWidth(int width) {
    if (width == FReservedWidth) return;
    FReservedWidth = width;
    // The reserved width feeds sizeHint, so the layout must ask again.
    updateGeometry();
}

QString TElidingLabel::ShownText() const {
    // The contents rectangle less margin() on each side, the same area paintEvent draws into, so
    // the shown text is what is painted.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
}

QSize TElidingLabel::sizeHint() const {
    const QSize whole = QLabel::sizeHint();
    return {std::max(whole.width(), FReservedWidth), whole.height()};
}

QSize TElidingLabel::minimumSizeHint() const {
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    // Room for "M…" plus both kinds of margin: the least width at which one letter and the
    // ellipsis fit.
    const int few = fontMetrics().horizontalAdvance(QStringLiteral("M…")) + margins.left() + margins.right() +
                    2 * margin();
    return {std::min(whole.width(), few), whole.height()};
}

void TElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}
