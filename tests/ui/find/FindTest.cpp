// Find in the window: the field above the list, results with their folder,
// the keyboard, the commands on results, and the listing put back after.
#include "UiTestSupport.h"
#include "GameTree.h"

#include "app/extract/ExtractOptions.h"
#include "ui/filelist/FileListModel.h"
#include "ui/find/FindBar.h"
#include "ui/openwith/OpenWithControl.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {
// The game tree and a list long enough to scroll.
TVornPlan GameArchive() {
    // Sixty files z100.txt to z159.txt are added at the root, enough to make the listing scroll.
    TVornPlan plan = GameTree();
    for (int i = 0; i < 60; ++i) plan.Root.AddFile("z" + std::to_string(100 + i) + ".txt", "z");
    return plan;
}

// "folder|name" of every result, top to bottom.
QStringList Results(const TfrmMain& w) {
    QStringList out;
    const TFileListModel* model = w.FileModel();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, ColFolder).data().toString() + "|" +
                   model->index(row, ColName).data().toString();
    return out;
}

// Setting the text starts the search. The function then polls until the search has stopped, so the
// results are complete.
void Search(TfrmMain& w, const QString& text) {
    w.Find().ShowFind();
    w.Find().Field()->setText(text);
    QTRY_VERIFY(!w.Find().Running());
}

// Clicks a header of the results and waits until the list shows the new order.
void ClickHeader(TfrmMain& w, int column) {
    QSignalSpy sorted(w.FileModel(), &TFileListModel::resultsSorted);
    w.ColumnClick(column);
    QVERIFY(sorted.wait());
}

// Gives -1 when the name is not listed.
int RowNamed(const TfrmMain& w, const QString& name) { return int(ListedNames(w).indexOf(name)); }
}  // namespace

class TestFind : public QObject {
    Q_OBJECT
private slots:
    void init() { F = std::make_unique<TUiFixture>(); }
    void cleanup() { F.reset(); }

    void typingSearchesEveryFolderAndEscapePutsTheListingBack() {
        TfrmMain& w = F->NewWindow();
        F->ShowWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        // The test goes into "art" and back up, so the listing that Find must restore is one
        // reached by moving between folders.
        w.SelectFolder(w.FileModel()->Row(RowNamed(w, "art")).Offset, w.CurrentRootNode());
        w.GoToParentFolder();
        const QStringList listing = ListedNames(w);
        w.ListView()->setFocus();
        // Two rows far apart are selected, and the list is scrolled. Both the selection and the
        // scroll position must come back after Escape.
        SelectRows(w, {RowNamed(w, "z150.txt"), RowNamed(w, "readme.txt")});
        w.ListView()->scrollTo(w.FileModel()->index(RowNamed(w, "z150.txt"), 0));
        const int scroll = w.ListView()->verticalScrollBar()->value();
        // A nonzero scroll position is needed so that the restore check at the end means
        // something.
        QVERIFY(scroll > 0);

        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w.Find().Field()->hasFocus());
        // The text is typed in upper case and still matches lower-case names.
        QTest::keyClicks(w.Find().Field(), "GRASS");
        QTRY_VERIFY(!w.Find().Running());
        QCOMPARE(w.FileModel()->headerData(ColFolder, Qt::Horizontal).toString(), QString("Folder"));
        // Results keep the order of the walk: art, maps and maps\deep, with the root's grassland
        // last.
        QCOMPARE(Results(w), QStringList({"\\art|grass.raw", "\\maps|grass.map", "\\maps\\deep|grass2.raw",
                                          "\\|grassland"}));
        QCOMPARE(w.StatusText(), QString("4 entries matched"));
        // A path pattern.
        w.Find().Field()->setText("maps\\*.raw");
        QTRY_VERIFY(!w.Find().Running());
        QCOMPARE(Results(w), QStringList({"\\maps\\deep|grass2.raw"}));

        // Escape ends Find and puts back the listing's columns, rows, selection, scroll position
        // and tree node.
        QTest::keyClick(w.Find().Field(), Qt::Key_Escape);
        QVERIFY(!w.Find().Shown());
        QCOMPARE(w.FileModel()->columnCount(), int(FileColumnCount));
        QCOMPARE(ListedNames(w), listing);
        // The selected rows are compared in row order, so readme.txt comes before z150.txt.
        QCOMPARE(w.SelectedRows(), QList<int>({RowNamed(w, "readme.txt"), RowNamed(w, "z150.txt")}));
        QCOMPARE(w.ListView()->verticalScrollBar()->value(), scroll);
        QCOMPARE(SelectedNode(w), QString("g.kvres"));
    }

    void downEntersTheResultsAndEnterOnAFolderEntersItAndEndsFind() {
        TfrmMain& w = F->NewWindow();
        F->ShowWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        Search(w, "deep");
        // Down moves from the field into the list and selects the first result.
        QTest::keyClick(w.Find().Field(), Qt::Key_Down);
        QVERIFY(w.ListView()->hasFocus());
        QCOMPARE(w.SelectedRows(), QList<int>({0}));
        // Row 0 is the folder deep. Enter on it ends Find and enters the folder.
        QTest::keyClick(w.ListView(), Qt::Key_Return);
        QVERIFY(!w.Find().Shown());
        QCOMPARE(SelectedNode(w), QString("deep"));
        QCOMPARE(ListedNames(w), QStringList({"grass2.raw"}));
        // Clearing the field also gives the listing back.
        Search(w, "logo");
        QCOMPARE(Results(w), QStringList({"\\art\\ui|logo.bmp"}));
        // An empty field ends Find and gives back the listing of the folder Find started in, here
        // deep.
        w.Find().Field()->clear();
        QCOMPARE(ListedNames(w), QStringList({"grass2.raw"}));
    }

    void openContainingFolderListsItWithTheResultSelected() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        Search(w, "*.bmp");
        SelectRows(w, {0});
        QAction* item = nullptr;
        for (QAction* action : w.PopupMenu()->actions())
            if (action->objectName() == "popmniOpenContainingFolder") item = action;
        QVERIFY(item);
        // The visibility and enabled state of the item are set in aboutToShow.
        emit w.PopupMenu()->aboutToShow();
        QVERIFY(item->isVisible() && item->isEnabled());
        item->trigger();
        QVERIFY(!w.Find().Shown());
        QCOMPARE(SelectedNode(w), QString("ui"));
        QCOMPARE(ListedNames(w), QStringList({"logo.bmp"}));
        QCOMPARE(w.SelectedRows(), QList<int>({0}));
        emit w.PopupMenu()->aboutToShow();
        // Outside the results there is no containing folder to open, so the item is hidden.
        QVERIFY(!item->isVisible());
    }

    void resultsSortByFolderAndOtherHeaders() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        Search(w, "grass");
        // Folder sorts ascending, with the root's "\" first.
        ClickHeader(w, ColFolder);
        QCOMPARE(Results(w), QStringList({"\\|grassland", "\\art|grass.raw", "\\maps|grass.map",
                                          "\\maps\\deep|grass2.raw"}));
        ClickHeader(w, ColFolder);
        QCOMPARE(Results(w).first(), QString("\\maps\\deep|grass2.raw"));
        // Name puts folders first, so grassland leads. grass.map, grass.raw and grass2.raw follow
        // by name.
        ClickHeader(w, ColName);
        // Folders first, as in a listing.
        QCOMPARE(Results(w), QStringList({"\\|grassland", "\\maps|grass.map", "\\art|grass.raw",
                                          "\\maps\\deep|grass2.raw"}));
    }

    // The sort runs off the window's thread: the list keeps its order until
    // the new one is ready, and only the last click's order arrives.
    void aHeaderClickKeepsTheOrderUntilItsSortIsReadyAndTheLastClickWins() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        Search(w, "grass");
        // The order of the walk, taken before any header has been clicked.
        const QStringList walkOrder = Results(w);
        QSignalSpy sorted(w.FileModel(), &TFileListModel::resultsSorted);
        w.ColumnClick(ColName);
        // The sort for Name is under way, but the rows must not move yet.
        QCOMPARE(Results(w), walkOrder);
        // The second click comes before the first sort is done. Only one resultsSorted arrives,
        // and it carries the Folder order.
        w.ColumnClick(ColFolder);
        QVERIFY(sorted.wait());
        QCOMPARE(sorted.count(), 1);
        QCOMPARE(Results(w).first(), QString("\\|grassland"));
        QCOMPARE(Results(w).last(), QString("\\maps\\deep|grass2.raw"));

        // Leaving Find drops a sort under way: the listing comes back as it was.
        w.ColumnClick(ColName);
        // A sort for Name is running when Find closes. Closing cancels it, and the results model
        // is dropped.
        QVERIFY(w.FileModel()->SortingResults());
        w.Find().CloseFind();
        QVERIFY(!w.FileModel()->SortingResults());
        QVERIFY(!w.FileModel()->ShowsResults());
    }

    void resultsShowTheFolderColumnRightAfterTheName() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        F->ShowWindow();
        auto* details = w.findChild<QTreeView*>("lsvDetails");
        QHeaderView* header = details->header();
        QList<int> listingWidths;
        // The listing's column widths are recorded so they can be compared after Find is closed.
        for (int column = 0; column < FileColumnCount; ++column) listingWidths << header->sectionSize(column);
        Search(w, "grass");
        // Folder is moved to visual position 1. Its logical index stays ColFolder, so the model's
        // column numbers do not change.
        QCOMPARE(header->logicalIndex(0), int(ColName));
        QCOMPARE(header->logicalIndex(1), int(ColFolder));
        // Seen whole at the window's first size, without scrolling.
        QVERIFY(header->sectionViewportPosition(ColFolder) + header->sectionSize(ColFolder) <=
                details->viewport()->width());
        // A click on it orders by folder: sorting keeps the model's column numbers.
        QSignalSpy sorted(w.FileModel(), &TFileListModel::resultsSorted);
        // The click lands 5 pixels into the Folder section, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(ColFolder) + 5, header->height() / 2));
        QVERIFY(sorted.wait());
        QCOMPARE(Results(w), QStringList({"\\|grassland", "\\art|grass.raw", "\\maps|grass.map",
                                          "\\maps\\deep|grass2.raw"}));
        // The listing has no such column; the next search shows it there again.
        w.Find().CloseFind();
        QCOMPARE(header->count(), int(FileColumnCount));
        // The listing has no Folder column, so visual position 1 falls back to Type.
        QCOMPARE(header->logicalIndex(1), int(ColType));
        // Every listing column keeps its width (the Folder column's went to Type).
        for (int column = 0; column < FileColumnCount; ++column)
            QCOMPARE(header->sectionSize(column), listingWidths[column]);
        Search(w, "logo");
        QCOMPARE(header->logicalIndex(1), int(ColFolder));
    }

    void typeAheadInTheResultsGoesRoundPastTheEnd() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        F->ShowWindow();
        Search(w, "grass");  // grass.raw, grass.map, grass2.raw, grassland
        QAbstractItemView* view = w.ListView();
        view->setFocus();
        // Row 3 is grassland. Type-ahead starts after it, wraps past the end and finds grass2.raw
        // at row 2.
        SelectRows(w, {3});
        const int interval = QApplication::keyboardInputInterval();
        const auto restore = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
        QApplication::setKeyboardInputInterval(3600 * 1000);
        QTest::keyClicks(view, "GRASS2");
        QCOMPARE(w.SelectedRows(), QList<int>({2}));
        QCOMPARE(w.FileModel()->Row(2).Name, std::string("grass2.raw"));
    }

    // fnFull keeps each result's folder path from the archive root. fnNone puts every file
    // directly into the destination.
    void selectedResultsExtractBelowTheirFolderPathsOrFlat_data() {
        QTest::addColumn<int>("folderNames");
        QTest::addColumn<QString>("deepFile");
        QTest::addColumn<QString>("artFile");
        QTest::newRow("folder names") << int(fnFull) << "maps/deep/grass2.raw"
                                      << "art/grass.raw";
        QTest::newRow("flat") << int(fnNone) << "grass2.raw"
                              << "grass.raw";
    }
    void selectedResultsExtractBelowTheirFolderPathsOrFlat() {
        QFETCH(int, folderNames);
        QFETCH(QString, deepFile);
        QFETCH(QString, artFile);
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        Search(w, "*.raw");
        // Rows 0 and 1 are expected to be the two .raw results, from art and from maps\deep.
        SelectRows(w, {0, 1});
        ExtractOptions options;
        // esSelected limits the run to the selected results.
        options.Scope = esSelected;
        options.FolderNames = TFolderNames(folderNames);
        const QString dest = F->Path("out");
        QSignalSpy finished(&w, &TfrmMain::extractionFinished);
        // The source is taken from the window as it is now, so the selection in the results is
        // what gets extracted.
        w.Extraction().StartExtraction(dest, options, w.ExtractSourceNow());
        QVERIFY(finished.wait(30000));
        QCOMPARE(Contents(dest + "/" + deepFile), QByteArray("deep grass"));
        QCOMPARE(Contents(dest + "/" + artFile), QByteArray("art grass"));
        QVERIFY(F->Errors.isEmpty());
    }

    void closingTheArchiveEndsFindAndTheListEmpties() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("g.kvres", GameArchive()));
        w.Find().ShowFind();
        // Closing comes right after the text is set, so the search may still be running.
        w.Find().Field()->setText("z");
        w.CloseCurrentArchive();
        QVERIFY(!w.Find().Shown());
        QVERIFY(!w.Find().Running());
        // After closing, the list is empty and Find is neither shown nor running.
        QCOMPARE(w.FileModel()->rowCount(), 0);
        // Find needs an open archive, so its action is disabled.
        QVERIFY(!w.findChild<QAction*>("actFind")->isEnabled());
    }

private:
    // The fixture owns the windows, the temp paths and the recorded errors, and is replaced for
    // every test.
    std::unique_ptr<TUiFixture> F;
};

// A factory lets the test runner create this class without seeing its declaration.
QObject* NewFindTest() { return new TestFind; }

#include "FindTest.moc"
