/*
 * Supplies the extraction benchmark with its data, its clocks and its checks. It has the data
 * maker write the archives, and it times runs in this process or in a spawned pellory-cli. It
 * compares what a run wrote against the plain copies by file name and size. Output folders are
 * emptied and the disk synced before each run.
 */
#include "ExtractBenchData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace {

// CPU time of every thread of this process, so an extraction's worker threads count along with the
// calling one.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double Seconds(const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; }

// Files only, hidden and system ones too, from every subfolder; folders themselves are not
// returned.
QDirIterator FilesBelow(const QString& folder) {
    return QDirIterator(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
}

// The plain copy of a set's files.
QString PlainFolder(const QString& data, const QString& set) {
    // The set "big-whole" has its plain copy in the folder "big"; every other set's folder carries
    // the set's name.
    return QDir(data).filePath(set == QLatin1String("big-whole") ? QStringLiteral("big") : set);
}

}  // namespace

TStopwatch::TStopwatch() : FWall(std::chrono::steady_clock::now()), FCpu(ProcessCpuSeconds()) {}

TTimes TStopwatch::Elapsed() const {
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - FWall;
    return {wall.count(), ProcessCpuSeconds() - FCpu};
}

QString PrepareExtractBenchData() {
    const QString data = QStringLiteral(PELLORY_EXTRACT_BENCH_DATA);
    // QProcess::execute returns the exit code, or a negative value when the program cannot start
    // or crashes, so each of these throws.
    if (QProcess::execute(QStringLiteral(PELLORY_MAKE_EXTRACT_BENCH), {data}) != 0)
        throw std::runtime_error("make_extract_bench failed");
    return data;
}

TSizesByName PlainFileSizes(const QString& data) {
    TSizesByName sizes;
    // Keyed by bare file name, not by path; a name met again replaces the size stored before.
    for (const char* set : {"parts", "many", "big-whole"})
        for (QDirIterator it = FilesBelow(PlainFolder(data, set)); it.hasNext();) {
            it.next();
            sizes.insert(it.fileName(), it.fileInfo().size());
        }
    return sizes;
}

int ExpectedFileCount(const QString& data, const QString& set) {
    int count = 0;
    for (QDirIterator it = FilesBelow(PlainFolder(data, set)); it.hasNext(); it.next()) ++count;
    return count;
}

TFolderCheck CheckFolder(const QString& folder, const TSizesByName& sizes) {
    TFolderCheck check;
    for (QDirIterator it = FilesBelow(folder); it.hasNext();) {
        it.next();
        ++check.Files;
        const auto size = sizes.constFind(it.fileName());
        // A file cut short, say 4,096 bytes of a 4 MB file, counts as wrong, and so does a name
        // that no plain copy has.
        if (size == sizes.constEnd() || *size != it.fileInfo().size()) ++check.Wrong;
    }
    return check;
}

void FreshFolder(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::sync();
}

TTimes CliRun(const QString& archive, const QString& destination) {
    const QByteArray cli = PELLORY_CLI, a = QFile::encodeName(archive), d = QFile::encodeName(destination);
    char* const args[] = {const_cast<char*>(cli.constData()), const_cast<char*>("extract"),
                          const_cast<char*>(a.constData()), const_cast<char*>(d.constData()), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child's standard output goes to /dev/null, so printing is not part of the time.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, cli.constData(), &files, nullptr, args, environ) != 0)
        throw std::runtime_error("cannot start pellory-cli");
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    rusage usage{};
    // wait4 blocks until the child ends and fills usage with the child's user and system CPU time,
    // which are added for the result.
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "pellory-cli extract failed\n");
    return {wall.count(), Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    // The first three fields of /proc/loadavg, or "unknown" when the file cannot be read.
    return QString::fromLatin1(file.readLine()).section(' ', 0, 2);
}
