/*
 * Runs a plan of extraction jobs and writes each file entry with its name checks, overwrite
 * policy, optional texture-to-PNG conversion and stored time. Run walks the whole plan first
 * through CountJobs, then passes the file list in walk order to a TDecodeAhead, so workers can
 * decode entries before ExtractFile asks for them. ExtractEntry walks each job's tree and keeps
 * FTree's current folder in step through EnterFolder and depth bookkeeping. FDecoder and FTree
 * exist only during Run; the calls outside Run build a one-worker decoder per entry. Cancellation
 * is a TCancelled thrown between entries, or inside a large entry's write, and caught by Run.
 */
#include "app/extract/ExtractEngine.h"

#include "app/extract/ExtractDecodeAhead.h"
#include "app/extract/ExtractFileSystem.h"
#include "app/extract/ExtractNames.h"
#include "app/extract/ExtractTextures.h"
#include "app/extract/ExtractTime.h"
#include "app/formats/NameDecoding.h"

#include "archive/TreeWalk.h"
#include "archive/VornError.h"
#include "archive/VornFile.h"

#include <algorithm>
#include <new>

namespace {

// An entry whose stored time cannot be converted is never shown to be newer.
bool IsStrictlyOlder(int64_t existingSeconds, uint64_t entryFileTime) {
    // FileTimeToDateTime yields nothing for a time it cannot convert, so the result is false and
    // the existing file is kept; the comparison is made in local DOS date-time.
    const std::optional<TDosDateTime> stored = FileTimeToDateTime(entryFileTime);
    return stored && LocalDosTimeOf(existingSeconds) < *stored;
}

}  // namespace

TExtractor::TExtractor(TVornFile& archive, IExtractionClient& client)
    : FArchive(archive), FClient(client), FWorkers(TDecodeAhead::DefaultWorkers()) {}

TExtractor::~TExtractor() = default;

TDestinationTree& TExtractor::Tree(const QString& root) {
    // Jobs sharing a root keep one tree and its open folders; a new root starts a fresh tree.
    if (!FTree || FTreeRoot != root) {
        FTree = std::make_unique<TDestinationTree>(root);
        FTreeRoot = root;
    }
    return *FTree;
}

TExtractSummary TExtractor::ExtractEntries(const QString& destination, ExtractOptions& options,
                                           const TExtractSource& source) {
    return Run(PlanExtraction(FArchive, destination, options, source), options);
}

std::vector<uint32_t> TExtractor::CountJobs(const TExtractPlan& plan) {
    std::vector<uint32_t> entries;
    entries.reserve(plan.Jobs.size());
    for (const TExtractJob& job : plan.Jobs) entries.push_back(job.Entry);
    std::vector<uint32_t> files;
    // Directories add nothing to the totals and the list; the list order must match the order
    // ExtractEntry later asks for files, since TDecodeAhead decodes ahead in that order.
    WalkJobEntries(FArchive, entries, [&](uint32_t offset) {
        if (FArchive.IsDirectory(offset)) return;
        files.push_back(offset);
        ++FProgress.EntriesTotal;
        FProgress.BytesTotal += FArchive.GetSize(offset);
    });
    return files;
}

TExtractSummary TExtractor::Run(const TExtractPlan& plan, ExtractOptions& options) {
    FSummary = TExtractSummary();
    FProgress = TExtractProgress();
    FTree.reset();
    for (const TExtractFailure& refused : plan.Refused) {
        ++FSummary.Failed;
        FClient.ReportError(refused);
    }
    // Walks the whole work first: a damaged tree ends the run before
    // anything is written, and the totals are known for the progress.
    FDecoder = std::make_unique<TDecodeAhead>(FArchive, FWorkers);
    std::vector<uint32_t> files = CountJobs(plan);
    // Empty unless textures go as PNG; otherwise textures[i] marks files[i], which Expect reads by
    // position.
    std::vector<bool> textures(options.TexturesAsPng ? files.size() : 0);
    for (size_t i = 0; i < textures.size(); ++i) {
        try {
            textures[i] = IsTextureName(EntryName(FArchive, files[i]));
        } catch (const std::exception&) {
            // Damaged: reported in its turn.
        }
    }
    // Set before any entry is taken, because decode tasks capture the converter when they are
    // started.
    FDecoder->SetConversion(TextureConversion());
    FDecoder->Expect(std::move(files), std::move(textures));
    try {
        for (const TExtractJob& job : plan.Jobs) ExtractEntry(job.Destination, job.Entry, options);
    } catch (const TCancelled&) {
        // A cancel keeps what was done: the summary is returned with Cancelled set.
        FSummary.Cancelled = true;
    } catch (...) {
        // Resetting the decoder stops its workers and waits for them before the error leaves the
        // run.
        FDecoder.reset();
        FTree.reset();
        throw;
    }
    FDecoder.reset();
    FTree.reset();
    // BeforeEntry reports before each entry, so this final report is what shows the last entry's
    // progress.
    FClient.ReportProgress(FProgress);
    return FSummary;
}

void TExtractor::BeforeEntry() {
    FClient.ReportProgress(FProgress);
    // Cancel is only seen between entries here; large entries check it again while writing.
    if (FClient.CancelRequested()) throw TCancelled();
}

void TExtractor::Fail(const QString& targetPath, uint32_t entry, const QString& message) {
    ++FSummary.Failed;
    FClient.ReportError({targetPath, ArchivePathOf(FArchive, entry), message});
}

QString TExtractor::PathInCurrentFolder(const QString& name) const {
    return TExtractLocation{FTreeRoot, FTree->Folders()}.PathOf(name);
}

bool TExtractor::EnterFolder(uint32_t directory, const ExtractOptions& options) {
    TDestinationTree& tree = *FTree;
    if (options.FolderNames != fnNone) {
        const QString name = EntryName(FArchive, directory);
        // Only the root may go without a name: an unnamed folder would put
        // its children beside its siblings.
        const bool unnamedRoot = name.isEmpty() && FArchive.GetParentOffset(directory) == 0;
        // A refused folder returns false, so the walk skips everything below it.
        if (const std::optional<QString> reason = unnamedRoot ? std::nullopt : UnsafeNameReason(name)) {
            Fail(PathInCurrentFolder(PrintableName(name)), directory, *reason);
            return false;
        }
        if (!name.isEmpty()) tree.Enter(name);
    }
    try {
        // The folder is made now so that empty folders exist too; a failure is swallowed.
        tree.Open(true);
    } catch (const EExtractError&) {
        // Not reported here: each file below reports its own failure.
    }
    return true;
}

void TExtractor::ExtractEntry(const TExtractLocation& destination, uint32_t entry, ExtractOptions& options) {
    BeforeEntry();
    Tree(destination.Root).SetFolders(destination.Folders);
    if (!FArchive.IsDirectory(entry)) {
        ExtractFile(entry, options);
        return;
    }
    // The destination depth of the folder at each depth of the walk.
    std::vector<qsizetype> depths;
    if (!EnterFolder(entry, options)) return;
    depths.push_back(FTree->Depth());
    WalkTree(FArchive, entry, [&](uint32_t offset, const std::vector<uint32_t>& ancestors) {
        BeforeEntry();
        // Cut to one element per ancestor, so back() is the depth of the folder holding offset;
        // LeaveTo closes any folders a deeper sibling opened.
        depths.resize(ancestors.size());
        FTree->LeaveTo(depths.back());
        if (!FArchive.IsDirectory(offset)) {
            ExtractFile(offset, options);
            return false;
        }
        if (!EnterFolder(offset, options)) return false;
        depths.push_back(FTree->Depth());
        return true;
    });
}

TOverwriteAnswer TExtractor::AskOverwrite(int folderFd, const QString& existingPath, const QByteArray& name,
                                          uint32_t entry) {
    TOverwriteQuestion question;
    question.ExistingPath = existingPath;
    question.ExistingSize = ExistingFileSize(folderFd, name);
    const TExistingEntry existing = StatEntry(folderFd, name);
    // The time is given only for a regular file; other kinds leave it unset.
    if (existing.Kind == TExistingEntry::File)
        question.ExistingTime = QDateTime::fromSecsSinceEpoch(existing.ModifiedSeconds, Qt::LocalTime);
    question.Entry = entry;
    question.EntrySize = FArchive.GetSize(entry);
    question.EntryFileTime = FArchive.GetFileTime(entry);
    return ToOverwriteAnswer(FClient.AskOverwrite(question));
}

void TExtractor::ExtractFile(uint32_t entry, ExtractOptions& options) {
    TDestinationTree& tree = *FTree;
    // A placeholder path, so a failure before the name is read still names something.
    QString target = PathInCurrentFolder(QStringLiteral("<entry at offset %1>").arg(entry));
    TEntryOutcome outcome = TEntryOutcome::Failed;
    std::optional<TExtractFailure> notConverted;
    // Progress is set from this at the end, whatever the outcome, replacing any partial progress a
    // large entry reported.
    const uint64_t bytesBefore = FProgress.BytesDone;
    uint32_t size = 0;
    try {
        // If this fails, size stays 0 and the progress does not move for this entry.
        size = FArchive.GetSize(entry);
        const QString name = EntryName(FArchive, entry);
        target = PathInCurrentFolder(PrintableName(name));
        if (const std::optional<QString> reason = UnsafeNameReason(name)) throw EExtractError(*reason);
        // A texture that passes the checks goes as PNG; one that fails, as stored.
        std::optional<TConvertedEntry> texture;
        QString diskName = name;
        if (options.TexturesAsPng && IsTextureName(name)) {
            // Decoded before the existing file is looked at, because the verdict decides whether
            // the disk name gets the PNG name or stays as stored.
            texture = DecodeTexture(entry);
            if (texture->Refused) {
                // Told once the stored bytes are written.
                notConverted = TExtractFailure{target, ArchivePathOf(FArchive, entry),
                                               QString::fromStdString(*texture->Refused)};
            } else {
                diskName = PngName(name);
                target = PathInCurrentFolder(PrintableName(diskName));
            }
        }
        const QByteArray fileName = FileSystemName(diskName);
        // Open(false) does not create the folder; a negative descriptor means no existing entry
        // can clash.
        int folderFd = tree.Open(false);
        const TExistingEntry existing = folderFd >= 0 ? StatEntry(folderFd, fileName) : TExistingEntry();
        if (existing.Kind == TExistingEntry::SymbolicLink)
            throw EExtractError(QStringLiteral("The file is a symbolic link; it is not replaced"));
        if (existing.Kind == TExistingEntry::Directory) throw EExtractError(SystemErrorText(EISDIR));
        const bool exists = existing.Kind == TExistingEntry::File;

        bool write = true;
        if (exists && options.Overwrite != opYesToAll) {
            bool ageTest = options.Overwrite == opOnlyOlder;
            if (options.Overwrite == opNoToAll) write = false;
            if (options.Overwrite == opAsk) {
                switch (AskOverwrite(folderFd, target, fileName, entry)) {
                    case oaYes:
                        break;
                    case oaNo:
                        write = false;
                        break;
                    case oaYesToAll:
                        // Answers ending in ToAll or OnlyOlder change options, which the caller
                        // shares with every later entry of the run.
                        options.Overwrite = opYesToAll;
                        break;
                    case oaNoToAll:
                        options.Overwrite = opNoToAll;
                        write = false;
                        break;
                    case oaOnlyOlder:
                        options.Overwrite = opOnlyOlder;
                        ageTest = true;
                        break;
                }
            }
            if (write && ageTest)
                write = IsStrictlyOlder(existing.ModifiedSeconds, FArchive.GetFileTime(entry));
        }

        if (write) {
            // Opened again with creation, since the folder may not exist yet.
            folderFd = tree.Open(true);
            FClient.SetStatusText(QStringLiteral("Extracting ") + name);
            const auto writeData = [&](int fd) {
                if (!texture) {
                    WriteEntryData(fd, entry);
                } else if (texture->Refused && !texture->StoredHeld) {
                    WriteEntryData(fd, entry, true);
                } else if (texture->Refused) {
                    WriteToFile(fd, texture->Stored.Data.get(), texture->Stored.Size);
                } else if (!texture->Input.empty()) {
                    TextureConversion().ConvertInto(
                        texture->Input.data(), texture->Input.size(),
                        [&](const uint8_t* data, size_t count) { WriteToFile(fd, data, count); });
                } else {
                    WriteToFile(fd, texture->Converted.data(), texture->Converted.size());
                }
            };
            PublishFile(folderFd, fileName, writeData, StoredTimeToEpoch(FArchive.GetFileTime(entry)),
                        exists);
            outcome = TEntryOutcome::Written;
            ++FSummary.Written;
        } else {
            outcome = TEntryOutcome::Skipped;
            ++FSummary.Skipped;
        }
    } catch (const std::bad_alloc&) {
        Fail(target, entry, QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        Fail(target, entry, DecodeArchiveText(error.what()));
    }
    // A refused texture is reported only when its stored bytes were actually written.
    if (notConverted && outcome == TEntryOutcome::Written) FClient.ReportNotConverted(*notConverted);
    ++FProgress.EntriesDone;
    FProgress.BytesDone = bytesBefore + size;
    FClient.EntryFinished(target, outcome);
}

// The entry's bytes into the file as they are decoded. Cancel lets an
// ordinary entry finish; one too large to decode ahead is heeded between its
// pieces, and its unfinished file is dropped. Such an entry also reports the
// bytes written so far, so that progress moves inside it. `again`: the entry
// was asked for before (a texture refused without its bytes held).
void TExtractor::WriteEntryData(int fd, uint32_t entry, bool again) {
    const uint32_t size = FArchive.GetSize(entry);
    const bool large = size > TDecodeAhead::HeldEntryLimit;
    const uint64_t bytesBefore = FProgress.BytesDone;
    uint64_t written = 0;
    const auto write = [&](const uint8_t* data, size_t count) {
        WriteToFile(fd, data, count);
        if (!large) return;
        written += count;
        // Clamped at the entry's size. For example, with size 20 MiB and 5 MiB written, BytesDone
        // is bytesBefore plus 5 MiB.
        FProgress.BytesDone = bytesBefore + std::min<uint64_t>(written, size);
        FClient.ReportProgress(FProgress);
        if (FClient.CancelRequested()) throw TCancelled();
    };
    if (FDecoder && again) {
        // DecodeAgain skips the window lookup, since the entry has already been taken, and decodes
        // it in its turn on the workers.
        FDecoder->DecodeAgain(entry, write);
    } else if (FDecoder) {
        FDecoder->Decode(entry, write);
    } else {  // ExtractEntry called outside Run
        // A one-worker decoder decodes on this thread.
        TDecodeAhead(FArchive, 1).Decode(entry, write);
    }
}

TConvertedEntry TExtractor::DecodeTexture(uint32_t entry) {
    if (FDecoder) return FDecoder->DecodeConverted(entry);
    TDecodeAhead decoder(FArchive, 1);  // ExtractEntry called outside Run
    decoder.SetConversion(TextureConversion());
    return decoder.DecodeConverted(entry);
}
