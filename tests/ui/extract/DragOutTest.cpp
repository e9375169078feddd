// Dragging rows out: when a drag starts, which names it offers, and its
// data: the rows are extracted once, when the URLs are first asked for,
// into the drag's own folder, without an event loop; every request gets
// the same list; failures wait for the end of the drag; folders go when
// the drag is cancelled, after a drop's delay, or at start-up after a
// program died.
#include "UiTestSupport.h"

#include "ui/extract/DragOut.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/extract/DragOutControl.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
// Builds a move event with the same point as local and global position, no button changing state
// and `buttons` held, which is all StartsDragOut and TDragOutTracker::Move need, so no window has
// to be shown.
QMouseEvent MoveTo(const QPoint& at, Qt::MouseButtons buttons) {
    return QMouseEvent(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, buttons, Qt::NoModifier);
}
}  // namespace

// Each test gets a fresh TUiFixture through init and cleanup, so windows, temporary folders and
// the error boxes collected in F->Errors from one test are gone before the next begins.
class TestDragOut : public QObject {
    Q_OBJECT
private slots:
    void init() { F = std::make_unique<TUiFixture>(); }
    void cleanup() { F.reset(); }

    // The press is at (50,50). The cases show the distance is judged per axis: (59,59) is 9 pixels
    // on both axes, about 12.7 in a straight line and 18 in total, yet starts nothing, while
    // (60,50) and (50,40) move exactly 10 on one axis and start. At (80,80) the move is far enough
    // but no button or the middle button is held, so neither starts.
    void dragStartsPastTenPixelsWithLeftOrRightButtonOnSelectedRows() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        const QPoint pressed(50, 50);
        struct Case {
            QPoint At;
            Qt::MouseButtons Buttons;
            bool Starts;
        };
        const Case cases[] = {
            {{59, 59}, Qt::LeftButton, false}, {{60, 50}, Qt::LeftButton, true},
            {{50, 40}, Qt::RightButton, true}, {{41, 59}, Qt::RightButton, false},
            {{80, 80}, Qt::NoButton, false},   {{80, 80}, Qt::MiddleButton, false},
        };
        // Checked before any row is selected: a long left-button move with an empty selection must
        // not start a drag.
        const QMouseEvent noSelection = MoveTo({80, 80}, Qt::LeftButton);
        QVERIFY(!StartsDragOut(w.ListView(), &noSelection, pressed));
        SelectRows(w, {5});
        for (const Case& c : cases) {
            const QMouseEvent event = MoveTo(c.At, c.Buttons);
            QCOMPARE(StartsDragOut(w.ListView(), &event, pressed), c.Starts);
        }
    }

    // A right press holds back the mouse-made context menu until the release, so the release can
    // still turn into a drag. A menu raised from the keyboard is never held, and a left press
    // holds back nothing.
    void rightButtonMenuWaitsForTheReleaseSoARightDragCanStart() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {5});
        const QPoint at(30, 30);
        const QMouseEvent rightDown(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton,
                                    Qt::NoModifier);
        const QMouseEvent rightUp(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton,
                                  Qt::NoModifier);
        const QContextMenuEvent menu(QContextMenuEvent::Mouse, at);
        const QContextMenuEvent keyMenu(QContextMenuEvent::Keyboard, at);

        TDragOutTracker clicked;
        clicked.Press(&rightDown);
        QVERIFY(!clicked.HoldBackMenu(&keyMenu));
        QVERIFY(clicked.HoldBackMenu(&menu));
        // With no drag in between, the release hands back the press point so the held menu can be
        // shown where the button went down.
        QCOMPARE(clicked.Release(&rightUp), std::optional<QPoint>(at));

        TDragOutTracker dragged;
        dragged.Press(&rightDown);
        QVERIFY(dragged.HoldBackMenu(&menu));
        const QMouseEvent away = MoveTo(at + QPoint(0, 10), Qt::RightButton);
        // Ten pixels down is the smallest move that starts a drag in the cases above. Once the
        // drag has started, the release returns nothing and the held menu is dropped.
        QVERIFY(dragged.Move(w.ListView(), &away));
        QCOMPARE(dragged.Release(&rightUp), std::nullopt);

        const QMouseEvent leftDown(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                                   Qt::NoModifier);
        TDragOutTracker left;
        left.Press(&leftDown);
        QVERIFY(!left.HoldBackMenu(&menu));
    }

    // The view must be shown and exposed, because visualRect and indexAt need real geometry.
    // Events go to the viewport, where item views take their mouse input, with the global position
    // mapped from it. Moves of up to 6 pixels stay below the 10-pixel start, and each must leave
    // all three selected rows selected rather than collapsing them to the pressed one.
    void smallMovesFromASelectedRowKeepTheWholeSelectionForTheDrag() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        SelectRows(w, {1, 2, 3});
        QAbstractItemView* view = w.ListView();
        QWidget* port = view->viewport();
        const QPoint at = view->visualRect(view->model()->index(2, 0)).center();
        // Guards the point itself: had it landed off row 2, the press would change the selection
        // and the later counts would test nothing.
        QVERIFY(view->indexAt(at).row() == 2);
        const auto send = [&](QEvent::Type type, const QPoint& p, Qt::MouseButton button,
                              Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(p), QPointF(port->mapToGlobal(p)), button, held, Qt::NoModifier);
            QApplication::sendEvent(port, &event);
        };
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(view->selectionModel()->selectedRows().size(), 3);
        for (const QPoint step : {QPoint(2, 0), QPoint(4, 1), QPoint(6, 2)}) {
            send(QEvent::MouseMove, at + step, Qt::NoButton, Qt::LeftButton);
            QCOMPARE(view->selectionModel()->selectedRows().size(), 3);
        }
        // The release ends the press so the view is not left with a button held when the fixture
        // is torn down.
        send(QEvent::MouseButtonRelease, at + QPoint(6, 2), Qt::LeftButton, Qt::NoButton);
    }

    // Traced: "README.TXT" is dropped as a case-only repeat of the earlier "readme.txt", and "b"
    // as a repeat of "B". ".." and "a/b" are dropped as names that would leave the drag folder.
    // Both "é" and "É" stay, so the case-insensitive match used here does not pair these two. The
    // first spelling wins and input order is kept.
    void offeredNamesAreUniqueWithoutRegardToCaseAndSafe() {
        QCOMPARE(OfferedNames({"readme.txt", "B", "README.TXT", "b", "..", "a/b", "é", "É"}),
                 QStringList({"readme.txt", "B", "é", "É"}));
    }

    void hoverAndDropRequestsGetTheSameCompleteListFromOneExtraction() {
        TfrmMain& w = F->NewWindow();
        // A short leftover delay lets QTRY_VERIFY below see the folder removed after the drop
        // without a long wait.
        w.DragOut().SetLeftoverDelayMs(50);
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {0, 5});  // folder A, z.txt
        const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
        auto* drag = new QDrag(&w);
        drag->setMimeData(new TDragOutMimeData(run));
        const QMimeData* data = drag->mimeData();
        // The folder and its ".lock" sibling exist as soon as the run is made, but stay empty with
        // an extraction count of 0 until the URLs are first asked for.
        const QString folder = run->Folder();
        QVERIFY(folder.startsWith(w.TempFolder() + "pellory2-drag-"));
        QVERIFY(QFileInfo::exists(folder + ".lock"));
        QVERIFY(QDir(folder).isEmpty());
        QCOMPARE(data->formats(), QStringList({"text/uri-list"}));
        QCOMPARE(run->ExtractionCount(), 0);

        // The target asks while the pointer hovers...
        const QList<QUrl> urls = data->urls();
        QCOMPARE(urls,
                 QList<QUrl>({QUrl::fromLocalFile(folder + "/A"), QUrl::fromLocalFile(folder + "/z.txt")}));
        // The current folder's ancestors are not reproduced; folder rows keep their tree.
        QCOMPARE(Contents(urls[0].toLocalFile() + "/a1.txt"), QByteArray("one"));
        QCOMPARE(Contents(urls[0].toLocalFile() + "/sub/deep/inner.txt"), QByteArray("inner"));
        QCOMPARE(Contents(urls[1].toLocalFile()), QByteArray(3000, 'z'));
        QVERIFY(!w.Extracting());

        // ...and again after the drop, when exec() has returned: the same
        // answer, not a new run, even once it has moved an item away.
        w.DragOut().FinishDragOut(run, true);
        // Removing an extracted file stands for a target that moved it away; the next request must
        // still return the first list, not run a second extraction, as the count of 1 confirms.
        QFile::remove(urls[1].toLocalFile());
        QCOMPARE(data->urls(), urls);
        // The raw "text/uri-list" data is each encoded URL followed by CRLF, in the same order as
        // urls().
        QCOMPARE(data->data("text/uri-list"), urls[0].toEncoded() + "\r\n" + urls[1].toEncoded() + "\r\n");
        QCOMPARE(run->ExtractionCount(), 1);
        QVERIFY(QFileInfo::exists(urls[0].toLocalFile()));

        // What the target leaves goes after the delay, lock and all.
        QTRY_VERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFileInfo::exists(folder + ".lock"));
        QCOMPARE(data->urls(), QList<QUrl>());
        QCOMPARE(F->Errors, QStringList());
        delete drag;
    }

    // The forced CRC on damaged.bin makes that one entry fail while its neighbours extract, and
    // the later checks expect exactly that.
    void aRequestRunsNoEventLoopAndItsFailuresAreShownOnceTheDragHasEnded() {
        TVornPlan plan;
        plan.Root.AddFile("good1.txt", "first");
        plan.Root.AddFile("damaged.bin", std::string(500, 'd')).Zlib(6).ForceCrc = 0x12345678;
        plan.Root.AddFile("good2.txt", "second");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("d.kvres", plan));
        SelectRows(w, {0, 1, 2});
        const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
        QPointer<QDrag> drag = new QDrag(&w);
        drag->setMimeData(new TDragOutMimeData(run));

        // Qt may delete the drag whenever its loop runs: a request must not
        // run one, or it would return into freed data.
        drag->deleteLater();
        bool eventsRan = false;
        QMetaObject::invokeMethod(
            &w, [&eventsRan] { eventsRan = true; }, Qt::QueuedConnection);
        const QList<QUrl> urls = drag->mimeData()->urls();
        QVERIFY(!eventsRan);
        QVERIFY(drag);
        const QString folder = run->Folder();
        QCOMPARE(urls, QList<QUrl>({QUrl::fromLocalFile(folder + "/good1.txt"),
                                    QUrl::fromLocalFile(folder + "/good2.txt")}));
        // The failed entry leaves no file, and no error box appears while the drag is still going
        // on.
        QVERIFY(!QFileInfo::exists(folder + "/damaged.bin"));
        QCOMPARE(F->Errors, QStringList());

        // The drag goes between two requests; the run answers on.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!drag);
        QVERIFY(eventsRan);
        QCOMPARE(run->Urls(), urls);
        QCOMPARE(F->Errors, QStringList());

        // One box after the drop, listing the failed entry.
        w.DragOut().FinishDragOut(run, true);
        QTRY_COMPARE(F->Errors.size(), 1);
        QVERIFY2(F->Errors[0].startsWith("Can't extract: " + folder + "/damaged.bin\r\nError: "),
                 qPrintable(F->Errors[0]));
        QCOMPARE(Contents(folder + "/good1.txt"), QByteArray("first"));
    }

    // Runs once with the URLs asked for on hover, which extracts only good.txt, and once never
    // asked. In both cases a cancelled finish removes the folder and lock at once, with no delay
    // and no QTRY. The short wait at the end gives any queued error box time to appear, so the
    // empty Errors list shows the failure of damaged.bin was never reported.
    void aCancelledDragRemovesItsFolderAtOnceAndShowsNothing() {
        TVornPlan plan;
        plan.Root.AddFile("damaged.bin", "dd").ForceCrc = 1;
        plan.Root.AddFile("good.txt", "g");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("d.kvres", plan));
        SelectRows(w, {0, 1});
        for (const bool askedOnHover : {true, false}) {
            const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
            const TDragOutMimeData data(run);
            const QString folder = run->Folder();
            if (askedOnHover) QCOMPARE(data.urls().size(), 1);
            w.DragOut().FinishDragOut(run, false);  // Escape
            QVERIFY(!QFileInfo::exists(folder));
            QVERIFY(!QFileInfo::exists(folder + ".lock"));
            QCOMPARE(data.urls(), QList<QUrl>());
        }
        QTest::qWait(20);
        QCOMPARE(F->Errors, QStringList());
    }

    // Two runs made back to back get different folders, and extracting through the first leaves
    // the second's folder empty.
    void eachDragHasItsOwnFolder() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {5});
        const std::shared_ptr<TDragOutRun> first = w.DragOut().NewDragOutRun();
        const std::shared_ptr<TDragOutRun> second = w.DragOut().NewDragOutRun();
        QVERIFY(first->Folder() != second->Folder());
        QCOMPARE(first->Urls().size(), 1);
        QVERIFY(QDir(second->Folder()).isEmpty());
    }

    // While the window is extracting, a request returns an empty list and writes nothing, and that
    // empty answer does not use up the run's one extraction. The same run extracts normally once
    // the flag is cleared, and its count is then 1.
    void aRequestWhileARunIsUnderWayGetsNothingAndALaterOneExtracts() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {5});
        const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
        w.SetExtracting(true);
        QCOMPARE(run->Urls(), QList<QUrl>());
        QVERIFY(QDir(run->Folder()).isEmpty());
        w.SetExtracting(false);
        QCOMPARE(run->Urls(), QList<QUrl>({QUrl::fromLocalFile(run->Folder() + "/z.txt")}));
        QCOMPARE(run->ExtractionCount(), 1);
    }

    // An exited process gives a PID that is known to be dead. The lock this test holds supplies a
    // real lock file's layout, and its first line, the part before the first '\n', is swapped for
    // that PID. "pellory2-drag-dead" has a dead lock and is the one folder removed, hence the
    // count of 1. "live" keeps a held lock, "nolock" has no lock, and "other-dead" lacks the
    // prefix, so all three stay. The orphan lock with no folder is removed too, but it is not
    // counted.
    void startUpRemovesOnlyTheDragFoldersOfProgramsThatDied() {
        const QDir temp(F->Path("tmp"));
        temp.mkpath(".");
        // A lock file as a program writes it, then one naming a process that has ended.
        QLockFile live(temp.filePath("pellory2-drag-live.lock"));
        QVERIFY(live.tryLock(0));
        QProcess ended;
        ended.start("true", QStringList());
        QVERIFY(ended.waitForStarted());
        const qint64 deadPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QFile liveFile(temp.filePath("pellory2-drag-live.lock"));
        QVERIFY(liveFile.open(QIODevice::ReadOnly));
        QByteArray deadLock = liveFile.readAll();
        deadLock = QByteArray::number(deadPid) + deadLock.mid(deadLock.indexOf('\n'));
        for (const char* name :
             {"pellory2-drag-dead", "pellory2-drag-live", "pellory2-drag-nolock", "other-dead"})
            QVERIFY(temp.mkpath(QString(name) + "/item/inner"));
        for (const char* name : {"pellory2-drag-dead.lock", "pellory2-drag-orphan.lock", "other-dead.lock"}) {
            QFile lock(temp.filePath(name));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(deadLock);
        }

        QCOMPARE(RemoveStaleDragFolders(temp.path()), 1);
        QCOMPARE(temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"other-dead", "other-dead.lock", "pellory2-drag-live",
                              "pellory2-drag-live.lock", "pellory2-drag-nolock"}));
    }

private:
    std::unique_ptr<TUiFixture> F;
};

// Hands the runner a new test object, which the caller then owns.
QObject* NewDragOutTest() { return new TestDragOut; }

#include "DragOutTest.moc"
