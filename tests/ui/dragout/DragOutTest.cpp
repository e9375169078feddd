// Dragging rows out: when a drag starts, which names it offers, and its
// data: the rows are extracted by workers from the start of the drag into
// its own folder; requests while hovering answer at once, those of the drop
// wait for the workers without an event loop; failures, and drops that
// delivered nothing, are told after the drag; folders go when the drag is
// cancelled, after a drop's delay, or at start-up after a program died.
#include "game/LayeredWindow.h"
#include "UiTestSupport.h"

#include "ui/dragout/DragOut.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/game/GameControl.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/dragout/DragOutControl.h"
#include "ui/dragout/DragOutFiles.h"
#include "ui/main/MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QContextMenuEvent>
#include <QDrag>
#include <QElapsedTimer>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QSignalSpy>
#include <QUrl>

#include <condition_variable>
#include <mutex>

namespace {
// Builds a move event at the same local and screen point; a move changes no button, so the button
// is NoButton and only the held buttons vary.
QMouseEvent MoveTo(const QPoint& at, Qt::MouseButtons buttons) {
    return QMouseEvent(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, buttons, Qt::NoModifier);
}
}  // namespace

// Qt Test calls init before and cleanup after each private slot, so every test starts with a new
// fixture, and windows, saved archives and recorded Errors from one test never reach the next.
class TestDragOut : public QObject {
    Q_OBJECT
private slots:
    void init() { F = std::make_unique<TUiFixture>(); }
    void cleanup() { F.reset(); }

    // With the press at (50,50), the cases show that a drag starts once either axis reaches 10
    // pixels. (60,50) and (50,40) start one. (59,59) and (41,59), at 9 on both axes, do not, even
    // though their straight-line distance is over 12. Only the left or right button counts; middle
    // or no button never starts a drag.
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
        // Checked before SelectRows, so even a far left-button move starts nothing while no row is
        // selected.
        const QMouseEvent noSelection = MoveTo({80, 80}, Qt::LeftButton);
        QVERIFY(!StartsDragOut(w.ListView(), &noSelection, pressed));
        // Row 5 is z.txt in MixedArchive; once it is selected, the same press point is used for
        // every case.
        SelectRows(w, {5});
        for (const Case& c : cases) {
            const QMouseEvent event = MoveTo(c.At, c.Buttons);
            QCOMPARE(StartsDragOut(w.ListView(), &event, pressed), c.Starts);
        }
    }

    void rightButtonMenuWaitsForTheReleaseSoARightDragCanStart() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {5});
        const QPoint at(30, 30);
        const QMouseEvent rightDown(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton,
                                    Qt::NoModifier);
        const QMouseEvent rightUp(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton,
                                  Qt::NoModifier);
        const QContextMenuEvent menu(QContextMenuEvent::Mouse, at, at);
        const QContextMenuEvent keyMenu(QContextMenuEvent::Keyboard, at, at);

        // A right press followed by a release without moving: the mouse context menu is held back,
        // but a keyboard menu is not, since no button gesture is in progress. The release gives
        // back the press point, where the held menu should open.
        TDragOutTracker clicked;
        clicked.Press(&rightDown);
        QVERIFY(!clicked.HoldBackMenu(&keyMenu));
        QVERIFY(clicked.HoldBackMenu(&menu));
        QCOMPARE(clicked.Release(&rightUp), std::optional<QPoint>(at));

        // After a right press, a move of 10 pixels on one axis reaches the threshold, so Move
        // reports a drag and the release gives no menu point: the drag replaces the menu.
        TDragOutTracker dragged;
        dragged.Press(&rightDown);
        QVERIFY(dragged.HoldBackMenu(&menu));
        const QMouseEvent away = MoveTo(at + QPoint(0, 10), Qt::RightButton);
        QVERIFY(dragged.Move(w.ListView(), &away));
        QCOMPARE(dragged.Release(&rightUp), std::nullopt);

        const QMouseEvent leftDown(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                                   Qt::NoModifier);
        // A left press never holds back the menu; only a right press can turn into a right drag.
        TDragOutTracker left;
        left.Press(&leftDown);
        QVERIFY(!left.HoldBackMenu(&menu));
    }

    // The window is shown and exposed so that visualRect and indexAt give real geometry. The test
    // presses on row 2 of a three-row selection, then moves at most 6 pixels on either axis, below
    // the 10-pixel threshold. The selection must stay at three rows after the press and after
    // every step, so a drag that starts later carries the whole selection.
    void smallMovesFromASelectedRowKeepTheWholeSelectionForTheDrag() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        SelectRows(w, {1, 2, 3});
        QAbstractItemView* view = w.ListView();
        QWidget* port = view->viewport();
        const QPoint at = view->visualRect(view->model()->index(2, 0)).center();
        QVERIFY(view->indexAt(at).row() == 2);
        const auto send = [&](QEvent::Type type, const QPoint& p, Qt::MouseButton button,
                              Qt::MouseButtons held) {
            // The screen position is mapped from the viewport point, so the event looks like one
            // the window system would deliver.
            QMouseEvent event(type, QPointF(p), QPointF(port->mapToGlobal(p)), button, held, Qt::NoModifier);
            QApplication::sendEvent(port, &event);
        };
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(view->selectionModel()->selectedRows().size(), 3);
        for (const QPoint step : {QPoint(2, 0), QPoint(4, 1), QPoint(6, 2)}) {
            send(QEvent::MouseMove, at + step, Qt::NoButton, Qt::LeftButton);
            QCOMPARE(view->selectionModel()->selectedRows().size(), 3);
        }
        // The release ends the press, so the view is left with no button held.
        send(QEvent::MouseButtonRelease, at + QPoint(6, 2), Qt::LeftButton, Qt::NoButton);
    }

    // Names that repeat an earlier one without regard to case are dropped, keeping the first:
    // "README.TXT" goes after "readme.txt", and "b" goes after "B". ".." and the name with a slash
    // are dropped as unsafe. The expected list keeps both "é" and "É", so these two are not
    // counted as the same name.
    void offeredNamesAreUniqueWithoutRegardToCaseAndSafe() {
        QCOMPARE(OfferedNames({"readme.txt", "B", "README.TXT", "b", "..", "a/b", "é", "É"}),
                 QStringList({"readme.txt", "B", "é", "É"}));
    }

    // The worker is held at a gate: a request while the button is held
    // answers at once; one after the release waits for the worker, and for
    // nothing else: no event is processed meanwhile.
    void hoverRequestsAnswerAtOnceAndDropRequestsWaitOnlyForTheWorkers() {
        std::mutex gateMutex;
        std::condition_variable gateOpened;
        bool open = false;
        int extractions = 0;
        QDir().mkpath(F->Path("tmp"));
        // The extraction counts its calls, blocks at the gate, and then writes two 100000-byte
        // files, each filled with the first letter of its name.
        auto files = std::make_shared<TExtractedDragFiles>(F->Path("tmp"), QStringList({"a.txt", "b.txt"}),
                                                           [&](const QString& folder, IExtractionClient&) {
                                                               ++extractions;
                                                               std::unique_lock<std::mutex> lock(gateMutex);
                                                               gateOpened.wait(lock, [&] { return open; });
                                                               for (const char* name : {"a.txt", "b.txt"}) {
                                                                   QFile file(folder + "/" + name);
                                                                   QVERIFY(file.open(QIODevice::WriteOnly));
                                                                   file.write(QByteArray(100000, name[0]));
                                                               }
                                                           });
        // Extraction starts before any request is made, as it does when a drag starts.
        files->Start();
        const auto run = std::make_shared<TDragOutRun>(files);
        // No QDrag takes this mime data here, so the unique_ptr owns it and deletes it at the end
        // of the test.
        auto* data = new TDragOutMimeData(run);
        const std::unique_ptr<QMimeData> owner(data);
        const QList<QUrl> offered = {QUrl::fromLocalFile(files->Folder() + "/a.txt"),
                                     QUrl::fromLocalFile(files->Folder() + "/b.txt")};

        QCOMPARE(data->urls(), offered);
        // A hover request lists both URLs even though no file exists yet, and it does not count as
        // a drop request.
        QVERIFY(!QFileInfo::exists(offered[0].toLocalFile()));
        QCOMPARE(run->DropRequests(), 0);

        int wakeUps = 0;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        // QAbstractEventDispatcher::awake fires whenever the dispatcher starts to process events,
        // so a count of zero later shows that the drop request waited without spinning any loop.
        const auto counter = connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
        bool queuedRan = false;
        // This queued call can only run if events are processed; it serves as a second witness
        // that nothing ran during the wait.
        QMetaObject::invokeMethod(
            this, [&] { queuedRan = true; }, Qt::QueuedConnection);
        // After MarkDropSent, requests are treated as those of the drop and wait for the
        // extraction.
        run->MarkDropSent();
        {
            const std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        // The gate opens before the request. If it stayed closed, the drop request would wait
        // forever, because the wait processes no events.
        gateOpened.notify_all();
        QCOMPARE(data->urls(), offered);
        QCOMPARE(wakeUps, 0);
        QVERIFY(!queuedRan);
        disconnect(counter);
        // Both files have their full 100000 bytes, and one extraction served both the hover
        // request and the drop request.
        for (const QUrl& url : offered) QCOMPARE(QFileInfo(url.toLocalFile()).size(), 100000);
        QCOMPARE(run->DropRequests(), 1);
        QCOMPARE(extractions, 1);
        // QTRY_VERIFY spins the event loop, so the queued call finally runs; this shows it was
        // only pending, not lost.
        QTRY_VERIFY(queuedRan);
    }

    // A release before the files are complete is held back, with the drop:
    // the receiver (the drag) gets it once the worker is done.
    void theReleaseWaitsForTheFilesAndMovesNoMoreThePointer() {
        // Counts the releases and moves that reach it, showing which events the watch lets
        // through.
        struct TReleaseCounter : QObject {
            int Releases = 0, Moves = 0;
            bool event(QEvent* e) override {
                Releases += e->type() == QEvent::MouseButtonRelease;
                Moves += e->type() == QEvent::MouseMove;
                return QObject::event(e);
            }
        } drag;
        std::mutex gateMutex;
        std::condition_variable gateOpened;
        bool open = false;
        QDir().mkpath(F->Path("tmp"));
        auto files = std::make_shared<TExtractedDragFiles>(F->Path("tmp"), QStringList({"a.txt"}),
                                                           [&](const QString& folder, IExtractionClient&) {
                                                               std::unique_lock<std::mutex> lock(gateMutex);
                                                               gateOpened.wait(lock, [&] { return open; });
                                                               QFile file(folder + "/a.txt");
                                                               QVERIFY(file.open(QIODevice::WriteOnly));
                                                               file.write("whole");
                                                           });
        const auto run = std::make_shared<TDragOutRun>(files);
        TDragReleaseWatch watch(run, nullptr);
        // Only through finished reaching FilesComplete does the watch learn that the files are
        // whole, so that it can send on the release it holds.
        connect(files.get(), &TExtractedDragFiles::finished, &watch, &TDragReleaseWatch::FilesComplete);
        files->Start();
        // An application-wide filter sees the events sent to drag before drag does.
        qApp->installEventFilter(&watch);
        const QPointF at(5, 5);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, at + QPointF(50, 0), at, Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // While the gate is closed, the release is held back and the move that follows is
        // swallowed too, so the pointer cannot move the drag on. The drop is not marked yet.
        QCoreApplication::sendEvent(&drag, &release);
        QCoreApplication::sendEvent(&drag, &move);
        QVERIFY(watch.HoldsRelease());
        QCOMPARE(drag.Releases, 0);
        QCOMPARE(drag.Moves, 0);
        QVERIFY(!run->DropSent());
        {
            const std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        gateOpened.notify_all();
        // QTRY_COMPARE runs the loop, so finished is delivered, the held release arrives exactly
        // once, and the drop counts as sent.
        QTRY_COMPARE(drag.Releases, 1);
        QVERIFY(run->DropSent());
        QCOMPARE(Contents(files->Folder() + "/a.txt"), QByteArray("whole"));
        // Complete files: a release goes straight through.
        QCoreApplication::sendEvent(&drag, &release);
        QCOMPARE(drag.Releases, 2);
    }

    // The mount lookup records each archive it is asked about and always answers with the same
    // mount path.
    void aDragFromAMountedArchiveOffersItsFilesThereAsACopyAndExtractsNothing() {
        TfrmMain& w = F->NewWindow();
        QStringList mounted;
        w.DragOut().SetMountLookup([&](const QString& archive) {
            mounted << archive;
            return QStringLiteral("/run/mnt/m.kvres");
        });
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {0, 5});  // folder A, z.txt
        // Quick to extract: extracted at the start, the archive is not mounted.
        {
            // With the default rule, this selection is extracted at the start: the mount is never
            // consulted, and the files are offered as a move.
            const std::shared_ptr<TDragOutRun> quick = w.DragOut().NewDragOutRun();
            QVERIFY(mounted.isEmpty());
            QCOMPARE(quick->Files()->Action(), Qt::MoveAction);
            w.DragOut().FinishDragOut(quick, false);
        }
        // Finishing without a drop removes the drag folder; QTRY_VERIFY waits until no drag folder
        // is left in the temp folder.
        QTRY_VERIFY(QDir(w.TempFolder()).entryList({"pellory2-drag-*"}).isEmpty());
        // A selection past the rule's limit goes through the mount.
        w.DragOut().SetDragWayRule({1, 1, 0, 0.5});
        // With the rule set above, the same selection goes through the mount. The lookup gets the
        // archive's own path, the files are complete at once and offered as a copy, the URLs point
        // into the mount under the rows' names, and no drag folder is made.
        const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
        QCOMPARE(mounted, QStringList({F->Path("m.kvres")}));
        QCOMPARE(run->Files()->Action(), Qt::CopyAction);
        QVERIFY(run->Files()->Complete());
        QCOMPARE(run->Urls(false), QList<QUrl>({QUrl::fromLocalFile("/run/mnt/m.kvres/A"),
                                                QUrl::fromLocalFile("/run/mnt/m.kvres/z.txt")}));
        QVERIFY(QDir(w.TempFolder()).entryList({"pellory2-drag-*"}).isEmpty());
        w.DragOut().FinishDragOut(run, true);
    }

    void dropRequestsGetTheCompleteFilesOfOneExtractionAndTheFolderGoesLater() {
        // A 50 ms leftover delay lets QTRY_VERIFY see the folder go within its timeout.
        TfrmMain& w = F->NewWindow();
        w.DragOut().SetLeftoverDelayMs(50);
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {0, 5});  // folder A, z.txt
        const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
        const QString folder = std::dynamic_pointer_cast<TExtractedDragFiles>(run->Files())->Folder();
        auto* drag = new QDrag(&w);
        drag->setMimeData(new TDragOutMimeData(run));
        const QMimeData* data = drag->mimeData();
        // Each drag folder is named with the prefix under the window's temp folder, and a sibling
        // .lock file is kept beside it while the drag is alive.
        QVERIFY(folder.startsWith(w.TempFolder() + "pellory2-drag-"));
        QVERIFY(QFileInfo::exists(folder + ".lock"));
        QCOMPARE(data->formats(), QStringList({"text/uri-list"}));

        // Row A keeps its own subtree, down to sub/deep/inner.txt, while the folders above the
        // current one are not recreated.
        run->MarkDropSent();
        const QList<QUrl> urls = data->urls();
        QCOMPARE(urls,
                 QList<QUrl>({QUrl::fromLocalFile(folder + "/A"), QUrl::fromLocalFile(folder + "/z.txt")}));
        // The current folder's ancestors are not reproduced; folder rows keep their tree.
        QCOMPARE(Contents(urls[0].toLocalFile() + "/a1.txt"), QByteArray("one"));
        QCOMPARE(Contents(urls[0].toLocalFile() + "/sub/deep/inner.txt"), QByteArray("inner"));
        QCOMPARE(Contents(urls[1].toLocalFile()), QByteArray(3000, 'z'));

        // The target moves the items away; the rest goes after the delay.
        w.DragOut().FinishDragOut(run, true);
        // After the drop, the uri-list data still names both items in row order, each followed by
        // CRLF.
        QCOMPARE(data->data("text/uri-list"), urls[0].toEncoded() + "\r\n" + urls[1].toEncoded() + "\r\n");
        // Renaming the items out acts as the target's move; the folder and its lock file then go
        // after the delay, and a later request lists nothing.
        QVERIFY(QDir().rename(urls[0].toLocalFile(), F->Path("A")));
        QVERIFY(QFile::rename(urls[1].toLocalFile(), F->Path("z.txt")));
        QTRY_VERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFileInfo::exists(folder + ".lock"));
        QCOMPARE(data->urls(), QList<QUrl>());
        QCOMPARE(F->Errors, QStringList());
        // Deleting the QDrag also deletes the mime data it took over in setMimeData.
        delete drag;
    }

    void damagedEntriesAreLeftOutAndShownInOneBoxAfterTheDrop() {
        TVornPlan plan;
        plan.Root.AddFile("good1.txt", "first");
        // ForceCrc makes this zlib entry the damaged one: the drop must leave it out while the two
        // good entries around it are still delivered.
        plan.Root.AddFile("damaged.bin", std::string(500, 'd')).Zlib(6).ForceCrc = 0x12345678;
        plan.Root.AddFile("good2.txt", "second");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("d.kvres", plan));
        SelectRows(w, {0, 1, 2});
        const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
        const TDragOutMimeData data(run);
        const QString folder = std::dynamic_pointer_cast<TExtractedDragFiles>(run->Files())->Folder();
        run->MarkDropSent();
        const QList<QUrl> urls = data.urls();
        QCOMPARE(urls, QList<QUrl>({QUrl::fromLocalFile(folder + "/good1.txt"),
                                    QUrl::fromLocalFile(folder + "/good2.txt")}));
        QVERIFY(!QFileInfo::exists(folder + "/damaged.bin"));
        // Even after posted events are delivered, nothing has been reported yet: the error waits
        // until the drag is finished.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(F->Errors, QStringList());

        w.DragOut().FinishDragOut(run, true);
        // One box names the entry that failed and then its error. The good file is still in the
        // folder right after the drag is finished.
        QTRY_COMPARE(F->Errors.size(), 1);
        QVERIFY2(F->Errors[0].startsWith("Can't extract: damaged.bin\r\nError: "), qPrintable(F->Errors[0]));
        QCOMPARE(Contents(folder + "/good1.txt"), QByteArray("first"));
    }

    // A target moving to another file system copies the whole tree before
    // it removes anything: while it reads, the folder stays past the delay;
    // once the items are gone, so is the folder.
    void aDroppedFolderStaysWhileItIsReadAndGoesOnceItsItemsAreMovedOut() {
        TfrmMain& w = F->NewWindow();
        // The 2500 ms of reading is well past the 1000 ms delay, and the folder and its files must
        // survive all of it.
        w.DragOut().SetLeftoverDelayMs(1000);
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {0, 5});  // folder A, z.txt
        const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
        const QString folder = std::dynamic_pointer_cast<TExtractedDragFiles>(run->Files())->Folder();
        const TDragOutMimeData data(run);
        run->MarkDropSent();
        const QList<QUrl> urls = data.urls();
        w.DragOut().FinishDragOut(run, true);
        QElapsedTimer reading;
        reading.start();
        while (reading.elapsed() < 2500) {
            QCOMPARE(Contents(urls[0].toLocalFile() + "/sub/deep/inner.txt"), QByteArray("inner"));
            QTest::qWait(100);
        }
        QVERIFY(QFileInfo::exists(folder + "/z.txt"));
        // Only once both items are moved out does the folder go.
        QVERIFY(QDir().rename(urls[0].toLocalFile(), F->Path("A")));
        QVERIFY(QFile::rename(urls[1].toLocalFile(), F->Path("z.txt")));
        QTRY_VERIFY(!QFileInfo::exists(folder));
        QCOMPARE(F->Errors, QStringList());
    }

    // Escape (no request after the release) stops the work and leaves
    // nothing; a target that asked at the drop and then refused it, or left
    // the items where they were, gets the user told.
    void dragsThatDeliverNothingLeaveNothingAndTellWhenADropWasMade() {
        TfrmMain& w = F->NewWindow();
        // A zero delay makes leftovers go as soon as the drag is finished.
        w.DragOut().SetLeftoverDelayMs(0);
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {0, 5});
        enum Ending { Escape, RefusedAfterAsking, LeftInPlace };
        // Escape marks no drop and finishes with moved false; RefusedAfterAsking marks the drop
        // and finishes with moved false; LeftInPlace marks the drop and finishes with moved true
        // but never moves the items.
        for (const Ending ending : {Escape, RefusedAfterAsking, LeftInPlace}) {
            F->Errors.clear();
            const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
            const QString folder = std::dynamic_pointer_cast<TExtractedDragFiles>(run->Files())->Folder();
            const TDragOutMimeData data(run);
            QCOMPARE(data.urls().size(), 2);
            if (ending == RefusedAfterAsking || ending == LeftInPlace) {
                run->MarkDropSent();
                QCOMPARE(data.urls().size(), 2);
            }
            const bool moved = ending == LeftInPlace;
            w.DragOut().FinishDragOut(run, moved);
            // When nothing was moved, the folder is gone immediately; for LeftInPlace it goes only
            // after the delay, which QTRY_VERIFY waits out.
            if (!moved) QVERIFY(!QFileInfo::exists(folder));
            QTRY_VERIFY(!QFileInfo::exists(folder));
            QVERIFY(!QFileInfo::exists(folder + ".lock"));
            const QStringList told = {
                "The dropped files did not arrive: the drop target did not take them. "
                "Use Extract to save them instead."};
            if (ending == Escape) {
                // The queued call gives the loop one pass to deliver anything that was posted, so
                // the empty Errors shows that Escape reports nothing, rather than that a report
                // has not arrived yet.
                bool queuedRan = false;
                QMetaObject::invokeMethod(
                    &w, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
                QTRY_VERIFY(queuedRan);
                QCOMPARE(F->Errors, QStringList());
            } else {
                QTRY_COMPARE(F->Errors, told);
            }
        }
    }

    // Rows of a layered node's folder: each path's winner, a folder merged
    // from every archive that holds it, written as an archive's rows are.
    void aLayeredDragWritesTheWinnersAndMergedFolders() {
        TVornPlan base = FactoryLayer();
        // The base and the patch spell the same folder with different case, so their files meet in
        // one merged folder.
        base.Root.Add("art/sub/deep.txt", "deep");
        TVornPlan patch = LogoPatchLayer();
        patch.Root.Add("ART/Sub/new.txt", "new");
        F->Save("game/base.kvres", base);
        F->Save("game/patch.kvres", patch);
        TfrmMain& w = F->NewWindow();
        QVERIFY(OpenLayeredNode(w, F->Path("game")));
        ListFirstLayeredFolder(w);
        QCOMPARE(w.FileModel()->rowCount(), 2);
        SelectRows(w, {0, 1});  // the folder and the file
        const std::shared_ptr<TDragOutRun> run = w.DragOut().NewDragOutRun();
        QVERIFY(run);
        const QString folder = std::dynamic_pointer_cast<TExtractedDragFiles>(run->Files())->Folder();
        run->MarkDropSent();
        const QList<QUrl> urls = run->Urls(true);
        // The folder's name is read from the model, because the test does not fix which spelling
        // the list shows.
        const QString sub = w.FileModel()->index(0, ColName).data().toString();
        QCOMPARE(urls, QList<QUrl>({QUrl::fromLocalFile(folder + "/" + sub),
                                    QUrl::fromLocalFile(folder + "/Logo.txt")}));
        QCOMPARE(Contents(urls[0].toLocalFile() + "/deep.txt"), QByteArray("deep"));
        QCOMPARE(Contents(urls[0].toLocalFile() + "/new.txt"), QByteArray("new"));
        // Logo.txt carries the patch's contents, because the patched file wins for that path.
        QCOMPARE(Contents(urls[1].toLocalFile()), QByteArray("patched logo"));
        w.DragOut().FinishDragOut(run, false);
        QTRY_VERIFY(!QFileInfo::exists(folder));
        QCOMPARE(F->Errors, QStringList());
    }

    // Two runs over the same selection get different folders, and each extracts its own copy of
    // z.txt.
    void eachDragHasItsOwnFolder() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        SelectRows(w, {5});
        const std::shared_ptr<TDragOutRun> first = w.DragOut().NewDragOutRun();
        const std::shared_ptr<TDragOutRun> second = w.DragOut().NewDragOutRun();
        const auto folderOf = [](const std::shared_ptr<TDragOutRun>& run) {
            return std::dynamic_pointer_cast<TExtractedDragFiles>(run->Files())->Folder();
        };
        QVERIFY(folderOf(first) != folderOf(second));
        QCOMPARE(first->Urls(true), QList<QUrl>({QUrl::fromLocalFile(folderOf(first) + "/z.txt")}));
        QCOMPARE(second->Urls(true), QList<QUrl>({QUrl::fromLocalFile(folderOf(second) + "/z.txt")}));
    }

    void startUpRemovesOnlyTheDragFoldersOfProgramsThatDied() {
        // The folders of drags from programs that died are found by their lock files.
        const QDir temp(F->Path("tmp"));
        temp.mkpath(".");
        // A lock file as a program writes it, then one naming a process that has ended.
        QLockFile live(temp.filePath("pellory2-drag-live.lock"));
        QVERIFY(live.tryLock(0));
        // A process that has already exited supplies a PID that is no longer running.
        QProcess ended;
        ended.start("true", QStringList());
        QVERIFY(ended.waitForStarted());
        const qint64 deadPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QFile liveFile(temp.filePath("pellory2-drag-live.lock"));
        QVERIFY(liveFile.open(QIODevice::ReadOnly));
        QByteArray deadLock = liveFile.readAll();
        // The live lock's text, with the PID on its first line replaced, reads as a lock whose
        // owner has died.
        deadLock = QByteArray::number(deadPid) + deadLock.mid(deadLock.indexOf('\n'));
        for (const char* name :
             {"pellory2-drag-dead", "pellory2-drag-live", "pellory2-drag-nolock", "other-dead"})
            QVERIFY(temp.mkpath(QString(name) + "/item/inner"));
        for (const char* name : {"pellory2-drag-dead.lock", "pellory2-drag-orphan.lock", "other-dead.lock"}) {
            QFile lock(temp.filePath(name));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(deadLock);
        }

        // The count is 1: only pellory2-drag-dead is removed. The orphan lock file, which has no
        // folder, goes too but is not counted. The live folder whose lock is held, the prefixed
        // folder without a lock, and the unprefixed names are all kept.
        QCOMPARE(RemoveStaleDragFolders(temp.path()), 1);
        QCOMPARE(temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"other-dead", "other-dead.lock", "pellory2-drag-live",
                              "pellory2-drag-live.lock", "pellory2-drag-nolock"}));
    }

private:
    // Created by init and reset by cleanup around each test.
    std::unique_ptr<TUiFixture> F;
};

// Returns a new test object on each call; the moc include below supplies the meta-object code that
// Q_OBJECT needs.
QObject* NewDragOutTest() { return new TestDragOut; }

#include "DragOutTest.moc"
