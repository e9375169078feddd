// The format registry lives in src/app; the viewers add the built-in
// handlers that also show their entries.
#pragma once

#include "app/formats/FormatRegistry.h"

// Registers TBitmapFormat and TRawFormat (with their windows), once.
void RegisterBuiltinFormats();
