// The game room in the window: a folder of two overlapping archives and a
// file that is no archive opens, off the window's thread, as a layered node
// of the folder tree. Its folder lists in the main file list with the
// winning archive and the count of versions, the left-out file is named in
// one message, View shows the winner's bytes, Only Conflicts leaves the one
// shared file, Extract of a folder writes every winner and Close releases
// the node.
#include "game/LayeredWindow.h"
#include "UiTestSupport.h"

#include "app/browse/BrowseRules.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/filelist/FileListModel.h"
#include "ui/find/FindBar.h"
#include "ui/game/GameControl.h"
#include "ui/main/MainWindow.h"
#include "viewers/FormTextViewer.h"
#include "viewers/TextView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {
QStringList Column(const TFileListModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) texts << model.index(row, column).data().toString();
    return texts;
}

// The text of the text viewer window open, closing it.
QString ViewedText() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<TfrmViewerText*>(widget)) {
            viewer->Memo()->SelectAll();
            const QString text = viewer->Memo()->SelectedText();
            viewer->close();
            viewer->deleteLater();
            return text;
        }
    return {};
}
}  // namespace

class TestGameWindow : public QObject {
    Q_OBJECT
private slots:
    void opensALayeredNodeAndReadsTheWinningEntry() {
        TUiFixture f;
        QDir().mkpath(f.Path("game/patch"));
        TVornPlan base = FactoryLayer();
        base.Root.Add("art/only.txt", "only here");
        TVornPlan patch = LogoPatchLayer();
        f.Save("game/base.kvres", base);
        f.Save("game/patch/p.kvres", patch);
        f.SaveText("game/broken.kvres", "not an archive");

        TfrmMain& w = f.NewWindow();
        TGameControl& game = w.Game();
        QVERIFY(w.findChild<QAction*>("mniOpenGameFolder")->isEnabled());
        QSignalSpy shown(&game, &TGameControl::layeredViewShown);
        game.OpenFolder(f.Path("game"));
        QVERIFY(shown.wait(10000));
        QVERIFY(GameCommandRules(game.Status()).OpenGameFolder);

        // The node: the folder's name, its path as tool tip, the merged folders below.
        const QModelIndex node = w.FolderModel()->index(0, 0);
        QCOMPARE(node.data().toString(), QString("game"));
        QCOMPARE(node.data(Qt::ToolTipRole).toString(), QDir::toNativeSeparators(f.Path("game")));
        QCOMPARE(w.FolderModel()->rowCount(node), 1);
        QCOMPARE(w.FolderModel()->index(0, 0, node).data().toString(), QString("ART"));
        QVERIFY(w.StatusText().contains("Left out 1 file(s): "));
        QVERIFY(w.StatusText().contains("broken.kvres"));

        // Its folder in the main list: the winner's name, archive and versions.
        w.FolderView()->setCurrentIndex(w.FolderModel()->index(0, 0, node));
        const TFileListModel& list = *w.FileModel();
        QCOMPARE(w.PathLabel(), QDir::toNativeSeparators(f.Path("game")) + "\\ART\\");
        QCOMPARE(Column(list, ColName), QStringList({"Logo.txt", "only.txt"}));
        QCOMPARE(Column(list, ColLayeredArchive), QStringList({"patch/p.kvres", "base.kvres"}));
        QCOMPARE(Column(list, ColLayeredVersions), QStringList({"2", "1"}));
        QVERIFY(list.index(0, ColName).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!list.index(1, ColName).data(Qt::FontRole).value<QFont>().bold());

        // View reads the winning entry.
        w.ListView()->setCurrentIndex(list.index(0, 0));
        QVERIFY(BrowseCommandRules({w.Session().Status(), w.List().Summary(false)}).View);
        w.ActivateSelection();
        QCOMPARE(ViewedText(), QString("patched logo"));

        // Only Conflicts leaves the one file two archives hold.
        w.findChild<QAction*>("actOnlyConflicts")->setChecked(true);
        QCOMPARE(Column(list, ColName), QStringList({"Logo.txt"}));

        // Up goes to the node; Extract (enabled there as on an archive) of a
        // folder row writes each path's winner, from both archives, through
        // the Extract command's run.
        w.findChild<QAction*>("actOnlyConflicts")->setChecked(false);
        w.GoToParentFolder();
        w.ListView()->setCurrentIndex(list.index(0, 0));
        QVERIFY(w.findChild<QAction*>("actExtract")->isEnabled());
        QVERIFY(w.findChild<QAction*>("popmniExtract")->isEnabled());
        QDir().mkpath(f.Path("out"));
        QSignalSpy finished(&w, &TfrmMain::extractionFinished);
        game.ExtractSelected(f.Path("out"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(Contents(f.Path("out/ART/Logo.txt")), QByteArray("patched logo"));
        QCOMPARE(Contents(f.Path("out/ART/only.txt")), QByteArray("only here"));

        // Close releases the node.
        QCOMPARE(w.PathLabel(), QDir::toNativeSeparators(f.Path("game")) + "\\");
        w.CloseCurrentArchive();
        QCOMPARE(w.FolderModel()->rowCount(), 0);
        QVERIFY(game.Views().empty());
        QCOMPARE(f.Errors, QStringList());
    }

    // Find on a layered node searches the merged tree on a worker: each
    // match once, with its folder and winner; a file shows its winner, a
    // folder is entered and Find ends; an empty field lists the folder again.
    void findOnALayeredNodeListsTheMergedMatches() {
        TUiFixture f;
        TVornPlan base = FactoryLayer();
        base.Root.Add("maps/logo.map", "map");
        TVornPlan patch = LogoPatchLayer();
        f.Save("game/base.kvres", base);
        f.Save("game/patch.kvres", patch);
        TfrmMain& w = f.NewWindow();
        QVERIFY(OpenLayeredNode(w, f.Path("game")));
        const TFileListModel& list = *w.FileModel();
        const auto search = [&w](const QString& text) {
            w.Find().ShowFind();
            w.Find().Field()->setText(text);
            QTRY_VERIFY(!w.Find().Running());
        };

        search("logo");
        QCOMPARE(Column(list, ColName), QStringList({"Logo.txt", "logo.map"}));
        QCOMPARE(Column(list, ColLayeredFolder), QStringList({"\\ART", "\\maps"}));
        QCOMPARE(Column(list, ColLayeredArchive), QStringList({"patch.kvres", "base.kvres"}));
        QCOMPARE(w.StatusText(), QString("2 entries matched"));
        w.ListView()->setCurrentIndex(list.index(0, 0));
        w.ActivateSelection();
        QCOMPARE(ViewedText(), QString("patched logo"));
        // Open With takes a found file straight into its folder.
        const TLayeredSelection picked = w.Game().SelectedWinners(true);
        QVERIFY(picked.Plan);
        const std::vector<TPlannedArchive> planned = picked.Plan(f.Path("open"));
        QCOMPARE(planned.size(), size_t(1));
        QCOMPARE(planned[0].Plan.Jobs.size(), size_t(1));
        QCOMPARE(planned[0].Plan.Jobs[0].Destination.Path(), f.Path("open"));

        search("");
        QCOMPARE(Column(list, ColName), QStringList({"ART", "maps"}));

        search("\\maps");
        QCOMPARE(Column(list, ColName), QStringList({"maps", "logo.map"}));
        w.ListView()->setCurrentIndex(list.index(0, 0));
        w.ActivateSelection();
        QVERIFY(!w.Find().Shown());
        QCOMPARE(w.PathLabel(), QDir::toNativeSeparators(f.Path("game")) + "\\maps\\");
        QCOMPARE(Column(list, ColName), QStringList({"logo.map"}));
        QCOMPARE(f.Errors, QStringList());
    }
};

QObject* NewGameWindowTest() { return new TestGameWindow; }
#include "GameWindowTest.moc"
