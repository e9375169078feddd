// Folders of this run in the temporary folder: drag-out's files and Open
// With's copies. Each has a lock file beside it that tells other instances
// a running program owns it, so that a later start-up removes only the
// folders of programs that died.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The folder of one drag, "pellory2-drag-XXXXXX" in the temporary folder.
// A lock file beside it ("pellory2-drag-XXXXXX.lock") tells other instances
// that a running program owns it. Removed with everything in it, lock last,
// when this object goes.
class TDragFolder {
public:
    explicit TDragFolder(const QString& tempFolder);
    ~TDragFolder();
    TDragFolder(const TDragFolder&) = delete;
    TDragFolder& operator=(const TDragFolder&) = delete;

    bool IsValid() const { return !FPath.isEmpty(); }
    QString Path() const { return FPath; }

private:
    QString FPath;
    std::unique_ptr<QLockFile> FLock;
};

// Removes the drag folders in `tempFolder` left by programs that died: a
// "pellory2-drag-*" folder of this user whose lock file no running program
// holds, and such lock files without a folder. Folders without a lock file
// are not known to be ours and stay. Returns how many folders went.
int RemoveStaleDragFolders(const QString& tempFolder);
