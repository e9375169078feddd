// Walking the tree: depth-first in stored order, and a clean stop at child
// lists that lead back up or name a directory twice.
#include "ArchiveTestUtil.h"
#include "archive/TreeWalk.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Lists each visited entry as one dot per level below `start`, then its name. `ancestors` runs
// from `start` down to the entry's parent, so its size minus one is the depth, and its last
// element must equal the stored parent.
std::vector<std::string> WalkNames(const TVornFile& vorn, uint32_t start,
                                   const std::function<bool(const std::string&)>& descend = {}) {
    std::vector<std::string> out;
    WalkTree(vorn, start, [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
        std::string line(ancestors.size() - 1, '.');  // depth below the start
        line += vorn.GetName(offset);
        out.push_back(line);
        EXPECT_EQ(ancestors.back(), vorn.GetParentOffset(offset));
        // With no predicate, the walk always descends. Otherwise the predicate decides whether
        // this entry's children are visited.
        return !descend || descend(vorn.GetName(offset));
    });
    return out;
}

TVornPlan TreePlan() {
    TVornPlan plan;
    // Stored order follows the order of the Add calls: a (x/1.txt, 2.txt), b (empty), c.txt.
    plan.Root.Add("a/x/1.txt", "1");
    plan.Root.Add("a/2.txt", "2");
    plan.Root.AddDir("b");
    plan.Root.Add("c.txt", "3");
    return plan;
}

TEST(TreeWalk, VisitsParentsFirstChildrenInStoredOrder) {
    const TBuiltVorn built = BuildVorn(TreePlan());
    TScratchDir dir;
    const auto vorn = OpenBytes(dir, built.Bytes);
    EXPECT_EQ(WalkNames(*vorn, vorn->GetRootOffset()),
              (std::vector<std::string>{"a", ".x", "..1.txt", ".2.txt", "b", "c.txt"}));
    EXPECT_EQ(WalkNames(*vorn, built.OffsetOf("a")), (std::vector<std::string>{"x", ".1.txt", "2.txt"}));
    // The start itself is never reported, so the empty directory b yields nothing.
    EXPECT_TRUE(WalkNames(*vorn, built.OffsetOf("b")).empty());
}

TEST(TreeWalk, VisitorCanSkipADirectorysChildren) {
    const TBuiltVorn built = BuildVorn(TreePlan());
    TScratchDir dir;
    const auto vorn = OpenBytes(dir, built.Bytes);
    // x is still visited, but returning false skips its child 1.txt.
    EXPECT_EQ(WalkNames(*vorn, vorn->GetRootOffset(), [](const std::string& n) { return n != "x"; }),
              (std::vector<std::string>{"a", ".x", ".2.txt", "b", "c.txt"}));
}

TEST(TreeWalk, DeepTreeNeedsNoDeepStack) {
    TVornPlan plan;
    std::string path;
    for (int i = 0; i < 3000; ++i) path += "d/";
    plan.Root.Add(path + "f", "x");
    const TBuiltVorn built = BuildVorn(plan);
    TScratchDir dir;
    const auto vorn = OpenBytes(dir, built.Bytes);
    size_t visited = 0;
    WalkTree(*vorn, vorn->GetRootOffset(), [&](uint32_t, const std::vector<uint32_t>&) {
        ++visited;
        return true;
    });
    // 3000 nested directories plus the file gives 3001 visits.
    EXPECT_EQ(visited, 3001u);
}

// ForceChildPaths replaces a directory's stored child list with the named entries. The message is
// the directory's path followed by the offending child's name.
TEST(TreeWalk, ChildListsLeadingBackUpStopTheWalk) {
    struct Case {
        const char* what;
        std::string dir;
        std::vector<std::string> children;
        std::string message;
    };
    const Case cases[] = {
        {"grandchild lists its grandparent",
         "a/x",
         {"a"},
         "Error in directory structure! (Loop at \\a\\x\\a)"},
        {"directory lists itself", "b", {"b"}, "Error in directory structure! (Loop at \\b\\b)"},
        {"directory lists the root", "a", {"2.txt", ""}, "Error in directory structure! (Loop at \\a\\)"},
        {"directory listed twice", "b", {"a/x"}, "Error in directory structure! (\\b\\x is listed twice)"},
    };
    for (const Case& c : cases) {
        TVornPlan plan = TreePlan();
        std::vector<std::string> children;
        // The case table writes "2.txt" for short; here it becomes its full plan path.
        for (const std::string& child : c.children) children.push_back(child == "2.txt" ? "a/2.txt" : child);
        plan.Root.Dir(c.dir).ForceChildPaths = children;
        const TBuiltVorn built = BuildVorn(plan);
        TScratchDir dir;
        const auto vorn = OpenBytes(dir, built.Bytes);
        EXPECT_EQ(MessageOf([&] { WalkNames(*vorn, vorn->GetRootOffset()); }), c.message) << c.what;
    }
}

// Each directory listing the next one twice would make 2^40 visits; the walk
// stops at the first second visit, at the bottom of the first descent.
TEST(TreeWalk, SharedSubtreesCannotMultiplyTheWork) {
    // Builds d, d/d, … 40 levels deep, and makes each directory list its child twice. The walk
    // goes down the first copies to the 40th level; the second listing of that bottom directory is
    // the first repeat.
    TVornPlan plan;
    std::string path;
    for (int i = 0; i < 40; ++i) {
        const std::string parent = path;
        path += (path.empty() ? "" : "/") + std::string("d");
        plan.Root.Dir(path);
        // The first directory has no parent directory in the plan, so the root's list is left as
        // built.
        if (!parent.empty()) plan.Root.Dir(parent).ForceChildPaths = std::vector<std::string>{path, path};
    }
    const TBuiltVorn built = BuildVorn(plan);
    TScratchDir dir;
    const auto vorn = OpenBytes(dir, built.Bytes);
    std::string expected = "\\";
    // "\\" plus 39 "d\\" plus "d" is the path of the 40th-level directory.
    for (int i = 0; i < 39; ++i) expected += "d\\";
    EXPECT_EQ(MessageOf([&] { WalkNames(*vorn, vorn->GetRootOffset()); }),
              "Error in directory structure! (" + expected + "d is listed twice)");
}

// The reporting walk steps over the damage and visits everything else.
TEST(TreeWalk, ReportingWalkGoesOnPastDamage) {
    struct Case {
        const char* what;
        std::function<void(TVornPlan&)> damage;
        std::vector<std::string> names;
        std::string message;
    };
    // In "listed twice", x is skipped under b, while the file c.txt is visited both under b and at
    // the root without a report. Only repeated directories are reported.
    const Case cases[] = {
        {"loop",
         [](TVornPlan& p) {
             p.Root.Dir("a/x").ForceChildPaths = {"a/x/1.txt", "a"};
         },
         {"a", ".x", "..1.txt", ".2.txt", "b", "c.txt"},
         "Error in directory structure! (Loop at \\a\\x\\a)"},
        {"listed twice",
         [](TVornPlan& p) {
             p.Root.Dir("b").ForceChildPaths = {"a/x", "c.txt"};
         },
         {"a", ".x", "..1.txt", ".2.txt", "b", ".c.txt", "c.txt"},
         "Error in directory structure! (\\b\\x is listed twice)"},
        {"child list outside the index",
         [](TVornPlan& p) { p.Root.Dir("a/x").ForceChildCount = 0x40000000; },
         {"a", ".x", ".2.txt", "b", "c.txt"},
         "Child list of directory "},
    };
    for (const Case& c : cases) {
        TVornPlan plan = TreePlan();
        c.damage(plan);
        const TBuiltVorn built = BuildVorn(plan);
        TScratchDir dir;
        const auto vorn = OpenBytes(dir, built.Bytes);
        std::vector<std::string> names, messages;
        WalkTreeReporting(
            *vorn, vorn->GetRootOffset(),
            [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
                names.push_back(std::string(ancestors.size() - 1, '.') + vorn->GetName(offset));
                return true;
            },
            [&](const std::string& message) { messages.push_back(message); });
        EXPECT_EQ(names, c.names) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        // A prefix check (rfind at position 0), because the outside-the-index message goes on to
        // name a directory offset.
        EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << c.what << ": " << messages[0];
    }
}

TEST(TreeWalk, LoopMessageFromTheStoredPath) {
    const TBuiltVorn built = BuildVorn(TreePlan());
    TScratchDir dir;
    const auto vorn = OpenBytes(dir, built.Bytes);
    // DirectoryLoopMessage builds the text from the directory's own stored path.
    EXPECT_EQ(DirectoryLoopMessage(*vorn, built.OffsetOf("a/x")),
              "Error in directory structure! (Loop at \\a\\x)");
}

}  // namespace
