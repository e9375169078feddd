// The enabling rules of the main window's commands, each kept in its room,
// without widgets: each case gives the state and the list summary and names
// the commands every room's rule enables.
#include "app/browse/BrowseRules.h"
#include "app/browse/DialogRules.h"
#include "app/browse/ListRules.h"
#include "app/extract/ExtractRules.h"
#include "app/find/FindRules.h"
#include "app/mount/MountRules.h"
#include "app/openwith/OpenWithRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Asks every room's rule function about the same context and joins the names of the enabled flags
// with single spaces. The names follow the order of the table below, not the order in which a case
// lists them, so an expected string must keep that order. Nothing enabled gives the empty string.
std::string EnabledNames(const TCommandContext& context) {
    const TBrowseCommandStates browse = BrowseCommandRules(context);
    const TDialogCommandStates dialogs = DialogCommandRules(context);
    const TListCommandStates list = ListCommandRules(context);
    const TExtractCommandStates extract = ExtractCommandRules(context);
    const TFindCommandStates find = FindCommandRules(context);
    // OpenWith and OpenAsFolder come from single-flag functions rather than from a room's state
    // struct. Their place in this table is still what fixes where they appear in the joined text,
    // e.g. OpenWith always after Extract.
    const std::pair<bool, const char*> flags[] = {
        {browse.Close, "Close"},
        {browse.CloseAll, "CloseAll"},
        {dialogs.SavePLC, "SavePLC"},
        {dialogs.VornInfo, "VornInfo"},
        {list.SelectAll, "SelectAll"},
        {list.InvertSelection, "InvertSelection"},
        {extract.Extract, "Extract"},
        {OpenWithEnabled(context), "OpenWith"},
        {find.Find, "Find"},
        {OpenAsFolderEnabled(context), "OpenAsFolder"},
        {find.CloseFind, "CloseFind"},
        {browse.View, "View"},
        {browse.PopupView, "PopupView"},
        {extract.PopupExtract, "PopupExtract"},
        {dialogs.PopupProperties, "PopupProperties"},
        {browse.OpenContainingFolderShown, "OpenContainingFolderShown"},
        {browse.OpenContainingFolder, "OpenContainingFolder"},
        {list.CopyPath, "CopyPath"},
    };
    std::string names;
    // The space goes in front of every name but the first: Close alone gives "Close", and Close
    // then CloseAll gives "Close CloseAll".
    for (const auto& [on, name] : flags)
        if (on) names += (names.empty() ? "" : " ") + std::string(name);
    return names;
}

// The seven commands every idle case with an open, non-layered archive enables. None of them
// survive a non-idle run state, as the Extracting, DraggingOut and OpeningWith cases show.
const std::string SetCommands = "Close CloseAll SavePLC VornInfo SelectAll InvertSelection Extract";

// Name becomes the suffix of the generated test name. Status gives the archive-open flag, the run
// state and, in the layered cases, a third flag that marks a layered node.
struct TRuleCase {
    const char* Name;
    TBrowseStatus Status;
    TSelectionSummary Selection;
    std::string Enabled;
};

// In the selection summaries, a first field of 0 drops PopupExtract. A second field of 1 adds
// View, PopupView and PopupProperties, and 2 keeps only CopyPath of these. A true third field adds
// OpenWith, a true fourth adds OpenContainingFolderShown, and a true fifth adds CloseFind.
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
     SetCommands + " OpenWith Find OpenAsFolder View PopupView PopupExtract PopupProperties CopyPath"},
    {"OneFolder",
     {true, TRunState::Idle},
     {5, 1, false, false, false},
     SetCommands + " Find OpenAsFolder View PopupView PopupExtract PopupProperties CopyPath"},
    {"TwoWithAFile",
     {true, TRunState::Idle},
     {5, 2, true, false, false},
     SetCommands + " OpenWith Find OpenAsFolder PopupExtract CopyPath"},
    {"Extracting",
     {true, TRunState::Extracting},
     {5, 1, true, false, false},
     "Find OpenAsFolder View PopupView PopupProperties CopyPath"},
    {"DraggingOut",
     {true, TRunState::DraggingOut},
     {5, 1, true, false, false},
     "Find OpenAsFolder View PopupView PopupProperties CopyPath"},
    {"OpeningWith",
     {true, TRunState::OpeningWith},
     {5, 1, true, false, false},
     "Find OpenAsFolder View PopupView PopupProperties CopyPath"},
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
                   "OpenContainingFolder CopyPath"},
    {"ResultsWhileExtracting",
     {true, TRunState::Extracting},
     {5, 1, true, true, true},
     "Find OpenAsFolder CloseFind View PopupView PopupProperties OpenContainingFolderShown "
     "OpenContainingFolder CopyPath"},
    // A layered node (a game folder's merged archives): closing, selecting and
    // finding, viewing, opening its winning files, and Extract of the winning
    // entries; Versions is the game room's (GameRules.h).
    {"LayeredNothingSelected", {false, TRunState::Idle, true}, {5, 0, false, false, false},
     "Close CloseAll SelectAll InvertSelection Extract Find OpenAsFolder PopupExtract"},
    {"LayeredOneFile", {false, TRunState::Idle, true}, {5, 1, true, false, false},
     "Close CloseAll SelectAll InvertSelection Extract OpenWith Find OpenAsFolder View PopupView PopupExtract"},
    {"LayeredTwoRows", {false, TRunState::Idle, true}, {5, 2, true, false, false},
     "Close CloseAll SelectAll InvertSelection Extract OpenWith Find OpenAsFolder PopupExtract"},
    {"LayeredOneFolder", {false, TRunState::Idle, true}, {5, 1, false, false, false},
     "Close CloseAll SelectAll InvertSelection Extract Find OpenAsFolder View PopupView PopupExtract"},
    {"LayeredEmptyFolder", {false, TRunState::Idle, true}, {0, 0, false, false, false},
     "Close CloseAll SelectAll InvertSelection Extract Find OpenAsFolder"},
    {"LayeredWhileExtracting", {false, TRunState::Extracting, true}, {5, 1, true, false, false},
     "Find OpenAsFolder View PopupView"},
};

class CommandRules : public testing::TestWithParam<TRuleCase> {};

TEST_P(CommandRules, EnableTheCommandsTheStateAllows) {
    const TRuleCase& c = GetParam();
    // Brace-builds the TCommandContext from the case's status and selection, the same two parts
    // every rule function reads.
    EXPECT_EQ(EnabledNames({c.Status, c.Selection}), c.Enabled);
}

// The generator returns the case's Name as the test suffix, so each Name must be unique and made
// only of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, CommandRules, testing::ValuesIn(RuleCases),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Eight combinations: each of the four run states with and without an archive. Only an open
// archive with TRunState::Idle may start a run.
TEST(CommandRulesRun, OnlyAnIdleSessionWithAnArchiveStartsARun) {
    for (const TRunState run :
         {TRunState::Idle, TRunState::Extracting, TRunState::DraggingOut, TRunState::OpeningWith}) {
        EXPECT_FALSE(CanStartRun({false, run}));
        EXPECT_EQ(CanStartRun({true, run}), run == TRunState::Idle);
    }
}
}  // namespace
