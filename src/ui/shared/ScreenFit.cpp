#include "ui/shared/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

QRect FitWindowToScreen(const QRect& client, const QMargins& frame, const QRect& available) {
    const QRect room = available.marginsRemoved(frame);
    QRect fitted(client.topLeft(), client.size().boundedTo(room.size()).expandedTo(QSize(1, 1)));
    // The client's top left may lie from room.topLeft() to where its right
    // and bottom edges meet the room's.
    const int x =
        std::clamp(fitted.left(), room.left(), std::max(room.left(), room.right() + 1 - fitted.width()));
    const int y =
        std::clamp(fitted.top(), room.top(), std::max(room.top(), room.bottom() + 1 - fitted.height()));
    fitted.moveTopLeft(QPoint(x, y));
    return fitted;
}

QRect CentreWindowOnScreen(const QSize& size, const QMargins& frame, const QRect& available) {
    const QRect room = available.marginsRemoved(frame);
    QRect client(QPoint(), size);
    client.moveCenter(room.center());
    return FitWindowToScreen(client, frame, available);
}

namespace {

// The frame a window manager typically adds, until the real one is known.
QMargins ExpectedFrame(const QWidget* window) {
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = 4;
    return {border, std::max(title, 20) + border, border, border};
}

QMargins FrameOf(const QWidget* window) {
    const QRect frame = window->frameGeometry(), client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// Places `client` with its frame: move() places the frame, as every window
// manager takes it.
void SetClientGeometry(QWidget* window, const QRect& client, const QMargins& frame) {
    window->resize(client.size());
    window->move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

// Once the window is shown and the window manager has framed it, fits it
// again with its real frame if it does not fit; gives up after two seconds
// (a window manager that adds no frame).
class TFrameWatcher : public QObject {
public:
    explicit TFrameWatcher(QWidget* window) : QObject(window), FWindow(window) {
        FTimer.setInterval(50);
        connect(&FTimer, &QTimer::timeout, this, &TFrameWatcher::Check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWindow && event->type() == QEvent::Show && !FTimer.isActive()) FTimer.start();
        return false;
    }

private:
    void Check() {
        const QMargins frame = FrameOf(FWindow);
        const QScreen* screen = FWindow->screen();
        if (frame.isNull() && ++FTicks < 40) return;
        FTimer.stop();
        if (screen && !screen->availableGeometry().contains(FWindow->frameGeometry()))
            SetClientGeometry(
                FWindow, FitWindowToScreen(FWindow->geometry(), frame, screen->availableGeometry()), frame);
        deleteLater();
    }

    QWidget* FWindow;
    QTimer FTimer;
    int FTicks = 0;
};

}  // namespace

void PlaceOnScreen(QWidget* window, const QSize& size) {
    const QScreen* screen = window->screen();
    if (!screen) {
        window->resize(size);
        return;
    }
    const QMargins frame = ExpectedFrame(window);
    SetClientGeometry(window, CentreWindowOnScreen(size, frame, screen->availableGeometry()), frame);
    window->installEventFilter(new TFrameWatcher(window));
}
