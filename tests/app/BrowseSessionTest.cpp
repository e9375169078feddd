// The browsing session without a window: opening, archives named again,
// failures that undo an opening, the listed folder and its order, closing.
#include "AppTestUtil.h"

#include "app/BrowseSession.h"
#include "app/History.h"
#include "archive/VornFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <stdexcept>

namespace {
// Every name gets the same type text and the same number, so the listing order can depend only on
// the names and on what is a folder.
const TFileTypeLookup TestTypes{[](const std::string&) { return std::string("Some File"); },
                                [](const std::string&) { return 4; }};

// Records the current path for each archive opened, and "again " plus the path for one named while
// already open. FailNext makes ArchiveOpened throw, standing for a window that cannot show the
// archive.
struct TRecordingView : IBrowseView {
    TBrowseSession* Session = nullptr;
    QStringList Shown;
    bool FailNext = false;
    void ArchiveOpened(TVornFile&) override {
        // Throws before recording anything, so a failed opening leaves Shown empty.
        if (FailNext) throw std::runtime_error("no tree");
        Shown << Session->CurrentPath();
    }
    void ArchiveNamedAgain(TVornFile&) override { Shown << "again " + Session->CurrentPath(); }
};

std::vector<std::string> Names(const TRows& rows) {
    std::vector<std::string> names;
    for (const TVornChildItem& row : rows) names.push_back(row.Name);
    return names;
}

// "b.txt" is added before "a.txt" so that a sorted listing differs from the order of adding;
// "maps/x.map" makes "maps" a folder.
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
    // The "./" spelling must resolve to the first archive, which then becomes current instead of
    // being opened a third time.
    session.OpenFile(temp.Path("./one.kvres"), view);  // another spelling of the first
    EXPECT_EQ(view.Shown, QStringList({first, second, "again " + first}));
    EXPECT_EQ(session.Archives().Count(), 2);
    EXPECT_EQ(session.CurrentPath(), first);
    // Item 0 is still the second archive, so naming the first again did not move it up in the
    // history.
    EXPECT_EQ(history.GetItem(0), second);  // named again: not opened, not added

    const uint32_t root = session.Current()->GetRootOffset();
    // The default order lists the folder first, then the files by ascending name.
    EXPECT_EQ(Names(session.ListFolder(root, TestTypes)), (std::vector<std::string>{"maps", "a.txt", "b.txt"}));
    EXPECT_TRUE(session.HeaderClicked("Name"));
    // One click on Name reverses the whole list, which puts the folder last.
    EXPECT_EQ(Names(session.ListFolder(root, TestTypes)), (std::vector<std::string>{"b.txt", "a.txt", "maps"}));
    // A click on CRC returns false, and the listed folder stays the root.
    EXPECT_FALSE(session.HeaderClicked("CRC"));
    EXPECT_EQ(session.CurrentFolder(), root);

    // Closing the current archive leaves no current one although the other is still open, and
    // listing then yields no rows.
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

    // A file that is not an archive throws when opened.
    EXPECT_ANY_THROW(session.OpenFile(damaged, view));
    view.FailNext = true;  // the window cannot show it
    // The archive itself opens, but the view throws. The session must undo the opening, so neither
    // the set nor the history keeps it.
    EXPECT_THROW(session.OpenFile(good, view), std::runtime_error);
    EXPECT_EQ(session.Archives().Count(), 0);
    EXPECT_EQ(session.Current(), nullptr);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_TRUE(view.Shown.isEmpty());
}
