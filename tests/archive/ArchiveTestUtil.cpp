/*
 * Helpers for the reader tests: archive bytes are saved as numbered files in a scratch folder and
 * opened with the reader. Every file is deleted when the folder object is destroyed, so it must
 * outlive any archive opened from it. ReadEntry turns one decode into the entry's text or an
 * "error:" string. SampleBytes makes seeded filler, and OpenDescriptorCount counts the process's
 * descriptors through /proc.
 */
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <stdexcept>

TScratchDir::TScratchDir() {
    std::string pattern = ::testing::TempDir() + "vorn-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern ends up holding the created folder's path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    FPath = pattern;
}

TScratchDir::~TScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(FPath, ignored);
}

std::string TScratchDir::Save(const TBytes& bytes) {
    // FCount numbers the files archive0, archive1, and so on, so an earlier save is never
    // overwritten.
    const std::string path = FPath + "/archive" + std::to_string(FCount++) + ".kvres";
    SaveBytes(path, bytes);
    return path;
}

std::unique_ptr<TVornFile> OpenBytes(TScratchDir& dir, const TBytes& bytes) {
    return TVornFile::Open(dir.Save(bytes));
}

std::string OpenMessage(TScratchDir& dir, const TBytes& bytes) {
    const std::string path = dir.Save(bytes);
    try {
        // The opened archive is dropped at once; only whether Open throws matters here.
        TVornFile::Open(path);
    } catch (const EVornError& e) {
        return e.what();
    }
    return "opened";
}

std::string ReadEntry(TVornFile& vorn, uint32_t offset) {
    TDataBuffer buffer;
    try {
        const uint32_t count = vorn.ReadFileData(offset, buffer);
        EXPECT_EQ(count, buffer.Size);
        return std::string(reinterpret_cast<const char*>(buffer.Data.get()), buffer.Size);
    } catch (const EVornError& e) {
        // A failed read must leave the buffer empty.
        EXPECT_EQ(buffer.Data, nullptr);
        EXPECT_EQ(buffer.Size, 0u);
        return std::string("error: ") + e.what();
    }
}

TBytes SampleBytes(size_t size, uint32_t seed) {
    static const char words[][8] = {"vorn ", "karvold", " map ", "tile\n", "0000", "sky "};
    std::mt19937 random(seed);
    TBytes out;
    out.reserve(size);
    while (out.size() < size) {
        // About one step in four adds a single random byte. The others append a whole word, cut
        // short at `size`. mt19937 is fully specified, so the same seed always gives the same
        // bytes.
        if (random() % 4 == 0) {
            out.push_back(static_cast<uint8_t>(random()));
        } else {
            for (const char* w = words[random() % 6]; *w && out.size() < size; ++w)
                out.push_back(static_cast<uint8_t>(*w));
        }
    }
    return out;
}

std::string AsString(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

int OpenDescriptorCount() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return -1;
    while (dirent* entry = readdir(fds))
        if (entry->d_name[0] != '.') ++count;
    closedir(fds);
    // "." and ".." are skipped, and one is subtracted for the descriptor the listing itself holds.
    // The result is -1 when /proc cannot be read.
    return count - 1;  // the listing's own descriptor
}
