/*
 * Shared set-up for the viewer windows: delete on close without keeping the program alive,
 * placement over the visible main window, and a fixed-pitch font sized to a cell height.
 */
#include "viewers/ViewerWindow.h"

#include "viewers/FixedFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QWidget>

void PrepareViewerWindow(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
}

void CenterOverMainWindow(QWidget* window) {
    QWidget* owner = nullptr;
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        // The owner is the first visible top-level QMainWindow other than `window` itself. With
        // none, `window` keeps its position.
        if (candidate != window && candidate->isVisible() && qobject_cast<QMainWindow*>(candidate)) {
            owner = candidate;
            break;
        }
    }
    if (!owner) return;
    const QRect area = owner->frameGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

QFont FixedFontForCell(int cellHeight) {
    QFont font = FixedPitchFont();
    // Steps the pixel size down from cellHeight until the line height fits. The loop stops at 5
    // pixels, so for a very small cell the font is left at 5 pixels even if it is still too tall.
    for (int pixels = cellHeight; pixels > 4; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= cellHeight) break;
    }
    return font;
}
