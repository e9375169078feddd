// When a move of the pointer with a button down becomes a drag, for the
// file list's views and for drag-out alike.
#pragma once

#include <QPoint>

#include <cstdlib>

// A move of 10 pixels or more along either axis starts a drag.
constexpr int DragThreshold = 10;
inline bool DragThresholdPassed(const QPoint& pressedAt, const QPoint& now) {
    return std::abs(now.x() - pressedAt.x()) >= DragThreshold ||
           std::abs(now.y() - pressedAt.y()) >= DragThreshold;
}
