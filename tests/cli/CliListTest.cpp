// list: every entry below the root, depth-first in stored order, as text
// columns or as JSON.
#include "CliRunner.h"

#include "archive/Crc32.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <iterator>
#include <sstream>

namespace {

// Each of nine letters repeats five times, so the bytes repeat every 45 and compress well; e.g.
// bytes 0 to 4 are a, 5 to 9 b.
TBytes Pattern(size_t size) {
    TBytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>("abcabdxyz"[(i / 5) % 9]);
    return out;
}

// Formats the CRC-32 as eight upper-case hex digits, the way list prints it; the ninth byte holds
// the terminating zero.
std::string CrcText(const TBytes& bytes) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", Crc32Of(bytes.data(), bytes.size()));
    return text;
}

// Splits on any run of whitespace, so the comparison does not depend on column widths.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A tree with every kind of list row: stored, zlib, chunked LZO, empty,
// no CRC, unknown format, struck through, an empty folder, a size just
// below 4 GiB, stored order that is not sorted.
struct TListFixture {
    // 1025 bytes list as 2 kB, showing that kB is rounded up.
    TBytes Zeta = TBytes(1025, 'z');
    TBytes Map = Pattern(3000);
    TBytes Texture = Pattern(9000);
    TVornPlan Plan;

    TListFixture() {
        Plan.Root.AddFile("zeta.txt", Zeta).Time(FileTimeOf(2004, 5, 24, 9, 15, 30));
        TEntryPlan& maps = Plan.Root.AddDir("maps");
        maps.Time(FileTimeOf(2004, 5, 25, 22, 10, 0));
        // Stored at an odd second, it lists one second earlier: the odd second is dropped.
        maps.AddFile("b.map", Map).Zlib(9).Time(FileTimeOf(2004, 5, 25, 22, 9, 37));  // odd second
        maps.AddFile("a.raw", Texture).Lzo().Chunked(4096).Time(FileTimeOf(2004, 3, 2, 9, 45, 0));
        maps.AddFile("empty.bin", TBytes{}).Zlib().Time(FileTimeOf(2004, 1, 1));
        // deep.bmp has no CRC recorded and lists with - in the CRC column; its 4 bytes list as 1
        // kB.
        maps.AddDir("sub")
            .Time(FileTimeOf(2003, 12, 31, 23, 59, 58))
            .AddFile("deep.bmp", "BM..")
            .NoCrc()
            .Time(FileTimeOf(2004, 2, 2, 2, 2, 2));
        Plan.Root.AddDir("empty").Time(FileTimeOf(2004, 4, 4, 4, 4, 4));
        // Time 0 gives no date or time in the text row and a null mtime in JSON; the unknown
        // format 7 lists as Unkn, or Unknown in JSON.
        TEntryPlan& odd = Plan.Root.AddFile("odd.dat", "odd").Time(0).WithFlags(0x8000);
        odd.ForceFormat = 7;
        // Forced size 0xFFFFFFFF lists as 4194304 kB: 4294967295 / 1024 is just below 4194304 and
        // is rounded up.
        Plan.Root.AddFile("huge.bin", "h").Time(FileTimeOf(2004, 6, 1, 12, 0, 0)).ForceSize = 0xFFFFFFFFu;
    }
};

}  // namespace

TEST_F(CliTest, ListTextShowsFileListColumnsDepthFirst) {
    TListFixture f;
    const TBuiltVorn vorn = BuildVorn(f.Plan);
    // Reads the word at the entry's compression header, which the JSON test takes as the
    // compressed size.
    const auto compressed = [&](const char* path) {
        return ReadU32(vorn.Bytes, vorn.At(path).CompressionHeaderPos);
    };
    // Percentage saved, rounded to the nearest whole number: 300 compressed bytes of 3000 would
    // give 90%.
    const auto ratio = [&](const char* path, size_t size) {
        const double saved = 100.0 - double(compressed(path)) / double(size) * 100.0;
        return std::to_string(static_cast<long>(std::nearbyint(saved))) + "%";
    };

    const TCliResult r = RunCli({"list", SaveArchive(vorn, "list.kvres")});
    ASSERT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_TRUE(r.Err.empty());
    const std::vector<std::string> lines = SplitLines(r.Out);
    // Raw rows have no Ratio word, and the heading's Last Modified splits into two words. Two-word
    // types such as TXT File come from the extension, while .raw and .bmp show as Texture and
    // Bitmap.
    const std::vector<std::vector<std::string>> expected = {
        {"Type", "Size", "Ratio", "Format", "CRC", "Last", "Modified", "Path"},
        {"TXT", "File", "2", "kB", "Raw", CrcText(f.Zeta), "2004-05-24", "09:15:30", "zeta.txt"},
        {"Folder", "2004-05-25", "22:10:00", "maps"},
        {"MAP", "File", "3", "kB", ratio("maps/b.map", 3000), "Zlib", CrcText(f.Map), "2004-05-25",
         "22:09:36", "maps/b.map"},
        {"Texture", "9", "kB", ratio("maps/a.raw", 9000), "Lzo", CrcText(f.Texture), "2004-03-02", "09:45:00",
         "maps/a.raw"},
        {"BIN", "File", "0", "kB", "Zlib", "-", "2004-01-01", "00:00:00", "maps/empty.bin"},
        {"Folder", "2003-12-31", "23:59:58", "maps/sub"},
        {"Bitmap", "1", "kB", "Raw", "-", "2004-02-02", "02:02:02", "maps/sub/deep.bmp"},
        {"Folder", "2004-04-04", "04:04:04", "empty"},
        {"DAT", "File", "1", "kB", ratio("odd.dat", 3), "Unkn", CrcText(BytesOf("odd")), "odd.dat"},
        {"BIN", "File", "4194304", "kB", "Raw", CrcText(BytesOf("h")), "2004-06-01", "12:00:00", "huge.bin"},
    };
    ASSERT_EQ(lines.size(), expected.size()) << r.Out;
    const size_t pathColumn = lines[0].find("Path");
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Words(lines[i]), expected[i]) << lines[i];
        // Each row's path must begin exactly at the column where the heading's Path begins.
        EXPECT_EQ(lines[i].find(expected[i].back(), pathColumn), pathColumn) << lines[i];
    }
}

// Parses the output with Qt, so it must be one well-formed JSON array with one object per entry,
// in the same order as the text rows.
TEST_F(CliTest, ListJsonHasOneObjectPerEntry) {
    TListFixture f;
    const TBuiltVorn vorn = BuildVorn(f.Plan);
    const TCliResult r = RunCli({"list", "--json", SaveArchive(vorn, "list.kvres")});
    ASSERT_EQ(r.ExitStatus, 0) << r.Err;

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(doc.isArray());
    const QJsonArray entries = doc.array();

    const QStringList paths = {"zeta.txt",       "maps",     "maps/b.map",        "maps/a.raw",
                               "maps/empty.bin", "maps/sub", "maps/sub/deep.bmp", "empty",
                               "odd.dat",        "huge.bin"};
    ASSERT_EQ(entries.size(), paths.size());
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject e = entries[i].toObject();
        EXPECT_EQ(e["path"].toString(), paths[i]);
        EXPECT_EQ(e["name"].toString(), paths[i].section('/', -1));
        const bool isDir = e["type"].toString() == "dir";
        EXPECT_TRUE(isDir || e["type"].toString() == "file");
        EXPECT_EQ(e.keys().size(), isDir ? 4 : 9) << paths[i].toStdString();
        if (isDir) continue;
        const TEntryLayout& layout = vorn.At(paths[i].toStdString());
        // size is the record's FileSize word, so the forced huge.bin size shows unchanged.
        EXPECT_EQ(e["size"].toInteger(), ReadU32(vorn.Bytes, layout.RecordPos + VornRecord::FileSize));
        // A stored entry's compressed size is its size, not the word after its name.
        EXPECT_EQ(e["compressed_size"].toInteger(), e["format"].toString() == "Raw"
                                                        ? e["size"].toInteger()
                                                        : ReadU32(vorn.Bytes, layout.CompressionHeaderPos));
        EXPECT_TRUE(e["crc"].toString().contains(QRegularExpression("^[0-9A-F]{8}$")));
    }

    const QJsonObject zeta = entries[0].toObject();
    EXPECT_EQ(zeta["mtime"].toString(), "2004-05-24T09:15:30");
    EXPECT_EQ(zeta["format"].toString(), "Raw");
    EXPECT_EQ(zeta["crc"].toString().toStdString(), CrcText(f.Zeta));
    EXPECT_EQ(zeta["flags"].toInteger(), 0);
    EXPECT_EQ(entries[1].toObject()["mtime"].toString(), "2004-05-25T22:10:00");
    EXPECT_EQ(entries[2].toObject()["mtime"].toString(), "2004-05-25T22:09:36");
    EXPECT_EQ(entries[2].toObject()["format"].toString(), "Zlib");
    EXPECT_EQ(entries[3].toObject()["format"].toString(), "Lzo");
    // Index 6 is deep.bmp, stored without a CRC: JSON gives 00000000 where the text gives -.
    EXPECT_EQ(entries[6].toObject()["crc"].toString(), "00000000");
    const QJsonObject odd = entries[8].toObject();
    EXPECT_TRUE(odd["mtime"].isNull());
    EXPECT_EQ(odd["format"].toString(), "Unknown");
    EXPECT_EQ(odd["flags"].toInteger(), 0x8000);
}

TEST_F(CliTest, ListOfAnEmptyRoot) {
    const std::string archive = SaveArchive(TVornPlan{});
    EXPECT_EQ(RunCli({"list", "--json", archive}).Out, "[]\n");
    EXPECT_EQ(SplitLines(RunCli({"list", archive}).Out).size(), 1u);  // the heading only
}

TEST_F(CliTest, ListEscapesControlCharactersAndDecodesWindows1252) {
    TVornPlan plan;
    TEntryPlan& dir = plan.Root.AddDir("d\x1B]0;title\x07");
    for (const char* name : {"esc\x1B[31m.txt", "c1\xC2\x9B.txt", "cp\x81\xE9.txt", "back\\slash",
                             "tab\there", "quote\"", "del\x7F"})
        dir.AddFile(name, "x");
    const std::string archive = SaveArchive(plan);

    const TCliResult text = RunCli({"list", archive});
    ASSERT_EQ(text.ExitStatus, 0) << text.Err;
    const std::vector<std::string> lines = SplitLines(text.Out);
    // Text escapes controls, DEL and C1 characters as \xNN, doubles a backslash and leaves a quote
    // alone. Non-UTF-8 bytes are decoded as Windows-1252, so \xE9 becomes é in UTF-8, while \x81,
    // which that code page leaves undefined, is escaped like a C1 control.
    const char* const expectedPaths[] = {
        "d\\x1B]0;title\\x07",
        "d\\x1B]0;title\\x07/esc\\x1B[31m.txt",
        "d\\x1B]0;title\\x07/c1\\x9B.txt",
        "d\\x1B]0;title\\x07/cp\\x81\xC3\xA9.txt",
        "d\\x1B]0;title\\x07/back\\\\slash",
        "d\\x1B]0;title\\x07/tab\\x09here",
        "d\\x1B]0;title\\x07/quote\"",
        "d\\x1B]0;title\\x07/del\\x7F",
    };
    ASSERT_EQ(lines.size(), 1 + std::size(expectedPaths)) << text.Out;
    const size_t pathColumn = lines[0].find("Path");
    for (size_t i = 0; i < std::size(expectedPaths); ++i)
        EXPECT_EQ(lines[i + 1].substr(pathColumn), expectedPaths[i]);
    // No raw control byte, DEL or UTF-8 encoded C1 character (0xC2 followed by a byte below 0xA0)
    // may appear in the output.
    for (size_t i = 0; i < text.Out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text.Out[i]);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "raw control at " << i;
        EXPECT_NE(byte, 0x7F);
        if (byte == 0xC2 && i + 1 < text.Out.size()) {
            EXPECT_FALSE(static_cast<unsigned char>(text.Out[i + 1]) < 0xA0) << "raw C1 at " << i;
        }
    }

    const TCliResult json = RunCli({"list", "--json", archive});
    ASSERT_EQ(json.ExitStatus, 0) << json.Err;
    for (const char raw : json.Out) EXPECT_TRUE(static_cast<unsigned char>(raw) >= 0x20 || raw == '\n');
    EXPECT_NE(json.Out.find("\"name\":\"esc\\u001B[31m.txt\""), std::string::npos) << json.Out;
    EXPECT_NE(json.Out.find("\"name\":\"c1\\u009B.txt\""), std::string::npos) << json.Out;
    const QJsonArray entries = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
    ASSERT_EQ(entries.size(), 8);
    const QString dirName = QString::fromUtf8("d\x1B]0;title\x07");
    const QStringList names = {dirName,
                               QString::fromUtf8("esc\x1B[31m.txt"),
                               QString::fromUtf8("c1\xC2\x9B.txt"),
                               QString::fromUtf8("cp\xC2\x81\xC3\xA9.txt"),
                               "back\\slash",
                               "tab\there",
                               "quote\"",
                               "del\x7F"};
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].toObject()["name"].toString(), names[i]);
        EXPECT_EQ(entries[i].toObject()["path"].toString(), i == 0 ? dirName : dirName + "/" + names[i]);
    }
}

// Damage in one place never ends the listing: every reachable row is printed,
// each damage is reported on standard error, and the JSON stays one document.
TEST_F(CliTest, ListGoesOnPastDamageAndExitsOneAtTheEnd) {
    struct Case {
        const char* what;
        std::function<void(TVornPlan&)> plan;
        std::function<void(TBuiltVorn&)> patch;
        std::vector<std::string> rows;  // paths listed
        std::string error;              // start of the one error line; "" for none
    };
    const std::vector<std::string> all = {"a", "a/first.txt", "a/b", "z.txt"};
    const Case cases[] = {
        {"loop",
         [](TVornPlan& p) { p.Root.Dir("a/b").ForceChildPaths = {"a"}; },
         {},
         all,
         "pellory-cli: Error in directory structure! (Loop at "},
        {"folder listed twice",
         [](TVornPlan& p) {
             // Root names a twice; the folder and its children still list once each.
             p.Root.ForceChildPaths = {"a", "a", "z.txt"};
         },
         {},
         all,
         "pellory-cli: Error in directory structure! ("},
        {"unknown format as the last record, without a compression header",
         [](TVornPlan& p) {
             // The last root child is z.txt; giving it an unknown format with no compression
             // header after its name is not an error, so every row lists.
             TEntryPlan& z = p.Root.Children.back();
             z.ForceFormat = 3;
             z.RawCompressionHeader = false;
         },
         {},
         all,
         ""},
        {"name without a zero byte before the end of the index",
         {},
         [](TBuiltVorn& v) {
             // The index ends at IndexPos plus m_IndexSize; filling from two bytes into z.txt's
             // name up to there leaves no terminating zero, so that entry lists as a damaged row
             // under an offset-based name.
             const size_t end = v.IndexPos + v.Header.m_IndexSize;
             std::fill(v.Bytes.begin() + v.At("z.txt").NamePos + 2, v.Bytes.begin() + end, 'q');
         },
         {"a", "a/first.txt", "a/b"},
         "pellory-cli: <entry "},
        {"child list outside the index",
         [](TVornPlan& p) { p.Root.Dir("a/b").ForceChildCount = 1u << 30; },
         {},
         all,
         "pellory-cli: Child list of directory "},
    };
    // Each case builds the same tree of a, a/first.txt, a/b and z.txt, then damages it through a
    // plan change or by patching the built bytes.
    for (const Case& c : cases) {
        TVornPlan plan;
        plan.Root.Add("a/first.txt", "1");
        plan.Root.Dir("a").AddDir("b");
        plan.Root.AddFile("z.txt", "z");
        if (c.plan) c.plan(plan);
        TBuiltVorn built = BuildVorn(plan);
        if (c.patch) c.patch(built);
        const std::string archive = SaveArchive(built, "damaged.kvres");

        const TCliResult text = RunCli({"list", archive});
        const TCliResult json = RunCli({"list", "--json", archive});
        for (const TCliResult* r : {&text, &json}) {
            EXPECT_EQ(r->ExitStatus, c.error.empty() ? 0 : 1) << c.what << "\n" << r->Err;
            if (c.error.empty()) {
                EXPECT_EQ(r->Err, "") << c.what;
            } else {
                EXPECT_EQ(SplitLines(r->Err).size(), 1u) << c.what << "\n" << r->Err;
                // rfind from position 0 only matches at the start, so this checks that the line
                // begins with the expected text.
                EXPECT_EQ(r->Err.rfind(c.error, 0), 0u) << c.what << "\n" << r->Err;
            }
        }
        std::vector<std::string> listed;
        const std::vector<std::string> lines = SplitLines(text.Out);
        // Starts at 1 to skip the heading; the last word of a row is its path.
        for (size_t i = 1; i < lines.size(); ++i) listed.push_back(Words(lines[i]).back());
        if (c.rows.size() < all.size()) listed.pop_back();  // the damaged row, path "<entry at offset N>"
        EXPECT_EQ(listed, c.rows) << c.what;

        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.what << "\n" << json.Out;
        std::vector<std::string> objects;
        // Damaged rows appear in JSON as objects with an error key and are skipped, so only
        // readable paths are compared.
        for (const QJsonValue& e : doc.array())
            if (!e.toObject().contains("error"))
                objects.push_back(e.toObject()["path"].toString().toStdString());
        EXPECT_EQ(objects, c.rows) << c.what;
    }
}
