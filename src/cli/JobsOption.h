// --jobs N of the commands that decode many entries.
#pragma once

#include "cli/Commands.h"

// The worker count --jobs asks for, else one per core. A value that is not
// a whole number from 1 to 256 raises ECliError (exit 2).
int JobsOf(const TInvocation& invocation);
