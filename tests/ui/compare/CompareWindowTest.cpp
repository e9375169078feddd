// Compare With in the window: two open archives compared off the window's
// thread, their differences listed in the file list's place with either
// side's entry readable, until a tree node is selected again.
#include "UiTestSupport.h"

#include "ui/compare/CompareControl.h"
#include "ui/compare/DifferencesModel.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {
QByteArray Bytes(const TDiffSide& side) {
    TDataBuffer data;
    const uint32_t size = side.Vorn->ReadFileData(side.Offset, data);
    return QByteArray(reinterpret_cast<const char*>(data.Data.get()), static_cast<int>(size));
}
}  // namespace

class TestCompareWindow : public QObject {
    Q_OBJECT
private slots:
    void listsTheDifferencesAndReadsEachSide() {
        TUiFixture f;
        TVornPlan oldPlan, newPlan;
        oldPlan.Root.Add("art/same.txt", "same");
        oldPlan.Root.Add("art/logo.txt", "old logo");
        oldPlan.Root.Add("gone.txt", "gone");
        newPlan.Root.Add("ART/SAME.TXT", "same");
        newPlan.Root.Add("art/logo.txt", "new logo!");
        newPlan.Root.Add("born.txt", "born");
        const QString newPath = f.Save("new.kvres", newPlan);
        const QString oldPath = f.Save("old.kvres", oldPlan);
        TfrmMain& w = f.NewWindow();
        TCompareControl& compare = w.Comparison();
        QVERIFY(!w.findChild<QAction*>("actCompareWith")->isEnabled());
        w.OpenFile(newPath);
        w.OpenFile(oldPath);  // current, first in the tree
        QVERIFY(w.findChild<QAction*>("actCompareWith")->isEnabled());

        QSignalSpy shown(&compare, &TCompareControl::differencesShown);
        compare.CompareWithNode(1);
        QVERIFY(shown.wait(10000));
        QVERIFY(!compare.View()->isHidden());
        QVERIFY(w.List().isHidden());
        TDifferencesModel& model = *compare.Model();
        QAbstractItemModelTester tester(&model);
        QStringList rows;
        int logo = -1;
        for (int row = 0; row < model.rowCount(); ++row) {
            rows << model.index(row, TDifferencesModel::ColPath).data().toString() + " " +
                        model.index(row, TDifferencesModel::ColChange).data().toString();
            if (rows.back().startsWith("ART/logo.txt")) logo = row;
        }
        rows.sort();
        // Paths as the new side stores them.
        QCOMPARE(rows, QStringList({"ART/logo.txt Changed", "born.txt Added", "gone.txt Removed"}));
        QCOMPARE(model.index(logo, TDifferencesModel::ColOldSize).data().toString(), QString("8"));
        QCOMPARE(model.index(logo, TDifferencesModel::ColNewSize).data().toString(), QString("9"));
        QCOMPARE(model.index(logo, TDifferencesModel::ColNewArchive).data().toString(), QString("new.kvres"));
        QVERIFY(w.StatusText().endsWith("1 added, 1 removed, 1 changed, 1 the same"));

        // The changed row: both sides read, View Old and View New enabled.
        compare.View()->setCurrentIndex(model.index(logo, 0));
        const TDifference& changed = *model.DifferenceAt(model.index(logo, 0));
        QCOMPARE(Bytes(changed.Old), QByteArray("old logo"));
        QCOMPARE(Bytes(changed.New), QByteArray("new logo!"));
        const TCompareCommandStates states = CompareCommandRules(compare.Status());
        QVERIFY(states.ViewOld && states.ViewNew);

        // Selecting a tree node puts the file list back.
        w.FolderView()->setCurrentIndex(w.FolderView()->model()->index(1, 0));
        QVERIFY(!w.List().isHidden());
        QVERIFY(compare.View()->isHidden());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(f.Errors, QStringList());
    }
};

QObject* NewCompareWindowTest() { return new TestCompareWindow; }
#include "CompareWindowTest.moc"
