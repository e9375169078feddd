// The game folder from a Wine prefix's system.reg.
#include "PrefsTestUtil.h"

#include "app/settings/GamePath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The header that each system.reg written here starts with; every case appends its keys after it.
const char* const RegHeader =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";

// A prefix with drive c: (a link to drive_c, as Wine makes it) holding
// Games/Karvold and Games/Kärvold.
class WinePrefix : public ::testing::Test {
protected:
    void SetUp() override {
        prefix = MakeTempFolder();
        QDir(prefix).mkpath("drive_c/Games/Karvold");
        QDir(prefix).mkpath(QString::fromUtf8("drive_c/Games/K\xC3\xA4rvold"));
        QDir(prefix).mkpath("dosdevices");
        // The link is relative, so c: resolves inside the prefix wherever the temporary folder is.
        ASSERT_TRUE(QFile::link("../drive_c", prefix + "/dosdevices/c:"));
        // The expected folders are built from the canonical drive_c path, so the reader's result
        // must come out resolved through the c: link.
        driveC = QFileInfo(prefix + "/drive_c").canonicalFilePath();
    }
    QString GameFolderWith(const QByteArray& registry) {
        // system.reg is rewritten on each call, so every case sees only the header and its own
        // text.
        WriteBytes(prefix + "/system.reg", RegHeader + registry);
        return ReadGamePathFromWineRegistry(prefix);
    }
    QString prefix;
    QString driveC;
};

}  // namespace

TEST_F(WinePrefix, FindsTheValueUnderEitherKeyInAnyLetterCase) {
    // The C++ literals double the backslashes that the file holds. The cases cover: a trailing
    // backslash kept; the Wow6432Node key; letter case ignored in the key and the value name, with
    // path parts matched to existing folders whatever their case; values outside the key, in a
    // parent key or in a subkey ignored; hex lines that continue are skipped; \x escapes; and a
    // folder that does not exist.
    const struct {
        const char* registry;
        const char* expected;  // below drive_c
    } cases[] = {
        {"[Software\\\\Ostren\\\\Karvold\\\\1.0] 1700000000\n#time=1da\n\"EXE "
         "Path\"=\"C:\\\\Games\\\\Karvold\\\\\"\n",
         "/Games/Karvold/"},
        {"[Software\\\\Wow6432Node\\\\Ostren\\\\Karvold\\\\1.0] 1700000000\n\"EXE "
         "Path\"=\"C:\\\\Games\\\\Karvold\"\n",
         "/Games/Karvold"},
        {"[SOFTWARE\\\\ostren\\\\KARVOLD\\\\1.0] 1\n\"exe path\"=\"c:\\\\games\\\\KARVOLD\\\\\"\n",
         "/Games/Karvold/"},
        // Other values and keys around it, a hex value continued over lines.
        {"[Software\\\\Ostren] 1\n\"EXE Path\"=\"C:\\\\wrong\"\n"
         "[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"Data\"=hex:00,01,\\\n  02,03\n@=\"default\"\n"
         "\"Version\"=dword:00000001\n\"EXE Path\"=\"C:\\\\Games\\\\Karvold\"\n"
         "[Software\\\\Ostren\\\\Karvold\\\\1.0\\\\Sub] 1\n\"EXE Path\"=\"C:\\\\wrong\"\n",
         "/Games/Karvold"},
        // Non-ASCII characters are written as \x escapes.
        {"[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"EXE Path\"=\"C:\\\\Games\\\\K\\xe4rvold\\\\\"\n",
         "/Games/K\xC3\xA4rvold/"},
        // A folder that is not there (yet) is still handed on, as written.
        {"[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"EXE Path\"=\"C:\\\\Games\\\\New Game\"\n",
         "/Games/New Game"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameFolderWith(c.registry), driveC + QString::fromUtf8(c.expected)) << c.registry;
}

TEST_F(WinePrefix, EmptyWhenAnythingIsMissing) {
    // Nothing has been written yet, so there is no system.reg.
    EXPECT_EQ(ReadGamePathFromWineRegistry(prefix), "");  // no system.reg
    // Each case lacks one thing: any key, the right version (2.0), the value name, a non-empty
    // value, a drive link (d:), a drive letter (a server path), a string type (dword), or the
    // closing quote.
    const char* const cases[] = {
        "",
        "[Software\\\\Ostren\\\\Karvold\\\\2.0] 1\n\"EXE Path\"=\"C:\\\\Games\\\\Karvold\"\n",
        "[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"EXE Dir\"=\"C:\\\\Games\\\\Karvold\"\n",
        "[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"EXE Path\"=\"\"\n",
        "[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"EXE Path\"=\"D:\\\\Games\\\\Karvold\"\n",  // no drive d:
        "[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"EXE Path\"=\"\\\\\\\\server\\\\share\"\n",
        "[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"EXE Path\"=dword:00000001\n",
        "[Software\\\\Ostren\\\\Karvold\\\\1.0] 1\n\"EXE Path\"=\"C:\\\\unterminated\n",
    };
    for (const char* registry : cases) EXPECT_EQ(GameFolderWith(registry), "") << registry;
}

// A \x escape takes at most four hex digits, so "\x00e4x" gives U+00E4 and then "x". "\101" is
// octal for 'A', and a backslash at the very end is kept as it is.
TEST(WineRegString, EscapesAreUndone) {
    const struct {
        const char* escaped;
        QString text;
    } cases[] = {
        {"plain", "plain"},
        {"C:\\\\Games\\\\", "C:\\Games\\"},
        {"say \\\"hi\\\"", "say \"hi\""},
        {"\\x41\\xe4", QString("A") + QChar(0xE4)},
        {"\\x00e4x", QString(QChar(0xE4)) + "x"},  // four hex digits at most
        {"\\x20ac1", QString(QChar(0x20AC)) + "1"},
        {"\\101\\0", QString("A") + QChar(0)},  // octal
        {"a\\nb\\tc", "a\nb\tc"},
        {"\\[key\\]", "[key]"},
        {"trailing\\", "trailing\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnescapeWineRegString(c.escaped), c.text) << c.escaped;
}

TEST(WinePrefixFolder, WinePrefixVariableOrHomeWine) {
    const QByteArray saved = qgetenv("WINEPREFIX");
    // The WINEPREFIX variable wins; without it, the prefix is .wine in the home folder.
    qputenv("WINEPREFIX", "/srv/prefix");
    EXPECT_EQ(DefaultWinePrefix(), "/srv/prefix");
    qunsetenv("WINEPREFIX");
    EXPECT_EQ(DefaultWinePrefix(), QDir::homePath() + "/.wine");
    // Puts the variable back for the tests that follow.
    if (!saved.isEmpty()) qputenv("WINEPREFIX", saved);
}
