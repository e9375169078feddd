// Per-user registration of the file types in a temporary data home.
#include "PrefsTestUtil.h"

#include "app/formats/DesktopRegistration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <map>

namespace {

struct TExpectedType {
    QString Glob, MimeType, Comment;
};
// Extension, type key (as the MIME type) and description of each type.
const std::vector<TExpectedType> ExpectedTypes = {
    {"*.kvres", "application/x-vorn-res", "Karvold Resource"},
    {"*.kvmap", "application/x-vorn-map", "Karvold Map"},
    {"*.kvsave", "application/x-vorn-save", "Karvold Save"},
    {"*.kvasave", "application/x-vorn-asave", "Karvold Autosave"},
    {"*.kvqsave", "application/x-vorn-qsave", "Karvold Quicksave"},
    {"*.kvparty", "application/x-vorn-party", "Karvold Party"},
    {"*.plc", "application/x-vorn-plc", "Pellory Collection"},
};

// Walks only start elements. Each mime-type element opens a new entry, and a later glob or comment
// fills the entry opened last, so each type's glob and comment are expected to follow its
// mime-type element. If a type had several comment elements, the last one read would be kept.
std::vector<TExpectedType> TypesInPackage(const QByteArray& xml) {
    std::vector<TExpectedType> types;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        if (reader.name() == u"mime-type")
            types.push_back({{}, reader.attributes().value("type").toString(), {}});
        else if (reader.name() == u"glob")
            types.back().Glob = reader.attributes().value("pattern").toString();
        else if (reader.name() == u"comment")
            types.back().Comment = reader.readElementText();
    }
    // The parse error is checked only after the loop, because atEnd() also becomes true when the
    // reader stops on an error.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return types;
}

// Returns the first whole line that starts with the prefix, or a null QString when no line does. A
// comparison against a full expected line therefore also fails when the line is absent.
QString LineStartingWith(const QByteArray& text, const QByteArray& start) {
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(start)) return QString::fromUtf8(line);
    return {};
}

// A folder holding the two update tools as scripts that print `output` and
// exit with `code`.
QString FakeTools(int code, const QString& output) {
    const QString folder = MakeTempFolder();
    // Both tools get identical scripts, so whichever tool runs first fails with the given code and
    // output. Owner-only execute permission is enough to run them.
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
        const QString file = folder + '/' + tool;
        WriteBytes(file, QStringLiteral("#!/bin/sh\necho '%1'\nexit %2\n").arg(output).arg(code).toUtf8());
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

// The data and config homes are separate subfolders of one new temporary folder. toolPaths is
// passed through unchanged: an empty list relies on the tools installed on the system, as
// HaveTools checks, while a list holding an empty folder leaves both tools missing.
TRegistrationPlaces TempPlaces(const QStringList& toolPaths) {
    const QString home = MakeTempFolder();
    return {home + "/data", home + "/config", toolPaths};
}

bool HaveTools() {
    return !QStandardPaths::findExecutable("update-mime-database").isEmpty() &&
           !QStandardPaths::findExecutable("update-desktop-database").isEmpty();
}

}  // namespace

TEST(DesktopRegistration, PackageNamesTheSevenTypesInOrderThenTheTexture) {
    std::vector<TExpectedType> expected = ExpectedTypes;
    expected.push_back({"*.raw", "image/x-vorn-texture", "Karvold Texture"});
    // Eight types are expected: the seven listed above, in that order, followed by the texture
    // type.
    const std::vector<TExpectedType> types = TypesInPackage(MimePackageXml());
    ASSERT_EQ(types.size(), expected.size());
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].MimeType, expected[i].MimeType);
        EXPECT_EQ(types[i].Glob, expected[i].Glob);
        EXPECT_EQ(types[i].Comment, expected[i].Comment);
    }
}

TEST(DesktopRegistration, ExecArgumentQuoting) {
    // The whole path is wrapped in double quotes and % is doubled. Each of $, ` and " gets two
    // backslashes before it, and a single backslash becomes four.
    const std::map<QString, QString> cases = {
        {"/usr/bin/pellory2", R"("/usr/bin/pellory2")"},
        {"/opt/My Apps/pellory2", R"("/opt/My Apps/pellory2")"},
        {"/x/100%/p", R"("/x/100%%/p")"},
        {"/x/$HOME/`p`", R"("/x/\\$HOME/\\`p\\`")"},
        {R"(/x/"q"/p)", R"("/x/\\"q\\"/p")"},
        {R"(/x/back\slash)", R"("/x/back\\\\slash")"},
    };
    for (const auto& [path, exec] : cases) EXPECT_EQ(DesktopExecArgument(path), exec) << path.toStdString();
}

TEST(DesktopRegistration, DefaultsAreSetAndOtherLinesKept) {
    const QByteArray before =
        "[Added Associations]\ntext/plain=editor.desktop;\n\n"
        "[Default Applications]\napplication/x-vorn-res=other.desktop;\ntext/html=browser.desktop;\n\n"
        "[Removed Associations]\nimage/png=viewer.desktop;\n";
    // The existing default for application/x-vorn-res (other.desktop) is replaced rather than
    // duplicated, as the count of 1 confirms.
    const QByteArray after = MimeAppsWithDefaults(before);
    EXPECT_EQ(LineStartingWith(after, "application/x-vorn-res="), "application/x-vorn-res=pellory2.desktop;");
    EXPECT_EQ(after.count("application/x-vorn-res="), 1);
    for (const QByteArray kept : {"text/plain=editor.desktop;", "text/html=browser.desktop;",
                                  "image/png=viewer.desktop;", "[Removed Associations]"})
        EXPECT_TRUE(after.contains(kept)) << kept.toStdString();
    // Ours land inside the defaults section, before the next section.
    EXPECT_LT(after.indexOf("application/x-vorn-plc="), after.indexOf("[Removed Associations]"));
    EXPECT_GT(after.indexOf("application/x-vorn-plc="), after.indexOf("[Default Applications]"));
    // Applying it twice changes nothing more.
    EXPECT_EQ(MimeAppsWithDefaults(after), after);

    // Starting from nothing, the result is the section header plus one line for each of the seven
    // types, which gives 8 newlines. The texture type gets no default.
    const QByteArray fresh = MimeAppsWithDefaults({});
    EXPECT_TRUE(fresh.startsWith("[Default Applications]\n"));
    EXPECT_EQ(fresh.count('\n'), 8);
}

TEST(DesktopRegistration, RegistrationIsVisibleToTheDesktopTools) {
    // This test runs the real desktop tools, so it is skipped where they are not installed.
    if (!HaveTools()) GTEST_SKIP() << "update-mime-database or update-desktop-database not installed";
    const TRegistrationPlaces places = TempPlaces({});
    const TRegistrationResult result = RegisterFileTypes(places, "/opt/My Apps/pellory2", "<svg/>");
    EXPECT_TRUE(result.MissingTools.isEmpty());
    EXPECT_EQ(RegistrationReport(result), "Done!");

    // The MIME cache maps each extension to its type.
    const QByteArray globs = ReadBytes(places.DataHome + "/mime/globs2");
    for (const TExpectedType& type : ExpectedTypes)
        EXPECT_TRUE(globs.contains((type.MimeType + ':' + type.Glob).toUtf8())) << type.Glob.toStdString();
    // Textures are told apart by their signature, their glob weighing less
    // than a camera picture's, and this program does not claim them.
    EXPECT_TRUE(globs.contains("40:image/x-vorn-texture:*.raw"));
    const QByteArray magic = ReadBytes(places.DataHome + "/mime/magic");
    // The header searched for is 26 bytes long, including its newline, so mid(rule + 26, 10) takes
    // the 10 bytes that follow it.
    const qsizetype rule = magic.indexOf("[80:image/x-vorn-texture]\n");
    ASSERT_GE(rule, 0);
    EXPECT_EQ(magic.mid(rule + 26, 10), QByteArray(">0=\0\4ipaR\n", 10));
    // The application cache names this program for each type.
    const QByteArray cache = ReadBytes(places.DataHome + "/applications/mimeinfo.cache");
    // The application cache must not name this program as a handler for textures.
    EXPECT_FALSE(cache.contains("image/x-vorn-texture"));
    for (const TExpectedType& type : ExpectedTypes)
        EXPECT_TRUE(cache.contains((type.MimeType + "=pellory2.desktop;").toUtf8()))
            << type.MimeType.toStdString();

    const QString desktop = places.DataHome + "/applications/pellory2.desktop";
    EXPECT_EQ(LineStartingWith(ReadBytes(desktop), "Exec="), R"(Exec="/opt/My Apps/pellory2" %F)");
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    // The desktop-file-validate check runs only when that tool is installed.
    if (!validator.isEmpty()) {
        QProcess validate;
        validate.start(validator, {desktop});
        ASSERT_TRUE(validate.waitForFinished());
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    }
    EXPECT_EQ(ReadBytes(places.DataHome + "/icons/hicolor/scalable/apps/pellory2.svg"), "<svg/>");
    EXPECT_EQ(LineStartingWith(ReadBytes(places.ConfigHome + "/mimeapps.list"), "application/x-vorn-plc="),
              "application/x-vorn-plc=pellory2.desktop;");
}

TEST(DesktopRegistration, MissingToolsAreReportedAndTheFilesStillWritten) {
    // The only tool folder is a new empty one, so neither update tool is found.
    const TRegistrationPlaces places = TempPlaces({MakeTempFolder()});
    const TRegistrationResult result = RegisterFileTypes(places, "/usr/bin/pellory2", {});
    EXPECT_EQ(result.MissingTools, QStringList({"update-mime-database", "update-desktop-database"}));
    EXPECT_TRUE(QFile::exists(places.DataHome + "/mime/packages/pellory2.xml"));
    EXPECT_TRUE(QFile::exists(places.DataHome + "/applications/pellory2.desktop"));
    // The icon argument is empty here, so no icon file is written.
    EXPECT_FALSE(QFile::exists(places.DataHome + "/icons/hicolor/scalable/apps/pellory2.svg"));
    const QString report = RegistrationReport(result);
    EXPECT_TRUE(report.startsWith("Done!"));
    EXPECT_TRUE(report.contains("update-mime-database, update-desktop-database"));
}

TEST(DesktopRegistration, FailuresRaiseClearMessages) {
    // A tool that fails names itself and passes its output on.
    const TRegistrationPlaces failing = TempPlaces({FakeTools(3, "cache is broken")});
    try {
        // The first tool to run is update-mime-database. It exits with code 3, and its output has
        // to appear in the error message.
        RegisterFileTypes(failing, "/usr/bin/pellory2", {});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        const QString message = error.what();
        EXPECT_TRUE(message.startsWith("update-mime-database failed")) << error.what();
        EXPECT_TRUE(message.contains("cache is broken")) << error.what();
    }
    // A data home that is a file cannot take the package.
    TRegistrationPlaces blocked = TempPlaces({FakeTools(0, "")});
    // The tools succeed this time, so the failure can only come from the data home, which is now a
    // file. The error names the folder that could not be created.
    WriteBytes(blocked.DataHome, "not a folder");
    try {
        RegisterFileTypes(blocked, "/usr/bin/pellory2", {});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString(error.what()).contains(blocked.DataHome + "/mime/packages")) << error.what();
    }
}

// The installed copies are the same texts the per-user registration writes.
TEST(DesktopRegistration, InstalledFilesMatchTheRegistration) {
    EXPECT_EQ(ReadBytes(PELLORY_SOURCE_DIR "/resources/pellory2-mime.xml"), MimePackageXml());
    QByteArray desktop = ReadBytes(PELLORY_SOURCE_DIR "/resources/pellory2.desktop.in");
    // The template's placeholder is replaced by the same quoted Exec argument that registration
    // writes, so the two texts can be compared byte for byte.
    desktop.replace("@PELLORY_DESKTOP_EXEC@", DesktopExecArgument("/usr/bin/pellory2").toUtf8());
    EXPECT_EQ(desktop, DesktopEntryText("/usr/bin/pellory2"));
}
