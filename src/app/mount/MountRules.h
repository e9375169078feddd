// When Open as Folder is enabled: an archive is current. Mounting reads the
// archive beside any run.
#pragma once

#include "app/browse/CommandContext.h"

constexpr bool OpenAsFolderEnabled(const TCommandContext& context) { return context.Status.HaveArchive; }
