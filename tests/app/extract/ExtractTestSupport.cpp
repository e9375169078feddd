/*
 * Implements the extraction-test helpers. A scripted client records every report and answers
 * overwrite questions from a queue. A scene builds an archive plan, saves it into a temporary
 * folder and reopens it with the reader. Small file helpers read, write and stamp files under that
 * folder. Extract and Source both rely on the archive opened in the scene's constructor, and each
 * Extract call runs a new extractor over that shared archive. During static initialization, an
 * environment setting can switch every test to named temporary files.
 */
#include "ExtractTestSupport.h"

#include "app/extract/ExtractFileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// PELLORY_TEST_TEMPORARY_FILES=named runs every test over named temporary
// files, the way taken where the file system has no unnamed ones.
const bool NamedTemporaryFiles = [] {
    // Only the exact value switches the mode. An unset variable reads as empty, so it leaves the
    // default temporary-file mode.
    const bool named = qgetenv("PELLORY_TEST_TEMPORARY_FILES") == "named";
    if (named) UseTemporaryFiles(TTemporaryFiles::Named);
    return named;
}();
}  // namespace

// The question is recorded before it is answered, so Questions also counts the ones answered by
// the default.
int TScriptedClient::AskOverwrite(const TOverwriteQuestion& question) {
    Questions.push_back(question);
    // Once the queue is exhausted, every later question gets oaNo, so a test that scripts no
    // answers never overwrites.
    if (Answers.empty()) return oaNo;
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
}

std::vector<std::string> TScriptedClient::FailureTexts() const {
    std::vector<std::string> texts;
    // Failures are converted in the order they were reported.
    for (const TExtractFailure& failure : Failures) texts.push_back(CantExtractText(failure).toStdString());
    return texts;
}

// Members are built in declaration order: FDir first, then FBuilt, then FArchive. So the scratch
// folder already exists when the body asks for its path.
TExtractScene::TExtractScene(const TVornPlan& plan) : FBuilt(BuildVorn(plan)) {
    const std::string path = (FDir.path() + "/test.kvres").toStdString();
    FBuilt.Save(path);
    // The archive is reopened from the saved file, so tests read what the writer actually stored.
    FArchive = TVornFile::Open(path);
}

TExtractSummary TExtractScene::Extract(TScriptedClient& client, ExtractOptions& options,
                                       const TExtractSource& source, const QString& destination) {
    TExtractor extractor(*FArchive, client);
    // A null destination, as from the default {}, selects the scene's dest folder. An empty but
    // non-null QString is passed through unchanged.
    return extractor.ExtractEntries(destination.isNull() ? Dest() : destination, options, source);
}

TExtractSource TExtractScene::Source(const std::string& folder,
                                     const std::vector<std::string>& selected) const {
    TExtractSource source;
    source.CurrentFolder = FBuilt.OffsetOf(folder);
    // RowCount is the folder's full child count, as a list showing that folder would have.
    source.RowCount = FArchive->GetChildCount(source.CurrentFolder);
    for (const std::string& path : selected) {
        const uint32_t offset = FBuilt.OffsetOf(path);
        // Directories and files get different icon numbers in the selected rows, decided by the
        // archive's own flag.
        const uint16_t icon = FArchive->IsDirectory(offset) ? 1 : 4;
        source.SelectedRows.push_back({offset, icon, QString::fromStdString(path), std::nullopt});
    }
    return source;
}

std::map<std::string, std::string> TreeContents(const QString& root) {
    std::map<std::string, std::string> files;
    // Hidden and System bring in dot-files and special entries. NoDotAndDotDot keeps . and .. out.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const std::string relative = QDir(root).relativeFilePath(path).toStdString();
        // Links are checked before isFile because QFileInfo follows a link for isFile. A link is
        // recorded by its target, not by the contents behind it. Folders add no entry, so an empty
        // folder does not appear.
        if (info.isSymLink())
            files[relative] = "-> " + info.symLinkTarget().toStdString();
        else if (info.isFile())
            files[relative] = ReadText(path);
    }
    return files;
}

std::string ReadText(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields a marker text instead of failing, so a comparison shows
    // it in the mismatch.
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}

void WriteText(const QString& path, const std::string& text) {
    // Missing parent folders are created first, so a test can write a deep path directly.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Inside a void helper, ASSERT returns only from this helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text.data(), qint64(text.size()));
}

void SetModified(const QString& path, int64_t seconds) {
    // UTIME_OMIT leaves the access time as it is. AT_SYMLINK_NOFOLLOW stamps a link itself,
    // matching the lstat in ModifiedSeconds.
    struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

int64_t ModifiedSeconds(const QString& path) {
    struct stat st;
    // A missing path returns -1, which no stamped time in these tests equals.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mtim.tv_sec;
}

int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    // Reads the time in the machine's local zone, so expected values follow the zone the tests run
    // in.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toSecsSinceEpoch();
}
