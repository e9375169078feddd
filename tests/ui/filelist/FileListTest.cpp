// The file list: sorting by header, type-ahead, Enter and Backspace, the
// selection commands, view styles, drawing and the enabling of the actions.
#include "UiTestSupport.h"

#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

namespace {
// The plan mixes letter case, sizes and times so that every sort order below comes out different.
// Folder "b" holds two files and "A" holds none. By time the order is B2.TXT (Jan 1), map.raw, b,
// logo.bmp, z.txt, A (Jan 6).
TVornPlan SortArchive() {
    TVornPlan plan;
    plan.Root.AddDir("b").Time(FileTimeOf(2004, 1, 3));
    plan.Root.AddDir("A").Time(FileTimeOf(2004, 1, 6));
    plan.Root.AddFile("z.txt", std::string(10, 'z')).Time(FileTimeOf(2004, 1, 5));
    plan.Root.AddFile("B2.TXT", std::string(10, 'b')).Time(FileTimeOf(2004, 1, 1));
    plan.Root.AddFile("map.raw", std::string(5000, 'm')).Time(FileTimeOf(2004, 1, 2));
    plan.Root.AddFile("logo.bmp", std::string(7, 'l')).Time(FileTimeOf(2004, 1, 4));
    plan.Root.Add("b/inner.dat", std::string(1, 'i'));
    plan.Root.Add("b/big.dat", std::string(900, 'g'));
    return plan;
}

// Returns the column's index in the model's order, or -1 for an unknown caption. The list must
// match the order of the model's columns.
int Column(const char* caption) {
    static const QStringList captions{"Name", "Type", "Size", "Last Modified", "Ratio", "Format", "CRC"};
    return captions.indexOf(caption);
}

// Counts the rows whose details are still pending, meaning they have not been read yet.
int PendingRows(const TfrmMain& w) {
    int pending = 0;
    for (const auto& row : w.FileModel()->Rows()) pending += row.Pending ? 1 : 0;
    return pending;
}
}  // namespace

class TestFileList : public QObject {
    Q_OBJECT
private slots:
    void init() { F = std::make_unique<TUiFixture>(); }
    void cleanup() { F.reset(); }

    void headerClicksSortReverseAndKeepTheOrderAcrossFolders() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("s.kvres", SortArchive()));
        // Default order: folders first, then files, with names compared without regard to letter
        // case. "b" sorts after "A", and "B2.TXT" after "b".
        QCOMPARE(ListedNames(w), QStringList({"A", "b", "B2.TXT", "logo.bmp", "map.raw", "z.txt"}));
        // A click on the column the list is already sorted by reverses it. The reversal covers the
        // whole list, so the folders end up last.
        w.ColumnClick(Column("Name"));
        QCOMPARE(ListedNames(w), QStringList({"z.txt", "map.raw", "logo.bmp", "B2.TXT", "b", "A"}));
        // A new column starts ascending. Folders come first, then 7, 10, 10 and 5000 bytes; B2.TXT
        // and z.txt tie at 10 and keep their name order.
        w.ColumnClick(Column("Size"));
        QCOMPARE(ListedNames(w), QStringList({"A", "b", "logo.bmp", "B2.TXT", "z.txt", "map.raw"}));
        // The second click on Size reverses every row, the tied pair included.
        w.ColumnClick(Column("Size"));
        QCOMPARE(ListedNames(w), QStringList({"map.raw", "z.txt", "B2.TXT", "logo.bmp", "b", "A"}));
        // The descending size order holds in another folder too.
        w.SelectFolder(w.FileModel()->Row(4).Offset, w.CurrentRootNode());
        QCOMPARE(ListedNames(w), QStringList({"big.dat", "inner.dat"}));
        w.GoToParentFolder();
        // Type sorts by extension with case ignored (bmp, raw, TXT, txt), and the folders stay
        // first.
        w.ColumnClick(Column("Type"));
        QCOMPARE(ListedNames(w), QStringList({"A", "b", "logo.bmp", "map.raw", "B2.TXT", "z.txt"}));
        // By time, folders and files are mixed: "b" (Jan 3) falls between files, and "A" (Jan 6)
        // comes last.
        w.ColumnClick(Column("Last Modified"));
        QCOMPARE(ListedNames(w), QStringList({"B2.TXT", "map.raw", "b", "logo.bmp", "z.txt", "A"}));
    }

    // Ratio, Format and CRC do not sort. A click on them must change neither the rows nor the
    // selection.
    void inertHeadersKeepOrderAndSelection() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("s.kvres", SortArchive()));
        SelectRows(w, {1, 3});
        for (const char* caption : {"Ratio", "Format", "CRC"}) {
            w.ColumnClick(Column(caption));
            QCOMPARE(w.SelectedRows(), QList<int>({1, 3}));
        }
        QCOMPARE(ListedNames(w), QStringList({"A", "b", "B2.TXT", "logo.bmp", "map.raw", "z.txt"}));
    }

    void typeAheadFindsTheFirstMatchingNameIgnoringLetterCase() {
        TVornPlan plan;
        for (const char* name : {"alpha", "Beta", "beta2", "gamma"}) plan.Root.AddFile(name, "x");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("t.kvres", plan));
        F->ShowWindow();
        QAbstractItemView* view = w.ListView();
        view->setFocus();
        // With no current row, the search starts at the top of the list instead of after a current
        // row.
        view->selectionModel()->clearCurrentIndex();
        // The keyboard interval decides whether a key goes on with the search.
        // Set it instead of relying on how fast keys arrive on a busy machine.
        const int interval = QApplication::keyboardInputInterval();
        const auto restore = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
        QApplication::setKeyboardInputInterval(3600 * 1000);  // "b" and "e" always count as one search
        // "be" matches "Beta" at row 1 before "beta2". Case is ignored, and both keys count as one
        // search.
        QTest::keyClicks(view, "be");
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(w.SelectedRows(), QList<int>({1}));
        QApplication::setKeyboardInputInterval(0);  // the interval has passed
        QTest::keyClicks(view, "b");                // a new search starts after the current row
        // Starting after row 1, the first name beginning with "b" is beta2 at row 2.
        QCOMPARE(view->currentIndex().row(), 2);
    }

    void enterViewsOneRowEntersFoldersAndIgnoresTwoRows() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        F->ShowWindow();
        QAbstractItemView* view = w.ListView();
        view->setFocus();
        SelectRows(w, {0, 1});
        // With two rows selected, Enter has no single target, so the path stays at the archive
        // root.
        QTest::keyClick(view, Qt::Key_Return);
        // The path label uses backslashes and ends with a separator.
        QCOMPARE(w.PathLabel(), QString("m.kvres\\"));
        SelectRows(w, {0});  // folder A
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(w.PathLabel(), QString("m.kvres\\A\\"));
        QCOMPARE(SelectedNode(w), QString("A"));
        // Entering a folder from the list also expands the tree's first top-level node.
        QVERIFY(w.FolderView()->isExpanded(w.FolderModel()->index(0, 0)));
        // Inside A, the folder "sub" is listed before the file a1.txt.
        QCOMPARE(ListedNames(w), QStringList({"sub", "a1.txt"}));
    }

    void backspaceGoesUpAndDoesNothingAtTheRoot() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        F->ShowWindow();
        QAbstractItemView* view = w.ListView();
        view->setFocus();
        // At the root there is no parent, so Backspace leaves the path as it is.
        QTest::keyClick(view, Qt::Key_Backspace);
        QCOMPARE(w.PathLabel(), QString("m.kvres\\"));
        SelectRows(w, {1});  // folder b, which is empty
        // ActivateSelection enters the selected folder, just as Enter does.
        w.ActivateSelection();
        QCOMPARE(w.PathLabel(), QString("m.kvres\\b\\"));
        QCOMPARE(w.FileModel()->rowCount(), 0);
        // The folder is empty, so nothing is selected. Backspace must still go up from here.
        QTest::keyClick(w.ListView(), Qt::Key_Backspace);
        QCOMPARE(w.PathLabel(), QString("m.kvres\\"));
        // The tree's selection follows the list back to the archive's own node.
        QCOMPARE(SelectedNode(w), QString("m.kvres"));
    }

    void selectAllAndInvertSelectionWorkWhileTheListHasTheFocus() {
        TfrmMain& w = F->NewWindow();
        TVornPlan plan;
        for (const char* name : {"a", "b", "c", "d"}) plan.Root.AddFile(name, "x");
        w.OpenFile(F->Save("four.kvres", plan));
        F->ShowWindow();
        SelectRows(w, {0, 2});
        // While the tree has the focus, InvertSelection leaves the list's selection untouched.
        w.FolderView()->setFocus();
        w.List().InvertSelection();
        QCOMPARE(w.SelectedRows(), QList<int>({0, 2}));
        w.ListView()->setFocus();
        // The menu commands act on the list once it has the focus: {0, 2} inverts to {1, 3}.
        w.findChild<QAction*>("mniInvertSelection")->trigger();
        QCOMPARE(w.SelectedRows(), QList<int>({1, 3}));
        w.findChild<QAction*>("mniSelectAll")->trigger();
        QCOMPARE(w.SelectedRows(), QList<int>({0, 1, 2, 3}));
    }

    void actionsFollowTheArchiveTheSelectionAndTheBusyFlag() {
        TfrmMain& w = F->NewWindow();
        auto enabled = [&w](const char* name) { return w.findChild<QAction*>(name)->isEnabled(); };
        // With no archive open, every archive command and both selection commands are disabled.
        for (const char* name : {"actClose", "actCloseAll", "actSavePLC", "actExtract", "actView",
                                 "mniVornInfo", "mniSelectAll", "mniInvertSelection"})
            QVERIFY2(!enabled(name), name);
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        for (const char* name : {"actClose", "actCloseAll", "actSavePLC", "actExtract", "mniVornInfo",
                                 "mniSelectAll", "mniInvertSelection"})
            QVERIFY2(enabled(name), name);
        // View needs exactly one selected row. It stays disabled both with none and, below, with
        // two.
        QVERIFY(!enabled("actView"));
        SelectRows(w, {2});
        QVERIFY(enabled("actView"));
        SelectRows(w, {2, 3});
        QVERIFY(!enabled("actView"));

        // The extracting flag disables every command that could change or close the archive during
        // a run.
        w.SetExtracting(true);
        for (const char* name :
             {"actClose", "actCloseAll", "actSavePLC", "mniVornInfo", "mniSelectAll", "mniInvertSelection"})
            QVERIFY2(!enabled(name), name);
        QVERIFY(!enabled("actExtract"));  // one run at a time
        w.SetExtracting(false);
        QVERIFY(enabled("actClose"));

        // A drag under way is a run as well.
        w.SetRunState(TRunState::DraggingOut);
        for (const char* name : {"actClose", "actExtract", "actOpenWith"}) QVERIFY2(!enabled(name), name);
        w.SetRunState(TRunState::Idle);
        QVERIFY(enabled("actExtract"));
    }

    void copyPathPutsThePathsBelowTheArchiveOnTheClipboard() {
        TfrmMain& w = F->NewWindow();
        TVornPlan plan;
        plan.Root.Add("art/ui/splash.bmp", "s");
        plan.Root.Add("art/ui/x.txt", "x");
        w.OpenFile(F->Save("paths.kvres", plan));
        QAction* copyPath = w.findChild<QAction*>("popmniCopyPath");
        QVERIFY(!copyPath->isEnabled());  // nothing selected
        SelectRows(w, {0});
        QVERIFY(copyPath->isEnabled());
        copyPath->trigger();
        // A folder selected at the root yields just its name: no archive name and no trailing
        // separator.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("art"));
        // Each call enters row 0 of the current listing, first "art" and then "ui", its only
        // folder.
        w.SelectFolder(w.FileModel()->Row(0).Offset, w.CurrentRootNode());
        w.SelectFolder(w.FileModel()->Row(0).Offset, w.CurrentRootNode());
        QCOMPARE(ListedNames(w), QStringList({"splash.bmp", "x.txt"}));
        SelectRows(w, {0, 1});
        copyPath->trigger();
        // Several paths are joined by newlines. Each one uses backslashes and starts below the
        // archive.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("art\\ui\\splash.bmp\nart\\ui\\x.txt"));
        QVERIFY(w.PopupMenu()->actions().contains(copyPath));
    }

    void popupMenuEnablesItsItemsByTheSelection() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        QMenu* popup = w.PopupMenu();
        auto item = [&w](const char* name) { return w.findChild<QAction*>(name); };
        // The items are enabled in the menu's aboutToShow handler, so the signal is emitted by
        // hand after each change of selection.
        emit popup->aboutToShow();
        QVERIFY(!item("popmniView")->isEnabled());
        QVERIFY(!item("popmniProperties")->isEnabled());
        // Extract is enabled even with nothing selected, but not in the empty folder "b" further
        // down.
        QVERIFY(item("popmniExtract")->isEnabled());
        SelectRows(w, {3});
        emit popup->aboutToShow();
        QVERIFY(item("popmniView")->isEnabled());
        QVERIFY(item("popmniProperties")->isEnabled());
        // With a row selected, View is the popup's default item. The first entry is the one
        // captioned "Actions".
        QCOMPARE(popup->defaultAction(), item("popmniView"));
        QCOMPARE(popup->actions().first()->text(), QString("Actions"));
        w.SelectFolder(w.FileModel()->Row(1).Offset, w.CurrentRootNode());  // empty folder b
        emit popup->aboutToShow();
        QVERIFY(!item("popmniExtract")->isEnabled());
    }

    void aClickInTheIconStylesSelectsTheWholeRow() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("s.kvres", SortArchive()));
        F->ShowWindow();
        for (int style : {vsBigIcons, vsThumbnails}) {
            w.List().SetViewStyle(style);
            QAbstractItemView* view = w.ListView();
            // Pending events are processed so the newly shown view is laid out before visualRect
            // is read.
            QCoreApplication::processEvents();
            const QModelIndex file = w.FileModel()->index(3, 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(file).center());
            QCOMPARE(w.SelectedRows(), QList<int>({3}));  // what Enter and the commands act on
        }
    }

    void styleButtonCyclesAndItsMenuMarksTheStyle() {
        TfrmMain& w = F->NewWindow();
        QCOMPARE(w.List().ViewStyle(), int(vsDetails));
        QAction* style = w.findChild<QAction*>("tbnViewStyle");
        QList<int> seen;
        for (int i = 0; i < 5; ++i) {
            style->trigger();
            seen << w.List().ViewStyle();
        }
        // The button cycles Big Icons, Small Icons, List, Details and back to Big Icons.
        // Thumbnails is never reached by the button.
        QCOMPARE(seen, QList<int>({vsBigIcons, vsSmallIcons, vsList, vsDetails, vsBigIcons}));
        auto* menu = w.findChild<QMenu*>("mnuViewStyle");
        // The menu's items are indexed by style value, so actions()[vsList] is the List item.
        menu->actions()[vsList]->trigger();
        QCOMPARE(w.List().ViewStyle(), int(vsList));
        // The check marks are set in aboutToShow, which is why the signal is emitted before
        // reading them.
        emit menu->aboutToShow();
        QVERIFY(menu->actions()[vsList]->isChecked());
        QVERIFY(!menu->actions()[vsDetails]->isChecked());
        // The fifth item: the button goes from it back to Big Icons.
        QCOMPARE(menu->actions()[vsThumbnails]->text(), QString("Thumbnails"));
        menu->actions()[vsThumbnails]->trigger();
        QCOMPARE(w.List().ViewStyle(), int(vsThumbnails));
        style->trigger();
        QCOMPARE(w.List().ViewStyle(), int(vsBigIcons));
    }

    void iconStylesAskForNoDetailsAndDetailsOnlyForShownRows() {
        TVornPlan plan;
        for (int i = 0; i < 2000; ++i)
            plan.Root.AddFile(QString("f%1.dat").arg(i, 4, 10, QChar('0')).toStdString(), "x");
        TfrmMain& w = F->NewWindow();
        // The style is set before the archive opens, so the listing is never first drawn in
        // Details.
        w.List().SetViewStyle(vsBigIcons);
        w.OpenFile(F->Save("many.kvres", plan));
        F->ShowWindow();
        for (int style : {vsBigIcons, vsSmallIcons, vsList}) {
            w.List().SetViewStyle(style);
            // grab() forces a paint. In an icon style the paint must not ask for any row's
            // details, so all 2000 rows stay pending.
            w.grab();
            QCOMPARE(PendingRows(w), 2000);
        }
        w.List().SetViewStyle(vsDetails);
        // Details asks only for the rows it draws. Fewer than 100 fit in the window, so between 1
        // and 99 rows are completed.
        w.grab();
        const int completed = 2000 - PendingRows(w);
        QVERIFY2(completed > 0 && completed < 100, qPrintable(QString::number(completed)));
    }

    // Big icons: each caption is centred under its icon and wraps to a
    // second line, so long names that differ late can be told apart.
    void bigIconCaptionsAreCentredUnderTheIconOnTwoLines() {
        TVornPlan plan;
        // Two long names that differ only late, plus a short one that fits on a single line.
        plan.Root.AddFile("item09990_surface.dat", "x");
        plan.Root.AddFile("item09991_surface.dat", "x");
        plan.Root.AddFile("a", "x");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("icons.kvres", plan));
        F->ShowWindow();
        w.List().SetViewStyle(vsBigIcons);
        auto* view = w.findChild<TFileIconView*>("lsvIcons");
        const QModelIndex first = w.FileModel()->index(ListedNames(w).indexOf("item09990_surface.dat"), 0);
        // CaptionOption returns the style option the view uses to paint the caption of a cell.
        const QStyleOptionViewItem option = view->CaptionOption(first);
        QCOMPARE(option.displayAlignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(option.features & QStyleOptionViewItem::WrapText);
        const QRect cell = view->visualRect(first);
        // The cell must be at least 32 pixels taller than two lines of text.
        QVERIFY(cell.height() >= 32 + 2 * view->fontMetrics().height());

        // The ink of the captions: centred under the icon, on two lines.
        view->selectionModel()->clear();
        view->setCurrentIndex(QModelIndex());
        const QImage shot = view->viewport()->grab().toImage();
        for (const QString& name : {QString("item09990_surface.dat"), QString("a")}) {
            const QRect rect = view->visualRect(w.FileModel()->index(ListedNames(w).indexOf(name), 0));
            // The cell's top-left pixel is taken as its background.
            const QRgb background = shot.pixel(rect.topLeft());
            // The bounds start inverted. The first ink pixel sets them all, and if there is no ink
            // at all, right stays below left and the check below fails.
            int left = rect.right(), right = rect.left(), top = rect.bottom(), bottom = rect.top();
            // The scan starts 36 pixels below the cell's top, so only the caption band is
            // measured.
            for (int y = rect.top() + 36; y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    if (shot.pixel(x, y) != background) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            QVERIFY2(right >= left, qPrintable(name));
            // The middle of the ink must lie within 3 pixels of the cell's centre.
            QVERIFY2(qAbs((left + right) / 2 - rect.center().x()) <= 3, qPrintable(name));
            // The long name wraps, so its ink is taller than one line. "a" fits on one line and is
            // exempt.
            if (name != "a") QVERIFY(bottom - top > view->fontMetrics().height());
            QVERIFY2(bottom - top < 2 * view->fontMetrics().lineSpacing(), "no third, clipped line");
        }
        const QModelIndex second = w.FileModel()->index(ListedNames(w).indexOf("item09991_surface.dat"), 0);
        // After wrapping, the two captions still differ, so the names can be told apart.
        QVERIFY(view->CaptionOption(first).text != view->CaptionOption(second).text);
        QCOMPARE(view->CaptionOption(first).text.count('\n'), 1);
        w.List().SetViewStyle(vsSmallIcons);
        // Small icons put the caption to the right of the icon, aligned left.
        QCOMPARE(view->CaptionOption(first).displayAlignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }

    // Past the last column the header goes on as an empty section.
    void theHeaderFillsTheWidthOfAWideList() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        F->ShowWindow();
        // The window is made wide enough that the last column ends more than 40 pixels short of
        // the viewport's edge.
        w.resize(1500, 600);
        QHeaderView* header = static_cast<QTreeView*>(w.ListView())->header();
        const int last = header->count() - 1;
        const auto lastEnd = [&] {
            return header->sectionViewportPosition(last) + header->sectionSize(last);
        };
        // The header is laid out anew once the resize has gone through.
        QTRY_VERIFY(lastEnd() < header->viewport()->width() - 40);
        const QImage shot = header->viewport()->grab().toImage();
        // Inside the CRC section, past its caption, and past the last section.
        const int inside = lastEnd() - 8;
        const int beyond = header->viewport()->width() - 20;
        // Rows 2 to height−3 leave out the border lines. In every other row the empty area must be
        // painted like a section.
        for (int y = 2; y < shot.height() - 2; ++y)
            QCOMPARE(QColor(shot.pixel(beyond, y)), QColor(shot.pixel(inside, y)));
    }

    void drawingRolesStrikeFlaggedRowsColourDollarNamesAndFixCrcFont() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        const TFileListModel* model = w.FileModel();
        const int dollar = ListedNames(w).indexOf("$default.cfg");
        const int struck = ListedNames(w).indexOf("B.TXT");
        // A name that starts with "$" is blue in the Name column only; the Type column has no
        // colour.
        QCOMPARE(model->index(dollar, ColName).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        QVERIFY(!model->index(dollar, ColType).data(Qt::ForegroundRole).isValid());
        // B.TXT is a flagged row, and it is struck through in each column checked.
        QVERIFY(model->index(struck, ColName).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(model->index(struck, ColSize).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!model->index(dollar, ColName).data(Qt::FontRole).isValid());
        // The CRC column's font is fixed-pitch: 'i' and 'W' advance by the same amount.
        const QFont crc = model->index(dollar, ColCRC).data(Qt::FontRole).value<QFont>();
        const QFontMetrics crcMetrics(crc);
        QCOMPARE(crcMetrics.horizontalAdvance(QLatin1Char('i')),
                 crcMetrics.horizontalAdvance(QLatin1Char('W')));
        // Sizes are right-aligned.
        QCOMPARE(model->index(dollar, ColSize).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
        QCOMPARE(model->headerData(ColModified, Qt::Horizontal).toString(), QString("Last Modified"));
    }

    void aDamagedEntryIsDrawnWithoutRaisingFromEveryRepaint() {
        TVornPlan plan;
        plan.Root.AddFile("good.txt", "fine");
        // Claims zlib but has no compression header, at the very end of the index.
        TEntryPlan& broken = plan.Root.AddFile("zzz_broken.dat", "raw bytes");
        // The entry claims the zlib format but has no compression header.
        broken.RawCompressionHeader = false;
        broken.ForceFormat = DATAFORMAT_ZLIB;
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("d.kvres", plan));
        F->ShowWindow();
        // Two grabs repaint twice. No error may be raised by either paint.
        w.grab();
        w.grab();
        QCOMPARE(F->Errors, QStringList());
        // The broken row's details count as completed, so later paints do not try to read it
        // again.
        QCOMPARE(PendingRows(w), 0);
        // Row 1 is zzz_broken.dat, which sorts after good.txt. Its Format still reads Zlib, taken
        // from the index.
        QCOMPARE(w.FileModel()->index(1, ColFormat).data().toString(), QString("Zlib"));
    }

    void viewingADamagedEntryNamesItByItsPathInTheArchive() {
        TVornPlan plan;
        // bad.txt sits in "docs" and has a forced CRC, so viewing it fails its check.
        plan.Root.AddDir("docs").AddFile("bad.txt", std::string(500, 'b')).Zlib(6).ForceCrc = 0x12345678;
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("v.kvres", plan));
        F->ShowWindow();
        // Enters "docs", the only row at the root.
        w.SelectFolder(w.FileModel()->Row(0).Offset, w.CurrentRootNode());
        QAbstractItemView* view = w.ListView();
        view->setFocus();
        SelectRows(w, {0});
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(F->Errors.size(), 1);
        // The error names the entry by its path from the archive root, with forward slashes,
        // unlike the backslashes of the path label.
        QVERIFY2(F->Errors[0].startsWith("docs/bad.txt: "), qPrintable(F->Errors[0]));
        QVERIFY2(F->Errors[0].contains("CRC"), qPrintable(F->Errors[0]));
    }

private:
    std::unique_ptr<TUiFixture> F;
};

// A factory lets the test runner create this class without seeing its declaration.
QObject* NewFileListTest() { return new TestFileList; }

#include "FileListTest.moc"
