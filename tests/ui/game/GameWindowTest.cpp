// The game room in the window: a folder of two overlapping archives and a
// file that is no archive opens as a layered view off the window's thread;
// its rows name the winning archive and the count of versions, the
// left-out file is named in one message, and the row reads and extracts
// the winner.
#include "UiTestSupport.h"

#include "app/game/GameRules.h"
#include "archive/VornFile.h"
#include "ui/game/GameControl.h"
#include "ui/game/LayeredTreeModel.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

class TestGameWindow : public QObject {
    Q_OBJECT
private slots:
    void opensAFolderAndReadsTheWinningEntry() {
        TUiFixture f;
        QDir().mkpath(f.Path("game/patch"));
        TVornPlan base;
        base.Header.Priority = 0x00010000;  // Factory 1
        base.Root.Add("art/logo.txt", "factory logo");
        base.Root.Add("art/only.txt", "only here");
        TVornPlan patch;
        patch.Header.Priority = 0x00013000;  // Patch 1
        patch.Root.Add("ART/Logo.txt", "patched logo");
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

        TLayeredTreeModel& model = *game.Model();
        QAbstractItemModelTester tester(&model);
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex art = model.index(0, 0);
        QCOMPARE(art.data().toString(), QString("ART"));  // the winner's stored name
        QCOMPARE(model.rowCount(art), 2);
        const QModelIndex logo = model.index(0, 0, art);
        QCOMPARE(logo.data().toString(), QString("Logo.txt"));
        QCOMPARE(logo.siblingAtColumn(TLayeredTreeModel::ColArchive).data().toString(), QString("patch/p.kvres"));
        QCOMPARE(logo.siblingAtColumn(TLayeredTreeModel::ColVersions).data().toInt(), 2);
        QCOMPARE(model.index(1, 0, art).siblingAtColumn(TLayeredTreeModel::ColVersions).data().toInt(), 1);
        QVERIFY(game.LeftOutText().startsWith("Left out 1 file(s): "));
        QVERIFY(game.LeftOutText().contains("broken.kvres"));

        // The row's bytes are the winner's.
        const TLayeredView& view = *model.Tree()->View;
        const uint32_t winner = view.FirstVersion(model.NodeOf(logo));
        TDataBuffer data;
        view.VornOf(winner).ReadFileData(view.OffsetOf(winner), data);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(data.Data.get()), static_cast<int>(data.Size)),
                 QByteArray("patched logo"));

        // Only Conflicts leaves the one file two archives hold.
        w.findChild<QAction*>("actOnlyConflicts")->setChecked(true);
        QCOMPARE(model.rowCount(model.index(0, 0)), 1);
        game.Tree()->setCurrentIndex(model.index(0, 0, model.index(0, 0)));
        QVERIFY(GameCommandRules(game.Status()).View);

        // Extract writes the winner through the Extract command's run.
        QDir().mkpath(f.Path("out"));
        QSignalSpy finished(&w, &TfrmMain::extractionFinished);
        game.ExtractCurrent(f.Path("out"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(Contents(f.Path("out/Logo.txt")), QByteArray("patched logo"));
        QCOMPARE(f.Errors, QStringList());
    }
};

QObject* NewGameWindowTest() { return new TestGameWindow; }
#include "GameWindowTest.moc"
