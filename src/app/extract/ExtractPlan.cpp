// Planning a run: base folders from the folder-name option and the scope,
// archive paths for messages, and the small shared texts.
#include "app/extract/ExtractEngine.h"

#include "app/extract/ExtractFileSystem.h"
#include "app/extract/ExtractNames.h"
#include "app/formats/FormatRegistry.h"
#include "app/formats/NameDecoding.h"

#include "archive/TreeWalk.h"
#include "archive/VornError.h"
#include "archive/VornFile.h"

#include <algorithm>
#include <unordered_set>

namespace {

QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The directories from the root down to the parent of `offset`.
std::vector<uint32_t> AncestorsOf(const TVornFile& archive, uint32_t offset) {
    std::vector<uint32_t> ancestors;
    std::unordered_set<uint32_t> seen{offset};
    for (uint32_t p = archive.GetParentOffset(offset); p != 0; p = archive.GetParentOffset(p)) {
        if (!seen.insert(p).second)
            throw EVornError(FormatMessage("Error in directory structure! (Parent loop above %u)", offset));
        ancestors.push_back(p);
    }
    std::reverse(ancestors.begin(), ancestors.end());
    return ancestors;
}

// Appends a folder named by the archive.
void AppendFolder(TExtractLocation& location, const QString& name) {
    if (const std::optional<QString> reason = UnsafeNameReason(name)) throw EExtractError(*reason);
    location.Folders << name;
}

// Whether a directory among `selected` lies above `offset`: its contents
// bring the entry along already.
bool CoveredBySelection(const TVornFile& archive, uint32_t offset,
                        const std::unordered_set<uint32_t>& selected) {
    try {
        for (uint32_t dir : AncestorsOf(archive, offset))
            if (selected.count(dir)) return true;
    } catch (const EVornError&) {
    }
    return false;
}

}  // namespace

TOverwriteAnswer ToOverwriteAnswer(int modalResult) {
    switch (modalResult) {
        case oaOnlyOlder:
        case oaYes:
        case oaNo:
        case oaNoToAll:
        case oaYesToAll:
            return static_cast<TOverwriteAnswer>(modalResult);
        default:
            return oaNo;
    }
}

QString CantExtractText(const TExtractFailure& failure) {
    return QStringLiteral("Can't extract: ") + failure.TargetPath + QStringLiteral("\r\nError: ") +
           failure.Message;
}

QString TExtractLocation::Path() const {
    QString path = Root.isEmpty() ? QStringLiteral("/") : Root;
    for (const QString& folder : Folders) path = JoinPath(path, PrintableName(folder));
    return path;
}

QString TExtractLocation::PathOf(const QString& name) const { return JoinPath(Path(), name); }

QString EntryName(const TVornFile& archive, uint32_t entry) {
    return DecodeArchiveText(archive.GetName(entry));
}

QString ArchivePathOf(const TVornFile& archive, uint32_t entry) {
    QString path;
    try {
        for (uint32_t dir : AncestorsOf(archive, entry))
            if (archive.GetParentOffset(dir) != 0)  // the root's name is left out
                path += EntryName(archive, dir) + QLatin1Char('/');
        return path + EntryName(archive, entry);
    } catch (const std::exception&) {
        return QStringLiteral("<entry at offset %1>").arg(entry);
    }
}

TExtractLocation ArchiveFolderLocation(const TVornFile& archive, const QString& destination, uint32_t folder,
                                       bool withRoot) {
    TExtractLocation location{destination, {}};
    std::vector<uint32_t> folders = AncestorsOf(archive, folder);
    folders.push_back(folder);
    for (size_t i = withRoot ? 0 : 1; i < folders.size(); ++i) {
        const QString name = EntryName(archive, folders[i]);
        if (i == 0 && name.isEmpty()) continue;  // only the root may go without a name
        AppendFolder(location, name);
    }
    return location;
}

TExtractLocation BaseLocation(const TVornFile& archive, const QString& destination, uint32_t folder,
                              const ExtractOptions& options) {
    const uint32_t parent = archive.GetParentOffset(folder);
    if (options.FolderNames != fnFull || parent == 0) return TExtractLocation{destination, {}};
    // The current folder's ancestor path, and with esSelected its own name.
    return ArchiveFolderLocation(archive, destination, options.Scope == esSelected ? folder : parent, true);
}

void WalkJobEntries(const TVornFile& archive, const std::vector<uint32_t>& entries,
                    const std::function<void(uint32_t offset)>& visit) {
    // One set for the whole run: a folder that two entries reach is damage,
    // as it is for 'list' and 'test', and is never written twice.
    TWalkedFolders walked;
    for (const uint32_t entry : entries) {
        visit(entry);
        if (!archive.IsDirectory(entry)) continue;
        if (!walked.insert(entry).second) throw EVornError(ListedTwiceMessage(archive, entry));
        WalkTree(
            archive, entry,
            [&](uint32_t offset, const std::vector<uint32_t>&) {
                visit(offset);
                return true;
            },
            &walked);
    }
}

TExtractPlan PlanExtraction(const TVornFile& archive, const QString& destination,
                            const ExtractOptions& options, const TExtractSource& source) {
    TExtractPlan plan;
    const bool selectedRun = options.Scope == esSelected && !source.SelectedRows.empty();
    if (!selectedRun && source.RowCount == 0) return plan;
    if (!selectedRun && options.Scope != esCurrentDir) {
        plan.Jobs.push_back({TExtractLocation{destination, {}}, archive.GetRootOffset()});
        return plan;
    }
    TExtractLocation base;
    try {
        base = BaseLocation(archive, destination, source.CurrentFolder, options);
    } catch (const EExtractError& error) {
        // A folder above the extracted items has a name that cannot be used.
        TExtractLocation shown{destination, {}};
        plan.Refused.push_back({shown.PathOf(ArchivePathOf(archive, source.CurrentFolder)),
                                ArchivePathOf(archive, source.CurrentFolder),
                                DecodeArchiveText(error.what())});
        return plan;
    }
    if (!selectedRun) {
        plan.Jobs.push_back({base, source.CurrentFolder});
        return plan;
    }
    // Find results may hold a folder and entries below it.
    std::unordered_set<uint32_t> selectedFolders;
    for (const TExtractRow& row : source.SelectedRows)
        if (row.FoundIn && archive.IsDirectory(row.Offset)) selectedFolders.insert(row.Offset);
    for (const TExtractRow& row : source.SelectedRows) {
        if (RowKindOf(row.IconIndex) == TRowKind::NeverExtracted) continue;
        if (row.FoundIn && !selectedFolders.empty() &&
            CoveredBySelection(archive, row.Offset, selectedFolders))
            continue;
        if (!row.FoundIn) {
            plan.Jobs.push_back({base, row.Offset});
            continue;
        }
        if (options.FolderNames == fnNone) {
            plan.Jobs.push_back({TExtractLocation{destination, {}}, row.Offset});
            continue;
        }
        try {
            plan.Jobs.push_back(
                {ArchiveFolderLocation(archive, destination, *row.FoundIn, false), row.Offset});
        } catch (const EExtractError& error) {
            TExtractLocation shown{destination, {}};
            plan.Refused.push_back({shown.PathOf(ArchivePathOf(archive, row.Offset)),
                                    ArchivePathOf(archive, row.Offset), DecodeArchiveText(error.what())});
        }
    }
    return plan;
}
