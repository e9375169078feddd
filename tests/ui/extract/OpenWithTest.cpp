// Open With: selected files are extracted read-only into the run's folder
// and handed to the desktop's default application, here a handler of the
// test registered for text/plain in a private data home.
#include "UiTestSupport.h"

#include "ui/filelist/FileListModel.h"
#include "ui/extract/OpenWithControl.h"
#include "ui/main/MainWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {
// A data and config home whose text/plain handler appends its argument to `log`.
void RegisterHandler(const QString& home, const QString& log) {
    // The handler script, its desktop entry and the defaults list all live under this private
    // home, so the test never touches the real user's settings.
    QDir().mkpath(home + "/data/applications");
    QDir().mkpath(home + "/config");
    const QString script = home + "/handler.sh";
    QFile scriptFile(script);
    QVERIFY(scriptFile.open(QIODevice::WriteOnly));
    // The script writes each argument on a line of its own and appends to the log, so the log ends
    // up with one line per file that was opened.
    scriptFile.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n").toUtf8());
    scriptFile.close();
    // Only the owner bits are set. The execute bit is what lets the desktop entry's Exec line run
    // the script.
    scriptFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile desktop(home + "/data/applications/pellory-test-handler.desktop");
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    // Exec passes %f, which is a single local path. Each opened file therefore starts its own run
    // of the handler and adds its own line to the log.
    desktop.write(("[Desktop Entry]\nType=Application\nName=Test handler\nMimeType=text/plain;\nExec=" +
                   script + " %f\n")
                      .toUtf8());
    desktop.close();
    QFile defaults(home + "/config/mimeapps.list");
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\ntext/plain=pellory-test-handler.desktop\n");
    defaults.close();
    // All three variables are set before any lookup happens. XDG_CURRENT_DESKTOP is emptied so
    // that no desktop-specific defaults list takes part in choosing the handler.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    qputenv("XDG_CURRENT_DESKTOP", "");
}

// A missing log gives an empty list instead of a failure. This lets callers poll before the first
// handler has written anything.
QStringList LoggedLines(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
}  // namespace

class TestOpenWith : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a fresh fixture, and cleanup destroys it along with its windows.
    void init() { F = std::make_unique<TUiFixture>(); }
    void cleanup() { F.reset(); }

    void selectedFilesOpenReadOnlyWithTheirStoredTimeAndGoAtExit() {
        const QString log = F->Path("opened.log");
        RegisterHandler(F->Path("home"), log);
        TVornPlan plan;
        plan.Root.AddFile("notes.txt", "first notes").Time(FileTimeOf(2004, 5, 6));
        plan.Root.AddFile("more.txt", "more notes");
        plan.Root.AddDir("folder");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("t.kvres", plan));
        const QStringList names = ListedNames(w);
        // Two text files and one folder are selected. Only the two files may reach the handler, so
        // the folder must be skipped.
        SelectRows(w, {int(names.indexOf("notes.txt")), int(names.indexOf("more.txt")),
                       int(names.indexOf("folder"))});
        QAction* openWith = w.findChild<QAction*>("actOpenWith");
        QVERIFY(openWith->isEnabled());
        QSignalSpy finished(&w, &TfrmMain::extractionFinished);
        openWith->trigger();
        // The count is checked first because the signal may already have been emitted inside
        // trigger(), and a wait at that point would then time out.
        QVERIFY(finished.count() > 0 || finished.wait(30000));
        // The handlers run as separate processes, so the log is polled for up to 20 seconds until
        // both lines are there.
        QTRY_COMPARE_WITH_TIMEOUT(LoggedLines(log).size(), 2, 20000);

        const QString folder = w.OpenWith().OpenWithFolder();
        // The copies have to sit below the window's temp folder; that is what ties their removal
        // to the window.
        QVERIFY(folder.startsWith(QDir::cleanPath(w.TempFolder())));
        QStringList opened = LoggedLines(log);
        // The handlers may finish in any order. After sorting, "more.txt" comes before
        // "notes.txt", so opened[1] is always notes.txt.
        opened.sort();
        QCOMPARE(QFileInfo(opened[0]).fileName(), QString("more.txt"));
        QCOMPARE(QFileInfo(opened[1]).fileName(), QString("notes.txt"));
        for (const QString& path : opened) {
            QVERIFY2(path.startsWith(folder + "/"), qPrintable(path));
            // Not WriteUser: that bit tells what this user may do, and root may write anything.
            const auto writeBits =
                QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
            QVERIFY((QFileInfo(path).permissions() & writeBits) == 0);
        }
        // Index 1 is notes.txt, the only file whose time the plan set. This checks that the
        // extracted copy keeps its stored time.
        QCOMPARE(QFileInfo(opened[1]).lastModified().date(), QDate(2004, 5, 6));
        QCOMPARE(F->Errors, QStringList());

        F->NewWindow();  // the first window goes, and its copies with it
        QVERIFY(!QFileInfo::exists(folder));
    }

    void shiftEnterOnADamagedFileShowsTheBoxAndOpensNothing() {
        const QString log = F->Path("opened.log");
        RegisterHandler(F->Path("home"), log);
        TVornPlan plan;
        // The 500 bytes are stored with Zlib(6) and a forced CRC that the extracted data does not
        // match, so any extraction of this entry fails.
        plan.Root.AddFile("damaged.txt", std::string(500, 'd')).Zlib(6).ForceCrc = 0x12345678;
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("d.kvres", plan));
        // The window is shown so the list can hold the keyboard focus that the key click below
        // needs.
        F->ShowWindow();
        w.ListView()->setFocus();
        SelectRows(w, {0});
        QSignalSpy finished(&w, &TfrmMain::extractionFinished);
        // Shift+Enter in the list is the keyboard route to Open With.
        QTest::keyClick(w.ListView(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(finished.count() > 0 || finished.wait(30000));
        // The fixture records each error box. Exactly one is expected, and it must come from the
        // failed extraction.
        QTRY_COMPARE(F->Errors.size(), 1);
        QVERIFY2(F->Errors[0].startsWith("Can't extract: "), qPrintable(F->Errors[0]));
        QTest::qWait(1500);  // a handler started by mistake would have written by now
        QCOMPARE(LoggedLines(log), QStringList());
    }

private:
    // The fixture owns the windows, the temp paths and the recorded errors, and is replaced for
    // every test.
    std::unique_ptr<TUiFixture> F;
};

// A factory lets the test runner create this class without seeing its declaration.
QObject* NewOpenWithTest() { return new TestOpenWith; }

#include "OpenWithTest.moc"
