// When Open With is enabled: a file row is selected and no run is under way.
#pragma once

#include "app/browse/CommandContext.h"

constexpr bool OpenWithEnabled(const TCommandContext& context) {
    return CanStartRun(context.Status) && context.Selection.FileRowSelected;
}
