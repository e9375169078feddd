// Which thumbnail: an entry of one open archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class TVornFile;

// Two keys are equal only when both the archive pointer and the entry offset match.
struct TThumbnailKey {
    const TVornFile* Archive = nullptr;
    uint32_t Offset = 0;
    bool operator==(const TThumbnailKey& other) const {
        return Archive == other.Archive && Offset == other.Offset;
    }
};

// The hash uses only the two compared fields, so equal keys always hash alike.
struct TThumbnailKeyHash {
    size_t operator()(const TThumbnailKey& key) const {
        return std::hash<const void*>()(key.Archive) ^
               (std::hash<uint32_t>()(key.Offset) * 0x9E3779B97F4A7C15ull);
    }
};
