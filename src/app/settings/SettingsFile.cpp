/*
 * Chooses where the INI file lives and reads and writes it through QSettings.
 * ChooseSettingsFilePath gathers facts about the program's folder and passes them to
 * SettingsBesideProgram, so the decision can be tested without a disk. TSettingsFile reads values
 * with defaults and writes each key at once through Flush, which creates the folder, syncs, and
 * turns a QSettings error into std::runtime_error.
 */
#include "app/settings/SettingsFile.h"

#include "app/settings/GenFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
const char* const SettingsFileBaseName = "Pellory2.ini";

// QSettings keys such as "Folders/Open" are key Open of the [Folders] section.
QString KeyPath(const QString& section, const QString& key) { return section + '/' + key; }
}  // namespace

bool SettingsBesideProgram(const TSettingsPlaceFacts& facts) {
    // Tested before the file's existence, so an installed copy run as root skips even a writable
    // file beside it.
    if (facts.Installed && facts.Root) return false;
    if (facts.FileExists) return facts.FileWritable;
    // A new file goes beside the program only for a portable copy in a folder this user can write.
    return !facts.Installed && facts.FolderWritable;
}

QString ChooseSettingsFilePath(const QString& appFolder, const QString& configFolder) {
    const QString besideProgram = QDir(appFolder).filePath(SettingsFileBaseName);
    const QFileInfo file(besideProgram);
    const QFileInfo folder(appFolder);
    TSettingsPlaceFacts facts;
    facts.FileExists = file.exists();
    // A folder with the file's name counts as existing but not writable, which sends the settings
    // to the config folder.
    facts.FileWritable = facts.FileExists && file.isFile() && file.isWritable();
    facts.FolderWritable = folder.isDir() && folder.isWritable();
    facts.Installed = QFileInfo::exists(QDir(appFolder).filePath(InstalledMarkerName));
#ifdef Q_OS_UNIX
    // On other systems Root stays false.
    facts.Root = geteuid() == 0;
#endif
    return SettingsBesideProgram(facts) ? besideProgram : QDir(configFolder).filePath(SettingsFileBaseName);
}

QString SettingsFilePath() {
    return ChooseSettingsFilePath(GetAppFolder(),
                                  QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

TSettingsFile::TSettingsFile(const QString& fileName)
    : FFileName(fileName), FSettings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

TSettingsFile::~TSettingsFile() = default;

QString TSettingsFile::ReadString(const QString& section, const QString& key,
                                  const QString& defaultValue) const {
    const QVariant value = FSettings->value(KeyPath(section, key));
    // Only a missing key gives the default; a key present but empty reads as empty.
    if (!value.isValid()) return defaultValue;
    // An unquoted comma makes the INI reader split the value into a list.
    QString text =
        value.userType() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
    // Keeps the first 2047 characters.
    text.truncate(MaxValueLength);
    return text;
}

bool TSettingsFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    bool isNumber = false;
    // " 1 " and "2" read as true, "0" as false, and "yes" as the default.
    const int number = ReadString(section, key, QString()).trimmed().toInt(&isNumber);
    return isNumber ? number != 0 : defaultValue;
}

void TSettingsFile::WriteString(const QString& section, const QString& key, const QString& value) {
    FSettings->setValue(KeyPath(section, key), value);
    Flush();
}

void TSettingsFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettingsFile::EraseSection(const QString& section) {
    FSettings->remove(section);
    Flush();
}

void TSettingsFile::Flush() {
    // Creates the config folder on the first write.
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    FSettings->sync();
    // Any error left by sync is raised with the file's path.
    if (FSettings->status() != QSettings::NoError)
        throw std::runtime_error("Unable to write to " + FFileName.toStdString());
}
