// When the file list's own commands are enabled. Copy Path only reads
// names, so it works beside a run.
#pragma once

#include "app/browse/CommandContext.h"

struct TListCommandStates {
    bool SelectAll = false;
    bool InvertSelection = false;
    bool CopyPath = false;
};

constexpr TListCommandStates ListCommandRules(const TCommandContext& context) {
    const bool canRun = CanStartRun(context.Status);
    return {canRun, canRun, context.Status.HaveArchive && context.Selection.SelectedCount > 0};
}
