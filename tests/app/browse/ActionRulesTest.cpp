// The enabling rules of the main window's commands, without widgets: each
// case gives the state and the list summary and names the enabled commands.
#include "app/browse/ActionRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Joins the names of the set flags with single spaces in the order of this table, so each case's
// Enabled string must list its commands in that same order.
std::string EnabledNames(const TActionStates& s) {
    const std::pair<bool, const char*> flags[] = {
        {s.Close, "Close"},
        {s.CloseAll, "CloseAll"},
        {s.SavePLC, "SavePLC"},
        {s.VornInfo, "VornInfo"},
        {s.SelectAll, "SelectAll"},
        {s.InvertSelection, "InvertSelection"},
        {s.Extract, "Extract"},
        {s.OpenWith, "OpenWith"},
        {s.Find, "Find"},
        {s.OpenAsFolder, "OpenAsFolder"},
        {s.CloseFind, "CloseFind"},
        {s.View, "View"},
        {s.PopupView, "PopupView"},
        {s.PopupExtract, "PopupExtract"},
        {s.PopupProperties, "PopupProperties"},
        {s.OpenContainingFolderShown, "OpenContainingFolderShown"},
        {s.OpenContainingFolder, "OpenContainingFolder"},
    };
    std::string names;
    for (const auto& [on, name] : flags)
        if (on) names += (names.empty() ? "" : " ") + std::string(name);
    return names;
}

// The seven commands that every idle case with an archive enables, whatever is selected.
const std::string SetCommands = "Close CloseAll SavePLC VornInfo SelectAll InvertSelection Extract";

// One table row: Name becomes the test's suffix, Status and Selection go to ComputeActions, and
// Enabled is the expected string.
struct TRuleCase {
    const char* Name;
    TBrowseStatus Status;
    TSelectionSummary Selection;
    std::string Enabled;
};

// The Selection fields are positional. OneFile {5,1,true,...} adds OpenWith over OneFolder
// {5,1,false,...}. A first field of 0 (EmptyFolder) drops PopupExtract. The fifth flag adds
// CloseFind, and the fourth adds OpenContainingFolderShown. Every running state drops the seven
// set commands, OpenWith and PopupExtract, but keeps Find, OpenAsFolder and the viewing commands.
const TRuleCase RuleCases[] = {
    {"NoArchive", {false, TRunState::Idle}, {}, ""},
    {"ArchiveNothingSelected",
     {true, TRunState::Idle},
     {5, 0, false, false, false},
     SetCommands + " Find OpenAsFolder PopupExtract"},
    {"EmptyFolder", {true, TRunState::Idle}, {0, 0, false, false, false}, SetCommands + " Find OpenAsFolder"},
    {"OneFile",
     {true, TRunState::Idle},
     {5, 1, true, false, false},
     SetCommands + " OpenWith Find OpenAsFolder View PopupView PopupExtract PopupProperties"},
    {"OneFolder",
     {true, TRunState::Idle},
     {5, 1, false, false, false},
     SetCommands + " Find OpenAsFolder View PopupView PopupExtract PopupProperties"},
    {"TwoWithAFile",
     {true, TRunState::Idle},
     {5, 2, true, false, false},
     SetCommands + " OpenWith Find OpenAsFolder PopupExtract"},
    {"Extracting",
     {true, TRunState::Extracting},
     {5, 1, true, false, false},
     "Find OpenAsFolder View PopupView PopupProperties"},
    {"DraggingOut",
     {true, TRunState::DraggingOut},
     {5, 1, true, false, false},
     "Find OpenAsFolder View PopupView PopupProperties"},
    {"OpeningWith",
     {true, TRunState::OpeningWith},
     {5, 1, true, false, false},
     "Find OpenAsFolder View PopupView PopupProperties"},
    {"FindOpenOverTheListing",
     {true, TRunState::Idle},
     {5, 0, false, false, true},
     SetCommands + " Find OpenAsFolder CloseFind PopupExtract"},
    {"ResultsNoneSelected",
     {true, TRunState::Idle},
     {5, 0, false, true, true},
     SetCommands + " Find OpenAsFolder CloseFind PopupExtract OpenContainingFolderShown"},
    {"ResultsOneSelected",
     {true, TRunState::Idle},
     {5, 1, true, true, true},
     SetCommands + " OpenWith Find OpenAsFolder CloseFind View PopupView PopupExtract PopupProperties "
                   "OpenContainingFolderShown "
                   "OpenContainingFolder"},
    {"ResultsWhileExtracting",
     {true, TRunState::Extracting},
     {5, 1, true, true, true},
     "Find OpenAsFolder CloseFind View PopupView PopupProperties OpenContainingFolderShown "
     "OpenContainingFolder"},
};

class ActionRules : public testing::TestWithParam<TRuleCase> {};

TEST_P(ActionRules, EnableTheCommandsTheStateAllows) {
    const TRuleCase& c = GetParam();
    EXPECT_EQ(EnabledNames(ComputeActions(c.Status, c.Selection)), c.Enabled);
}

// Each instance is named after its case, for example
// Table/ActionRules.EnableTheCommandsTheStateAllows/OneFile.
INSTANTIATE_TEST_SUITE_P(Table, ActionRules, testing::ValuesIn(RuleCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(ActionRulesRun, OnlyAnIdleSessionWithAnArchiveStartsARun) {
    // Each run state is checked twice: without an archive a run never starts, and with one only
    // Idle allows it.
    for (const TRunState run :
         {TRunState::Idle, TRunState::Extracting, TRunState::DraggingOut, TRunState::OpeningWith}) {
        EXPECT_FALSE(CanStartRun({false, run}));
        EXPECT_EQ(CanStartRun({true, run}), run == TRunState::Idle);
    }
}
}  // namespace
