/*
 * Renders the program's SVG resources into icons: list pictures at 16 and 32 pixels, tree node
 * icons with a separate selected picture, toolbar icons grey normally and coloured when active,
 * and the program icon in six sizes. Every render first makes sure the compiled-in resources are
 * registered, and ListIcon keeps one icon per index.
 */
#include "ui/shared/ImageLists.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures are compiled into this static library; make sure they are
// registered before the first lookup.
static void EnsurePictures() {
    // The lambda runs only on the first call, through the static's one-time initialisation.
    static const bool registered = [] {
        Q_INIT_RESOURCE(pellory2);
        return true;
    }();
    (void)registered;
}

namespace {

// Renders an SVG resource at an exact pixel size (at the device pixel ratio
// of the screen, so the pictures stay sharp on high-density displays).
QPixmap RenderSvg(const QString& resource, int size, qreal ratio = 1.0) {
    EnsurePictures();
    QSvgRenderer renderer(resource);
    // The image is size × ratio pixels; setting the ratio on the pixmap afterwards makes it report
    // size logical pixels, so 16 at ratio 2 is a 32-pixel image.
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap Greyed(const QPixmap& source) {
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Lighten a little so the coloured hover picture stands out.
            const int light = grey + (255 - grey) / 5;
            line[x] = qRgba(light, light, light, qAlpha(line[x]));
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

QIcon ListPicture(int index, QIcon::Mode mode, QIcon icon = QIcon()) {
    if (index < 0 || index >= ListIconIndex::Count) index = ListIconIndex::Document;
    const QString name = QString::fromLatin1(ListPictures[index].File);
    icon.addPixmap(RenderSvg(":/icons/list16/" + name + ".svg", 16), mode);
    icon.addPixmap(RenderSvg(":/icons/list32/" + name + ".svg", 32), mode);
    return icon;
}

}  // namespace

QIcon ListIcon(int index) {
    static QHash<int, QIcon> cache;
    if (index < 0 || index >= ListIconIndex::Count) index = ListIconIndex::Document;
    auto it = cache.find(index);
    // A miss renders and stores the icon; later calls for the same index return the stored one.
    if (it == cache.end()) it = cache.insert(index, ListPicture(index, QIcon::Normal));
    return *it;
}

QIcon NodeIcon(int index, int selectedIndex) {
    QIcon icon = ListPicture(index, QIcon::Normal);
    // Both modes go into one QIcon: the Selected pixmaps are added to the one holding the Normal
    // ones.
    return ListPicture(selectedIndex, QIcon::Selected, icon);
}

QIcon ToolbarIcon(const QString& name) {
    const QPixmap colour = RenderSvg(":/icons/toolbar/" + name + ".svg", 24);
    QIcon icon;
    icon.addPixmap(Greyed(colour), QIcon::Normal);
    icon.addPixmap(colour, QIcon::Active);
    return icon;
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(RenderSvg(":/icons/pellory2.svg", size));
    return icon;
}

QIcon HidePaneIcon() { return QIcon(RenderSvg(":/icons/hide_pane.svg", 12)); }
