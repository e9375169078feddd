// The Versions dialog acts on the row chosen, not on the winner: View (and a
// double click) names that row, Extract writes that version's bytes with
// its stored time through the Extract command's run, and a folder row
// offers no View.
#include "UiTestSupport.h"

#include "app/game/LayeredView.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/game/VersionsDialog.h"
#include "ui/main/MainWindow.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

class TestVersionsDialog : public QObject {
    Q_OBJECT
private slots:
    void viewsAndExtractsTheChosenVersion() {
        TUiFixture f;
        TVornPlan base;
        base.Header.Priority = 0x00010000;  // Factory 1
        base.Root.Add("art/logo.txt", "factory logo").Time(FileTimeOf(2001, 2, 3, 4, 5, 6));
        TVornPlan patch;
        patch.Header.Priority = 0x00013000;  // Patch 1
        patch.Root.Add("ART/Logo.txt", "patched logo");
        const QString basePath = f.Save("game/base.kvres", base);
        const QString patchPath = f.Save("game/p.kvres", patch);
        TfrmMain& w = f.NewWindow();
        const auto view = TLayeredView::OfFiles({basePath.toStdString(), patchPath.toStdString()});
        const uint32_t logo = view->Find("art/logo.txt");
        const uint32_t art = view->Find("art");
        QVERIFY(logo != TLayeredView::None);

        QList<int> viewed;
        TVersionActions actions;
        actions.View = [&](int row) { viewed << row; };
        actions.Extract = [&](int row, const QString& folder) {
            const TVersionExtraction run = VersionExtraction(*view, VersionAt(*view, logo, row));
            w.Extraction().StartExtractionOf(run.Archive, folder, run.Options, run.Source);
        };
        TVersionsDialog dialog("art/logo.txt", VersionRows(*view, logo, f.Path("game").toStdString()), actions,
                               &w);
        QTableWidget& table = *dialog.Table();
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.item(1, 0)->text(), QString("base.kvres"));
        table.setCurrentCell(1, 0);
        dialog.ViewButton()->click();
        emit table.cellDoubleClicked(1, 0);
        QCOMPARE(viewed, QList<int>({1, 1}));

        QSignalSpy finished(&w, &TfrmMain::extractionFinished);
        dialog.ExtractCurrentTo(f.Path("out"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(Contents(f.Path("out/logo.txt")), QByteArray("factory logo"));
        QCOMPARE(QFileInfo(f.Path("out/logo.txt")).lastModified().toUTC(),
                 QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC));

        // A folder's versions: Extract, but nothing to view.
        TVersionsDialog folders("art", VersionRows(*view, art, {}), actions, &w);
        QVERIFY(!folders.ViewButton()->isEnabled());
        QVERIFY(folders.ExtractButton()->isEnabled());
        // Without an Extract action the dialog offers none.
        TVersionsDialog viewOnly("art/logo.txt", VersionRows(*view, logo, {}), actions.View, &w);
        QVERIFY(viewOnly.ExtractButton()->isHidden());
        QCOMPARE(f.Errors, QStringList());
    }
};

QObject* NewVersionsDialogTest() { return new TestVersionsDialog; }
#include "VersionsDialogTest.moc"
