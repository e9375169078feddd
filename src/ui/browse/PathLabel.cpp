/*
 * Paints one line of path text at whatever width layout gives it. setText keeps the whole path as
 * the text and the tool tip. Painting and ShownText pass the current contents width to
 * ElidePathLabel, so resizing only changes what is painted.
 */
#include "ui/browse/PathLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

QString ElidePathLabel(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) return path;
    const QChar separator = QLatin1Char('\\');
    const bool trailing = path.endsWith(separator);
    QStringList parts = path.split(separator);
    if (trailing) parts.removeLast();
    // Drop folders after the archive name, first ones first, keeping the last.
    const QString ellipsis(QChar(0x2026));
    // Example: "v.kvres\A\B\C\" gives the parts [v.kvres, A, B, C] with the trailing separator
    // noted. keep=2 tries "v.kvres\…\B\C\", then keep=1 tries "v.kvres\…\C\". With fewer than
    // three parts the loop does not run.
    for (qsizetype keep = parts.size() - 2; keep >= 1; --keep) {
        QStringList shown{parts.first(), ellipsis};
        shown += parts.mid(parts.size() - keep);
        QString candidate = shown.join(separator);
        if (trailing) candidate += separator;
        if (metrics.horizontalAdvance(candidate) <= width) return candidate;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

TPathLabel::TPathLabel(QWidget* parent) : QWidget(parent) {
    // An Ignored horizontal policy means the label's size hint never widens the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TPathLabel::setText(const QString& text) {
    FText = text;
    setToolTip(text);
    update();
}

QString TPathLabel::ShownText() const { return ElidePathLabel(FText, fontMetrics(), contentsRect().width()); }

QSize TPathLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(FText), fontMetrics().height()};
}

// Any width will do: the text is elided to it.
QSize TPathLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void TPathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, ShownText());
}
