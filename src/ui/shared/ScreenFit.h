// Keeping a window on its screen: its size no larger than the screen's free
// area (the part panels leave) and its frame inside that area.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The client geometry for a window that wants `client`, whose frame (title
// bar and borders) adds `frame` around it, on a screen whose free area is
// `available`: shrunk to fit with its frame, then moved as little as needed
// to bring the frame inside the area.
QRect FitWindowToScreen(const QRect& client, const QMargins& frame, const QRect& available);

// The client geometry of `size` with its frame centred on `available`,
// fitted as above.
QRect CentreWindowOnScreen(const QSize& size, const QMargins& frame, const QRect& available);

// Sizes `window` to `size` centred on its screen, fitted to the free area
// with the frame the window manager is expected to add; once the window is
// shown and its real frame is known, fits it again if it does not fit.
void PlaceOnScreen(QWidget* window, const QSize& size);
