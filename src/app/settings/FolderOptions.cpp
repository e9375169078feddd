/*
 * Loads and saves the folder preferences as keys of one section, and updates the remembered
 * folders only while their "follow the last folder" flag is set. ProposedExtractFolder climbs the
 * remembered path until it reaches a folder that exists. It takes the existence test as an
 * argument, so it can run without a disk.
 */
#include "app/settings/FolderOptions.h"

#include "app/settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString Section = QStringLiteral("Folders");
}

void TFolderOptions::Load(const TSettingsFile& settings, const QString& defaultFolder) {
    OpenFolder = settings.ReadString(Section, "Open", defaultFolder);
    OpenLast = settings.ReadBool(Section, "OpenLast", true);
    ExtractFolder = settings.ReadString(Section, "Extract", defaultFolder);
    ExtractLast = settings.ReadBool(Section, "ExtractLast", true);
    ExtractTexturesAsPng = settings.ReadBool(Section, "ExtractTexturesAsPng", false);
}

void TFolderOptions::Save(TSettingsFile& settings) const {
    settings.WriteString(Section, "Open", OpenFolder);
    settings.WriteBool(Section, "OpenLast", OpenLast);
    settings.WriteString(Section, "Extract", ExtractFolder);
    settings.WriteBool(Section, "ExtractLast", ExtractLast);
    settings.WriteBool(Section, "ExtractTexturesAsPng", ExtractTexturesAsPng);
}

void TFolderOptions::RememberOpenFolder(const QString& folder) {
    // With OpenLast off, the folder stays as loaded, and Save writes that folder back unchanged.
    if (OpenLast) OpenFolder = folder;
}

void TFolderOptions::RememberExtractFolder(const QString& folder) {
    if (ExtractLast) ExtractFolder = folder;
}

QString ProposedExtractFolder(const QString& remembered, const QString& appFolder, const QString& home,
                              const std::function<bool(const QString&)>& isFolder) {
    // A relative path has no fixed place, so it goes straight to `home`, as an empty one does.
    if (remembered.isEmpty() || QDir::isRelativePath(remembered)) return home;
    QString folder = QDir::cleanPath(remembered);
    // Example: with only "/data" existing, "/data/old/x" climbs to "/data/old" and then "/data".
    while (!isFolder(folder)) {
        const QString parent = QFileInfo(folder).path();
        // QFileInfo("/").path() is "/" itself, so the climb stops at the root.
        if (parent == folder) return home;
        folder = parent;
    }
    // The program's folder is cleaned too, so the trailing '/' from GetAppFolder still compares
    // equal.
    if (QDir(folder).isRoot() || folder == QDir::cleanPath(appFolder)) return home;
    return folder;
}

QString ProposedExtractFolder(const QString& remembered, const QString& appFolder, const QString& home) {
    // The default test asks the real file system.
    return ProposedExtractFolder(remembered, appFolder, home,
                                 [](const QString& path) { return QFileInfo(path).isDir(); });
}
