// When the dialog commands are enabled: the archives' dialogs wait for the
// run under way; an entry's properties need one selected row of an archive
// (a layered node's rows have no such dialog).
#pragma once

#include "app/browse/CommandContext.h"

struct TDialogCommandStates {
    bool SavePLC = false;
    bool VornInfo = false;
    bool PopupProperties = false;
};

constexpr TDialogCommandStates DialogCommandRules(const TCommandContext& context) {
    const bool canRun = CanStartRun(context.Status);
    return {canRun, canRun, context.Status.HaveArchive && context.Selection.SelectedCount == 1};
}
