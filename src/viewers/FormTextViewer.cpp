/*
 * Builds the text viewer window around a TTextView, with two labels under it, hidden at first, for
 * the first read error and for the decoding's progress, both fed by the view's signals. LoadData
 * wraps a buffer as a source and goes through LoadSource. LoadSource clears the old error before
 * handing the source over, so an error from the previous entry does not linger. Escape closes the
 * window whether the window itself or the text view has the focus, the latter through the event
 * filter.
 */
#include "viewers/FormTextViewer.h"

#include "viewers/ByteSource.h"
#include "viewers/SourceGrowth.h"
#include "viewers/TextView.h"
#include "viewers/ViewerWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

namespace {
// The window's size with its frame; the constructor resizes to what InsideOfFrame gives for it.
constexpr QSize kOuterSize(631, 480);
}

TfrmViewerText::TfrmViewerText(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("frmViewerText");
    memoMain = new TTextView(this);
    memoMain->setObjectName("memoMain");
    // The window sees key presses before the text box.
    memoMain->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memoMain);
    // Hidden until a read fails: the text cannot show what did not decode.
    lblError = new QLabel(this);
    lblError->setObjectName("lblError");
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("color: #b00000; padding: 2px"));
    lblError->hide();
    layout->addWidget(lblError);
    // Shown while an entry decodes on its own thread.
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    lblProgress->setStyleSheet(QStringLiteral("padding: 2px"));
    lblProgress->hide();
    layout->addWidget(lblProgress);
    connect(memoMain, &TTextView::ReadFailed, this, &TfrmViewerText::ShowError);
    connect(memoMain, &TTextView::LoadProgress, this, &TfrmViewerText::ShowProgress);
    resize(InsideOfFrame(kOuterSize));
}

void TfrmViewerText::LoadData(TDataBuffer buffer) { LoadSource(BufferSource(std::move(buffer))); }

void TfrmViewerText::LoadSource(std::shared_ptr<TByteSource> source) {
    lblError->clear();
    lblError->hide();
    memoMain->SetSource(std::move(source));
    // Set straight from the view's rows after SetSource, so the label is right before the first
    // LoadProgress signal arrives; it is shown only while the view is still loading.
    lblProgress->setText(DecodingText(memoMain->Rows().Ready(), memoMain->Rows().SourceSize()));
    lblProgress->setVisible(memoMain->Loading());
}

QString TfrmViewerText::ErrorText() const { return lblError->text(); }

QString TfrmViewerText::ProgressText() const {
    // A hidden label keeps its last text, so visibility decides what is returned.
    return lblProgress->isHidden() ? QString() : lblProgress->text();
}

void TfrmViewerText::ShowProgress(qint64 ready, qint64 size) {
    lblProgress->setText(DecodingText(ready, size));
    // Hides once everything is ready: 12 MiB of 1 GiB shows the label, 1 GiB of 1 GiB hides it.
    lblProgress->setVisible(ready < size);
}

void TfrmViewerText::ShowError(const QString& message) {
    // Only the first error is kept; later failures met while scrolling are ignored until
    // LoadSource clears the label.
    if (!lblError->text().isEmpty()) return;
    lblError->setText(message);
    lblError->show();
}

bool TfrmViewerText::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memoMain && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmViewerText::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
