/*
 * Name tables for showing format codes, priorities and flag bits as text, each indexed from 0 by
 * the stored value.
 */
#include "VornFileDef.h"

const char* const FormatNames[3] = {"Raw", "Zlib", "Lzo"};

const char* const PriorityNames[5] = {"Factory", "Language", "Expansion", "Patch", "User"};

// Only bits 0 to 2 have names; the rest are empty strings.
const char* const FlagNames[32] = {
    "NONE",
    "NON_RETAIL",
    "ALLOW_MULTIPLAYER_XFER",
    "PROTECTED_CONTENT",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};
