#include "viewers/FormTextViewer.h"

#include "viewers/TextView.h"
#include "viewers/ViewerWindow.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <cstring>

namespace {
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
    layout->addWidget(memoMain);
    resize(InsideOfFrame(kOuterSize));
}

void TfrmViewerText::LoadData(TDataBuffer data) { memoMain->SetText(std::move(data)); }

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
