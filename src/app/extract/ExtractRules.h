// When Extract is enabled: one run at a time, so it waits until the run
// under way has ended; the pop-up's item also needs rows to extract. On a
// layered node Extract writes the winning entries (the game room's run).
#pragma once

#include "app/browse/CommandContext.h"

struct TExtractCommandStates {
    bool Extract = false;
    bool PopupExtract = false;
};

constexpr TExtractCommandStates ExtractCommandRules(const TCommandContext& context) {
    const bool canRun = CanStartRunOnNode(context.Status);
    return {canRun, canRun && context.Selection.RowCount > 0};
}
