// Open With: selected files are extracted read-only into the run's folder
// and handed to the desktop's default application, here a handler of the
// test registered for text/plain in a private data home, or a stand-in
// launcher; a copy nothing opens goes, and a box says why.
#include "game/LayeredWindow.h"
#include "UiTestSupport.h"

#include "ui/filelist/FileListModel.h"
#include "ui/game/GameControl.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/openwith/OpenWithControl.h"
#include "ui/main/MainWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUrl>

namespace {
// A data and config home whose text/plain handler appends its argument to `log`.
void RegisterHandler(const QString& home, const QString& log) {
    QDir().mkpath(home + "/data/applications");
    QDir().mkpath(home + "/config");
    const QString script = home + "/handler.sh";
    QFile scriptFile(script);
    QVERIFY(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n").toUtf8());
    scriptFile.close();
    scriptFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile desktop(home + "/data/applications/pellory-test-handler.desktop");
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    desktop.write(("[Desktop Entry]\nType=Application\nName=Test handler\nMimeType=text/plain;\nExec=" +
                   script + " %f\n")
                      .toUtf8());
    desktop.close();
    QFile defaults(home + "/config/mimeapps.list");
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\ntext/plain=pellory-test-handler.desktop\n");
    defaults.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    qputenv("XDG_CURRENT_DESKTOP", "");
}

// Stands in for the desktop's launcher: answers each file by its name and
// records "name type" for each file it is handed.
class TFakeLauncher : public IFileLauncher {
public:
    TFakeLauncher(QMap<QString, TLaunchResult> results, std::shared_ptr<QStringList> asked)
        : FResults(std::move(results)), FAsked(std::move(asked)) {}
    void Open(const QString& path, const QString& mimeType, TDone done) override {
        const QString name = QFileInfo(path).fileName();
        *FAsked << name + " " + mimeType;
        const TLaunchResult result = FResults.value(name, TLaunchResult::Opened);
        QMetaObject::invokeMethod(
            qApp, [done, result] { done(result); }, Qt::QueuedConnection);
    }

private:
    QMap<QString, TLaunchResult> FResults;
    std::shared_ptr<QStringList> FAsked;
};

QStringList LoggedLines(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
}  // namespace

class TestOpenWith : public QObject {
    Q_OBJECT
private slots:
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
        SelectRows(w, {int(names.indexOf("notes.txt")), int(names.indexOf("more.txt")),
                       int(names.indexOf("folder"))});
        QAction* openWith = w.findChild<QAction*>("actOpenWith");
        QVERIFY(openWith->isEnabled());
        QSignalSpy finished(&w, &TfrmMain::extractionFinished);
        openWith->trigger();
        QVERIFY(finished.count() > 0 || finished.wait(30000));
        QTRY_COMPARE_WITH_TIMEOUT(LoggedLines(log).size(), 2, 20000);

        const QString folder = w.OpenWith().OpenWithFolder();
        QVERIFY(folder.startsWith(QDir::cleanPath(w.TempFolder())));
        QStringList opened = LoggedLines(log);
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
        QCOMPARE(QFileInfo(opened[1]).lastModified().date(), QDate(2004, 5, 6));
        QCOMPARE(F->Errors, QStringList());

        F->NewWindow();  // the first window goes, and its copies with it
        QVERIFY(!QFileInfo::exists(folder));
    }

    // What the program hands to the launcher is recorded as it is handed over;
    // the good file opened next to the damaged one marks the end of the run.
    void shiftEnterOnADamagedFileShowsTheBoxAndOpensItNot() {
        TVornPlan plan;
        plan.Root.AddFile("damaged.txt", std::string(500, 'd')).Zlib(6).ForceCrc = 0x12345678;
        plan.Root.AddFile("good.txt", "fine");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("d.kvres", plan));
        F->ShowWindow();
        w.ListView()->setFocus();
        const QStringList names = ListedNames(w);
        SelectRows(w, {int(names.indexOf("damaged.txt")), int(names.indexOf("good.txt"))});
        const auto opened = std::make_shared<QStringList>();
        w.OpenWith().SetLauncher(std::make_unique<TFakeLauncher>(QMap<QString, TLaunchResult>(), opened));
        QTest::keyClick(w.ListView(), Qt::Key_Return, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(opened->size(), 1, 30000);
        QCOMPARE(*opened, QStringList("good.txt text/plain"));
        QTRY_COMPARE(F->Errors.size(), 1);
        // Named by its path in the archive, not by the private copy's.
        QVERIFY2(F->Errors[0].startsWith("Can't extract: damaged.txt\r\nError: "), qPrintable(F->Errors[0]));
    }

    // On a layered node's folder the winning version is copied and opened,
    // named by its merged path; folder rows are left out as on an archive.
    void onALayeredFolderTheWinningVersionOpens() {
        QDir().mkpath(F->Path("game"));
        TVornPlan base = FactoryLayer();
        base.Root.Add("art/sub/deep.txt", "deep");
        TVornPlan patch = LogoPatchLayer();
        F->Save("game/base.kvres", base);
        F->Save("game/patch.kvres", patch);
        TfrmMain& w = F->NewWindow();
        QVERIFY(OpenLayeredNode(w, F->Path("game")));
        ListFirstLayeredFolder(w);
        QCOMPARE(w.FileModel()->rowCount(), 2);
        QCOMPARE(w.FileModel()->index(1, ColName).data().toString(), QString("Logo.txt"));
        SelectRows(w, {0, 1});  // the folder "sub" and the file
        const auto opened = std::make_shared<QStringList>();
        w.OpenWith().SetLauncher(std::make_unique<TFakeLauncher>(QMap<QString, TLaunchResult>(), opened));
        QAction* openWith = w.findChild<QAction*>("actOpenWith");
        QVERIFY(openWith->isEnabled());
        openWith->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(opened->size(), 1, 30000);
        QCOMPARE(*opened, QStringList("Logo.txt text/plain"));
        const QString copy = w.OpenWith().OpenWithFolder() + "/1/Logo.txt";
        QCOMPARE(Contents(copy), QByteArray("patched logo"));
        QVERIFY(!QFileInfo::exists(w.OpenWith().OpenWithFolder() + "/1/sub"));
        QCOMPARE(F->Errors, QStringList());
    }

    // A texture is offered as the program's own type, not as a camera
    // picture; the box names the entry by its path in the archive.
    void aTextureIsOfferedAsTheProgramsTypeAndNamedByItsArchivePath() {
        TVornPlan plan;
        plan.Root.AddDir("tex").AddFile("wall.raw",
                                        std::string("ipaR8888\0\0\1\0\1\0\1\0\x10\x20\x30\x40", 20));
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("t.kvres", plan));
        w.SelectFolder(w.FileModel()->Row(0).Offset, w.CurrentRootNode());
        SelectRows(w, {0});
        const auto asked = std::make_shared<QStringList>();
        w.OpenWith().SetLauncher(std::make_unique<TFakeLauncher>(
            QMap<QString, TLaunchResult>{{"wall.raw", TLaunchResult::NoApplication}}, asked));
        w.OpenWith().OpenWithDefaultApplication();
        QTRY_COMPARE_WITH_TIMEOUT(F->Errors.size(), 1, 30000);
        QCOMPARE(*asked, QStringList("wall.raw image/x-vorn-texture"));
        QVERIFY2(
            F->Errors[0].startsWith("No application is set up to open files of type image/x-vorn-texture, "
                                    "such as \"tex/wall.raw\"."),
            qPrintable(F->Errors[0]));
    }

    // The desktop asks a type's parent types when it has no application
    // of its own: a readme (text/x-readme) opens with the text/plain one.
    void aFileWhoseParentTypeHasAnApplicationOpensWithIt() {
        const QString log = F->Path("opened.log");
        RegisterHandler(F->Path("home"), log);
        TVornPlan plan;
        plan.Root.AddFile("readme", "Read me first.\n");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("r.kvres", plan));
        SelectRows(w, {0});
        w.OpenWith().OpenWithDefaultApplication();
        QTRY_COMPARE_WITH_TIMEOUT(LoggedLines(log).size(), 1, 30000);
        QCOMPARE(QFileInfo(LoggedLines(log)[0]).fileName(), QString("readme"));
        QCOMPARE(F->Errors, QStringList());
    }

    // A copy no application opens is removed, and a box names its type
    // and points to Extract; the others stay open.
    void aFileNothingOpensIsRemovedAndTheBoxNamesItsType() {
        TVornPlan plan;
        plan.Root.AddFile("fine.txt", "fine");
        plan.Root.AddFile("orphan.txt", "no handler");
        plan.Root.AddFile("broken.txt", "handler fails");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("o.kvres", plan));
        const auto asked = std::make_shared<QStringList>();
        w.OpenWith().SetLauncher(std::make_unique<TFakeLauncher>(
            QMap<QString, TLaunchResult>{{"orphan.txt", TLaunchResult::NoApplication},
                                         {"broken.txt", TLaunchResult::Failed}},
            asked));
        SelectRows(w, {0, 1, 2});
        QSignalSpy finished(&w, &TfrmMain::extractionFinished);
        w.OpenWith().OpenWithDefaultApplication();
        QVERIFY(finished.count() > 0 || finished.wait(30000));
        QTRY_COMPARE(F->Errors.size(), 2);
        asked->sort();
        QCOMPARE(*asked,
                 QStringList({"broken.txt text/plain", "fine.txt text/plain", "orphan.txt text/plain"}));
        F->Errors.sort();
        const QString extract =
            "\r\nUse Extract to save the file and open it with an application of your choice.";
        QCOMPARE(F->Errors, QStringList({"No application is set up to open files of type text/plain, such as "
                                         "\"orphan.txt\"." +
                                             extract,
                                         "The application set up for files of type text/plain could not open "
                                         "\"broken.txt\"." +
                                             extract}));
        const QDir copies(w.OpenWith().OpenWithFolder() + "/1");
        QCOMPARE(copies.entryList(QDir::Files), QStringList({"fine.txt"}));
    }

    // The desktop's own launcher, for a type nothing is set up for here.
    void theDesktopLauncherSaysWhenNoApplicationIsSetUp() {
        RegisterHandler(F->Path("home"), F->Path("opened.log"));
        TVornPlan plan;
        plan.Root.AddFile("data.bin", std::string("\x01\x02\x03\x00\xff", 5));
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("b.kvres", plan));
        SelectRows(w, {0});
        w.OpenWith().OpenWithDefaultApplication();
        QTRY_COMPARE_WITH_TIMEOUT(F->Errors.size(), 1, 30000);
        QVERIFY2(F->Errors[0].startsWith(
                     "No application is set up to open files of type application/octet-stream"),
                 qPrintable(F->Errors[0]));
        QVERIFY(!QFileInfo::exists(w.OpenWith().OpenWithFolder() + "/1/data.bin"));
        QCOMPARE(LoggedLines(F->Path("opened.log")), QStringList());
    }

private:
    std::unique_ptr<TUiFixture> F;
};

QObject* NewOpenWithTest() { return new TestOpenWith; }

#include "OpenWithTest.moc"
