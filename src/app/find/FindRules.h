// When Find's commands are enabled: Find needs an archive or a layered
// node, Close Find an open field.
#pragma once

#include "app/browse/CommandContext.h"

struct TFindCommandStates {
    bool Find = false;
    bool CloseFind = false;
};

constexpr TFindCommandStates FindCommandRules(const TCommandContext& context) {
    return {context.Status.HaveArchive || context.Status.LayeredNode, context.Selection.FindShown};
}
