// The ordering rule as one table: which archive's version of a path wins,
// in what order the others follow, and where a tie or a clash decides.
#include "GameFixture.h"

#include "app/game/LayeredView.h"

namespace {

// One ordering case: the archives to write, the path to look up, and what the view is expected to
// report for it.
struct TOrderCase {
    const char* Name;
    std::vector<TFixtureArchive> Archives;
    std::string Path;                     // looked up as given
    std::vector<std::string> Versions;    // archive file names, winner first
    bool Tied;                            // the winner is decided by path
    bool Clash;                           // a folder in one, a file in another
    std::string WinnerName;               // the stored name the node shows
    bool Twice = false;                   // one archive holds the path twice
};

// Failures name the case, not its bytes.
void PrintTo(const TOrderCase& c, std::ostream* out) { *out << c.Name; }

// Strips the folder so expected archive names don't depend on the temporary folder.
std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

class OrderTest : public GameFolderTest, public ::testing::WithParamInterface<TOrderCase> {};

TEST_P(OrderTest, WinnerVersionsTieAndClash) {
    const TOrderCase& c = GetParam();
    for (const TFixtureArchive& fixture : c.Archives) Write(fixture);
    const auto view = TLayeredView::OfFolder(Folder);
    // The streamed reason is only evaluated when the assertion fails, that is when LeftOut is
    // non-empty, so element 0 exists.
    ASSERT_TRUE(view->LeftOut().empty()) << view->LeftOut()[0].Reason;

    const uint32_t node = view->Find(c.Path);
    ASSERT_NE(node, TLayeredView::None);
    std::vector<std::string> versions;
    // Walks the versions winner first until NextVersion gives None, mapping each to its layer's
    // file name; a path held twice by one archive yields that name twice.
    for (uint32_t v = view->FirstVersion(node); v != TLayeredView::None; v = view->NextVersion(v))
        versions.push_back(FileNameOf(view->Layers()[view->LayerOf(v)].Path));
    EXPECT_EQ(versions, c.Versions);
    EXPECT_EQ(view->WinnerTied(node), c.Tied);
    EXPECT_EQ(view->Clash(node), c.Clash);
    // The node shows the winner's stored spelling: the lookup "ART/ui/SPLASH.bmp" finds the node,
    // but its name is "splash.bmp" from the Patch archive.
    EXPECT_EQ(std::string(view->Name(node)), c.WinnerName);
    EXPECT_EQ(view->HeldTwice(node), c.Twice);
}

// Class decides before number, so Factory 9 loses to Patch 0. Equal priority falls back to path
// compared without letter case, and Tied is set only when that decides the winner, not a tie
// further down. Bits ORed into the low twelve (0x005, 0xF00) leave two Patch 1 archives tied. A
// file over a folder hides what lies below it and sets Clash, while a folder over a file makes no
// clash for the path inside it.
const TOrderCase OrderCases[] = {
    {"ClassBeatsNumber",
     {{"base.kvres", Priority(Factory, 9), {"x.txt"}}, {"fix.kvres", Priority(Patch, 0), {"x.txt"}}},
     "x.txt", {"fix.kvres", "base.kvres"}, false, false, "x.txt"},
    {"UserOverPatchOverExpansionOverLanguage",
     {{"a.kvres", Priority(Language, 5), {"x.txt"}},
      {"b.kvres", Priority(User, 0), {"x.txt"}},
      {"c.kvmap", Priority(Expansion, 0), {"x.txt"}},
      {"d.kvres", Priority(Patch, 1), {"x.txt"}}},
     "x.txt", {"b.kvres", "d.kvres", "c.kvmap", "a.kvres"}, false, false, "x.txt"},
    {"HigherNumberInOneClass",
     {{"p1.kvres", Priority(Patch, 1), {"x.txt"}}, {"p2.kvres", Priority(Patch, 2), {"x.txt"}}},
     "x.txt", {"p2.kvres", "p1.kvres"}, false, false, "x.txt"},
    {"EqualPriorityFirstPathWinsMarkedTied",
     {{"b.kvres", Priority(Patch, 1), {"x.txt"}}, {"a.kvres", Priority(Patch, 1), {"x.txt"}}},
     "x.txt", {"a.kvres", "b.kvres"}, true, false, "x.txt"},
    {"TiedPathsCompareWithoutLetterCase",
     {{"B.kvres", Priority(User, 0), {"x.txt"}}, {"a.kvres", Priority(User, 0), {"x.txt"}}},
     "x.txt", {"a.kvres", "B.kvres"}, true, false, "x.txt"},
    {"LowTwelveBitsDoNotOrder",
     {{"a.kvres", Priority(Patch, 1) | 0x005, {"x.txt"}}, {"b.kvres", Priority(Patch, 1) | 0xF00, {"x.txt"}}},
     "x.txt", {"a.kvres", "b.kvres"}, true, false, "x.txt"},
    {"TieBelowTheWinnerDecidesNothing",
     {{"a.kvres", Priority(Factory, 0), {"x.txt"}},
      {"b.kvres", Priority(Factory, 0), {"x.txt"}},
      {"c.kvres", Priority(Patch, 0), {"x.txt"}}},
     "x.txt", {"c.kvres", "a.kvres", "b.kvres"}, false, false, "x.txt"},
    {"NamesDifferingInCaseAreOnePath",
     {{"base.kvres", Priority(Factory, 0), {"Art/UI/Splash.BMP"}},
      {"fix.kvres", Priority(Patch, 0), {"art/ui/splash.bmp"}}},
     "ART/ui/SPLASH.bmp", {"fix.kvres", "base.kvres"}, false, false, "splash.bmp"},
    {"FileOverFolder",
     {{"base.kvres", Priority(Factory, 0), {"data/x/inner.txt"}}, {"fix.kvres", Priority(Patch, 0), {"data/x"}}},
     "data/x", {"fix.kvres", "base.kvres"}, false, true, "x"},
    {"FolderOverFile",
     {{"base.kvres", Priority(Factory, 0), {"data/x"}}, {"fix.kvres", Priority(Patch, 0), {"data/x/inner.txt"}}},
     "data/x/inner.txt", {"fix.kvres"}, false, false, "inner.txt"},
    {"ClashTiedOnPath",
     {{"b.kvres", Priority(User, 2), {"y/"}}, {"a.kvres", Priority(User, 2), {"y"}}},
     "y", {"a.kvres", "b.kvres"}, true, true, "y"},
    {"OneArchiveHoldingTwoCasesKeepsStoredOrder",
     {{"base.kvres", Priority(Factory, 0), {"Readme.txt", "README.TXT"}}},
     "readme.txt", {"base.kvres", "base.kvres"}, false, false, "Readme.txt", true},
};

// Each instance is named by its Name field, so the names must be unique and valid test-name
// characters; CamelCase keeps them so.
INSTANTIATE_TEST_SUITE_P(Layers, OrderTest, ::testing::ValuesIn(OrderCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Layer 0 is mod (User), then patch, then base. For the patch archive: c and new.txt win (2),
// a.txt loses to mod (1), and its a.txt and c hide base entries (2), counted once per path however
// many versions lie below.
TEST_F(GameFolderTest, CountsAndHiddenPathsPerArchive) {
    Write({"base.kvres", Priority(Factory, 0), {"a.txt", "b.txt", "c/inner.txt", "c/deep/more.txt"}});
    Write({"patch.kvres", Priority(Patch, 0), {"a.txt", "c", "new.txt"}});
    Write({"mod.kvres", Priority(User, 0), {"a.txt", "b.txt"}});
    const auto view = TLayeredView::OfFolder(Folder);
    ASSERT_EQ(view->Layers().size(), 3u);
    const auto counts = [&](size_t layer) {
        const TLayerCounts& c = view->Layers()[layer].Counts;
        return std::vector<uint64_t>{c.Winning, c.Shadowed, c.Shadowing};
    };
    EXPECT_EQ(FileNameOf(view->Layers()[0].Path), "mod.kvres");
    EXPECT_EQ(counts(0), (std::vector<uint64_t>{2, 0, 2}));  // a.txt, b.txt over both
    EXPECT_EQ(counts(1), (std::vector<uint64_t>{2, 1, 2}));  // c and new.txt win; a.txt under mod
    EXPECT_EQ(counts(2), (std::vector<uint64_t>{0, 4, 0}));  // everything hidden
    // The patch's file "c" hides the base's folder and all below it.
    EXPECT_EQ(view->Find("c/inner.txt"), TLayeredView::None);
    EXPECT_EQ(view->Find("c/deep/more.txt"), TLayeredView::None);
    std::vector<std::string> top;
    // Only the top level is listed, and c appears once, as patch's file.
    for (const uint32_t child : view->Children(TLayeredView::Root)) top.push_back(view->PathOf(child));
    EXPECT_EQ(top, (std::vector<std::string>{"a.txt", "b.txt", "c", "new.txt"}));
}

}  // namespace
