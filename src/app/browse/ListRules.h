// When the file list's own commands are enabled. Copy Path only reads
// names, so it works beside a run; it names entries of an archive, not of
// a layered node.
#pragma once

#include "app/browse/CommandContext.h"

struct TListCommandStates {
    bool SelectAll = false;
    bool InvertSelection = false;
    bool CopyPath = false;
};

constexpr TListCommandStates ListCommandRules(const TCommandContext& context) {
    const bool canRun = CanStartRunOnNode(context.Status);
    return {canRun, canRun, context.Status.HaveArchive && context.Selection.SelectedCount > 0};
}
