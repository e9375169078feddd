// The folder preferences kept in the "Folders" section: where the open and
// extract dialogs start, whether each follows the last folder used, and
// whether extraction writes textures as PNG files.
#pragma once

#include <QString>

#include <functional>

class TSettingsFile;

struct TFolderOptions {
    QString OpenFolder;
    bool OpenLast = true;
    QString ExtractFolder;
    bool ExtractLast = true;
    bool ExtractTexturesAsPng = false;

    // Reads the keys; the folders default to `defaultFolder`.
    void Load(const TSettingsFile& settings, const QString& defaultFolder);
    // Writes the keys; raises "Unable to write to <path>" on failure.
    void Save(TSettingsFile& settings) const;

    const QString& GetOpenFolder() const { return OpenFolder; }
    // Takes `folder` as the new start folder when OpenLast is set.
    void RememberOpenFolder(const QString& folder);
    const QString& GetExtractFolder() const { return ExtractFolder; }
    void RememberExtractFolder(const QString& folder);
};

// The folder the Extract dialog proposes for the remembered 'Extract To'
// folder: the nearest folder of its path that exists, or `home` when that
// would be the file system's root, the program's folder `appFolder` (the
// first run's default; a system folder once installed) or nothing at all.
QString ProposedExtractFolder(const QString& remembered, const QString& appFolder, const QString& home,
                              const std::function<bool(const QString&)>& isFolder);
QString ProposedExtractFolder(const QString& remembered, const QString& appFolder, const QString& home);
