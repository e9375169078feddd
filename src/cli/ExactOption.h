// --exact of the commands that decode entries: every zlib stream is decoded
// by zlib itself, so verdicts are zlib's on every block of every stream.
#pragma once

#include "cli/Commands.h"

// The option's row in a command table (a function: the tables are made
// during static initialisation).
TOptionDef ExactOptionDef();

// Makes zlib the decoder of the process when --exact is given.
void ApplyExactOption(const TInvocation& invocation);
