/*
 * Builds the status bar's extraction panel: a bar on a 0 to 1000 scale, an eliding counts label
 * and a Cancel button. Start resets and shows it, Update sets the bar and the text from a
 * TExtractProgress through ProgressPerMille and ProgressText, and Finish hides it. PaintNow forces
 * layout and a repaint where no event loop runs. The panel's sizeHint counts the bar at its whole
 * BarWidth, though the bar itself asks for a quarter, so the panel asks for the full bar yet can
 * shrink it.
 */
#include "ui/shared/ExtractProgress.h"

#include "ui/shared/ElidingLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

namespace {
constexpr int BarWidth = 220;

// A quarter of BarWidth at least; the panel asks for room for the whole
// BarWidth, and in a narrower panel the bar gives way before the counts.
class TProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    // A quarter of BarWidth, 55 pixels, is both the wanted and the least width; the Expanding
    // policy and the maximum width let it grow to 220.
    QSize sizeHint() const override { return {BarWidth / 4, QProgressBar::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

double Fraction(uint64_t done, uint64_t total) {
    // Nothing to do counts as done, and done beyond the total is capped at 1.
    return total == 0 ? 1.0 : std::min(1.0, double(done) / double(total));
}
}  // namespace

int ProgressPerMille(const TExtractProgress& progress) {
    if (progress.EntriesTotal == 0 && progress.BytesTotal == 0) return 1000;
    const double entries = Fraction(progress.EntriesDone, progress.EntriesTotal);
    const double bytes = Fraction(progress.BytesDone, progress.BytesTotal);
    // Each fraction weighs half: 3 of 10 entries and 1 of 4 bytes give (0.3 + 0.25) × 500 = 275.
    return static_cast<int>((entries + bytes) * 500.0);
}

QString ProgressText(const TExtractProgress& progress) {
    const QLocale locale;
    return QStringLiteral("%1 of %2 files, %3 of %4")
        .arg(progress.EntriesDone)
        .arg(progress.EntriesTotal)
        .arg(locale.formattedDataSize(qint64(progress.BytesDone)),
             locale.formattedDataSize(qint64(progress.BytesTotal)));
}

TExtractProgressPanel::TExtractProgressPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlExtractProgress");
    FBar = new TProgressBar(this);
    FBar->setObjectName("pgbExtract");
    FBar->setRange(0, 1000);
    FBar->setMaximumWidth(BarWidth);
    FBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FBar->setTextVisible(false);
    FCounts = new TElidingLabel(this);
    FCounts->setObjectName("lblExtractProgress");
    FCancel = new QPushButton("Cancel", this);
    FCancel->setObjectName("btnCancelExtract");
    FCancel->setAutoDefault(false);
    FCancel->setFocusPolicy(Qt::NoFocus);
    // Cancel disables itself on the first click, so cancelRequested goes out once until Start
    // enables it again.
    connect(FCancel, &QPushButton::clicked, this, [this] {
        FCancel->setEnabled(false);
        emit cancelRequested();
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(FBar);
    layout->addWidget(FCounts);
    layout->addWidget(FCancel);
    hide();
}

QSize TExtractProgressPanel::sizeHint() const {
    const QSize laidOut = QWidget::sizeHint();
    // The laid-out width counts the bar at its 55-pixel hint; adding BarWidth less that hint asks
    // for the full 220.
    return {laidOut.width() + BarWidth - FBar->sizeHint().width(), laidOut.height()};
}

void TExtractProgressPanel::Start() {
    FCancel->setEnabled(true);
    FBar->setValue(0);
    FCounts->clear();
    FCounts->SetReservedWidth(0);
    show();
}

void TExtractProgressPanel::Update(const TExtractProgress& progress) {
    FBar->setValue(ProgressPerMille(progress));
    const QString text = ProgressText(progress);
    FCounts->setText(text);
    FCounts->setToolTip(text);
    // Asks for the width of the text with everything done, with room for the
    // done counts' own units, and never less during a run: the panel does not
    // jump as the text grows.
    TExtractProgress widest = progress;
    widest.EntriesDone = progress.EntriesTotal;
    widest.BytesDone = progress.BytesTotal;
    const QFontMetrics metrics(FCounts->font());
    const int width = metrics.horizontalAdvance(ProgressText(widest) + QStringLiteral("0000"));
    if (width > FCounts->sizeHint().width()) FCounts->SetReservedWidth(width);
}

void TExtractProgressPanel::Finish() { hide(); }

void TExtractProgressPanel::PaintNow() {
    // The panel's layout first, then the parent's, so the geometry is current before the
    // synchronous repaint.
    layout()->activate();
    QWidget* bar = parentWidget();
    if (!bar) return;
    if (bar->layout()) bar->layout()->activate();
    bar->repaint();
}
