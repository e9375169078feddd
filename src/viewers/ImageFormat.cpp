#include "viewers/ImageFormat.h"

#include "app/formats/NameDecoding.h"
#include "viewers/ImageFormatForm.h"
#include "viewers/RawTexture.h"
#include "viewers/ViewerWindow.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

// Opens an image window on `picture`; the window owns itself from then on.
void ShowPicture(QImage picture, const std::string& name) {
    auto* window = new TForm1;
    PrepareViewerWindow(window);
    window->SetPicture(std::move(picture), DecodeArchiveText(name));
    CenterOverMainWindow(window);
    window->show();
}

}  // namespace

// A bitmap the reader rejects answers false, so the entry falls through to the
// text or hex viewer like a bad texture does.
bool TBitmapFormat::View(const std::string& name, TDataBuffer& data) {
    // Read-only stream over the buffer, which stays ours until the picture is built.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data.Data.get()), qsizetype(data.Size));
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QImageReader reader(&stream, "bmp");
    QImage picture = reader.read();
    stream.close();
    if (picture.isNull()) {
        FWhyNotShown = reader.errorString().toStdString();
        return false;
    }
    ShowPicture(std::move(picture), name);
    data = TDataBuffer();
    return true;
}

// Every failure of the texture checks answers false and leaves the buffer alone.
bool TRawFormat::View(const std::string& name, TDataBuffer& data) {
    QImage picture;
    try {
        picture = TakeRawTexture(data);
    } catch (const std::exception& error) {
        FWhyNotShown = error.what();
        return false;
    } catch (...) {
        FWhyNotShown.clear();
        return false;
    }
    ShowPicture(std::move(picture), name);
    return true;
}
