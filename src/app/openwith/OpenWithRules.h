// When Open With is enabled: a file row is selected and no run is under
// way, on an archive or a layered node (its winning entries).
#pragma once

#include "app/browse/CommandContext.h"

constexpr bool OpenWithEnabled(const TCommandContext& context) {
    const bool canRun =
        CanStartRun(context.Status) || (context.Status.LayeredNode && context.Status.Run == TRunState::Idle);
    return canRun && context.Selection.FileRowSelected;
}
