/*
 * Builds the file-list thumbnails. MakeThumbnail picks a decoder by the name's extension, compared
 * without regard to case by EndsWithNoCase. It scales the decoded picture down to fit a square of
 * `edge` pixels and paints it centred on a transparent square of that size. A decoder that throws,
 * or one that returns a null image, gives a null thumbnail.
 */
#include "viewers/Thumbnail.h"

#include "viewers/RawTexture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

#include <cctype>

namespace {

// Only the name's characters are lowered, so `suffix` must be passed in lower case.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
    return true;
}

// fromRawData wraps the bytes without copying them, so `data` must stay valid until read()
// returns.
QImage DecodeBitmap(const uint8_t* data, uint32_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QImageReader reader(&stream, "bmp");
    return reader.read();
}

}  // namespace

bool IsPictureName(std::string_view name) {
    return EndsWithNoCase(name, ".bmp") || EndsWithNoCase(name, ".raw");
}

QImage MakeThumbnail(std::string_view name, const uint8_t* data, uint32_t size, int edge) {
    QImage picture;
    try {
        // A name that is neither ".raw" nor ".bmp" leaves `picture` null, so the call returns a
        // null image.
        if (EndsWithNoCase(name, ".raw"))
            picture = DecodeRawTexture(data, size);
        else if (EndsWithNoCase(name, ".bmp"))
            picture = DecodeBitmap(data, size);
    } catch (const std::exception&) {
        return {};
    }
    if (picture.isNull()) return {};
    // Only a picture larger than the square is scaled. For example, 200x100 with edge 64 becomes
    // 64x32 and is drawn at x 0, y 16.
    if (picture.width() > edge || picture.height() > edge)
        picture = picture.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QImage cell(edge, edge, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    QPainter painter(&cell);
    painter.drawImage((edge - picture.width()) / 2, (edge - picture.height()) / 2, picture);
    painter.end();
    return cell;
}
