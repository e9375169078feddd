// When the browsing commands are enabled: changing the archive set waits
// for the run under way; View needs one selected row (of an archive or a
// layered node); the folder of a result is offered while Find's results are listed.
#pragma once

#include "app/browse/CommandContext.h"

struct TBrowseCommandStates {
    bool Close = false;
    bool CloseAll = false;
    bool View = false;
    bool PopupView = false;
    bool OpenContainingFolderShown = false;
    bool OpenContainingFolder = false;
};

constexpr TBrowseCommandStates BrowseCommandRules(const TCommandContext& context) {
    const TSelectionSummary& selection = context.Selection;
    const bool canRun = CanStartRun(context.Status);
    const bool oneSelected = selection.SelectedCount == 1;
    TBrowseCommandStates states;
    const bool layeredIdle = context.Status.LayeredNode && context.Status.Run == TRunState::Idle;
    states.Close = states.CloseAll = canRun || layeredIdle;
    states.View = (context.Status.HaveArchive || context.Status.LayeredNode) && oneSelected;
    states.PopupView = oneSelected;
    states.OpenContainingFolderShown = selection.ResultsShown;
    states.OpenContainingFolder = oneSelected && selection.ResultsShown;
    return states;
}
