// list --match and extract --match: the Find pattern rules on the command line.
#include "CliRunner.h"
#include "GameTree.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The game tree, an extension in capitals and a name that is not UTF-8.
TVornPlan FindTree() {
    TVornPlan plan = GameTree();
    // The *.raw case expects this entry too, so the extension is matched without regard to case.
    plan.Root.Add("art/Moss.RAW", "moss");
    // The matching case passes its pattern in UTF-8 and expects the listed path in that UTF-8
    // spelling, not in the stored bytes.
    plan.Root.Add("text/caf\xE9 menu.txt", "menu");  // Windows-1252
    return plan;
}

// Parses list --json output as an array of objects and keeps each row's path field in order.
// Output that does not parse as an array gives an empty vector.
std::vector<std::string> ListedPaths(const std::string& out) {
    std::vector<std::string> paths;
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
    for (const QJsonValue& row : rows) paths.push_back(row.toObject()["path"].toString().toStdString());
    return paths;
}

// Every file below `root` as "relative/path" -> contents.
std::map<std::string, std::string> FilesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    const QDir base(QString::fromStdString(root));
    // QDir::Files leaves folders out, so only written files appear. Subdirectories descends to
    // every depth.
    QDirIterator it(base.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // relativeFilePath gives forward-slash paths relative to the destination, so the keys
        // compare directly with archive paths.
        files[base.relativeFilePath(path).toStdString()] = file.readAll().toStdString();
    }
    return files;
}

}  // namespace

// Each case is its own list run, and the paths are compared as a whole vector, so they must come
// back in the listing's own order. Going by the expectations, a pattern without wildcards matches
// anywhere in the path and ignores case: GRASS finds grassland, and maps/ finds maps/deep but not
// maps itself. Backslashes count as slashes.
TEST_F(CliTest, ListMatchShowsOnlyTheEntriesThePatternMatches) {
    const std::string archive = SaveArchive(FindTree());
    const struct {
        const char* Pattern;
        std::vector<std::string> Paths;
    } cases[] = {
        {"GRASS", {"art/grass.raw", "maps/grass.map", "maps/deep/grass2.raw", "grassland"}},
        {"*.raw", {"art/grass.raw", "art/Moss.RAW", "maps/deep/grass2.raw"}},
        {"gr?ss.*", {"art/grass.raw", "maps/grass.map"}},
        {"maps/", {"maps/grass.map", "maps/deep", "maps/deep/grass2.raw"}},
        {"\\art\\*", {"art/grass.raw", "art/ui", "art/ui/logo.bmp", "art/Moss.RAW"}},
        {"caf\xC3\xA9", {"text/caf\xC3\xA9 menu.txt"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        const TCliResult r = RunCli({"list", "--json", "--match", c.Pattern, archive});
        // A pattern that matches nothing still exits 0, as the nothing case requires.
        EXPECT_EQ(r.ExitStatus, 0) << c.Pattern << ": " << r.Err;
        EXPECT_EQ(ListedPaths(r.Out), c.Paths) << c.Pattern;
    }
    // Text output and the option's "=" form filter the same way.
    const TCliResult text = RunCli({"list", "--match=logo", archive});
    // Only art/ui/logo.bmp contains logo. The text form prints one line before the entries, so the
    // match sits at index 1.
    ASSERT_EQ(SplitLines(text.Out).size(), 2u) << text.Out;
    EXPECT_NE(SplitLines(text.Out)[1].find("art/ui/logo.bmp"), std::string::npos);
}

TEST_F(CliTest, ExtractMatchWritesTheMatchesAtTheirFolderPathsOrFlat) {
    const std::string archive = SaveArchive(FindTree());
    const std::string kept = PathOf("kept"), flat = PathOf("flat"), folder = PathOf("folder");

    // Without --flat, matches keep their folder paths below the destination.
    TCliResult r = RunCli({"extract", "--match", "*.raw", archive, kept});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_EQ(FilesBelow(kept), (std::map<std::string, std::string>{{"art/grass.raw", "art grass"},
                                                                    {"art/Moss.RAW", "moss"},
                                                                    {"maps/deep/grass2.raw", "deep grass"}}));

    // With --flat, each match is written by its file name alone, directly in the destination.
    r = RunCli({"extract", "--flat", "--match=*.raw", archive, flat});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_EQ(FilesBelow(flat),
              (std::map<std::string, std::string>{
                  {"grass.raw", "art grass"}, {"Moss.RAW", "moss"}, {"grass2.raw", "deep grass"}}));

    // A matching folder brings everything below it.
    r = RunCli({"extract", "--match", "ma", archive, folder});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    // ma occurs in maps, so the folder and everything below it come out; no other path contains
    // ma.
    EXPECT_EQ(FilesBelow(folder),
              (std::map<std::string, std::string>{{"maps/grass.map", "map grass"},
                                                  {"maps/deep/grass2.raw", "deep grass"}}));
}

TEST_F(CliTest, ExtractMatchWithPathsIsBadUsage) {
    const std::string archive = SaveArchive(FindTree());
    // A PATH after the destination combined with --match is a usage error.
    const TCliResult r = RunCli({"extract", "--match", "x", archive, PathOf("dest"), "art"});
    // Status 2 marks the usage error, and the message names both options.
    EXPECT_EQ(r.ExitStatus, 2);
    EXPECT_NE(r.Err.find("--match and PATH"), std::string::npos) << r.Err;
    // The refusal happens before anything is created, so dest must not exist.
    EXPECT_FALSE(QDir(QString::fromStdString(PathOf("dest"))).exists());
}
