// The file-system side of extraction (POSIX). The destination folder itself
// is taken as the user gave it; every folder and file below it is reached
// through open folder handles without following symbolic links, so nothing
// an archive names can lead outside the destination. Files are written to
// an unnamed or temporary file first and only published under their name
// once complete and timed, so an existing file is never lost half-way.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// A failure of one file-system step; the message is shown to the user.
class EExtractError : public std::runtime_error {
public:
    explicit EExtractError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// What lies at a name inside a folder, without following a symbolic link.
struct TExistingEntry {
    enum TKind { None, File, Directory, SymbolicLink };
    TKind Kind = None;
    int64_t ModifiedSeconds = 0;  // last-write time, seconds since the epoch
};

// A destination folder and the current folder below it, as a walk goes down
// and up: each level is opened once from its parent and its handle kept
// until the walk leaves it, so the work grows with the tree, not with the
// square of its depth.
class TDestinationTree {
public:
    explicit TDestinationTree(const QString& root);
    ~TDestinationTree();
    TDestinationTree(const TDestinationTree&) = delete;
    TDestinationTree& operator=(const TDestinationTree&) = delete;

    // Makes `folders` below the root the current folder, keeping the handles
    // of the levels it shares with the current one.
    void SetFolders(const QStringList& folders);
    // One folder down; opened by the next Open.
    void Enter(const QString& folder);
    // Back up to `depth` levels below the root, closing the levels left.
    void LeaveTo(qsizetype depth);
    qsizetype Depth() const { return FFolders.size(); }
    const QStringList& Folders() const { return FFolders; }

    // The handle of the current folder (valid until the walk leaves it).
    // With `create`, missing folders are made, the root with all its
    // parents; without it, -1 tells that a folder is missing. Raises
    // EExtractError for a symbolic link or anything but a folder on the way.
    int Open(bool create);

private:
    int OpenRoot(bool create);
    int OpenLevel(int parentFd, qsizetype level, bool create) const;
    void CloseDeep();

    QString FRoot;
    size_t FHeldLimit;
    int FRootFd = -1;
    QStringList FFolders;
    std::vector<int> FFds;  // handles of the first levels of FFolders
    int FDeepFd = -1;       // the current folder, when deeper than FFds reach
};

QByteArray FileSystemName(const QString& name);

TExistingEntry StatEntry(int folderFd, const QByteArray& name);

// The length of an existing file, found by opening it for reading.
uint64_t ExistingFileSize(int folderFd, const QByteArray& name);

// Writes a file's bytes into the open file `fd`; raises to abandon the file.
using TFileWriter = std::function<void(int fd)>;
// Sets the permission bits and times of the complete file.
using TFileFinish = std::function<void(int fd)>;

// Writes the file `name` in the folder with `write`, stamped with
// `modifiedSeconds` as last-write time when given (the last-access time is
// left alone). With `replace` an existing file is replaced in one step and its
// permission bits are kept; a file this user may not write is not replaced
// ("Permission denied"). On any failure, `write`'s included, an existing file
// stays as it was and no partial or temporary file is left behind.
void PublishFile(int folderFd, const QByteArray& name, const TFileWriter& write,
                 std::optional<int64_t> modifiedSeconds, bool replace);

// Writes all `size` bytes to `fd`; raises EExtractError.
void WriteToFile(int fd, const uint8_t* data, size_t size);

// How files are written before they are published: unnamed files where the
// file system has them (falling back by itself), or always named temporary
// files, the way taken on file systems without unnamed files. Process-wide;
// tests run the file layer both ways.
enum class TTemporaryFiles { Unnamed, Named };
void UseTemporaryFiles(TTemporaryFiles way);

// The text of an errno value.
QString SystemErrorText(int error);
