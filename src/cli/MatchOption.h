// The --match option of list and extract: a Find pattern given as UTF-8.
#pragma once

#include "app/find/FindPattern.h"
#include "cli/Commands.h"

TFindPattern MatchPattern(const TInvocation& invocation);
