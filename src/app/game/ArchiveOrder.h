// The order in which the game layers its archives: a higher priority class
// wins, then a higher priority number. The header's m_Priority holds the class
// in bits 12-15 (0 Factory, 1 Language, 2 Expansion, 3 Patch, 4 User) and the
// number in bits 16-31; bits 0-11 name nothing and do not take part. A class
// above 4 has no name ("?") and ranks by its value like the others.
// Archives of exactly equal class and number are ordered by path (folded,
// then byte for byte), the first path winning; nothing in the archives says
// which one the game takes, so such a tie is marked wherever it decides.
#pragma once

#include <cstdint>
#include <string>

inline uint32_t PriorityClass(uint32_t priority) { return (priority >> 12) & 0xF; }
inline uint32_t PriorityNumber(uint32_t priority) { return priority >> 16; }

// Class and number as one value: higher wins.
inline uint32_t PriorityRank(uint32_t priority) { return PriorityClass(priority) << 16 | PriorityNumber(priority); }

inline bool SamePriority(uint32_t a, uint32_t b) { return PriorityRank(a) == PriorityRank(b); }

// True when the archive (priorityA, pathA) is layered above (wins over)
// (priorityB, pathB).
bool LayeredAbove(uint32_t priorityA, const std::string& pathA, uint32_t priorityB, const std::string& pathB);
