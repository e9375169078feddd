/*
 * Picks the MIME type Open With describes a file by and walks a list of types, asking a possibly
 * asynchronous lookup for each type's default application until one has one.
 */
#include "app/openwith/DefaultApplication.h"

#include "app/formats/DesktopRegistration.h"
#include "app/pictures/RawTextureDecode.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {
const QByteArray TextureSignature(kRawTextureSignature);

// Only a ".raw" suffix, in any case, is opened. A file that cannot be opened, or is shorter than
// the signature, is not a texture.
bool IsTexture(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("raw"), Qt::CaseInsensitive) != 0) return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(TextureSignature.size()) == TextureSignature;
}
}  // namespace

QString OpenWithMimeType(const QString& path, const QMimeDatabase& database) {
    if (IsTexture(path)) return QString::fromLatin1(TextureMimeType);
    return database.mimeTypeForFile(path).name();
}

// An unknown type yields a list holding only itself.
QStringList TypesToAsk(const QString& mimeType, const QMimeDatabase& database) {
    QStringList types{mimeType};
    const QMimeType known = database.mimeTypeForName(mimeType);
    if (!known.isValid()) return types;
    for (const QString& parent : known.allAncestors())
        if (!types.contains(parent)) types << parent;
    return types;
}

// The next type is tried from inside the answer callback, so the lookup may answer later. Each
// step carries the remaining types by value.
void FindDefaultApplication(const QStringList& types, const TDefaultAppLookup& lookup,
                            const TDefaultAppFound& done) {
    if (types.isEmpty()) {
        done(QString(), QString());
        return;
    }
    const QString type = types.first();
    const QStringList rest = types.mid(1);
    lookup(type, [type, rest, lookup, done](const QString& desktopId) {
        if (!desktopId.isEmpty())
            done(type, desktopId);
        else
            FindDefaultApplication(rest, lookup, done);
    });
}
