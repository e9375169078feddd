// The settings file: place, defaults, booleans, long values, write failures,
// and the folder preferences kept in it.
#include "AppTestUtil.h"

#include "app/settings/FolderOptions.h"
#include "app/settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}
// Gives an empty array when the file cannot be opened.
QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

// From the cases: a portable copy uses its own folder when the file there is writable, or when
// there is no file and the folder is writable, and always when run as root. An installed copy does
// so only when a file this user may write already exists and the user is not root.
TEST(SettingsPlace, BesideTheProgramOnlyWhereThisUserMayWriteIt) {
    const struct {
        const char* what;
        TSettingsPlaceFacts facts;
        bool beside;
    } cases[] = {
        // FileExists, FileWritable, FolderWritable, Installed, Root
        {"portable, writable folder, no file yet", {false, false, true, false, false}, true},
        {"portable, read-only folder", {false, false, false, false, false}, false},
        {"portable, file writable in a read-only folder", {true, true, false, false, false}, true},
        {"portable, file this user cannot write", {true, false, true, false, false}, false},
        {"portable, run as root", {false, false, true, false, true}, true},
        {"installed, writable folder, no file", {false, false, true, true, false}, false},
        {"installed, a file this user may write", {true, true, false, true, false}, true},
        {"installed, root's file, another user", {true, false, false, true, false}, false},
        {"installed, run as root", {false, false, true, true, true}, false},
        {"installed, run as root, file there", {true, true, true, true, true}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsBesideProgram(c.facts), c.beside) << c.what;
}

TEST(SettingsPlace, FoldersOnDisk) {
    TTempFolder temp;
    QDir(temp.Path()).mkpath("app");
    // A writable folder with no marker means a portable copy, so the file goes beside the program.
    EXPECT_EQ(ChooseSettingsFilePath(temp.Path("app"), temp.Path("config")), temp.Path("app/Pellory2.ini"));
    // A folder that cannot hold the file (a path through a regular file).
    WriteText(temp.Path("file"), "x");
    // A path through a regular file cannot be created, so the config folder is chosen.
    EXPECT_EQ(ChooseSettingsFilePath(temp.Path("file/app"), temp.Path("config")),
              temp.Path("config/Pellory2.ini"));
    // An installed copy does not create the file beside itself.
    WriteText(temp.Path("app/") + InstalledMarkerName, "installed");
    // The marker makes the copy installed, and there is no file yet, so the config folder is
    // chosen.
    EXPECT_EQ(ChooseSettingsFilePath(temp.Path("app"), temp.Path("config")),
              temp.Path("config/Pellory2.ini"));
}

// Root has run an installed copy that left "Pellory2.ini" beside it (as an
// earlier version did); another user must get the config folder. A portable
// folder that user may write is the control.
TEST(SettingsPlace, AnotherUserCannotBeLockedOutByRootsFile) {
#ifdef Q_OS_UNIX
    // Running the probe as another user needs root to switch users and setpriv to do it.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the probe as another user";
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "needs setpriv";
    TTempFolder temp;
    // Others may enter the temporary folder but not write in it, so the other user reaches both
    // app folders without gaining write access there.
    QFile::setPermissions(temp.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
    QDir(temp.Path()).mkpath("installed");
    QDir(temp.Path()).mkpath("portable");
    WriteText(temp.Path("installed/") + InstalledMarkerName, "installed");
    // Written by root, this file is not writable by the other user.
    WriteText(temp.Path("installed/Pellory2.ini"), "[history]\n");
    // Every read, write and execute flag for owner, user, group and others, so the other user may
    // create the file here.
    QFile::setPermissions(temp.Path("portable"), QFile::Permissions(0x7777));
    const auto probeAs = [&](const QString& app) {
        QProcess probe;
        // The probe runs as nobody with no supplementary groups. The config folder does not exist,
        // so the answer depends only on the app folder.
        probe.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", SETTINGS_PLACE_PROBE,
                                temp.Path(app), "/nonexistent/config"});
        // Waits at most 20 seconds for the probe.
        EXPECT_TRUE(probe.waitForFinished(20000));
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(probeAs("portable"), temp.Path("portable/Pellory2.ini"));
    // The other user cannot write root's file, so it gets the config folder.
    EXPECT_EQ(probeAs("installed"), "/nonexistent/config/Pellory2.ini");
    // Root itself does not write beside the installed copy either.
    EXPECT_EQ(ChooseSettingsFilePath(temp.Path("installed"), temp.Path("config")),
              temp.Path("config/Pellory2.ini"));
#else
    GTEST_SKIP() << "Unix users only";
#endif
}

TEST(SettingsFile, MissingFileAndKeysGiveDefaults) {
    TTempFolder temp;
    // A missing file gives the default for every read.
    const TSettingsFile settings(temp.Path("none.ini"));
    EXPECT_EQ(settings.ReadString("Folders", "Open", "/default/"), "/default/");
    EXPECT_TRUE(settings.ReadBool("Folders", "OpenLast", true));
    EXPECT_FALSE(settings.ReadBool("Folders", "OpenLast", false));
}

TEST(SettingsFile, BooleansAreNonZeroIntegersAndOtherValuesGiveTheDefault) {
    TTempFolder temp;
    // Read as booleans: a non-zero integer is true, including -3 and " 7 " with its spaces. "yes"
    // and an empty value are not integers, so they give the default.
    WriteText(temp.Path("s.ini"), "[Flags]\none=1\nzero=0\nminus=-3\nword=yes\nempty=\nspaced= 7 \n");
    const TSettingsFile settings(temp.Path("s.ini"));
    struct {
        const char* key;
        bool defaultValue;
        bool expected;
    } cases[] = {{"one", false, true},    {"zero", true, false},  {"minus", false, true},
                 {"word", false, false},  {"word", true, true},   {"empty", true, true},
                 {"spaced", false, true}, {"missing", true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(settings.ReadBool("Flags", c.key, c.defaultValue), c.expected) << c.key;
}

TEST(SettingsFile, LongValuesAreCutAndValuesWithCommasSurvive) {
    TTempFolder temp;
    const QString path = temp.Path("s.ini");
    WriteText(path, "[Folders]\nOpen=" + QByteArray(3000, 'x') + "\nExtract=/a,b/c\n");
    const TSettingsFile settings(path);
    // A 3000-character value is cut to 2047 characters.
    EXPECT_EQ(settings.ReadString("Folders", "Open", {}).size(), 2047);
    // A value with a comma comes back as one string, not as a list.
    EXPECT_EQ(settings.ReadString("Folders", "Extract", {}), "/a,b/c");
}

TEST(SettingsFile, WritesRoundTripAndAFailedWriteNamesTheFile) {
    TTempFolder temp;
    {
        // The folder "sub" does not exist yet. The block ends this object before the file is read
        // again.
        TSettingsFile settings(temp.Path("sub/s.ini"));
        settings.WriteString("Folders", "Open", "/x, y/");
        settings.WriteBool("Folders", "OpenLast", false);
    }
    const TSettingsFile reread(temp.Path("sub/s.ini"));
    EXPECT_EQ(reread.ReadString("Folders", "Open", {}), "/x, y/");
    EXPECT_FALSE(reread.ReadBool("Folders", "OpenLast", true));

    WriteText(temp.Path("file"), "x");
    // "file" is a regular file, so nothing can be written below it.
    const QString impossible = temp.Path("file/s.ini");
    TSettingsFile broken(impossible);
    try {
        broken.WriteString("Folders", "Open", "/");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(QString(error.what()), "Unable to write to " + impossible);
    }
    // Erasing a section in the same unwritable file raises too.
    EXPECT_THROW(broken.EraseSection("history"), std::runtime_error);
}

TEST(FolderOptions, DefaultToTheProgramFolderAndFollowTheLastFolderWhenAsked) {
    TTempFolder temp;
    const QString path = temp.Path("Pellory2.ini");
    TFolderOptions options;
    // With no file, both folders default to the program folder passed in, and both "Last" flags
    // are on.
    options.Load(TSettingsFile(path), "/app/");
    EXPECT_EQ(options.GetOpenFolder(), "/app/");
    EXPECT_EQ(options.GetExtractFolder(), "/app/");
    EXPECT_TRUE(options.OpenLast);
    EXPECT_TRUE(options.ExtractLast);
    EXPECT_FALSE(options.ExtractTexturesAsPng);

    options.RememberOpenFolder("/games/");
    EXPECT_EQ(options.GetOpenFolder(), "/games/");
    options.OpenLast = false;
    options.RememberOpenFolder("/elsewhere/");
    // With OpenLast off, remembering a folder leaves the open folder unchanged.
    EXPECT_EQ(options.GetOpenFolder(), "/games/");
    options.ExtractTexturesAsPng = true;

    TSettingsFile settings(path);
    options.Save(settings);
    const QByteArray text = ReadText(path);
    EXPECT_TRUE(text.contains("[Folders]"));
    EXPECT_TRUE(text.contains("OpenLast=0"));
    EXPECT_TRUE(text.contains("ExtractLast=1"));
    EXPECT_TRUE(text.contains("ExtractTexturesAsPng=1"));
    // Saving the folder options adds no history section.
    EXPECT_FALSE(text.contains("[history]"));
    QSettings check(path, QSettings::IniFormat);
    check.beginGroup("Folders");
    // Exactly five keys are written to Folders.
    EXPECT_EQ(check.childKeys().size(), 5);
    TFolderOptions reread;
    reread.Load(TSettingsFile(path), "/app/");
    EXPECT_TRUE(reread.ExtractTexturesAsPng);
}

// The Extract dialog never starts in a folder that is gone, in the file
// system's root or in the program's folder; the options keep theirs.
TEST(FolderOptions, TheExtractDialogProposesTheNearestFolderThatExists) {
    const std::set<QString> existing = {"/", "/home", "/home/ann", "/home/ann/mods", "/opt", "/opt/pellory"};
    // The folders come from a fixed set, so these cases never touch the disk.
    const auto isFolder = [&](const QString& path) { return existing.count(path) != 0; };
    const QString app = "/opt/pellory/", home = "/home/ann";
    // A trailing slash is dropped, and a missing folder gives its nearest existing ancestor. If
    // that is the root or the program folder, or the path is empty or relative, the home folder is
    // proposed instead.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/home/ann/mods", "/home/ann/mods"},           // exists: kept
        {"/home/ann/mods/", "/home/ann/mods"},          // however it is written
        {"/home/ann/mods/out/deep", "/home/ann/mods"},  // deleted: its nearest ancestor
        {"/mnt/usb/out", home},                         // only the root is left
        {"/", home},
        {"/opt/pellory/", home},  // the first run's default
        {"/opt/pellory", home},
        {"/opt/pellory/gone", home},  // its nearest ancestor is the program's folder
        {"", home},
        {"relative/out", home},
    };
    for (const auto& [remembered, proposed] : cases)
        EXPECT_EQ(ProposedExtractFolder(remembered, app, home, isFolder), proposed)
            << remembered.toStdString();

    TTempFolder temp;
    QDir().mkpath(temp.Path("kept"));
    // Without a checker, the real disk is used: the nearest folder that exists is "kept".
    EXPECT_EQ(ProposedExtractFolder(temp.Path("kept/removed/again"), app, home), temp.Path("kept"));
}
