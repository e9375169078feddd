// When Open as Folder is enabled: an archive or a layered node (a game
// folder, mounted as the union of its archives) is current. Mounting reads
// the archives beside any run.
#pragma once

#include "app/browse/CommandContext.h"

constexpr bool OpenAsFolderEnabled(const TCommandContext& context) {
    return context.Status.HaveArchive || context.Status.LayeredNode;
}
