// Find run from a window's thread: batches arrive through the event loop,
// a new search drops everything of the one it replaced, Stop waits.
#include "AppTestUtil.h"

#include "app/find/FindRun.h"
#include "archive/VornFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct TReceived {
    std::vector<std::string> Names;
    int Finished = 0;
    uint64_t Matches = 0;
};

void Collect(const TVornFile& vorn, TFindRun& run, TReceived& into) {
    QObject::connect(&run, &TFindRun::batchFound, [&into, &vorn](const TFindBatch& batch) {
        for (const TFoundEntry& entry : batch.Entries) into.Names.push_back(vorn.GetName(entry.Offset));
    });
    QObject::connect(&run, &TFindRun::finished, [&into](const TFindSummary& summary) {
        ++into.Finished;
        into.Matches = summary.Matches;
    });
}

void WaitUntilEnded(const TFindRun& run) {
    QElapsedTimer timer;
    timer.start();
    while (run.Running() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}
}  // namespace

TEST(FindRun, ANewSearchDropsEveryRowOfTheOneItReplaced) {
    TTempFolder temp;
    const auto vorn = OpenSaved(temp.Save("many.kvres", SpreadFiles(20000, 7, "d", "f")));
    TFindRun run;
    TReceived received;
    Collect(*vorn, run, received);

    run.Start(vorn.get(), "f");
    // Once its worker is done, the first search's rows and its end are all
    // queued, unread: no events run here.
    QElapsedTimer timer;
    timer.start();
    while (run.ReadsArchive() && timer.elapsed() < 30000) QThread::msleep(1);
    ASSERT_FALSE(run.ReadsArchive());
    run.Start(vorn.get(), "f1999");
    WaitUntilEnded(run);

    EXPECT_EQ(received.Finished, 1);
    EXPECT_EQ(received.Matches, 11u);  // f1999 and f19990 to f19999
    std::vector<std::string> names = received.Names;
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names.front(), "f1999");
    EXPECT_EQ(run.Matches(), 11u);
}

TEST(FindRun, StopEndsTheSearchAndNothingArrivesAfterIt) {
    TTempFolder temp;
    const auto vorn = OpenSaved(temp.Save("many.kvres", SpreadFiles(20000, 7, "d", "f")));
    TFindRun run;
    TReceived received;
    Collect(*vorn, run, received);

    run.Start(vorn.get(), "f");
    run.Stop();
    EXPECT_FALSE(run.Running());
    const size_t before = received.Names.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(received.Names.size(), before);
    EXPECT_EQ(received.Finished, 0);
}
