/*
 * Turns the browsing status and a file-list summary into one enabled flag per window command. The
 * session overload only takes the session's status and defers to the status overload.
 */
#include "app/browse/ActionRules.h"

TActionStates ComputeActions(const TBrowseStatus& status, const TSelectionSummary& selection) {
    const bool canRun = CanStartRun(status);
    const bool oneSelected = selection.SelectedCount == 1;
    TActionStates states;
    // These canRun commands need a current archive and an idle run, so they are all off while
    // Extracting, DraggingOut or OpeningWith.
    states.Close = states.CloseAll = states.SavePLC = canRun;
    states.VornInfo = states.SelectAll = states.InvertSelection = canRun;
    // One run at a time: Extract waits until the run under way has ended.
    states.Extract = canRun;
    states.OpenWith = canRun && selection.FileRowSelected;
    states.Find = status.HaveArchive;
    // Mounting reads the archive beside any run.
    states.OpenAsFolder = status.HaveArchive;
    states.CloseFind = selection.FindShown;
    states.View = status.HaveArchive && oneSelected;
    states.PopupView = oneSelected;
    // This needs rows but not a selection: 3 rows with none selected still enable it.
    states.PopupExtract = canRun && selection.RowCount > 0;
    states.PopupProperties = oneSelected;
    states.OpenContainingFolderShown = selection.ResultsShown;
    // The Shown flag only shows the item; enabling it also needs exactly one selected row.
    states.OpenContainingFolder = oneSelected && selection.ResultsShown;
    return states;
}

TActionStates ComputeActions(const TBrowseSession& session, const TSelectionSummary& selection) {
    return ComputeActions(session.Status(), selection);
}
