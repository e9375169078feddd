/*
 * Reads and writes collection files. Writing encodes each path in the local file-name encoding,
 * ends it with CR LF and saves through a QSaveFile. Reading splits the text on LF, strips CRs and
 * decodes each line, then hands existing files to the caller. A set of file keys marks the
 * collections being read, so one reached again during its own read is skipped.
 */
#include "app/browse/Collection.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

// The message is the text, the quoted file name and the reason, as in Cannot open file "a.plc".
// followed by the system's reason.
std::runtime_error FileError(const char* what, const QString& fileName, const QString& reason) {
    return std::runtime_error(
        QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), fileName, reason).toStdString());
}

// The same file however its path is written; the text itself when it does
// not resolve.
QString FileKey(const QString& fileName) {
    // canonicalFilePath is empty for a path that does not resolve; the absolute path is then the
    // key, so "./a.plc" and "a.plc" still match.
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(fileName).absoluteFilePath() : canonical;
}

// Removes the key again however the read ends.
class TReadingMark {
public:
    // The key goes in with the constructor and out with the destructor, so a raise while opening
    // or reading still clears it.
    TReadingMark(QSet<QString>& set, const QString& key) : FSet(set), FKey(key) { FSet.insert(FKey); }
    ~TReadingMark() { FSet.remove(FKey); }
    TReadingMark(const TReadingMark&) = delete;
    TReadingMark& operator=(const TReadingMark&) = delete;

private:
    QSet<QString>& FSet;
    QString FKey;
};

}  // namespace

bool IsCollectionFile(const QString& path) {
    return path.endsWith(QLatin1String(".plc"), Qt::CaseInsensitive);
}

QByteArray CollectionText(const QStringList& paths) {
    QByteArray text;
    for (const QString& path : paths) text += QFile::encodeName(path) + "\r\n";
    return text;
}

void WriteCollection(const QString& fileName, const QStringList& paths) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) throw FileError("Cannot create file", fileName, file.errorString());
    const QByteArray text = CollectionText(paths);
    // A short write or a failed commit raises, as does a failed open above.
    if (file.write(text) != text.size() || !file.commit())
        throw FileError("Cannot write file", fileName, file.errorString());
}

QStringList CollectionLines(const QByteArray& text) {
    QStringList lines;
    qsizetype start = 0;
    // Example: "a\r\nb\n\nc" gives "a", "b", "" and "c". A final LF adds no empty line, because
    // start then equals the size and the loop ends.
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        // A CR before the LF ends the line; any other CR is dropped as well.
        QByteArray line = text.mid(start, end - start);
        line.replace('\r', QByteArray());
        lines << QFile::decodeName(line);
        start = end + 1;
    }
    return lines;
}

bool TCollectionReader::Read(const QString& fileName, const TOpenOne& openOne) {
    const QString key = FileKey(fileName);
    // Returning here, before the file is opened, ends loops such as A listing B and B listing A.
    if (FReading.contains(key)) return false;
    TReadingMark mark(FReading, key);

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw FileError("Cannot open file", fileName, file.errorString());
    const QByteArray text = file.readAll();
    // The device's error is checked after readAll, so a failed read raises instead of passing on
    // partial text.
    if (file.error() != QFileDevice::NoError)
        throw FileError("Cannot read file", fileName, file.errorString());
    file.close();

    for (const QString& line : CollectionLines(text)) {
        // Folders are skipped too, since isFile is false for them.
        if (line.isEmpty() || !QFileInfo(line).isFile()) continue;
        try {
            openOne(line);
        } catch (...) {
            // A line that fails is skipped without a message.
        }
    }
    // True even when every line was skipped or failed to open.
    return true;
}
