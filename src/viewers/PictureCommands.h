// The image window's commands as plain logic: zoom steps, the caption with
// the zoom, and the name and format a picture is saved under.
#pragma once

#include <QString>

// Zoom levels in percent, 100 the natural size.
constexpr int kZoomSteps[] = {10, 25, 33, 50, 67, 100, 150, 200, 300, 400, 600, 800, 1200, 1600};

// The step after `percent`, or the last one.
int ZoomIn(int percent);
// The step before `percent`, or the first one.
int ZoomOut(int percent);

// "wall.raw - Image Viewer", with " (200%)" added when not at 100 %.
QString PictureCaption(const QString& name, int percent);

// The entry's name without its folder, its extension replaced by ".png".
QString ProposedPictureName(const QString& entryName);

// Where and how a picture chosen as `path` is written: BMP for a ".bmp"
// name, PNG otherwise; a name without ".png" or ".bmp" gets ".png" added.
struct TPictureTarget {
    QString Path;
    const char* Format;
};
TPictureTarget PictureTarget(const QString& path);
