// The browsing session without a window: opening, archives named again,
// failures that undo an opening, the listed folder and its order, closing,
// and Find over the current archive.
#include "AppTestUtil.h"

#include "app/browse/BrowseSession.h"
#include "app/browse/History.h"
#include "archive/VornFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

namespace {
// Every name gets the same type text and the same number, so the order depends only on the names
// and on what is a folder.
const TFileTypeLookup TestTypes{[](const std::string&) { return std::string("Some File"); },
                                [](const std::string&) { return 4; }};

// Records what the session shows. FailNext makes ArchiveOpened throw before recording, standing
// for a window that cannot show the archive.
struct TRecordingView : IBrowseView {
    TBrowseSession* Session = nullptr;
    QStringList Shown;
    bool FailNext = false;
    void ArchiveOpened(TVornFile&) override {
        if (FailNext) throw std::runtime_error("no tree");
        Shown << Session->CurrentPath();
    }
    void ArchiveNamedAgain(TVornFile&) override { Shown << "again " + Session->CurrentPath(); }
};

// Notes every close it is told of.
struct TRecordingObserver : IArchiveObserver {
    QStringList Told;
    // One "closing <path>" entry for each archive closed on its own.
    void ArchiveClosing(const TVornFile&, const QString& path) override { Told << "closing " + path; }
    // Records how many archives were open when all of them began closing.
    void AllArchivesClosing(const TOpenArchives& archives) override {
        Told << "closing all " + QString::number(archives.Count());
    }
    // "closed" follows every close, whether of one archive or of all of them.
    void ArchivesClosed() override { Told << "closed"; }
};

std::vector<std::string> Names(const TRows& rows) {
    std::vector<std::string> names;
    for (const TVornChildItem& row : rows) names.push_back(row.Name);
    return names;
}

// "b.txt" comes before "a.txt" so that sorting shows, and "maps/x.map" makes "maps" a folder.
TVornPlan SmallTree() {
    TVornPlan plan;
    plan.Root.AddFile("b.txt", "b");
    plan.Root.AddFile("a.txt", "a");
    plan.Root.Add("maps/x.map", "x");
    return plan;
}
}  // namespace

TEST(BrowseSession, OpensListsInTheSortOrderAndNamesAnOpenArchiveAgain) {
    TTempFolder temp;
    const QString first = temp.Save("one.kvres", SmallTree());
    const QString second = temp.Save("two.kvres", SmallTree());
    THistory history;
    TBrowseSession session(history);
    TRecordingView view;
    view.Session = &session;

    session.OpenFile(first, view);
    session.OpenFile(second, view);
    // This spelling must resolve to the first archive, which becomes current without a third
    // opening.
    session.OpenFile(temp.Path("./one.kvres"), view);  // another spelling of the first
    EXPECT_EQ(view.Shown, QStringList({first, second, "again " + first}));
    EXPECT_EQ(session.Archives().Count(), 2);
    EXPECT_EQ(session.CurrentPath(), first);
    EXPECT_EQ(history.GetItem(0), second);  // named again: not opened, not added

    const uint32_t root = session.Current()->GetRootOffset();
    EXPECT_EQ(Names(session.ListFolder(root, TestTypes)),
              (std::vector<std::string>{"maps", "a.txt", "b.txt"}));
    // Clicking the Name column reverses the default order, which moves the folder to the end.
    EXPECT_TRUE(session.HeaderClicked(ColName));
    EXPECT_EQ(Names(session.ListFolder(root, TestTypes)),
              (std::vector<std::string>{"b.txt", "a.txt", "maps"}));
    // A click on the CRC column returns false, and the listed folder is still the root.
    EXPECT_FALSE(session.HeaderClicked(ColCRC));
    EXPECT_EQ(session.CurrentFolder(), root);

    // Closing the current archive leaves none current although one is still open, and listing the
    // old root then yields nothing.
    session.Close(session.Current());
    EXPECT_EQ(session.Current(), nullptr);
    EXPECT_EQ(session.Archives().Count(), 1);
    EXPECT_TRUE(session.ListFolder(root, TestTypes).empty());
}

TEST(BrowseSession, AFailedOpeningLeavesTheSetAndTheHistoryAsTheyWere) {
    TTempFolder temp;
    const QString good = temp.Save("good.kvres", SmallTree());
    const QString damaged = temp.Path("damaged.kvres");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an archive");
    file.close();
    THistory history;
    TBrowseSession session(history);
    TRecordingView view;
    view.Session = &session;
    TRecordingObserver observer;
    session.AddObserver(observer);

    EXPECT_ANY_THROW(session.OpenFile(damaged, view));
    // Opening a damaged file failed before anything was open, so no observer is told of a close.
    EXPECT_TRUE(observer.Told.isEmpty());  // nothing was open to undo
    view.FailNext = true;  // the window cannot show it
    // The archive opens, but the view throws, so the session must undo the opening and tell its
    // observers.
    EXPECT_THROW(session.OpenFile(good, view), std::runtime_error);
    EXPECT_EQ(session.Archives().Count(), 0);
    EXPECT_EQ(session.Current(), nullptr);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_TRUE(view.Shown.isEmpty());
    // The opening is undone once, and the parts are told of it once.
    EXPECT_EQ(observer.Told, QStringList({"closing " + good, "closed"}));
}

TEST(BrowseSession, ObserversAreToldOfEveryClose) {
    TTempFolder temp;
    const QString first = temp.Save("one.kvres", SmallTree());
    const QString second = temp.Save("two.kvres", SmallTree());
    THistory history;
    TBrowseSession session(history);
    TRecordingView view;
    view.Session = &session;
    // Two observers are added to check that each one receives the full sequence, not only the
    // first.
    TRecordingObserver a, b;
    session.AddObserver(a);
    session.AddObserver(b);
    session.OpenFile(first, view);
    session.OpenFile(second, view);

    // Closing the current (second) archive gives "closing" with its path and then "closed". The
    // first CloseAll, with one archive left, gives "closing all 1" and then "closed".
    session.Close(session.Current());
    session.CloseAll();
    session.CloseAll();  // nothing open: nobody is told
    const QStringList expected{"closing " + second, "closed", "closing all 1", "closed"};
    EXPECT_EQ(a.Told, expected);
    EXPECT_EQ(b.Told, expected);
}

TEST(BrowseSession, FindSearchesTheCurrentArchiveAndStopsBeforeItClosesOrAnotherIsCurrent) {
    TTempFolder temp;
    // 20000 files spread over 9 folders give the search plenty of entries to go through.
    const QString big = temp.Save("big.kvres", SpreadFiles(20000, 9, "d", "f"));
    const QString small = temp.Save("small.kvres", SmallTree());
    THistory history;
    TBrowseSession session(history);
    TRecordingView view;
    view.Session = &session;
    int batches = 0;
    // Counts every batch the find run delivers by its signal, to check afterwards that stopped
    // searches deliver none.
    QObject::connect(&session.Find(), &TFindRun::batchFound, [&batches](const TFindBatch&) { ++batches; });

    // With no archive open, StartFind does nothing and no run starts.
    session.StartFind("f");  // nothing open: nothing searched
    EXPECT_FALSE(session.Find().Running());

    session.OpenFile(small, view);
    session.OpenFile(big, view);
    const TVornFile* searched = session.Current();
    session.StartFind("f");
    // The search is bound to the archive that was current when it started.
    EXPECT_EQ(session.Find().Searched(), searched);
    // The small archive is already open, so naming it again makes it current. That stops the
    // search and clears Searched.
    session.OpenFile(small, view);  // another archive becomes current
    EXPECT_FALSE(session.Find().Running());
    EXPECT_EQ(session.Find().Searched(), nullptr);

    session.OpenFile(big, view);
    session.StartFind("f");
    // Closing the archive being searched stops the search first; only then is its reader released.
    session.Close(session.Current());  // the reader goes only after the search has stopped
    EXPECT_FALSE(session.Find().Running());
    // processEvents delivers anything still queued. The count must stay 0, because batches of
    // stopped searches are dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(batches, 0);  // batches still queued belong to stopped searches
}

TEST(BrowseSession, ResultsOrderTurnsRoundOnASecondClickAndANewSearchForgetsIt) {
    TTempFolder temp;
    const QString small = temp.Save("small.kvres", SmallTree());
    THistory history;
    TBrowseSession session(history);
    TRecordingView view;
    view.Session = &session;
    // -1 means that no column has been chosen yet.
    EXPECT_EQ(session.ResultsOrder().Column, -1);
    session.ResultsHeaderClicked(2);
    EXPECT_EQ(session.ResultsOrder().Column, 2);
    EXPECT_FALSE(session.ResultsOrder().Descending);
    // A second click on the same column turns the order to descending.
    session.ResultsHeaderClicked(2);
    EXPECT_TRUE(session.ResultsOrder().Descending);
    session.ResultsHeaderClicked(0);  // another column starts ascending
    EXPECT_EQ(session.ResultsOrder().Column, 0);
    EXPECT_FALSE(session.ResultsOrder().Descending);

    // With nothing open, StartFind searches nothing and leaves the chosen order alone.
    session.StartFind("x");  // nothing open: nothing searched, the order stays
    EXPECT_EQ(session.ResultsOrder().Column, 0);
    session.OpenFile(small, view);
    // A search that does start resets the order to no column, ascending.
    session.StartFind("x");
    EXPECT_EQ(session.ResultsOrder().Column, -1);
    EXPECT_FALSE(session.ResultsOrder().Descending);
}

TEST(BrowseSession, ARunStartsOnlyWithAnArchiveAndNoOtherRun) {
    TTempFolder temp;
    const QString small = temp.Save("small.kvres", SmallTree());
    THistory history;
    TBrowseSession session(history);
    TRecordingView view;
    view.Session = &session;
    EXPECT_FALSE(session.CanStartRun());
    session.OpenFile(small, view);
    EXPECT_TRUE(session.CanStartRun());
    // Each non-idle state blocks a new run. Extracting() is true for Extracting and OpeningWith,
    // but false for DraggingOut.
    const std::pair<TRunState, bool> states[] = {
        {TRunState::Extracting, true}, {TRunState::DraggingOut, false}, {TRunState::OpeningWith, true}};
    for (const auto& [state, extracting] : states) {
        session.SetRunState(state);
        EXPECT_FALSE(session.CanStartRun());
        EXPECT_EQ(session.Extracting(), extracting);
    }
    // Returning to Idle with the archive still open allows a run again.
    session.SetRunState(TRunState::Idle);
    EXPECT_TRUE(session.CanStartRun());
}
