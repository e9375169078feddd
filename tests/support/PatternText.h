// Repeatable text-like bytes for tests: the same size and seed give the same
// bytes, and they compress about as text does.
#pragma once

#include <cstddef>
#include <string>

inline std::string PatternText(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>("abcdefgh \n0123"[(x >> 16) % 14]);
    }
    return bytes;
}
