// What the window's extraction benchmark needs around its runs: the archives
// of bench/extract, clocks for wall and CPU time, a whole pellory-cli process,
// fresh output folders, and a check of what a run left in its folder.
#pragma once

#include <QHash>
#include <QString>

#include <chrono>

struct TTimes {
    double Wall = 0;  // seconds
    double Cpu = 0;   // seconds of this process's threads, or of the child's
};

// Wall and process CPU time since construction.
class TStopwatch {
public:
    TStopwatch();
    TTimes Elapsed() const;

private:
    std::chrono::steady_clock::time_point FWall;
    double FCpu;
};

// Writes the archives (once) with make_extract_bench and returns their folder.
QString PrepareExtractBenchData();

// The plain copies' file sizes by file name (names are unique across the sets).
using TSizesByName = QHash<QString, qint64>;
TSizesByName PlainFileSizes(const QString& data);
// Files in the plain copy of a set ("parts", "many", "big-whole").
int ExpectedFileCount(const QString& data, const QString& set);

struct TFolderCheck {
    int Files = 0;  // files found, hidden ones too
    int Wrong = 0;  // of them: unknown names or sizes other than the plain copy's
};
TFolderCheck CheckFolder(const QString& folder, const TSizesByName& sizes);

// Empties `folder` and flushes the disk, so that no run pays for another's writes.
void FreshFolder(const QString& folder);

// `pellory-cli extract ARCHIVE DEST` as a whole process: wall and its CPU time.
TTimes CliRun(const QString& archive, const QString& destination);

QString LoadAverage();
