// Which commands of the main window are enabled, as plain data: computed from
// the browsing state and a summary of the file list, then applied to the
// actions by the window.
#pragma once

#include "app/browse/BrowseSession.h"

// What the rules need to know of the file list.
struct TSelectionSummary {
    int RowCount = 0;
    int SelectedCount = 0;         // counted up to 2: none, one, or more
    bool FileRowSelected = false;  // a selected row is a file, not a folder
    bool ResultsShown = false;     // the list shows Find's results
    bool FindShown = false;        // Find's field is open
};

// One flag per command the window enables or disables.
struct TActionStates {
    // Commands that change the archive set or start a run wait for the run under way.
    bool Close = false;
    bool CloseAll = false;
    bool SavePLC = false;
    bool VornInfo = false;
    bool SelectAll = false;
    bool InvertSelection = false;
    bool Extract = false;
    bool OpenWith = false;
    bool Find = false;
    bool OpenAsFolder = false;
    bool CloseFind = false;
    bool View = false;
    // The list's pop-up menu.
    bool PopupView = false;
    bool PopupExtract = false;
    bool PopupProperties = false;
    bool OpenContainingFolderShown = false;
    bool OpenContainingFolder = false;
};

TActionStates ComputeActions(const TBrowseStatus& status, const TSelectionSummary& selection);
TActionStates ComputeActions(const TBrowseSession& session, const TSelectionSummary& selection);
