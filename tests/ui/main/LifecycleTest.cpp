// Settings at shutdown, the recent-files submenu, the busy flag, the error
// box of a failing command and of the application, layout toggles and the
// About box.
#include "UiTestSupport.h"

#include "app/browse/ErrorText.h"
#include "app/settings/GenFunctions.h"
#include "app/browse/History.h"
#include "archive/VornFile.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/shared/ErrorBox.h"
#include "ui/main/MainWindow.h"
#include "ui/shared/PopupBanner.h"
#include "ui/shared/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include <stdexcept>

namespace {
// Raises from its event handler, as a failing command would.
class TThrowingObject : public QObject {
public:
    // Keeps only the pointer, so the message must outlive the object. The tests pass string
    // literals.
    explicit TThrowingObject(const char* message) : FMessage(message) {}
    // Throws only on QEvent::User. Every other event goes to QObject, so the object behaves
    // normally otherwise.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error(FMessage);
        return QObject::event(e);
    }

private:
    const char* FMessage;
};

// Separators become "-", so a comparison checks the submenu's layout as well as its texts.
QStringList ReopenItems(const TfrmMain& w) {
    QStringList texts;
    for (QAction* action : w.ReopenMenu()->actions()) texts << (action->isSeparator() ? "-" : action->text());
    return texts;
}
}  // namespace

class TestLifecycle : public QObject {
    Q_OBJECT
private slots:
    // A fresh fixture for each test, so settings files and recorded Errors never carry over from
    // one test to the next.
    void init() { F = std::make_unique<TUiFixture>(); }
    void cleanup() { F.reset(); }

    // With no settings file present, closing writes only the Folders group with its five keys. No
    // history group is written, since nothing was opened.
    void closingWithoutSettingsWritesFoldersAndNoHistory() {
        TfrmMain& w = F->NewWindow();
        QCOMPARE(w.FolderOptions().GetOpenFolder(), GetAppFolder());
        QVERIFY(w.FolderOptions().OpenLast);
        QVERIFY(w.close());
        QSettings ini(F->SettingsFile, QSettings::IniFormat);
        QCOMPARE(ini.childGroups(), QStringList({"Folders"}));
        ini.beginGroup("Folders");
        QCOMPARE(ini.childKeys().size(), 5);
        QCOMPARE(ini.value("OpenLast").toString(), QString("1"));
        QCOMPARE(ini.value("ExtractTexturesAsPng").toString(), QString("0"));
    }

    // The keys 0, 1 and 5 load as &0, &1 and &2, so the gap at 2 to 4 is dropped. Opening "a&b"
    // puts it first with the ampersand doubled, so the menu shows it literally rather than as a
    // mnemonic. Shutdown then writes the four entries renumbered 0 to 3, with sixth last.
    void historyIsLoadedAtStartAndWrittenAtShutdown() {
        QDir().mkpath(QFileInfo(F->SettingsFile).absolutePath());
        {
            QSettings ini(F->SettingsFile, QSettings::IniFormat);
            ini.setValue("history/0", "/first.kvres");
            ini.setValue("history/1", "/second.kvres");
            ini.setValue("history/5", "/sixth.kvres");
        }
        TfrmMain& w = F->NewWindow();
        QCOMPARE(ReopenItems(w), QStringList({"&0 /first.kvres", "&1 /second.kvres", "&2 /sixth.kvres", "-",
                                              "Clear History"}));
        QVERIFY(w.ReopenMenu()->menuAction()->isEnabled());
        const QString a = F->Save("a&b.kvres", SimpleArchive("a.txt"));
        w.OpenFile(a);
        QCOMPARE(w.ReopenMenu()->actions().first()->text(), "&0 " + QString(a).replace("&", "&&"));
        QVERIFY(w.close());
        QSettings ini(F->SettingsFile, QSettings::IniFormat);
        ini.beginGroup("history");
        QCOMPARE(ini.childKeys(), QStringList({"0", "1", "2", "3"}));
        QCOMPARE(ini.value("0").toString(), a);
        QCOMPARE(ini.value("3").toString(), QString("/sixth.kvres"));
    }

    void reopenAndClearHistoryFromTheSubmenu() {
        const QString a = F->Save("a.kvres", SimpleArchive("a.txt"));
        const QString b = F->Save("b.kvres", SimpleArchive("b.txt"));
        TfrmMain& w = F->NewWindow();
        w.OpenFile(a);
        w.OpenFile(b);
        w.CloseAllArchives();
        // b was opened last and so holds item 0; item 1 is a.
        w.ReopenMenu()->actions()[1]->trigger();  // "&1 .../a.kvres"
        QTRY_COMPARE(TopLevelNodes(w), QStringList({"a.kvres"}));
        QCOMPARE(w.FileHistory()->GetItem(0), a);
        w.ReopenMenu()->actions().last()->trigger();  // "Clear History"
        QTRY_COMPARE(w.FileHistory()->Count(), 0);
        // Clearing leaves only the separator and Clear History, and the submenu itself is
        // disabled.
        QCOMPARE(ReopenItems(w), QStringList({"-", "Clear History"}));
        QVERIFY(!w.ReopenMenu()->menuAction()->isEnabled());
    }

    // The settings path lies below a plain file, so its folder cannot be made. The failed write is
    // reported once, yet the window still hides and closes its archives.
    void aFailedSettingsWriteIsReportedAndTheWindowStillCloses() {
        F->SaveText("blocker", "a file where a folder should be");
        F->SettingsFile = F->Path("blocker/Pellory2.ini");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("a.kvres", SimpleArchive("a.txt")));
        F->ShowWindow();
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(F->Errors, QStringList({"Unable to write to " + F->SettingsFile + "."}));
        QCOMPARE(w.OpenArchives().Count(), 0);
    }

    void closingIsRefusedWhileExtracting() {
        TfrmMain& w = F->NewWindow();
        F->ShowWindow();
        w.SetExtracting(true);
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        w.SetExtracting(false);
        QVERIFY(w.close());
    }

    // The rule as these messages show it: text ending in a letter gains a full stop, and text
    // ending in ")" is kept as it is. Errors is still empty right after sendEvent because the box
    // is queued; QTRY waits for the loop to show both, in order.
    void uncaughtErrorsReachTheErrorBoxWithTheFullStopRule() {
        TThrowingObject letter("Something failed"), bracket("Index out of bounds (3)");
        QEvent first(QEvent::User), second(QEvent::User);
        QCoreApplication::sendEvent(&letter, &first);
        QCoreApplication::sendEvent(&bracket, &second);
        // Each box opens after its event's delivery, never inside it.
        QCOMPARE(F->Errors, QStringList());
        QTRY_COMPARE(F->Errors, QStringList({"Something failed.", "Index out of bounds (3)"}));
    }

    void aFailingCommandReachesTheErrorBoxFromItsOwnSlot() {
        TVornPlan plan;
        // ForceCrc = 7 stores a checksum that does not match the data, so reading the file throws.
        plan.Root.AddFile("damaged.txt", "some text").ForceCrc = 7;
        const QString path = F->Save("d.kvres", plan);
        QString expected;
        try {
            TDataBuffer data;
            const std::unique_ptr<TVornFile> vorn = TVornFile::Open(QFile::encodeName(path).toStdString());
            uint32_t entry = 0;
            // Child 0 of the root is damaged.txt, the plan's only entry.
            vorn->GetChild(vorn->GetRootOffset(), 0, entry);
            vorn->ReadFileData(entry, data);
        } catch (const std::exception& error) {
            expected = WithFullStop("damaged.txt: " + QString::fromUtf8(error.what()));  // named by its path
        }
        QVERIFY(!expected.isEmpty());
        TfrmMain& w = F->NewWindow();
        w.OpenFile(path);
        SelectRows(w, {0});
        QAction* view = w.findChild<QAction*>("actView");
        QVERIFY(view->isEnabled());
        // The signal's delivery ends before the box opens.
        view->trigger();
        QCOMPARE(F->Errors, QStringList());
        QTRY_COMPARE(F->Errors, QStringList({expected}));
    }

    void layoutTogglesAndTheirCheckMarks() {
        TfrmMain& w = F->NewWindow();
        F->ShowWindow();
        auto* tree = w.findChild<QWidget*>("pnlFolders");
        auto* toolbar = w.findChild<QToolBar*>("tbrMain");
        QAction* treeItem = w.findChild<QAction*>("mniViewHideFolderView");
        QAction* toolbarItem = w.findChild<QAction*>("mniToolbar");
        treeItem->trigger();
        QVERIFY(!tree->isVisible());
        treeItem->trigger();
        QVERIFY(tree->isVisible());
        // The button is clicked through the meta-object, as a user's click would reach its slot.
        w.findChild<QWidget*>("btnHideFilderView")
            ->metaObject()
            ->invokeMethod(w.findChild<QWidget*>("btnHideFilderView"), "click");
        QVERIFY(!tree->isVisible());
        toolbarItem->trigger();
        QVERIFY(!toolbar->isVisible());
        QMenu* viewMenu = qobject_cast<QMenu*>(treeItem->associatedObjects().value(0));
        QVERIFY(viewMenu);
        // The View menu sets its check marks as it is about to show. The test emits that signal
        // itself, since it never opens the menu.
        emit viewMenu->aboutToShow();
        QVERIFY(!treeItem->isChecked());
        QVERIFY(!toolbarItem->isChecked());
        toolbarItem->trigger();
        emit viewMenu->aboutToShow();
        QVERIFY(toolbarItem->isChecked());
    }

    // An empty shortcut string means the action has none.
    void menusCarryTheirCaptionsAndShortcuts() {
        TfrmMain& w = F->NewWindow();
        struct {
            const char* name;
            const char* caption;
            const char* shortcut;
        } items[] = {{"mniOpenVorn", "&Open", "Ctrl+O"},
                     {"actClose", "&Close", "Ctrl+F4"},
                     {"actCloseAll", "Close &All", ""},
                     {"mniExit", "&Exit", "Alt+F4"},
                     {"actExtract", "Extract", "Shift+E"},
                     {"actView", "View", "Shift+V"},
                     {"mniVornInfo", "Vorn Info", "F1"},
                     {"mniSelectAll", "Select All", "Ctrl+A"},
                     {"mniInvertSelection", "Invert Selection", "Ctrl+Shift+I"},
                     {"mniViewHideFolderView", "Folder tree", "F4"},
                     {"actSavePLC", "Save PLC", ""},
                     {"popmniExtract", "Extract", "Ctrl+E"}};
        for (const auto& item : items) {
            auto* action = w.findChild<QAction*>(item.name);
            QVERIFY2(action, item.name);
            QCOMPARE(action->text(), QString(item.caption));
            QCOMPARE(action->shortcut().toString(), QString(item.shortcut));
        }
        QCOMPARE(w.findChild<QAction*>("mniOpenVorn")->statusTip(), QString("Open an existing vorn file."));
    }

    void aboutShowsMajorDotMinorRelease() {
        // Major, a dot, then minor and release side by side, with the fourth field left out:
        // {3,1,4,0} gives "3.14".
        QCOMPARE(AboutVersionText(TFileVersion{2, 0, 0, 5}), QString("2.00"));
        QCOMPARE(AboutVersionText(TFileVersion{3, 1, 4, 0}), QString("3.14"));
    }

    void theWindowIsFittedToTheScreensFreeArea() {
        // Frame margins of 1 left, 22 top, 1 right and 1 bottom; the rectangles are client areas
        // inside that frame.
        const QMargins frame(1, 22, 1, 1);
        struct TCase {
            QRect Wanted, Expected;
        } cases[] = {
            // Too big for an 800 x 600 screen, and left of it: shrunk and moved in.
            {{-17, 12, 835, 576}, {1, 22, 798, 576}},
            {{-17, 12, 835, 700}, {1, 22, 798, 577}},
            // Fits: kept where it is.
            {{100, 100, 500, 300}, {100, 100, 500, 300}},
            // Past the right and bottom edges: moved back, size kept.
            {{600, 500, 500, 300}, {299, 299, 500, 300}},
        };
        const QRect screen(0, 0, 800, 600);
        for (const TCase& c : cases) QCOMPARE(FitWindowToScreen(c.Wanted, frame, screen), c.Expected);
        // A panel at the top leaves the area below it; centred there.
        QCOMPARE(CentreWindowOnScreen({400, 200}, frame, QRect(0, 30, 800, 570)), QRect(200, 226, 400, 200));
        QCOMPARE(CentreWindowOnScreen({835, 576}, frame, QRect(0, 30, 800, 570)), QRect(1, 52, 798, 547));

        // The window itself, on the test screen.
        TfrmMain& w = F->NewWindow();
        // The window built by the fixture already lies inside the screen's free area.
        QVERIFY(w.screen()->availableGeometry().contains(w.geometry()));
    }

    void theBannerIsAsWideAsTheWidestItemWithItsShortcut() {
        TfrmMain& w = F->NewWindow();
        const QFontMetrics metrics(w.font());
        // The widest item's caption plus its shortcut text, plus 20 pixels.
        const int expected = metrics.horizontalAdvance("Open With Default ApplicationShift+Return") + 20;
        QCOMPARE(BannerWidth(w.PopupMenu(), metrics), expected);
    }

private:
    // Recreated in init and dropped in cleanup, so each test owns one fixture.
    std::unique_ptr<TUiFixture> F;
};

QObject* NewLifecycleTest() { return new TestLifecycle; }

#include "LifecycleTest.moc"
