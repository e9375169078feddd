/*
 * Owns the open archives in opening order, each with its path as given and a file key for
 * recognising the same file. Find compares keys, IndexOf compares reader pointers, and
 * NodePosition maps positions onto the tree's reversed order.
 */
#include "app/browse/OpenArchives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The canonical path of an existing file, else its cleaned absolute path.
QString FileKeyOf(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // For a missing file the cleaned absolute path serves, so "dir/../a.x" and "a.x" still match.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
}  // namespace

std::unique_ptr<TVornFile> OpenVornFile(const QString& path) {
    // encodeName converts to the platform's file-name encoding before the reader opens it.
    return TVornFile::Open(QFile::encodeName(path).toStdString());
}

int TOpenArchives::IndexOf(const TVornFile* vorn) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].Vorn.get() == vorn) return i;
    return -1;
}

int TOpenArchives::Find(const QString& path) const {
    const QString key = FileKeyOf(path);
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].FileKey == key) return i;
    return -1;
}

int TOpenArchives::Add(std::unique_ptr<TVornFile> vorn, const QString& path) {
    // No search for the same file happens here; the key is computed once, at adding.
    FItems.push_back(TItem{std::move(vorn), path, FileKeyOf(path)});
    return Count() - 1;
}

// Later archives shift down one position, which also shifts the node positions of those opened
// earlier.
void TOpenArchives::Remove(int index) { FItems.erase(FItems.begin() + index); }
