// The recent-files list: order, limits, sameness of paths, change events and
// its section of the settings file.
#include "AppTestUtil.h"

#include "app/browse/History.h"
#include "app/settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {
// Collects the entries by index from 0 to Count()-1, so the first element is index 0; the tests
// below expect the newest path there.
QStringList Items(const THistory& history) {
    QStringList items;
    for (int i = 0; i < history.Count(); ++i) items << history.GetItem(i);
    return items;
}

// Counts only the changed signals emitted after it is built, so a test creates it once its setup
// calls are done. The lambda captures this, so the counter must not be copied or moved once it is
// connected.
struct TChangeCounter {
    explicit TChangeCounter(THistory& history) {
        QObject::connect(&history, &THistory::changed, [this] { ++Count; });
    }
    int Count = 0;
};

// Opening with WriteOnly creates an empty file. ASSERT_TRUE in a void helper returns only from
// Touch, not from the calling test.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
}  // namespace

TEST(History, NewestFirstAndTheOldestDropsBeyondTheMaximum) {
    THistory history;
    history.SetMaxItems(8);
    // There are nine adds and the maximum is 8, so /p1, the oldest, drops when /p9 arrives.
    for (int i = 1; i <= 9; ++i) history.Add(QString("/p%1").arg(i));
    EXPECT_EQ(Items(history), QStringList({"/p9", "/p8", "/p7", "/p6", "/p5", "/p4", "/p3", "/p2"}));
}

TEST(History, AddingAKnownFileMovesItsStoredFormToTheFrontWhenAsked) {
    TTempFolder temp;
    QDir(temp.Path()).mkpath("d");
    const QString a = temp.Path("d/a.kvres"), b = temp.Path("b.kvres"), c = temp.Path("c.kvres");
    Touch(a);
    THistory history;
    history.IfExistsPlaceFirst = true;
    history.Add(a);
    history.Add(b);
    history.Add(c);
    // Built after the three setup adds, so only the events from the calls below are counted.
    TChangeCounter changes(history);
    // The same file written differently.
    history.Add(temp.Path("d/../d/./a.kvres"));
    // The list keeps a as it was first added, not the new spelling, and a moves ahead of c and b.
    EXPECT_EQ(Items(history), QStringList({a, c, b}));
    // Moving a to the front raises exactly one event.
    EXPECT_EQ(changes.Count, 1);

    // With the flag off, adding the known b leaves the order as it is, yet the count below shows
    // an event is still raised.
    history.IfExistsPlaceFirst = false;
    history.Add(b);
    EXPECT_EQ(Items(history), QStringList({a, c, b}));
    EXPECT_EQ(changes.Count, 2);
}

TEST(History, PathsThatDifferOnlyInLetterCaseAreDifferentFiles) {
    TTempFolder temp;
    const QString lower = temp.Path("a.kvres"), upper = temp.Path("A.KVRES");
    Touch(lower);
    Touch(upper);
    THistory history;
    history.IfExistsPlaceFirst = true;
    history.Add(lower);
    history.Add(upper);
    // Both files exist and neither replaces the other, so two entries remain with the later add,
    // upper, first.
    EXPECT_EQ(Items(history), QStringList({upper, lower}));
}

TEST(History, AnEmptyPathChangesNothingAndRaisesNoEvent) {
    THistory history;
    history.Add("/a");
    TChangeCounter changes(history);
    history.Add(QString());
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(changes.Count, 0);
}

// Four adds give /4 /3 /2 /1. Lowering to 2 trims from the old end in one step, which makes one
// event.
TEST(History, LoweringTheMaximumDropsTheOldestAtOnce) {
    THistory history;
    for (const char* p : {"/1", "/2", "/3", "/4"}) history.Add(p);
    TChangeCounter changes(history);
    history.SetMaxItems(2);
    EXPECT_EQ(Items(history), QStringList({"/4", "/3"}));
    EXPECT_EQ(changes.Count, 1);
    // Setting the same maximum again and then raising it adds nothing to the count, checked by the
    // count staying 1.
    history.SetMaxItems(2);
    history.SetMaxItems(6);  // raising drops nothing and raises no event
    EXPECT_EQ(changes.Count, 1);
}

TEST(History, ErrorsCarryTheirMessages) {
    THistory history;
    history.Add("/a");
    // Each call must throw std::runtime_error whose what() equals the message exactly. An
    // exception of another type escapes the try and fails the test.
    struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { history.GetItem(1); }, "Index out of bounds (1)"},
        {[&] { history.GetItem(-1); }, "Index out of bounds (-1)"},
        {[&] { history.LoadFromIni(nullptr, "history"); }, "IniFile not assigned"},
        {[&] { history.SaveToIni(nullptr, "history"); }, "IniFile not assigned"},
        {[&] {
             // A settings object is built only so the call gets a non-null pointer. The empty
             // section name is what must raise the error.
             TSettingsFile f("/tmp/x.ini");
             history.LoadFromIni(&f, "");
         },
         "Section is not set!"},
        {[&] {
             TSettingsFile f("/tmp/x.ini");
             history.SaveToIni(&f, "");
         },
         "Section is not set!"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(History, LoadingClosesGapsAndIgnoresKeysBeyondTheMaximum) {
    TTempFolder temp;
    const QString ini = temp.Path("Pellory2.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Keys 0, 2, 5 and 9 leave gaps. With a maximum of 8, key 9 is ignored and the other three
    // load in key order.
    file.write("[history]\n0=/zero\n2=/two\n5=/five\n9=/nine\n");
    file.close();

    THistory history;
    history.SetMaxItems(8);
    TChangeCounter changes(history);
    history.LoadFromFile(ini, "history");
    EXPECT_EQ(Items(history), QStringList({"/zero", "/two", "/five"}));
    // The whole load raises a single event, not one per item.
    EXPECT_EQ(changes.Count, 1);

    history.SaveToFile(ini, "history");
    QSettings saved(ini, QSettings::IniFormat);
    saved.beginGroup("history");
    // Saving numbers the items again from 0, so the gaps are gone and /five, the third item, is
    // stored under key 2.
    EXPECT_EQ(saved.childKeys(), QStringList({"0", "1", "2"}));
    EXPECT_EQ(saved.value("2").toString(), "/five");
}

TEST(History, SavingAnEmptyListLeavesNoSection) {
    TTempFolder temp;
    const QString ini = temp.Path("Pellory2.ini");
    THistory history;
    history.Add("/a");
    history.SaveToFile(ini, "history");
    history.Clear();
    // The first save wrote a history section. Saving the cleared list must remove it, not leave it
    // empty.
    history.SaveToFile(ini, "history");
    QSettings saved(ini, QSettings::IniFormat);
    EXPECT_FALSE(saved.childGroups().contains("history"));
}
