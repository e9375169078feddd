// When Open With is enabled: a file row is selected and no run is under
// way, on an archive or a layered node (its winning entries).
#pragma once

#include "app/browse/CommandContext.h"

constexpr bool OpenWithEnabled(const TCommandContext& context) {
    const bool canRun = CanStartRunOnNode(context.Status);
    return canRun && context.Selection.FileRowSelected;
}
