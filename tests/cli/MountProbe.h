// What the mount tests ask of the system: whether a folder is a mount point
// now, and a file's bytes.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

inline bool IsMounted(const std::string& path) {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5 && fields >> field; ++i) {
        }
        if (field == path) return true;
    }
    return false;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
