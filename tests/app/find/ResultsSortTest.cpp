// Find's results ordered on a worker: the same order as the list's rows
// sorted in place, type texts asked on the owner's thread once per
// extension, and only the last sort started delivers.
#include "AppTestUtil.h"

#include "app/browse/SortOrder.h"
#include "app/find/ResultsSort.h"
#include "app/formats/FormatRegistry.h"
#include "archive/VornFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

namespace {

// Files of assorted extensions and sizes, names repeated across folders.
TVornPlan MixedFiles() {
    // Each of the four folders gets an empty "sub" folder and 40 files. Names come from i%7 and
    // extensions from i%6, which repeat together only every 42 files, so the 40 names in a folder
    // are all different but recur in every folder. Sizes are i%5 bytes, so many files tie on size.
    TVornPlan plan;
    const char* const extensions[] = {".txt", ".RAW", ".raw", ".bmp", "", ".x"};
    for (int folder = 0; folder < 4; ++folder) {
        TEntryPlan& dir = plan.Root.AddDir("dir" + std::to_string(folder));
        dir.AddDir("sub");
        for (int i = 0; i < 40; ++i)
            dir.AddFile("f" + std::to_string(i % 7) + extensions[i % 6], TBytes(size_t(i % 5), 'a'));
    }
    return plan;
}

std::vector<uint32_t> AllEntries(const TVornFile& vorn) {
    std::vector<uint32_t> offsets;
    // An empty pattern is used here to list the entries, in the order the search reports them. The
    // cancel flag is a temporary that stays false, so the search always runs to the end.
    SearchArchive(
        vorn, TFindPattern(""),
        [&](TFindBatch&& batch) {
            for (const TFoundEntry& entry : batch.Entries) offsets.push_back(entry.Offset);
        },
        std::atomic<bool>(false));
    return offsets;
}

// Calls `before` once, just before the first call queued to `target` runs.
class TBeforeQueuedCall : public QObject {
public:
    TBeforeQueuedCall(QObject& target, std::function<void()> before) : FBefore(std::move(before)) {
        target.installEventFilter(this);
    }
    // QEvent::MetaCall is the event Qt posts for a queued call. std::exchange clears FBefore
    // before it is invoked, so the hook fires once even if the callback queues more calls.
    // Returning false lets the event still reach its target.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MetaCall && FBefore) std::exchange(FBefore, nullptr)();
        return false;
    }

private:
    std::function<void()> FBefore;
};

// Pumps the event loop for up to 30 s while the sort runs, then once more so that a delivery
// queued just as Running went false is still handled. The lambda captures locals by reference, so
// it is disconnected before they go out of scope. The count lets a caller check how many orders
// arrived.
std::vector<uint32_t> WaitForOrder(TResultsSort& sort, int* deliveries = nullptr) {
    std::vector<uint32_t> received;
    int count = 0;
    const auto connection =
        QObject::connect(&sort, &TResultsSort::sorted, [&](const std::vector<uint32_t>& order) {
            received = order;
            ++count;
        });
    QElapsedTimer timer;
    timer.start();
    while (sort.Running() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    if (deliveries) *deliveries = count;
    return received;
}

}  // namespace

TEST(ResultsSort, OrdersAsTheRowsSortedInPlaceAskingTypesOnItsOwnThreadOncePerExtension) {
    TTempFolder temp;
    const auto vorn = OpenSaved(temp.Save("mixed.kvres", MixedFiles()));
    const std::vector<uint32_t> offsets = AllEntries(*vorn);
    ASSERT_GT(offsets.size(), 100u);
    // Type texts that do not follow the extensions' alphabetical order.
    const std::map<std::string, std::string> texts{{".txt", "Zebra"}, {".RAW", "Apple"}, {".raw", "apple"},
                                                   {".bmp", "Mango"}, {"", "Unknown"},   {".x", "Kiwi"}};
    std::map<std::string, int> asked;
    bool askedElsewhere = false;
    // Both lookups record whether any call came from a thread other than the application's main
    // thread; askedElsewhere stays true once set.
    const TFileTypeLookup types{[&](const std::string& name) {
                                    askedElsewhere |= QThread::currentThread() != qApp->thread();
                                    ++asked[GetExtension(name)];
                                    return texts.at(GetExtension(name));
                                },
                                [&](const std::string& name) {
                                    askedElsewhere |= QThread::currentThread() != qApp->thread();
                                    return GetExtension(name) == ".x" ? int32_t(ListIconIndex::Folder)
                                                                      : int32_t(ListIconIndex::Document);
                                }};
    // Eight sorts: four keys, each ascending and descending. The expected order comes from
    // StableSortOrder over freshly built rows, so the worker's result must match it for every key,
    // including the many size ties.
    for (const TSortKey key : {TSortKey::Name, TSortKey::Type, TSortKey::Size, TSortKey::Date})
        for (const bool descending : {false, true}) {
            TRows rows;
            for (const uint32_t offset : offsets) rows.push_back(PendingRow(*vorn, offset, types));
            std::vector<const TVornChildItem*> pointers;
            for (const TVornChildItem& row : rows) pointers.push_back(&row);
            const std::vector<uint32_t> expected = StableSortOrder(pointers, {key, descending});

            // Building the expected rows with PendingRow also calls the type lookup, so those
            // calls are cleared before the sort under test is counted.
            asked.clear();
            TResultsSort sort;
            sort.StartByRows(vorn.get(), offsets, {key, descending}, types);
            EXPECT_EQ(WaitForOrder(sort), expected) << int(key) << descending;
            // The sort asks for each of the six extensions exactly once, for every key and not
            // only Type. ".RAW" and ".raw" count as separate extensions with different texts.
            EXPECT_EQ(asked.size(), texts.size());
            for (const auto& [extension, count] : asked) EXPECT_EQ(count, 1) << extension;
        }
    EXPECT_FALSE(askedElsewhere);
}

TEST(ResultsSort, OnlyTheLastSortStartedDelivers) {
    TTempFolder temp;
    const auto vorn = OpenSaved(temp.Save("many.kvres", SpreadFiles(20000, 7, "d", "f")));
    std::vector<uint32_t> offsets = AllEntries(*vorn);
    const TFileTypeLookup types{[](const std::string&) { return std::string("T"); },
                                [](const std::string&) { return int32_t(ListIconIndex::Document); }};
    TResultsSort sort;
    sort.StartByRows(vorn.get(), offsets, {TSortKey::Name, true}, types);
    // The second sort starts just as the first one's extensions arrive, so
    // they arrive for a sort that is no longer current.
    std::vector<uint32_t> folderOf(offsets.size(), 0);
    bool secondStarted = false;
    // The hook runs just before the first queued call reaches `sort`. The second sort therefore
    // starts while the first sort's call is still pending, and that call then belongs to a sort
    // that is no longer current.
    TBeforeQueuedCall hook(sort, [&] {
        sort.StartByFolder(folderOf, {QStringLiteral("only")}, false);
        secondStarted = true;
    });
    int deliveries = 0;
    const std::vector<uint32_t> order = WaitForOrder(sort, &deliveries);
    EXPECT_TRUE(secondStarted);
    // Exactly one delivery means the first sort's order was dropped.
    EXPECT_EQ(deliveries, 1);
    ASSERT_EQ(order.size(), offsets.size());
    // With one folder, FolderOrder keeps the results in their present order, 0 to n-1. That
    // identity order shows the delivered order came from the folder sort.
    for (size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], i);  // one folder: present order kept
}

TEST(FolderOrder, PathsInEitherCaseShareAPlaceAndEachFolderKeepsItsResultsOrder) {
    // Folder indices 2 ("ART") and 3 ("art") differ only in case.
    const std::vector<QString> paths{"maps", "", "ART", "art", "maps\\deep"};
    const std::vector<uint32_t> folderOf{0, 1, 2, 3, 4, 0, 3, 2, 1};
    // Ascending: "" holds results 1 and 8. Then ART and art form one place, holding 2, 3, 6 and 7
    // in result order. Then "maps" holds 0 and 5, and "maps\deep" holds 4. Descending reverses the
    // folders but not the results inside each folder.
    EXPECT_EQ(FolderOrder(folderOf, paths, false), (std::vector<uint32_t>{1, 8, 2, 3, 6, 7, 0, 5, 4}));
    EXPECT_EQ(FolderOrder(folderOf, paths, true), (std::vector<uint32_t>{4, 0, 5, 2, 3, 6, 7, 1, 8}));
}
