// Find patterns: substrings, wildcards over the whole name, paths below the
// root, and names that are not plain ASCII, compared as they are shown.
#include "app/find/FindPattern.h"
#include "app/formats/NameDecoding.h"

#include <QList>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct TMatchCase {
    const char* Pattern;              // UTF-8
    std::vector<std::string> Folder;  // raw folder names from the root down
    std::string Name;                 // raw name bytes
    bool Expected;
};

// Chains Child from the root down, so the first name is the top folder.
TFolderText FolderOf(const std::vector<std::string>& names) {
    TFolderText folder;
    for (const std::string& name : names) folder = folder.Child(name);
    return folder;
}

void ExpectCases(const std::vector<TMatchCase>& cases) {
    for (const TMatchCase& c : cases) {
        // Each case gets a new matcher built from its UTF-8 pattern.
        TFindMatcher matcher{TFindPattern(QString::fromUtf8(c.Pattern))};
        EXPECT_EQ(matcher.Matches(FolderOf(c.Folder), c.Name), c.Expected)
            << "pattern '" << c.Pattern << "', name '" << c.Name << "'";
    }
}

const std::string Cafe1252 = "caf\xE9.txt";  // not UTF-8: read as Windows-1252
const std::string CafeUtf8 = "caf\xC3\xA9.txt";
const std::string EteUtf8 = "\xC3\x89t\xC3\xA9.txt";  // "Été.txt"

// The rules stated plainly on decoded text: the reference for the byte paths.
char32_t Fold(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }

// A backtracking matcher. * first tries matching nothing, then consumes one character. ? takes any
// one code point. Other characters compare after folding a to z.
bool WildcardReference(const std::u32string& p, size_t i, const std::u32string& t, size_t j) {
    if (i == p.size()) return j == t.size();
    if (p[i] == U'*')
        return WildcardReference(p, i + 1, t, j) || (j < t.size() && WildcardReference(p, i, t, j + 1));
    return j < t.size() && (p[i] == U'?' || Fold(p[i]) == Fold(t[j])) &&
           WildcardReference(p, i + 1, t, j + 1);
}

// Restates the rules on decoded text. Slashes become backslashes. With a separator, the text is
// \folder\...\name; otherwise it is the name alone. Wildcards must cover the whole text. Plain
// text is a folded substring search.
bool ReferenceMatch(const QString& patternText, const std::vector<std::string>& folder,
                    const std::string& name) {
    std::u32string pattern;
    for (const uint c : patternText.toUcs4()) pattern.push_back(c == U'/' ? U'\\' : c);
    const bool onPath = pattern.find(U'\\') != std::u32string::npos;
    const bool wildcard = pattern.find_first_of(U"*?") != std::u32string::npos;
    QString text;
    if (onPath)
        for (const std::string& part : folder) text += "\\" + DecodeArchiveText(part);
    text += (onPath ? "\\" : "") + DecodeArchiveText(name);
    std::u32string t;
    for (const uint c : text.toUcs4()) t.push_back(Fold(c));
    // For example, art\*.raw becomes \art\*.raw and matches \art\maps\grass.raw, with * spanning
    // maps\grass.
    if (wildcard && onPath && pattern[0] != U'\\') pattern.insert(pattern.begin(), U'\\');
    if (wildcard) return WildcardReference(pattern, 0, t, 0);
    // Only the substring branch folds the pattern here; the wildcard branch folds inside
    // WildcardReference.
    for (char32_t& c : pattern) c = Fold(c);
    return t.find(pattern) != std::u32string::npos;
}

}  // namespace

TEST(FindPattern, ByteComparisonsAgreeWithMatchingTheDecodedText) {
    // Pieces that meet every path: ASCII of both cases, UTF-8 and Windows-1252
    // letters, bytes that break UTF-8, separators and wildcards.
    const std::vector<std::string> namePieces = {"a",    "B",    "b",    ".",       "\xC3\xA9",
                                                 "\xE9", "\xC3", "\x80", "\xC3\x89"};
    const std::vector<std::string> patternPieces = {
        "a", "A", "b", ".", "\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC", "*", "?", "/", "\\"};
    // The fixed seed makes the 3000 random cases identical on every run, so a failure can be
    // reproduced.
    std::mt19937 random(13);
    // pick joins between 1 and `most` random pieces.
    const auto pick = [&](const std::vector<std::string>& pieces, int most) {
        std::string out;
        for (int n = std::uniform_int_distribution<int>(1, most)(random); n > 0; --n)
            out += pieces[random() % pieces.size()];
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString pattern = QString::fromUtf8(pick(patternPieces, 4));
        std::vector<std::string> folder;
        // Folder depth runs from 0 to 2, so both root names and nested paths are drawn.
        for (int depth = static_cast<int>(random() % 3); depth > 0; --depth)
            folder.push_back(pick(namePieces, 3));
        const std::string name = pick(namePieces, 5);
        TFindMatcher matcher{TFindPattern(pattern)};
        // ASSERT stops at the first disagreement, so the output shows a single case.
        ASSERT_EQ(matcher.Matches(FolderOf(folder), name), ReferenceMatch(pattern, folder, name))
            << "pattern '" << pattern.toStdString() << "', name '" << name << "', depth " << folder.size();
    }
}

TEST(FindPattern, TextWithoutWildcardsMatchesAnywhereInTheNameIgnoringTheCaseOfAToZ) {
    // An empty pattern matches every name, and a pattern longer than the name never matches it.
    ExpectCases({
        {"grass", {}, "grass.raw", true},
        {"GRASS", {}, "Grass.Raw", true},
        {"ss.r", {"art"}, "grass.raw", true},
        {"raw", {}, "grass.raw", true},
        {"grasp", {}, "grass.raw", false},
        {"grass.raw.", {}, "grass.raw", false},
        {"", {}, "anything", true},
        // Only a to z fold, as in type-ahead: accented letters keep their case.
        {"\xC3\xA9t\xC3\xA9", {}, EteUtf8, false},
        {"\xC3\x89t\xC3\xA9", {}, EteUtf8, true},
        {"\xC3\x89T\xC3\xA9", {}, EteUtf8, true},
        {"CAF\xC3\x89", {}, Cafe1252, false},
        {"caf\xC3\xA9", {}, Cafe1252, true},
        {"caf\xC3\xA9", {}, CafeUtf8, true},
        {"\xE2\x82\xAC", {}, "price\x80.txt", true},  // € is byte 0x80 in Windows-1252
        {"\xC3\xA9", {}, "plain.txt", false},
        // An ASCII pattern finds ASCII runs in any name, never bytes of a longer character.
        {"t", {}, EteUtf8, true},
        {"f.", {}, CafeUtf8, false},
    });
}

TEST(FindPattern, StarOrQuestionMarkMakesAWildcardOverTheWholeName) {
    // With a wildcard the pattern must cover the whole name. So *.raw rejects grass.raw.bak, while
    // plain grass still finds it as a substring.
    ExpectCases({
        {"*.raw", {}, "grass.raw", true},
        {"*.RAW", {}, "grass.raw", true},
        {"*.raw", {}, "grass.raw.bak", false},
        {"grass", {}, "grass.raw.bak", true},  // no wildcard: a substring again
        {"gr*", {}, "grass.raw", true},
        {"g*s.raw", {}, "grass.raw", true},
        {"gr?ss.raw", {}, "grass.raw", true},
        {"gr?ss.raw", {}, "grss.raw", false},
        {"a*b*c", {}, "aXbYc", true},
        {"a*b*c", {}, "aXbYcZ", false},
        {"*a", {}, "aaa", true},
        {"**", {}, "x", true},
        {"?", {}, "ab", false},
        // ? is one character, however many bytes it is stored in.
        {"caf?.txt", {}, CafeUtf8, true},
        {"caf?.txt", {}, Cafe1252, true},
        {"caf??.txt", {}, CafeUtf8, false},
        {"*\xC3\xA9*", {}, "cafe.txt", false},
        {"*\xC3\xA9.txt", {}, Cafe1252, true},
    });
}

TEST(FindPattern, SlashOrBackslashMatchesThePathBelowTheRoot) {
    ExpectCases({
        {"maps\\", {"art", "maps"}, "grass.raw", true},
        {"maps/", {"art", "maps"}, "grass.raw", true},
        {"art/maps/grass", {"art", "maps"}, "grass.raw", true},
        {"\\ART\\MAPS\\", {"art", "maps"}, "grass.raw", true},
        {"maps\\", {"art"}, "maps", false},  // the folder itself: "\art\maps"
        {"\\grass", {}, "grass.raw", true},
        {"\\grass", {"art"}, "bluegrass.raw", false},
        {"\\maps\\", {"art", "maps"}, "grass.raw", true},
        // Wildcards cover the whole path; a leading separator is implied.
        {"art\\*.raw", {"art", "maps"}, "grass.raw", true},
        {"/art/*.raw", {"art", "maps"}, "grass.raw", true},
        {"maps\\*.raw", {"art", "maps"}, "grass.raw", false},
        {"*\\maps\\*.raw", {"art", "maps"}, "grass.raw", true},
        {"*\\maps\\?.raw", {"art", "maps"}, "grass.raw", false},
        {"art\\maps", {"art"}, "maps", true},
        // Names that are not ASCII, in folders and in the name.
        {"te\xC3\xA4\\", {"Karte\xE4"}, "x.raw", true},
        {"TE\xC3\x84\\", {"Karte\xE4"}, "x.raw", false},
        {"*\xC3\xA4\\?.raw", {"Karte\xE4"}, "x.raw", true},
        {"p\\x", {"m\xC3\xA4p"}, "x.raw", true},
        {"\\m?p\\x.raw", {"m\xC3\xA4p"}, "x.raw", true},
        {"\\m?p\\?.raw", {"m\xC3\xA4p", "deeper"}, "x.raw", false},
        {"\\*\\*\\caf?.txt", {"m\xC3\xA4p", "deeper"}, CafeUtf8, true},
    });
}

TEST(FindPattern, KindFollowsTheText) {
    EXPECT_FALSE(TFindPattern(QStringLiteral("grass")).IsWildcard());
    EXPECT_FALSE(TFindPattern(QStringLiteral("grass")).OnPath());
    EXPECT_TRUE(TFindPattern(QStringLiteral("g?ass")).IsWildcard());
    EXPECT_TRUE(TFindPattern(QStringLiteral("a/b")).OnPath());
    EXPECT_TRUE(TFindPattern(QStringLiteral("a\\*")).OnPath());
    EXPECT_TRUE(TFindPattern().IsEmpty());
}

TEST(FindPattern, CodePointDecodingAgreesWithTheDisplayedText) {
    // The names cover unusual and broken byte sequences, as their labels say, plus the empty name.
    // The code-point decoder must agree with DecodeArchiveText on every one of them.
    const std::vector<std::string> names = {"plain",
                                            Cafe1252,
                                            CafeUtf8,
                                            EteUtf8,
                                            "\x80\x81\x8D\x9F\xFF",
                                            "\xEF\xBB\xBF"
                                            "bom",
                                            "\xF0\x9F\x98\x80 four",
                                            "\xC0\xAF overlong",
                                            "cut \xE2\x82",
                                            "\xED\xA0\x80 surrogate",
                                            ""};
    std::u32string codes;
    for (const std::string& name : names) {
        // The same buffer is passed for every name. Afterwards it must hold only the current
        // name's code points.
        DecodeArchiveCodePoints(name, codes);
        const QList<uint> expected = DecodeArchiveText(name).toUcs4();
        EXPECT_EQ(std::vector<uint>(codes.begin(), codes.end()),
                  std::vector<uint>(expected.begin(), expected.end()))
            << name;
    }
}
