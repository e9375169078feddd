// Names compared as the game's platform compares them: letters a-z in either
// case are the same, every other byte only equals itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

inline bool FoldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// <0, 0, >0 as strcmp, on folded bytes.
inline int FoldedCompare(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int d = FoldAscii(static_cast<unsigned char>(a[i])) - FoldAscii(static_cast<unsigned char>(b[i]));
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Hash of the folded name (FNV-1a, 32 bits): equal under FoldedEqual, equal hash.
inline uint32_t FoldedHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name) h = (h ^ FoldAscii(static_cast<unsigned char>(c))) * 16777619u;
    return h;
}

// The key of a name inside the folder `parent`: its folded hash mixed with the folder.
inline uint32_t ChildKey(uint32_t parent, uint32_t nameHash) {
    uint64_t x = (uint64_t{parent} << 32 | nameHash) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(x >> 32) ^ static_cast<uint32_t>(x);
}
