// The info, properties, options and collection dialogs on the offscreen platform.
#include "PrefsTestUtil.h"

#include "app/settings/FolderOptions.h"
#include "archive/VornFile.h"
#include "app/settings/SettingsFile.h"
#include "ui/shared/ErrorBox.h"
#include "ui/dialogs/FormOptions.h"
#include "ui/dialogs/FormProperties.h"
#include "ui/dialogs/FormSavePLC.h"
#include "ui/dialogs/FormVornProperties.h"
#include "ui/dialogs/KeyValueGrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Runs `action` once the modal loop of the next exec() is running.
void WhenShown(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// Where Tab moves the focus from `widget`.
QWidget* NextTabStop(QWidget* widget) {
    // Follows the focus chain to the first enabled widget that accepts Tab focus. If the chain
    // wraps around to widget, widget itself is returned. Visibility is not checked.
    for (QWidget* next = widget->nextInFocusChain(); next != widget; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled()) return next;
    return widget;
}

// Clicks a check box on its box (its centre may lie past the text).
void ClickCheckBox(QCheckBox* box) {
    // Presses at x = 8, at the left end of the box, because the centre of a wide check box can
    // fall on its text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Opens a new QSettings on every call, so it reads what is on disk at that moment. A missing key
// gives an empty string.
QString IniValue(const QString& file, const QString& key) {
    return QSettings(file, QSettings::IniFormat).value("Folders/" + key).toString();
}

}  // namespace

// FBuilt and FVorn are built once and shared by every test, so no test may change them.
class DialogTest : public QObject {
    Q_OBJECT

private:
    TBuiltVorn FBuilt;
    std::unique_ptr<TVornFile> FVorn;

private slots:
    // Runs once, before the first test.
    void initTestCase() {
        FBuilt = BuildVorn(KnownArchivePlan());
        const QString file = MakeTempFolder() + "/known.kvres";
        FBuilt.Save(file.toStdString());
        FVorn = TVornFile::Open(file.toStdString());
    }

    void vornInfoShowsTextsAndEveryHeaderField() {
        TfrmVornProperties form(*FVorn);
        QCOMPARE(form.windowTitle(), QString("Vorn Info"));
        QCOMPARE(form.LabeledEdit1->text(), QString("Karvold Resources"));
        QCOMPARE(form.LabeledEdit2->text(), QString("(c) Ostren"));
        QCOMPARE(form.LabeledEdit3->text(), QString("Build Team"));
        QCOMPARE(form.LabeledEdit4->text(), QString("nightly 42"));
        QCOMPARE(form.Memo1->toPlainText(), QString("Line one\nLine two"));
        for (QLineEdit* edit : {form.LabeledEdit1, form.LabeledEdit2, form.LabeledEdit3, form.LabeledEdit4})
            QVERIFY(edit->isReadOnly());
        QVERIFY(form.Memo1->isReadOnly());
        QCOMPARE(form.pcTabs->count(), 2);
        QCOMPARE(form.pcTabs->tabText(0), QString("&General"));
        QCOMPARE(form.pcTabs->tabText(1), QString("&Advanced"));
        QCOMPARE(form.pcTabs->currentIndex(), 0);
        QCOMPARE(form.btnClose->text(), QString("&Close"));

        QTableWidget* grid = form.ValueListEditor1;
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("Key"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Value"));
        QVERIFY(grid->columnWidth(0) >= 124);
        QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        const TInfoRows rows = KeyValueRows(grid);
        // The grid holds exactly the rows HeaderInfoRows derives from the header, in the same
        // order.
        QCOMPARE(rows, HeaderInfoRows(FVorn->Header()));
        QCOMPARE(rows.at(2), TInfoRow("m_HeaderVersion", "1.2"));
        QCOMPARE(rows.at(11), TInfoRow("m_CreatorId", "<none>"));
        QVERIFY(form.width() >= 385 && form.height() >= 423);
    }

    // Every value fits its cell (every flag set makes the longest), also in
    // a large desktop font.
    void vornInfoShowsEveryValueWhole() {
        // Setting every flag gives the longest value text. The archive is written to its own file
        // so that the shared archive stays as it is.
        TVornPlan plan = KnownArchivePlan();
        plan.Header.Flags = 0xFFFFFFFF;
        const QString file = MakeTempFolder() + "/flags.kvres";
        BuildVorn(plan).Save(file.toStdString());
        const std::unique_ptr<TVornFile> vorn = TVornFile::Open(file.toStdString());
        for (const int points : {9, 14}) {
            // Only the construction runs under the chosen point size; the checks below see the
            // sizes fixed at that time.
            const QFont saved = QApplication::font();
            QFont font = saved;
            font.setPointSize(points);
            QApplication::setFont(font);
            TfrmVornProperties form(*vorn);
            QApplication::setFont(saved);
            // Fixed at a size that holds what it contains.
            QVERIFY(form.width() >= form.pcTabs->minimumSizeHint().width());
            form.pcTabs->setCurrentIndex(1);
            form.show();
            // Waits until the form is exposed, so the grid has its real geometry.
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTableWidget* grid = form.ValueListEditor1;
            // The right edge of the value column lies inside the viewport, so no horizontal
            // scrolling is needed.
            const int valueRight = grid->columnViewportPosition(1) + grid->columnWidth(1);
            QVERIFY(valueRight <= grid->viewport()->width());
            for (int row = 0; row < grid->rowCount(); ++row) {
                const QString value = grid->item(row, 1)->text();
                // Six pixels of slack are left for cell padding; on failure, the message names the
                // row.
                QVERIFY2(grid->columnWidth(1) >= grid->fontMetrics().horizontalAdvance(value) + 6,
                         qPrintable(grid->item(row, 0)->text() + ": " + value));
            }
        }
    }

    void vornInfoTabOrderAndEscapeFromEveryControl() {
        TfrmVornProperties probe(*FVorn);
        // Tab goes through edits 1, 2 and 3, then the memo, and only then to edit 4.
        QCOMPARE(NextTabStop(probe.LabeledEdit1), static_cast<QWidget*>(probe.LabeledEdit2));
        QCOMPARE(NextTabStop(probe.LabeledEdit2), static_cast<QWidget*>(probe.LabeledEdit3));
        QCOMPARE(NextTabStop(probe.LabeledEdit3), static_cast<QWidget*>(probe.Memo1));
        QCOMPARE(NextTabStop(probe.Memo1), static_cast<QWidget*>(probe.LabeledEdit4));

        // Each entry picks its control from a form built new for that round, because every exec
        // ends with the dialog closed.
        const std::function<QWidget*(TfrmVornProperties&)> controls[] = {
            [](TfrmVornProperties& f) -> QWidget* { return f.LabeledEdit1; },
            [](TfrmVornProperties& f) -> QWidget* { return f.Memo1; },
            [](TfrmVornProperties& f) -> QWidget* { return f.btnClose; },
            [](TfrmVornProperties& f) -> QWidget* { return f.ValueListEditor1; },
            [](TfrmVornProperties& f) -> QWidget* { return f.pcTabs->tabBar(); },
        };
        for (const auto& control : controls) {
            TfrmVornProperties form(*FVorn);
            QWidget* target = control(form);
            WhenShown([&form, target] {
                // The grid is on the second tab, which has to be current before the grid can take
                // focus.
                if (target == form.ValueListEditor1) form.pcTabs->setCurrentIndex(1);
                target->setFocus();
                QTest::keyClick(target, Qt::Key_Escape);  // handled before keyClick returns
                // If Escape did not close the form, accepting it makes Execute return Accepted, so
                // the QCOMPARE fails instead of waiting for ever.
                if (form.isVisible()) form.accept();      // a missed Escape fails below, not hangs
            });
            QCOMPARE(form.Execute(), int(QDialog::Rejected));
        }
    }

    void propertiesRowsForADirectoryAndAFile() {
        TfrmProperties form;
        QCOMPARE(form.windowTitle(), QString("Properties"));
        QVERIFY(form.vleProperties->columnWidth(0) >= 150);
        // A file entry fills 7 rows; the folder entry below fills 3.
        form.Fill(*FVorn, FBuilt.OffsetOf("big.dat"));
        QCOMPARE(form.vleProperties->rowCount(), 7);
        form.Fill(*FVorn, FBuilt.OffsetOf("docs"));
        // docs lies in the root, so its path is a single backslash.
        const TInfoRows expected = {{"Name", "docs"}, {"Type", "Directory"}, {"Path", "\\"}};
        QCOMPARE(KeyValueRows(form.vleProperties), expected);
        // Values may be edited, keys not; the close button comes first.
        QVERIFY(form.vleProperties->item(0, 1)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(form.vleProperties->item(0, 0)->flags() & Qt::ItemIsEditable));
        // From the form itself, Tab goes to btnClose first and then to the grid.
        QCOMPARE(NextTabStop(&form), static_cast<QWidget*>(form.btnClose));
        QCOMPARE(NextTabStop(form.btnClose), static_cast<QWidget*>(form.vleProperties));
        // A failing entry leaves the grid empty rather than showing old rows.
        QVERIFY_THROWS_EXCEPTION(std::exception, form.Fill(*FVorn, 0xFFFFFFF0u));
        QCOMPARE(form.vleProperties->rowCount(), 0);
    }

    void optionsDefaultsWithoutSettings() {
        const QString ini = MakeTempFolder() + "/Pellory2.ini";
        TFolderOptions options;
        // With an empty game folder, btnKV is disabled; both folder edits start at the application
        // folder.
        TfrmOptions form(options, ini, "/app/", "");
        QCOMPARE(form.windowTitle(), QString("Options"));
        QCOMPARE(form.Edit1->text(), QString("/app/"));
        QCOMPARE(form.Edit2->text(), QString("/app/"));
        QVERIFY(form.CheckBox1->isChecked() && form.CheckBox2->isChecked());
        QVERIFY(!form.btnKV->isEnabled());
        QCOMPARE(form.BitBtn1->text(), QString("&Associate with vorn files"));
        // Building the form reads the settings but creates no file.
        QVERIFY(!QFile::exists(ini));  // reading writes nothing
    }

    void optionsGameFolderButton() {
        TFolderOptions options;
        TfrmOptions form(options, MakeTempFolder() + "/Pellory2.ini", "/app/", "/games/karvold/");
        QVERIFY(form.btnKV->isEnabled());
        // The button puts the game folder into Edit1, and GetOpenFolder returns the same value.
        QTest::mouseClick(form.btnKV, Qt::LeftButton);
        QCOMPARE(form.Edit1->text(), QString("/games/karvold/"));
        QCOMPARE(form.GetOpenFolder(), QString("/games/karvold/"));
    }

    // Execute saves first; Cancel reloads what was saved; Escape keeps the edit.
    void optionsCancelRestoresEscapeKeeps() {
        const QString ini = MakeTempFolder() + "/Pellory2.ini";
        TFolderOptions options;
        TfrmOptions form(options, ini, "/app/", "");
        // Execute writes this value to the ini file before the dialog is shown, as the check after
        // the first run shows.
        form.RememberOpenFolder("/first/");

        WhenShown([&form] {
            form.Edit1->selectAll();
            QTest::keyClicks(form.Edit1, "/typed/");
            ClickCheckBox(form.CheckBox2);
            // Cancel reloads the saved values: Edit1 goes back to /first/, and the click on
            // CheckBox2 is undone.
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        QCOMPARE(form.Execute(), int(QDialog::Rejected));
        QCOMPARE(IniValue(ini, "Open"), QString("/first/"));  // written before showing
        QCOMPARE(form.Edit1->text(), QString("/first/"));
        QCOMPARE(options.OpenFolder, QString("/first/"));
        QVERIFY(options.ExtractLast);

        WhenShown([&form] {
            form.Edit1->selectAll();
            QTest::keyClicks(form.Edit1, "/typed/");
            // Escape also rejects the dialog, but the options keep the typed folder while the ini
            // file still holds /first/.
            QTest::keyClick(form.Edit1, Qt::Key_Escape);
        });
        QCOMPARE(form.Execute(), int(QDialog::Rejected));
        QCOMPARE(options.OpenFolder, QString("/typed/"));
        QCOMPARE(IniValue(ini, "Open"), QString("/first/"));  // not saved until the next save

        WhenShown([&form] {
            ClickCheckBox(form.CheckBox1);
            // OK saves: Open becomes the typed folder, OpenLast becomes 0 after CheckBox1 is
            // cleared, and ExtractLast stays 1 because the earlier click on CheckBox2 was
            // cancelled.
            QTest::mouseClick(form.btnOk, Qt::LeftButton);
        });
        QCOMPARE(form.Execute(), int(QDialog::Accepted));
        QCOMPARE(IniValue(ini, "Open"), QString("/typed/"));
        QCOMPARE(IniValue(ini, "OpenLast"), QString("0"));
        QCOMPARE(IniValue(ini, "ExtractLast"), QString("1"));
    }

    void optionsRememberFollowsTheBoxesBrowseAlwaysFills() {
        TFolderOptions options;
        TfrmOptions form(options, MakeTempFolder() + "/Pellory2.ini", "/app/", "");
        // With CheckBox1 ticked, the open folder is remembered. After CheckBox2 is cleared,
        // RememberExtractFolder changes nothing and the extract folder stays at /app/.
        form.RememberOpenFolder("/g/");
        QCOMPARE(form.GetOpenFolder(), QString("/g/"));
        form.CheckBox2->setChecked(false);
        form.RememberExtractFolder("/elsewhere/");
        QCOMPARE(form.GetExtractFolder(), QString("/app/"));

        QString startedAt;
        QString answer = "/picked";
        // The browser returns answer, which is captured by reference, so changing answer later
        // changes what the next browse gets.
        form.SetFolderBrowser([&](const QString& start) {
            startedAt = start;
            return answer;
        });
        // Browsing fills the folder even with the box cleared, and adds a trailing slash:
        // "/picked" becomes "/picked/".
        QTest::mouseClick(form.Button2, Qt::LeftButton);  // box cleared, still filled
        QCOMPARE(startedAt, QString("/app/"));
        QCOMPARE(form.Edit2->text(), QString("/picked/"));
        QCOMPARE(form.GetExtractFolder(), QString("/picked/"));
        // An empty answer counts as a cancelled browse and leaves the open folder unchanged.
        answer.clear();  // cancelled
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(form.GetOpenFolder(), QString("/g/"));
    }

    void optionsAssociationReportsDoneOrTheError() {
        TFolderOptions options;
        TfrmOptions form(options, MakeTempFolder() + "/Pellory2.ini", "/app/", "");
        QStringList messages, errors;
        form.SetMessageShower([&](const QString& text) { messages << text; });
        // The error box handler is global, so it is cleared again at the end of this test.
        SetErrorBoxHandler([&](const QString& text) { errors << text; });

        const QString home = MakeTempFolder();
        // Registration uses temporary folders; success writes a desktop file under
        // data/applications and shows one "Done!" message.
        form.SetRegistration({home + "/data", home + "/config", {MakeTempFolder()}}, "/usr/bin/pellory2");
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith("Done!"));
        QVERIFY(QFile::exists(home + "/data/applications/pellory2.desktop"));
        QVERIFY(errors.isEmpty());

        // A plain file where the data folder should be makes registration fail. The error names
        // that path, and no second message is shown.
        WriteBytes(home + "/blocked", "a file, not a folder");
        form.SetRegistration({home + "/blocked", home + "/config", {MakeTempFolder()}}, "/usr/bin/pellory2");
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QCOMPARE(messages.size(), 1);  // no "Done!"
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains(home + "/blocked"));
        SetErrorBoxHandler({});
    }

    void saveCollectionWritesTheTickedArchives() {
        const QString folder = MakeTempFolder();
        const QString file = folder + "/set.plc";
        TfrmSavePLC form;
        QCOMPARE(form.windowTitle(), QString("Save Pellory Collection"));
        // The chooser always returns the same file, so every save writes to it.
        form.SetFileChooser([&] { return file; });
        const QStringList open = {"/g/a.kvres", "/g/b.kvres", "/g/c.kvres"};

        WhenShown([&form] {
            QCOMPARE(form.CheckListBox1->count(), 3);
            form.CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(form.Button2, Qt::LeftButton);
        });
        // Execute returns true after saving. Only the ticked paths a and c are written, each
        // followed by CRLF.
        QVERIFY(form.Execute(open));
        QCOMPARE(ReadBytes(file), QByteArray("/g/a.kvres\r\n/g/c.kvres\r\n"));

        // Refilled each time, all ticked again; Cancel leaves the file alone.
        WhenShown([&form] {
            // Each Execute fills the list again with all three paths ticked.
            QCOMPARE(form.CheckedPaths().size(), 3);
            for (int i = 0; i < 3; ++i) form.CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
            // Button1 cancels, so Execute returns false and the file keeps its earlier contents.
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        });
        QVERIFY(!form.Execute(open));
        QCOMPARE(ReadBytes(file), QByteArray("/g/a.kvres\r\n/g/c.kvres\r\n"));

        WhenShown([&form] {
            for (int i = 0; i < 3; ++i) form.CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(form.Button2, Qt::LeftButton);
        });
        QVERIFY(form.Execute(open));
        // Saving with nothing ticked writes an empty file.
        QCOMPARE(ReadBytes(file), QByteArray());

        // No file chosen: the list is not even shown.
        form.SetFileChooser([] { return QString(); });
        // An empty choice makes Execute return false without showing the list. No WhenShown action
        // is queued, so a dialog that was shown would block here.
        QVERIFY(!form.Execute(open));
    }
};

// QTEST_MAIN supplies main, which creates the application and runs every slot of DialogTest.
QTEST_MAIN(DialogTest)
#include "DialogTest.moc"
