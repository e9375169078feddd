/*
 * Decodes a picture entry by its kind: a texture through DecodeRawTexture, anything else as BMP
 * through QImageReader. The picture is shrunk to fit a square of `edge` pixels and centred on a
 * transparent cell. A name that is not a picture, an exception or a failed decode each give a null
 * image, which the caller counts as failed.
 */
#include "ui/pictures/ThumbnailMaker.h"

#include "app/pictures/PictureTypes.h"
#include "viewers/RawTexture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

namespace {

QImage DecodeBitmap(const uint8_t* data, uint32_t size) {
    // fromRawData wraps `data` without copying it; the bytes only need to live until read()
    // returns here.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QImageReader reader(&stream, "bmp");
    return reader.read();
}

}  // namespace

QImage MakeThumbnail(std::string_view name, const uint8_t* data, uint32_t size, int edge) {
    QImage picture;
    try {
        // The IsPictureName check guards the PictureTypeOfName dereference below.
        if (!IsPictureName(name)) return {};
        if (PictureTypeOfName(name)->Kind == TPictureKind::Texture)
            picture = DecodeRawTexture(data, size);
        else
            picture = DecodeBitmap(data, size);
    } catch (const std::exception&) {
        return {};
    }
    if (picture.isNull()) return {};
    // For example, with edge 64 a 400×200 picture becomes 64×32 and is drawn at (0,16). A 30×20
    // picture is not scaled and is drawn at (17,22).
    if (picture.width() > edge || picture.height() > edge)
        picture = picture.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QImage cell(edge, edge, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    painter.drawImage((edge - picture.width()) / 2, (edge - picture.height()) / 2, picture);
    painter.end();
    return cell;
}
