// A scratch folder holding small archives, each with a priority and a few
// entries, for the layered view's tests.
#pragma once

#include "VornWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// One archive: its file name, m_Priority and entries ("dir/" ends a folder).
struct TFixtureArchive {
    std::string FileName;
    uint32_t Priority;
    std::vector<std::string> Entries;
};

// m_Priority of a class and a number.
constexpr uint32_t Priority(uint32_t priorityClass, uint32_t number) { return number << 16 | priorityClass << 12; }
constexpr uint32_t Factory = 0, Language = 1, Expansion = 2, Patch = 3, User = 4;

class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "pellory-game-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // Writes the archive; a file's contents are its path and the archive's
    // name, so every version differs.
    std::string Write(const TFixtureArchive& fixture) {
        TVornPlan plan;
        plan.Header.Priority = fixture.Priority;
        for (const std::string& entry : fixture.Entries) {
            if (!entry.empty() && entry.back() == '/')
                plan.Root.Dir(entry.substr(0, entry.size() - 1));
            else
                plan.Root.Add(entry, entry + " of " + fixture.FileName);
        }
        const std::string path = Folder + "/" + fixture.FileName;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        BuildVorn(plan).Save(path);
        return path;
    }

    std::string Folder;
};
