// Find over a layered view: names and merged paths of the shown nodes, in
// walk order; paths below a file that won over a folder are not found.
#include "app/find/LayeredSearch.h"

#include "../game/GameFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
class LayeredSearch : public GameFolderTest {
protected:
    // The merged paths of the matches of `pattern`, in the order found.
    std::vector<std::string> Found(const TLayeredView& view, const char* pattern, TFindBatchSizes sizes = {}) {
        TChildLists children;
        view.BuildChildLists(children.Start, children.List);
        std::vector<std::string> paths;
        std::atomic<bool> cancel{false};
        const uint64_t matches = SearchLayered(
            view, children, TFindPattern(pattern),
            [&](std::vector<uint32_t>&& nodes) {
                EXPECT_FALSE(nodes.empty());
                for (const uint32_t node : nodes) paths.push_back(view.PathOf(node));
            },
            cancel, sizes);
        EXPECT_EQ(matches, paths.size());
        return paths;
    }
};

TEST_F(LayeredSearch, FindsTheShownPathsOfTheMergedTree) {
    Write({"base.kvres", Priority(Factory, 1), {"art/logo.txt", "art/ui/splash.bmp", "maps/one.map", "sound/a.wav"}});
    Write({"patch.kvres", Priority(Patch, 1), {"ART/Logo.txt", "art/new.txt", "sound"}});
    const auto view = TLayeredView::OfFolder(Folder);
    const struct {
        const char* Pattern;
        std::vector<std::string> Paths;
    } cases[] = {
        {"logo", {"ART/Logo.txt"}},
        {"*.txt", {"ART/Logo.txt", "ART/new.txt"}},
        {"art\\ui\\*", {"ART/ui/splash.bmp"}},
        {"\\maps\\*", {"maps/one.map"}},
        // "sound" is a file in the patch: nothing of the factory's folder shows.
        {"*.wav", {}},
        {"sound", {"sound"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found = Found(*view, c.Pattern);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.Paths) << c.Pattern;
    }
    // Batches of one: every match still comes, once.
    EXPECT_EQ(Found(*view, "*", {1, 1}).size(), 8u);
}
}  // namespace
