// The one fixed-pitch font the windows use for hex, text and CRC columns.
#pragma once

#include <QFont>

// The desktop's fixed-pitch font, with the hints that make the font matcher
// pick an equal-width face when the desktop names none; `pixelSize` > 0 sets
// its size in pixels, otherwise the desktop's size stays.
QFont FixedPitchFont(int pixelSize = 0);
