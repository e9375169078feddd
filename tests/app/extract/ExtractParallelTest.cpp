// Decoding on several threads changes nothing a user can see: the same files,
// bytes, times, questions, messages, progress and outcome, in the same order,
// as a run on one thread.
#include "ExtractTestSupport.h"

#include "app/extract/ExtractFileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using TFiles = std::map<std::string, std::string>;

// Bytes that compress, different for every seed.
std::string Contents(size_t size, int seed) {
    // Appends numbered lines until the text reaches size, then cuts it to exactly size bytes.
    // Repeated words make it compress, and the seed changes the numbers. A size of 0 skips the
    // loop and gives an empty string.
    std::string text;
    text.reserve(size);
    for (size_t i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i * 7919 % (seed + 13)) + " of " + std::to_string(seed) + "\n";
    text.resize(size);
    return text;
}

// Well-formed entries of every layout, one larger than what is decoded
// ahead whole, damaged entries and names that are refused.
TVornPlan MixedPlan() {
    // Six folders of 40 files make 240 well-formed entries sized seed*37%5000 bytes, from 0 to
    // 4999.
    TVornPlan plan;
    for (int folder = 0; folder < 6; ++folder) {
        TEntryPlan& dir = plan.Root.AddDir("d" + std::to_string(folder));
        for (int i = 0; i < 40; ++i) {
            const int seed = folder * 100 + i;
            TEntryPlan& file = dir.AddFile("f" + std::to_string(i), Contents(seed * 37 % 5000, seed));
            file.Time(FileTimeOf(2001 + i % 20, 1 + i % 12, 1 + i % 28, i % 24, i, i));
            // i % 3 rotates the layouts: 0 stored, 1 zlib, 2 LZO in 512-byte chunks.
            if (i % 3 == 1) file.Zlib();
            if (i % 3 == 2) file.Lzo().Chunked(512);
        }
    }
    TEntryPlan& odd = plan.Root.AddDir("odd");
    // The forced CRC, the cut-short compressed size and the bad chunk CRC each make one entry fail
    // to decode.
    odd.AddFile("bad-crc", Contents(3000, 1)).Zlib().ForceCrc = 0x12345678;
    odd.AddFile("cut-short", Contents(3000, 2)).Zlib().ForceCompressedSize = 50;
    odd.AddFile("bad-chunk-crc", Contents(5000, 3)).Zlib().Chunked(1000).ForceCrc = 7;
    // "..", a backslash and a control character are names that are refused rather than written.
    odd.AddFile("..", "dots");
    odd.AddFile("a\\b", "backslash");
    odd.AddFile("ctl\x01", "control");
    // 9 << 20 is 9437184 bytes, larger than what is decoded ahead whole, so these entries take the
    // path that decodes while writing.
    odd.AddFile("big-stream", Contents(9 << 20, 4)).Zlib(1);
    odd.AddFile("big-chunked", Contents(9 << 20, 5)).Zlib(1).Chunked(65536);
    odd.AddFile("big-bad", Contents(9 << 20, 6)).Zlib(1).ForceCrc = 1;
    // A folder named ".." is refused, so its child must never be written either.
    plan.Root.AddDir("..").AddFile("below-bad-folder", "x");
    plan.Root.AddFile("last", "the end");
    return plan;
}

struct TRun {
    TExtractSummary Summary;
    TScriptedClient Client;
    std::string Tree;  // every file with its bytes' hash, size and time
};

// Replaces the destination folder with DEST so runs into different folders can be compared as
// text. Each list is printed in the order it was recorded, so any difference in order shows up as
// a mismatch.
std::string Describe(const TRun& run, const QString& dest) {
    std::ostringstream out;
    const auto path = [&](const QString& p) { return QString(p).replace(dest, "DEST").toStdString(); };
    out << "summary " << run.Summary.Written << " " << run.Summary.Skipped << " " << run.Summary.Failed << " "
        << run.Summary.Cancelled << "\n";
    for (const auto& q : run.Client.Questions)
        out << "ask " << path(q.ExistingPath) << " " << q.ExistingSize << " " << q.Entry << "\n";
    for (const auto& f : run.Client.Failures)
        out << "fail " << path(f.TargetPath) << " | " << f.ArchivePath.toStdString() << " | "
            << f.Message.toStdString() << "\n";
    for (const auto& s : run.Client.StatusTexts) out << "status " << s.toStdString() << "\n";
    for (const auto& p : run.Client.Progress)
        out << "progress " << p.EntriesDone << "/" << p.EntriesTotal << " " << p.BytesDone << "/"
            << p.BytesTotal << "\n";
    for (const auto& f : run.Client.Finished) out << "done " << path(f.first) << " " << int(f.second) << "\n";
    return out.str() + run.Tree;
}

// Writes a hash instead of the bytes to keep the text short. The size and the modification time
// are also listed, so a wrong time shows up as well.
std::string TreeOf(const QString& root) {
    std::ostringstream out;
    for (const auto& [name, bytes] : TreeContents(root))
        out << name << " " << std::hash<std::string>()(bytes) << " " << bytes.size() << " "
            << ModifiedSeconds(root + "/" + QString::fromStdString(name)) << "\n";
    return out.str();
}

// Existing files for the answers to be asked about: every fourth entry of
// the first folders, one older and one newer than its entry.
void PlaceExistingFiles(const QString& dest) {
    // Folders d0 to d2 get files at i = 0, 4, ..., 36, which makes 30 files. Those with i % 8 == 0
    // get the smaller time, the others the larger, so the "only older" answers pick both ways.
    for (int folder = 0; folder < 3; ++folder)
        for (int i = 0; i < 40; i += 4) {
            const QString path = QStringLiteral("%1/d%2/f%3").arg(dest).arg(folder).arg(i);
            WriteText(path, "old " + std::to_string(i));
            SetModified(path, i % 8 == 0 ? 100000000 : 4000000000);
        }
    // Existing files under two failing entries must keep "kept" whatever answer is given.
    for (const char* name : {"/odd/bad-crc", "/odd/big-bad"}) {
        WriteText(dest + name, "kept");
        SetModified(dest + name, 1200000000);
    }
}

TRun RunWith(TExtractScene& scene, int workers, const QString& dest, TOverwritePolicy policy,
             const std::deque<int>& answers) {
    // Each run starts from an empty folder with the same files placed in it, so a run with one
    // worker and a run with three start alike.
    QDir(dest).removeRecursively();
    PlaceExistingFiles(dest);
    TRun run;
    run.Client.Answers = answers;
    ExtractOptions options{fnFull, policy, esAll};
    TExtractor extractor(scene.Archive(), run.Client);
    extractor.SetWorkers(workers);
    run.Summary = extractor.ExtractEntries(dest, options, scene.Source(""));
    run.Tree = TreeOf(dest);
    return run;
}

struct TAnswerCase {
    const char* Name;
    TOverwritePolicy Policy;
    std::deque<int> Answers;
};

TEST(ParallelExtraction, DoesWhatOneThreadDoesUnderEveryAnswer) {
    const TAnswerCase cases[] = {
        {"ask: yes, no, only older, yes", opAsk, {oaYes, oaNo, oaYes, oaNo, oaOnlyOlder}},
        {"ask: no, yes to all", opAsk, {oaNo, oaNo, oaYesToAll}},
        {"ask: yes, no to all", opAsk, {oaYes, oaNoToAll}},
        {"ask: unknown answers", opAsk, {0, 2, 99}},
        {"yes to all", opYesToAll, {}},
        {"no to all", opNoToAll, {}},
        {"only older", opOnlyOlder, {}},
    };
    TExtractScene scene(MixedPlan());
    for (const TAnswerCase& c : cases) {
        const QString one = scene.Scratch() + "/one", many = scene.Scratch() + "/many";
        // The same scene and answers are used with 1 and 3 workers, each into its own folder, and
        // only the described outcome must match.
        const TRun reference = RunWith(scene, 1, one, c.Policy, c.Answers);
        const TRun parallel = RunWith(scene, 3, many, c.Policy, c.Answers);
        EXPECT_EQ(Describe(parallel, many), Describe(reference, one)) << c.Name;
        // These checks keep the comparison from passing on two empty runs: the odd entries must
        // fail and most files must be written.
        EXPECT_GE(reference.Client.Failures.size(), 6u) << c.Name;
        EXPECT_GT(reference.Summary.Written, 100u) << c.Name;
    }
}

// Cancels as soon as the status names `name`: during that entry's writing.
class TCancelDuring : public TScriptedClient {
public:
    explicit TCancelDuring(QString name) : FName(std::move(name)) {}
    // Once a status text ends with the name, FArmed stays true for the rest of the run. The
    // leading space keeps a name that merely ends in "big" from matching.
    void SetStatusText(const QString& text) override { FArmed = FArmed || text.endsWith(FName); }
    bool CancelRequested() override { return FArmed; }

private:
    QString FName;
    bool FArmed = false;
};

TEST(ParallelExtraction, CancelDuringALargeEntryLeavesNoPartialFile) {
    TVornPlan plan;
    plan.Root.AddFile("small", "first");
    plan.Root.AddFile("big", Contents(9 << 20, 8)).Zlib(1);
    plan.Root.AddFile("after", "never");
    TExtractScene scene(plan);
    for (int workers : {1, 2}) {
        TCancelDuring client(QStringLiteral(" big"));
        ExtractOptions options{fnFull, opYesToAll, esAll};
        TExtractor extractor(scene.Archive(), client);
        extractor.SetWorkers(workers);
        QDir(scene.Dest()).removeRecursively();
        const TExtractSummary summary = extractor.ExtractEntries(scene.Dest(), options, scene.Source(""));
        EXPECT_TRUE(summary.Cancelled) << workers;
        // "small" was written before the cancel. Neither a partial "big" nor "after" may be left,
        // with one worker or with two.
        EXPECT_EQ(TreeContents(scene.Dest()), (TFiles{{"small", "first"}})) << workers;
    }
}

// An entry decoded as it is written whose CRC fails: nothing is published,
// an existing file keeps its bytes and time, no temporary file stays.
TEST(StreamedEntry, FailingCrcLeavesNoFileAndKeepsTheExistingOne) {
    TVornPlan plan;
    // All four entries are 9 MiB with a forced bad CRC, covering zlib streamed, LZO chunked and
    // stored entries. The old-* entries have files already in place.
    plan.Root.AddFile("new-stream", Contents(9 << 20, 1)).Zlib(1).ForceCrc = 1;
    plan.Root.AddFile("old-stream", Contents(9 << 20, 2)).Zlib(1).ForceCrc = 1;
    plan.Root.AddFile("new-chunked", Contents(9 << 20, 3)).Lzo().Chunked(65536).ForceCrc = 1;
    plan.Root.AddFile("old-stored", Contents(9 << 20, 4)).ForceCrc = 1;
    TExtractScene scene(plan);
    for (int workers : {1, 2}) {
        QDir(scene.Dest()).removeRecursively();
        WriteText(scene.Dest() + "/old-stream", "old");
        WriteText(scene.Dest() + "/old-stored", "older");
        SetModified(scene.Dest() + "/old-stream", 1000000000);
        TScriptedClient client;
        ExtractOptions options{fnFull, opYesToAll, esAll};
        TExtractor extractor(scene.Archive(), client);
        extractor.SetWorkers(workers);
        extractor.ExtractEntries(scene.Dest(), options, scene.Source(""));

        // Each of the four entries fails with the same message, whatever its layout.
        EXPECT_EQ(client.Failures.size(), 4u) << workers;
        for (const TExtractFailure& failure : client.Failures)
            EXPECT_EQ(failure.Message, "CRC-32 differs from header") << workers;
        // Only the two files placed beforehand remain, with their old bytes, and no new or
        // temporary file is left.
        EXPECT_EQ(TreeContents(scene.Dest()), (TFiles{{"old-stored", "older"}, {"old-stream", "old"}}))
            << workers;
        // The existing file keeps its modification time as well as its bytes.
        EXPECT_EQ(ModifiedSeconds(scene.Dest() + "/old-stream"), 1000000000) << workers;
    }
}

}  // namespace
