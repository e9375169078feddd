/*
 * Returns the desktop's fixed-pitch font with monospace hints, optionally set to a pixel size.
 */
#include "viewers/FixedFont.h"

#include <QFontDatabase>

QFont FixedPitchFont(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    return font;
}
