// The list pictures and the row kinds read from them.
#include "app/formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

// Plug-ins answer with these picture numbers and the list draws from them, so
// they are fixed; the row kinds are read from them.
TEST(ListPictures, NumbersAndRowKindsAreFixed) {
    static_assert(ListIconIndex::NeverExtracted == 0 && ListIconIndex::Folder == 1 &&
                  ListIconIndex::Document == 4 && ListIconIndex::Picture == 8);
    const struct {
        int32_t Picture;
        TRowKind Kind;
    } cases[] = {{0, TRowKind::NeverExtracted}, {1, TRowKind::Folder}, {2, TRowKind::File},
                 {3, TRowKind::File},           {4, TRowKind::File},   {8, TRowKind::File},
                 {15, TRowKind::File},          {-1, TRowKind::File}};
    for (const auto& c : cases) EXPECT_EQ(RowKindOf(c.Picture), c.Kind) << c.Picture;
}

// The plug-in header documents every picture number; its table and the
// program's must say the same.
TEST(ListPictures, MatchThePluginHeadersTable) {
    std::ifstream header(PELLORY_SOURCE_DIR "/include/pellory/plugin.h");
    ASSERT_TRUE(header) << "plugin.h not found";
    const std::regex row(R"(^ \*\s{2,}(\d+)\s{2,}(\S.*)$)");
    bool inTable = false;
    int next = 0;
    for (std::string line; std::getline(header, line);) {
        if (line.find("Icon indexes") != std::string::npos) inTable = true;
        if (line.find("Any other index") != std::string::npos) break;
        std::smatch match;
        if (!inTable || !std::regex_match(line, match, row)) continue;
        ASSERT_EQ(std::stoi(match[1]), next) << line;
        ASSERT_LT(next, int(ListIconIndex::Count)) << line;
        const std::string shows = ListPictures[next].Shows;
        const std::string text = match[2];
        EXPECT_EQ(text.compare(0, shows.size(), shows), 0) << line;
        EXPECT_TRUE(text.size() == shows.size() || text[shows.size()] == ' ') << line;
        ++next;
    }
    EXPECT_EQ(next, int(ListIconIndex::Count));
}
