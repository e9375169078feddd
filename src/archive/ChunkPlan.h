// The chunk table of an entry, shared by the whole and the piecewise decoder.
#pragma once

#include "VornFile.h"

// The chunk table of an entry, checked whole before anything is allocated.
struct TVornFile::TChunkPlan {
    uint64_t TableStart = 0;  // index position of the first chunk header
    uint32_t Count = 0;
    uint32_t Decoded = 0;       // sum of the chunks' decoded sizes, at most m_Size
    uint32_t LargestInput = 0;  // largest compressed chunk: the input buffer size
};
