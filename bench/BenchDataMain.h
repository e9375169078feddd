// The main of a benchmark data maker: `PROGRAM DIRECTORY` writes its archives
// into DIRECTORY once; a stamp file named for the data's version marks them
// complete, so a later run with the same version writes nothing.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

inline int RunBenchDataMaker(int argc, char** argv, const char* program, const char* stampName,
                             const std::function<void(const std::string& dir)>& write) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", program);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string stamp = dir + "/" + stampName;
    if (std::ifstream(stamp)) return 0;
    try {
        ::mkdir(dir.c_str(), 0755);
        write(dir);
        if (!(std::ofstream(stamp) << "done\n")) throw std::runtime_error("cannot write " + stamp);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    return 0;
}
