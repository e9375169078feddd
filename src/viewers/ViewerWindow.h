// Shared set-up of the modeless viewer windows.
#pragma once

#include <QFont>
#include <QSize>

class QWidget;

// Makes `window` a top-level viewer: destroyed when closed and not keeping
// the program alive once the main window has closed.
void PrepareViewerWindow(QWidget* window);

// Moves `window` so that it is centred over the program's main window, when
// one is shown.
void CenterOverMainWindow(QWidget* window);

// A fixed-pitch font whose line height is at most `cellHeight` pixels.
QFont FixedFontForCell(int cellHeight);

// The window sizes the viewers are given are outer sizes, frame included, on
// a desktop whose frame has 4-pixel borders and a 19-pixel caption; Qt sizes
// the inside, so they are taken down by that frame.
constexpr int kFrameBorder = 4;
constexpr int kFrameCaption = 19;
constexpr QSize InsideOfFrame(QSize outer) {
    return {outer.width() - 2 * kFrameBorder, outer.height() - 2 * kFrameBorder - kFrameCaption};
}
