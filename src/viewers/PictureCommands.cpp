/*
 * Plain functions behind the image window's commands: stepping through kZoomSteps, the caption,
 * the proposed name and the save target's path and format.
 */
#include "viewers/PictureCommands.h"

#include <algorithm>
#include <iterator>

int ZoomIn(int percent) {
    // upper_bound finds the first step above percent: 120 gives 150, 100 gives 150, 1600 stays
    // 1600.
    const auto next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), percent);
    return next == std::end(kZoomSteps) ? kZoomSteps[std::size(kZoomSteps) - 1] : *next;
}

int ZoomOut(int percent) {
    // lower_bound finds the first step not below percent, so the one before it is the largest step
    // below: 120 gives 100, 100 gives 67, 10 stays 10.
    const auto at = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), percent);
    return at == std::begin(kZoomSteps) ? kZoomSteps[0] : *std::prev(at);
}

QString PictureCaption(const QString& name, int percent) {
    QString caption = name + QStringLiteral(" - Image Viewer");
    if (percent != 100) caption += QStringLiteral(" (%1%)").arg(percent);
    return caption;
}

QString ProposedPictureName(const QString& entryName) {
    // Cuts folders at either separator; with none, lastIndexOf gives -1 and mid(0) keeps the whole
    // name.
    QString name = entryName.mid(entryName.lastIndexOf(QLatin1Char('\\')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name that starts with its only dot: "data\wall.raw" gives "wall.png", ".raw"
    // gives ".raw.png".
    if (dot > 0) name.truncate(dot);
    return name + QStringLiteral(".png");
}

TPictureTarget PictureTarget(const QString& path) {
    if (path.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive)) return {path, "bmp"};
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) return {path, "png"};
    // Any other extension is kept and ".png" added: "shot.jpg" becomes "shot.jpg.png".
    return {path + QStringLiteral(".png"), "png"};
}
