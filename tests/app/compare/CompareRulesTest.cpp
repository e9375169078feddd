// When "Compare With...", View Old and View New are enabled, as one table.
#include "app/compare/CompareRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the enabled commands in a fixed order with single spaces, or returns an empty string when
// none is enabled, so one comparison checks all three states at once.
std::string EnabledNames(const TCompareStatus& status) {
    const TCompareCommandStates states = CompareCommandRules(status);
    std::string names;
    for (const auto& [on, name] : {std::pair{states.CompareWith, "CompareWith"}, std::pair{states.ViewOld, "ViewOld"},
                                   std::pair{states.ViewNew, "ViewNew"}})
        if (on) names += (names.empty() ? "" : " ") + std::string(name);
    return names;
}

struct TRuleCase {
    const char* Name;
    TCompareStatus Status;
    std::string Enabled;
};

// The table shows that CompareWith needs the first flag set and a count of at least 2, and that
// the view commands need the third flag, as SidesWithoutARow shows.
const TRuleCase RuleCases[] = {
    {"NothingOpen", {false, 0, false, false, false}, ""},
    {"OneNodeOnly", {true, 1, false, false, false}, ""},
    {"TwoNodesNoneCurrent", {false, 2, false, false, false}, ""},
    {"TwoNodesOneCurrent", {true, 2, false, false, false}, "CompareWith"},
    {"ChangedRow", {true, 3, true, true, true}, "CompareWith ViewOld ViewNew"},
    {"AddedRow", {true, 2, true, false, true}, "CompareWith ViewNew"},
    {"RemovedRow", {true, 2, true, true, false}, "CompareWith ViewOld"},
    {"FolderBecameFile", {false, 2, true, false, true}, "ViewNew"},
    {"SidesWithoutARow", {true, 2, false, true, true}, "CompareWith"},
};

class CompareRules : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(CompareRules, EnableExactlyTheNamedCommands) { EXPECT_EQ(EnabledNames(GetParam().Status), GetParam().Enabled); }

INSTANTIATE_TEST_SUITE_P(Cases, CompareRules, ::testing::ValuesIn(RuleCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

}  // namespace
