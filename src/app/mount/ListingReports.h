// The reports of one folder listing of a mount: the first ShownInFull go out
// as they come, later ones are counted by message and summed up when the
// listing ends, so that a folder of a million refused entries gives a few lines.
#pragma once

#include "app/extract/ExtractNames.h"
#include "app/formats/NameDecoding.h"
#include "app/mount/MountSource.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A stored name as messages show it (UTF-8, controls made printable).
inline std::string ShownName(std::string_view stored) {
    return ToUtf8String(PrintableName(DecodeArchiveText(std::string(stored))));
}

class TListingReports {
public:
    static constexpr size_t ShownInFull = 10;
    static constexpr size_t SummedKinds = 10;

    TListingReports(const TMountReport& report, std::function<std::string()> folderPath)
        : FReport(report), FFolderPath(std::move(folderPath)) {}

    void Add(const std::string& name, const std::string& message) {
        if (FShown < ShownInFull) {
            ++FShown;
            const std::string& folder = Folder();
            FReport(folder.empty() ? name : folder + "/" + name, message);
            return;
        }
        const auto counted = FCounts.emplace(message, 0);
        if (counted.second) FKinds.push_back(message);
        ++counted.first->second;
    }

    void Finish() {
        if (FKinds.empty()) return;
        const std::string label = Folder().empty() ? "." : Folder();
        size_t others = 0;
        for (size_t i = 0; i < FKinds.size(); ++i) {
            const size_t count = FCounts[FKinds[i]];
            if (i < SummedKinds)
                FReport(label, std::to_string(count) + " more left out: " + FKinds[i]);
            else
                others += count;
        }
        if (others) FReport(label, std::to_string(others) + " more left out for other reasons");
    }

private:
    const std::string& Folder() {
        if (!FFolder) FFolder = FFolderPath();
        return *FFolder;
    }

    const TMountReport& FReport;
    std::function<std::string()> FFolderPath;
    std::optional<std::string> FFolder;  // made at the first report
    size_t FShown = 0;
    std::unordered_map<std::string, size_t> FCounts;
    std::vector<std::string> FKinds;  // in the order first met
};

