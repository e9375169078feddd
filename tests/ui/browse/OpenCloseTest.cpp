// Opening, switching and closing archives; the folder tree, caption and path
// label; dropped files (not rows dragged from the window) and the command line.
#include "UiTestSupport.h"

#include "app/browse/History.h"
#include "archive/VornError.h"
#include "ui/filelist/FileListModel.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/main/MainWindow.h"
#include "ui/browse/PathLabel.h"
#include "ui/dragout/DragOut.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QUrl>

// Each test slot below gets a fresh TUiFixture, because Qt Test calls init before every test
// function and cleanup after it.
class TestOpenClose : public QObject {
    Q_OBJECT
private slots:
    // A new fixture per test gives each test its own temporary folder, settings file and error
    // list, so the file history and collected errors of one test never carry into the next.
    void init() { F = std::make_unique<TUiFixture>(); }
    // Dropping the fixture here frees the window and its model testers before the next init builds
    // another one.
    void cleanup() { F.reset(); }

    // A window started without arguments has the bare caption and the placeholder path label, has
    // Close and the reopen menu disabled, and reports no errors.
    void startsWithNothingOpen() {
        TfrmMain& w = F->NewWindow();
        QCOMPARE(w.windowTitle(), QString("Pellory 2"));
        QCOMPARE(w.PathLabel(), QString("(No vorn open)"));
        QVERIFY(!w.findChild<QAction*>("actClose")->isEnabled());
        QVERIFY(!w.ReopenMenu()->menuAction()->isEnabled());
        QCOMPARE(F->Errors, QStringList());
    }

    // Each open goes to the top of the tree and of the history. Opening a then b gives nodes b, a,
    // yet OpenArchives keeps b at index 1, so tree order and open order run opposite ways.
    void openAThenBPutsBOnTopAndListsItsRoot() {
        const QString a = F->Save("a.kvres", SimpleArchive("a.txt"));
        const QString b = F->Save("b.kvres", MixedArchive());
        TfrmMain& w = F->NewWindow();
        w.OpenFile(a);
        w.OpenFile(b);
        QCOMPARE(TopLevelNodes(w), QStringList({"b.kvres", "a.kvres"}));
        QCOMPARE(w.windowTitle(), "Pellory 2 - [" + b + "]");
        QCOMPARE(w.PathLabel(), QString("b.kvres\\"));
        QCOMPARE(SelectedNode(w), QString("b.kvres"));
        QCOMPARE(w.CurrentArchive(), &w.OpenArchives().At(1));
        // Folders come before files, and each group is sorted without regard to case: "A" before
        // "b", and "$default.cfg", "B.TXT", "pic.bmp", "z.txt" in that order.
        QCOMPARE(ListedNames(w), QStringList({"A", "b", "$default.cfg", "B.TXT", "pic.bmp", "z.txt"}));
        // Row 0 carries the focus mark without being selected.
        QCOMPARE(w.ListView()->currentIndex().row(), 0);
        // The list has a current row but an empty selection.
        QVERIFY(w.SelectedRows().isEmpty());
        // The history is newest first: b at 0, a at 1.
        QCOMPARE(w.FileHistory()->GetItem(0), b);
        QCOMPARE(w.FileHistory()->GetItem(1), a);
    }

    // Opening an archive that is already open only selects its node. The history keeps its count
    // of 2 with b still at 0, so the repeated open is not moved to the top.
    void openingAnOpenArchiveSelectsItWithoutANewNodeOrHistoryChange() {
        const QString a = F->Save("a.kvres", MixedArchive());
        const QString b = F->Save("b.kvres", SimpleArchive("b.txt"));
        TfrmMain& w = F->NewWindow();
        w.OpenFile(a);
        w.OpenFile(b);
        // QFile::link makes a symbolic link, so the path differs from a but names the same file;
        // the caption check below shows a's own path, not the link's.
        QFile::link(a, F->Path("link.kvres"));
        w.OpenFile(F->Path("link.kvres"));
        QCOMPARE(TopLevelNodes(w), QStringList({"b.kvres", "a.kvres"}));
        QCOMPARE(SelectedNode(w), QString("a.kvres"));
        QCOMPARE(w.windowTitle(), "Pellory 2 - [" + a + "]");
        QCOMPARE(w.FileHistory()->Count(), 2);
        QCOMPARE(w.FileHistory()->GetItem(0), b);
        QCOMPARE(ListedNames(w).size(), 6);
    }

    // With nodes c, b, a, selecting row 1 makes b current. Closing it selects c, the top remaining
    // node, rather than a, the node below the closed one.
    void closingTheCurrentOfThreeSelectsTheNewestOther() {
        const QString a = F->Save("a.kvres", SimpleArchive("a.txt"));
        const QString b = F->Save("b.kvres", SimpleArchive("b.txt"));
        const QString c = F->Save("c.kvres", SimpleArchive("c.txt"));
        TfrmMain& w = F->NewWindow();
        for (const QString& path : {a, b, c}) w.OpenFile(path);
        // Setting the tree's current index is what switches the current archive; the caption check
        // confirms it.
        w.FolderView()->setCurrentIndex(w.FolderModel()->index(1, 0));
        QCOMPARE(w.windowTitle(), "Pellory 2 - [" + b + "]");
        w.CloseCurrentArchive();
        QCOMPARE(TopLevelNodes(w), QStringList({"c.kvres", "a.kvres"}));
        QCOMPARE(SelectedNode(w), QString("c.kvres"));
        // The node that becomes selected after the close is also expanded.
        QVERIFY(w.FolderView()->isExpanded(w.FolderModel()->index(0, 0)));
        QCOMPARE(w.windowTitle(), "Pellory 2 - [" + c + "]");
        // The root of c's archive lists a folder "dir" as well as c.txt.
        QCOMPARE(ListedNames(w), QStringList({"dir", "c.txt"}));
        QCOMPARE(w.OpenArchives().Count(), 2);
    }

    void closingTheLastArchiveEmptiesTheWindow() {
        const QString a = F->Save("a.kvres", MixedArchive());
        TfrmMain& w = F->NewWindow();
        w.OpenFile(a);
        // The Close action closes the current and only archive.
        w.findChild<QAction*>("actClose")->trigger();
        QCOMPARE(w.FolderModel()->rowCount(), 0);
        QCOMPARE(w.FileModel()->rowCount(), 0);
        QCOMPARE(w.windowTitle(), QString("Pellory2"));
        QCOMPARE(w.PathLabel(), QString("(No vorn open)"));
        QVERIFY(w.CurrentArchive() == nullptr);
        QVERIFY(!w.findChild<QAction*>("actCloseAll")->isEnabled());
        // Both close calls are expected to do nothing, and not throw, when no archive is open.
        w.CloseCurrentArchive();  // nothing left: nothing happens
        w.CloseAllArchives();
    }

    void closeAllClosesEveryArchive() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("a.kvres", SimpleArchive("a.txt")));
        w.OpenFile(F->Save("b.kvres", SimpleArchive("b.txt")));
        w.findChild<QAction*>("actCloseAll")->trigger();
        QCOMPARE(w.OpenArchives().Count(), 0);
        QCOMPARE(w.FolderModel()->rowCount(), 0);
        QCOMPARE(w.windowTitle(), QString("Pellory2"));
    }

    // An archive with an empty root gets a node with no children and an empty list. The caption
    // moves to the new archive while the path label keeps the text of the previous one.
    void anArchiveWithAnEmptyRootKeepsThePreviousLabel() {
        const QString a = F->Save("a.kvres", SimpleArchive("a.txt"));
        const QString empty = F->Save("empty.kvres", EmptyRootArchive());
        TfrmMain& w = F->NewWindow();
        w.OpenFile(a);
        w.OpenFile(empty);
        QCOMPARE(TopLevelNodes(w), QStringList({"empty.kvres", "a.kvres"}));
        QCOMPARE(w.FolderModel()->rowCount(w.FolderModel()->index(0, 0)), 0);
        QCOMPARE(w.FileModel()->rowCount(), 0);
        QCOMPARE(w.PathLabel(), QString("a.kvres\\"));
        QCOMPARE(w.windowTitle(), "Pellory 2 - [" + empty + "]");
    }

    // OpenFile throws on LoopArchive. Afterwards the tree, count, caption, selection and history
    // all match the state after opening a alone, so the failed archive is neither kept nor
    // recorded.
    void aDirectoryLoopClosesTheNewArchiveAndLeavesTheOthers() {
        const QString a = F->Save("a.kvres", SimpleArchive("a.txt"));
        const QString loop = F->Save("loop.kvres", LoopArchive());
        TfrmMain& w = F->NewWindow();
        w.OpenFile(a);
        QVERIFY_THROWS_EXCEPTION(EVornError, w.OpenFile(loop));
        QCOMPARE(TopLevelNodes(w), QStringList({"a.kvres"}));
        QCOMPARE(w.OpenArchives().Count(), 1);
        QCOMPARE(w.windowTitle(), "Pellory 2 - [" + a + "]");
        QCOMPARE(SelectedNode(w), QString("a.kvres"));
        QCOMPARE(w.FileHistory()->Count(), 1);
    }

    // Bytes that are not an archive make OpenFile throw and leave no node, no entry and no history
    // item.
    void aFailedOpenLeavesNoTrace() {
        const QString bad = F->SaveText("bad.kvres", "not an archive at all, just some text");
        TfrmMain& w = F->NewWindow();
        QVERIFY_THROWS_EXCEPTION(EVornError, w.OpenFile(bad));
        QCOMPARE(w.OpenArchives().Count(), 0);
        QCOMPARE(w.FolderModel()->rowCount(), 0);
        QCOMPARE(w.FileHistory()->Count(), 0);
        QCOMPARE(w.windowTitle(), QString("Pellory 2"));
    }

    // OpenFiles works in the given order and lets the first exception through: one opens, bad
    // throws, and three is never tried.
    void openingSeveralFilesStopsAtTheFirstFailure() {
        const QString one = F->Save("one.kvres", SimpleArchive("1.txt"));
        const QString bad = F->SaveText("bad.kvres", "junk junk junk junk");
        const QString three = F->Save("three.kvres", SimpleArchive("3.txt"));
        TfrmMain& w = F->NewWindow();
        QVERIFY_THROWS_EXCEPTION(EVornError, w.OpenFiles({one, bad, three}));
        QCOMPARE(TopLevelNodes(w), QStringList({"one.kvres"}));
    }

    // DropFiles opens from last to first and reports failures through the error box instead of
    // throwing. last opens first, so first ends on top and selected. The missing file is skipped
    // without a message, so only bad produces an error.
    void droppedFilesOpenLastFirstAndABadOneIsReportedAlone() {
        const QString first = F->Save("first.kvres", SimpleArchive("1.txt"));
        const QString bad = F->SaveText("bad.kvres", "junk junk junk junk");
        const QString last = F->Save("last.kvres", SimpleArchive("2.txt"));
        TfrmMain& w = F->NewWindow();
        w.DropFiles({first, bad, F->Path("missing.kvres"), last});
        QCOMPARE(TopLevelNodes(w), QStringList({"first.kvres", "last.kvres"}));
        QCOMPARE(SelectedNode(w), QString("first.kvres"));
        QCOMPARE(F->Errors.size(), 1);
        // The error names the path and then gives the reason after a line break.
        QVERIFY(F->Errors[0].startsWith("Can't open file " + bad + ".\nReason: "));
    }

    // Archives dropped from a file manager open; rows dragged out of this
    // window and dropped back on it are refused, and never asked for.
    void dropsOpenArchivesButRowsDraggedFromTheWindowAreIgnored() {
        // Counts the calls to Urls, so the test can show that a drag coming from the window itself
        // is never asked for its files.
        struct TCountedFiles : IDraggedFiles {
            QList<QUrl> Offered;
            int Asked = 0;
            QList<QUrl> Urls(bool) override {
                ++Asked;
                return Offered;
            }
            bool Complete() const override { return true; }
        };
        const QString archive = F->Save("dropped.kvres", SimpleArchive("1.txt"));
        TfrmMain& w = F->NewWindow();
        const auto rows = std::make_shared<TCountedFiles>();
        rows->Offered = {QUrl::fromLocalFile(archive)};
        // TDragOutMimeData is the type the window's own drags carry. Wrapping the counted rows in
        // it marks this data as coming from the window.
        TDragOutMimeData fromWindow(std::make_shared<TDragOutRun>(rows));
        QMimeData fromFileManager;
        fromFileManager.setUrls({QUrl::fromLocalFile(archive)});
        const QPoint at(20, 20);
        // Both rounds offer the same archive URL; only the type of the mime data differs.
        for (const QMimeData* data : {static_cast<QMimeData*>(&fromWindow), &fromFileManager}) {
            const bool ours = data == &fromWindow;
            // The enter event is accepted only for the file manager's data.
            QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &enter);
            QCOMPARE(enter.isAccepted(), !ours);
            // The drop is sent even after a refused enter, so the drop handler itself is shown to
            // ignore the window's own data.
            QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &drop);
            // Delivers posted events, so that anything the drop queued has run before the tree is
            // checked.
            QCoreApplication::sendPostedEvents();
            QCOMPARE(TopLevelNodes(w), ours ? QStringList() : QStringList({"dropped.kvres"}));
        }
        // Urls was never called on the window's own drag data.
        QCOMPARE(rows->Asked, 0);
        QCOMPARE(F->Errors, QStringList());
    }

    void commandLineSkipsMissingFilesAndStopsAtAFailingOne() {
        const QString good = F->Save("good.kvres", SimpleArchive("g.txt"));
        {
            // A missing file on the command line is skipped without an error, and good still
            // opens.
            TfrmMain& w = F->NewWindow({F->Path("missing.kvres"), good});
            QCOMPARE(TopLevelNodes(w), QStringList({"good.kvres"}));
            QCOMPARE(F->Errors, QStringList());
        }
        const QString bad = F->SaveText("bad.kvres", "junk junk junk junk");
        // A failing file stops the command line: good, which comes after bad, is not opened, and
        // exactly one error is collected.
        TfrmMain& w = F->NewWindow({bad, good});
        QCOMPARE(w.FolderModel()->rowCount(), 0);
        QCOMPARE(F->Errors.size(), 1);
        // Only the final mark of the message is checked, not its wording.
        QVERIFY(F->Errors[0].endsWith('.') || F->Errors[0].endsWith('!') || F->Errors[0].endsWith(')'));
    }

    // In the tree, b is row 0 and a is row 1. Under a's root, folder A is row 1 even though the
    // list shows A first, so the tree does not use the list's sorting.
    void selectingANodeOfAnotherArchiveSwitchesTheCurrentArchive() {
        const QString a = F->Save("a.kvres", MixedArchive());
        const QString b = F->Save("b.kvres", SimpleArchive("b.txt"));
        TfrmMain& w = F->NewWindow();
        w.OpenFile(a);
        w.OpenFile(b);
        const QModelIndex aRoot = w.FolderModel()->index(1, 0);
        const QModelIndex sub = w.FolderModel()->index(0, 0, w.FolderModel()->index(1, 0, aRoot));
        QCOMPARE(sub.data().toString(), QString("sub"));
        w.FolderView()->setCurrentIndex(sub);
        QCOMPARE(w.windowTitle(), "Pellory 2 - [" + a + "]");
        // The label is the archive name followed by each folder name, each ending in a backslash.
        QCOMPARE(w.PathLabel(), QString("a.kvres\\A\\sub\\"));
        QCOMPARE(ListedNames(w), QStringList({"deep"}));
    }

    // The path label is elided to the window; a long path never widens it.
    void aLongPathNeverSetsTheWindowsMinimumWidth() {
        TVornPlan plan;
        // The folder name is 22 + 180 = 202 characters long, too wide for a 700-pixel window.
        const std::string longName = "Very_long_folder_name_" + std::string(180, 'W');
        plan.Root.Add("one/two/three/four/" + longName + "/x.txt", "x");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("long.kvres", plan));
        F->ShowWindow();
        // Measured after the window is shown and before the long node is selected, for comparison
        // afterwards.
        const int minimumBefore = w.minimumSizeHint().width();
        w.resize(700, 500);
        QModelIndex node = w.FolderModel()->index(0, 0);
        // Five steps of expanding a node and selecting its first child go from the archive root
        // through one, two, three and four down to the long folder.
        for (int depth = 0; depth < 5; ++depth) {
            w.FolderView()->expand(node);
            node = w.FolderModel()->index(0, 0, node);
            w.FolderView()->setCurrentIndex(node);
        }
        const QString path = QString::fromStdString("long.kvres\\one\\two\\three\\four\\" + longName + "\\");
        QCOMPARE(w.PathLabel(), path);
        // Selecting the long path leaves the minimum width unchanged and keeps it below the window
        // width.
        QCOMPARE(w.minimumSizeHint().width(), minimumBefore);
        QVERIFY(w.minimumSizeHint().width() < 700);
        QCOMPARE(w.width(), 700);
        auto* label = w.findChild<TPathLabel*>("lblVornPath");
        // The tooltip holds the full path, while the shown text is elided.
        QCOMPARE(label->toolTip(), path);
        QVERIFY(label->ShownText().startsWith("long.kvres\\"));
        QVERIFY(label->ShownText().contains(QChar(0x2026)));
        // The elided text fits inside the label's width.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->ShownText()) <= label->width());
    }

    // When the width given equals the advance of a candidate text, ElidePathLabel returns that
    // candidate. The folders next to the archive name are replaced by the mark first: at full
    // width the path is unchanged, at lastTwo's width maps and north go, and at lastOne's width
    // caves goes too.
    void elidedPathsKeepTheArchiveNameAndTheLastFolders() {
        const QFontMetrics metrics(QApplication::font());
        const QString path = "data.kvres\\maps\\north\\caves\\level3\\";
        const int full = metrics.horizontalAdvance(path);
        QCOMPARE(ElidePathLabel(path, metrics, full), path);
        const QString lastTwo = QString("data.kvres\\") + QChar(0x2026) + "\\caves\\level3\\";
        QCOMPARE(ElidePathLabel(path, metrics, metrics.horizontalAdvance(lastTwo)), lastTwo);
        const QString lastOne = QString("data.kvres\\") + QChar(0x2026) + "\\level3\\";
        QCOMPARE(ElidePathLabel(path, metrics, metrics.horizontalAdvance(lastOne)), lastOne);
        // Below the width of every candidate, the result is only required to fit; its content is
        // not checked.
        const QString tight = ElidePathLabel(path, metrics, metrics.horizontalAdvance("data.kvres"));
        QVERIFY(metrics.horizontalAdvance(tight) <= metrics.horizontalAdvance("data.kvres"));
    }

    // The selected node stays the listed folder: a click below the last
    // node, or a Ctrl+click on the selected one, does not clear it.
    void clicksOutsideTheNodesKeepTheSelectedFolder() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        F->ShowWindow();
        QTreeView* tree = w.FolderView();
        const QModelIndex root = w.FolderModel()->index(0, 0);
        tree->expand(root);
        // Folder A is row 1 under the root, as in the tree order checked further above.
        const QModelIndex folderA = w.FolderModel()->index(1, 0, root);
        QCOMPARE(folderA.data().toString(), QString("A"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(folderA).center());
        QCOMPARE(SelectedNode(w), QString("A"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 3));
        QCOMPARE(SelectedNode(w), QString("A"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          tree->visualRect(folderA).center());
        QCOMPARE(SelectedNode(w), QString("A"));
        QCOMPARE(w.PathLabel(), QString("m.kvres\\A\\"));
        // The list still shows A's contents: the folder sub, then a1.txt.
        QCOMPARE(ListedNames(w), QStringList({"sub", "a1.txt"}));
    }

private:
    // Replaced by init and released by cleanup around each test.
    std::unique_ptr<TUiFixture> F;
};

// Returns a new test object that the caller owns; the return type is QObject, so callers do not
// need to see the class.
QObject* NewOpenCloseTest() { return new TestOpenClose; }

#include "OpenCloseTest.moc"
