// The Extract command: the extract dialog's preselection, Enter and kept
// state; a run with the overwrite question, the busy state and Cancel; the
// overwrite dialog's texts and answers.
#include "UiTestSupport.h"

#include "app/settings/FolderOptions.h"
#include "app/settings/SettingsFile.h"
#include "app/browse/OpenArchives.h"
#include "archive/VornFile.h"
#include "ui/shared/ElidingLabel.h"
#include "ui/shared/ExtractProgress.h"
#include "ui/extract/ExtractRun.h"
#include "ui/filelist/FileListModel.h"
#include "ui/extract/FormExtractDialog.h"
#include "ui/extract/FormOverwriteDlg.h"
#include "ui/extract/ExtractCommand.h"
#include "ui/main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {
// Watches for the next dialog of type T to be shown and hands it to the
// handler from inside the dialog's own loop. Goes with `owner` (the test's
// window) when no such dialog comes, so it never sees a later test's.
class TDialogWatcher : public QObject {
public:
    // Parented to `owner`, so if the awaited dialog never comes, the watcher is destroyed with the
    // test's window. The filter is installed on the application, so it sees every widget's Show
    // event.
    TDialogWatcher(QObject* owner, std::function<bool(QObject*)> handle)
        : QObject(owner), FHandle(std::move(handle)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // Returning false lets the Show go on. Once the handler accepts an object, the filter is
    // removed and the watcher deletes itself, so it acts on one dialog at most.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && FHandle && FHandle(watched)) {
            // Clearing the handler keeps any Show that arrives before deleteLater takes effect
            // from reaching it a second time.
            FHandle = nullptr;
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    std::function<bool(QObject*)> FHandle;
};

template <class T>
void OnNextDialog(QObject* owner, std::function<void(T*)> handle) {
    // Shown objects that are not a T return false, so the watcher keeps waiting. The handler is
    // queued rather than called directly, so it runs after the Show, inside the dialog's own exec
    // loop, where clicking a button can end that exec.
    new TDialogWatcher(owner, [handle](QObject* shown) {
        auto* dialog = qobject_cast<T*>(shown);
        if (!dialog) return false;
        QMetaObject::invokeMethod(
            dialog, [dialog, handle] { handle(dialog); }, Qt::QueuedConnection);
        return true;
    });
}

// Triggers Extract and waits until the run it starts has ended.
bool ExtractAndWait(TfrmMain& w) {
    // The count is checked first because the run may already have finished within trigger().
    // Otherwise the spy waits up to 30 seconds and returns false on timeout.
    QSignalSpy finished(&w, &TfrmMain::extractionFinished);
    w.findChild<QAction*>("actExtract")->trigger();
    return finished.count() > 0 || finished.wait(30000);
}

// Only the first two radio buttons are tested; when neither is checked the scope counts as "All".
QString Checked(const TfrmExtractDialog* d) {
    return d->rbnExtractSelected->isChecked() ? "Selected"
           : d->rbnCurrentDir->isChecked()    ? "Current"
                                              : "All";
}
}  // namespace

// Each test gets a fresh TUiFixture through init and cleanup, so dialogs, windows, settings and
// errors from one test do not reach the next.
class TestExtract : public QObject {
    Q_OBJECT
private slots:
    void init() { F = std::make_unique<TUiFixture>(); }
    void cleanup() { F.reset(); }

    // Button2 closes the dialog without extracting. Three states are traced: no selection
    // preselects All, row 5 selected preselects Selected, and folder A opened as the current
    // folder preselects Current.
    void scopeIsPreselectedFromTheSelectionAndTheFolder() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        QString seen;
        auto look = [&seen, &w] {
            OnNextDialog<TfrmExtractDialog>(&w, [&seen](TfrmExtractDialog* d) {
                seen = Checked(d);
                d->Button2->click();
            });
        };
        look();
        w.findChild<QAction*>("actExtract")->trigger();
        QCOMPARE(seen, QString("All"));
        SelectRows(w, {5});
        look();
        w.findChild<QAction*>("actExtract")->trigger();
        QCOMPARE(seen, QString("Selected"));
        w.SelectFolder(w.FileModel()->Row(0).Offset, w.CurrentRootNode());  // A
        look();
        w.findChild<QAction*>("actExtract")->trigger();
        QCOMPARE(seen, QString("Current"));
        QCOMPARE(F->Errors, QStringList());
    }

    // The destination "out/new" does not exist beforehand and is created by the run. Return in the
    // path box's line edit accepts the dialog, and the typed path becomes the remembered extract
    // folder. Afterwards the status text is empty, the window is no longer extracting, and Extract
    // is enabled again.
    void enterInThePathBoxExtractsToTheTypedPathAndRemembersIt() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        w.SelectFolder(w.FileModel()->Row(0).Offset, w.CurrentRootNode());  // A, holds sub/ and a1.txt
        const QString dest = F->Path("out/new");
        OnNextDialog<TfrmExtractDialog>(&w, [&dest](TfrmExtractDialog* d) {
            d->cbxPath->setEditText(dest);
            QTest::keyClick(d->cbxPath->lineEdit(), Qt::Key_Return);
        });
        QVERIFY(ExtractAndWait(w));
        QCOMPARE(F->Errors, QStringList());
        // "Use folder names" starts ticked: the current folder's path is kept.
        QCOMPARE(Contents(dest + "/A/a1.txt"), QByteArray("one"));
        QCOMPARE(Contents(dest + "/A/sub/deep/inner.txt"), QByteArray("inner"));
        QCOMPARE(w.StatusText(), QString());
        QCOMPARE(w.FolderOptions().GetExtractFolder(), dest);
        QVERIFY(!w.Extracting());
        QVERIFY(w.findChild<QAction*>("actExtract")->isEnabled());
    }

    // The preset ExtractFolder shows up as the dialog's path, and Enter in the focused folder tree
    // accepts the dialog just as OK would.
    void enterInTheFolderTreeExtractsToo() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        const QString dest = F->Path("fromtree");
        QDir().mkpath(dest);
        w.FolderOptions().ExtractFolder = dest;
        QString shownPath;
        OnNextDialog<TfrmExtractDialog>(&w, [&shownPath](TfrmExtractDialog* d) {
            shownPath = d->cbxPath->currentText();
            d->ShellTree->setFocus();
            QTest::keyClick(d->ShellTree, Qt::Key_Enter);
        });
        QVERIFY(ExtractAndWait(w));
        QCOMPARE(shownPath, dest);
        QCOMPARE(Contents(dest + "/A/a1.txt"), QByteArray("one"));
    }

    // The first dialog clears the option and is then cancelled; the second dialog still shows it
    // cleared, so the state is kept across a cancel. With folder A selected, files from any depth,
    // including sub/deep/inner.txt, land directly in dest, and no A folder is made.
    void clearedFolderNamesStayClearedAndFilesLandFlat() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        OnNextDialog<TfrmExtractDialog>(&w, [](TfrmExtractDialog* d) {
            d->chkUseFolderNames->setChecked(false);
            d->Button2->click();
        });
        w.findChild<QAction*>("actExtract")->trigger();
        SelectRows(w, {0});  // folder A
        const QString dest = F->Path("flat");
        bool keptCleared = false;
        OnNextDialog<TfrmExtractDialog>(&w, [&](TfrmExtractDialog* d) {
            keptCleared = !d->chkUseFolderNames->isChecked();
            d->cbxPath->setEditText(dest);
            d->Button1->click();
        });
        QVERIFY(ExtractAndWait(w));
        QVERIFY(keptCleared);
        QCOMPARE(Contents(dest + "/a1.txt"), QByteArray("one"));
        QCOMPARE(Contents(dest + "/inner.txt"), QByteArray("inner"));
        QVERIFY(!QFileInfo::exists(dest + "/A"));
    }

    void texturesAsPngComesFromTheSettingsFileAndUnconvertedOnesAreReportedAtTheEnd() {
        {
            TSettingsFile settings(F->SettingsFile);
            settings.WriteBool("Folders", "ExtractTexturesAsPng", true);
        }
        TVornPlan plan;
        std::string texture("ipaR8888\0\0\x01\0\x02\0\x01\0", 16);
        texture += std::string(8, '\x7f');
        plan.Root.AddFile("good.raw", texture);
        plan.Root.AddFile("bad.raw", "no texture");
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("t.kvres", plan));
        const QString dest = F->Path("png");
        bool ticked = false;
        OnNextDialog<TfrmExtractDialog>(&w, [&](TfrmExtractDialog* d) {
            ticked = d->chkTexturesAsPng->isChecked();
            d->cbxPath->setEditText(dest);
            d->Button1->click();
        });
        QVERIFY(ExtractAndWait(w));
        QVERIFY(ticked);
        QVERIFY(Contents(dest + "/good.png").startsWith("\x89PNG"));
        QCOMPARE(Contents(dest + "/bad.raw"), QByteArray("no texture"));
        // An entry that cannot be converted is written unchanged under its stored name, and the
        // run reports it in one error when it ends rather than failing.
        QCOMPARE(F->Errors, QStringList{"bad.raw: kept as stored, not converted to PNG: Invalid file!"});

        // Cleared in the dialog, it is cleared in the settings file at exit.
        const QString stored = F->Path("stored");
        OnNextDialog<TfrmExtractDialog>(&w, [&](TfrmExtractDialog* d) {
            d->chkTexturesAsPng->setChecked(false);
            d->cbxPath->setEditText(stored);
            d->Button1->click();
        });
        QVERIFY(ExtractAndWait(w));
        QCOMPARE(Contents(stored + "/good.raw"), QByteArray::fromStdString(texture));
        w.close();
        // ReadBool defaults to true here, so the false read back must have been written when the
        // window closed.
        QVERIFY(!TSettingsFile(F->SettingsFile).ReadBool("Folders", "ExtractTexturesAsPng", true));
    }

    // Even with a new path typed in, Cancel creates no folder and leaves the remembered extract
    // folder unchanged.
    void cancelledDialogExtractsNothing() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        const QString dest = F->Path("never");
        OnNextDialog<TfrmExtractDialog>(&w, [&dest](TfrmExtractDialog* d) {
            d->cbxPath->setEditText(dest);
            d->Button2->click();
        });
        w.findChild<QAction*>("actExtract")->trigger();
        QVERIFY(!QFileInfo::exists(dest));
        QVERIFY(w.FolderOptions().GetExtractFolder() != dest);
    }

    // The overwrite watcher is registered inside the extract dialog's handler, so it waits for the
    // question that the run raises later. While the question is open, the Extract action is
    // disabled, the popup's Extract item is disabled once its aboutToShow has run, and closing the
    // window is refused. No keeps the old z.txt, and pic.bmp is still written.
    void overwriteQuestionDuringARunWithTheWindowBusy() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        const QString dest = F->Path("busy");
        QDir().mkpath(dest);
        F->SaveText("busy/z.txt", "old");
        SelectRows(w, {4, 5});  // pic.bmp, z.txt
        QString caption;
        bool extractEnabled = true, popupEnabled = true, closed = true;
        OnNextDialog<TfrmExtractDialog>(&w, [&](TfrmExtractDialog* d) {
            d->cbxPath->setEditText(dest);
            d->Button1->click();
            OnNextDialog<TfrmOverwriteDlg>(&w, [&](TfrmOverwriteDlg* o) {
                caption = o->lblCaption->text();
                extractEnabled = w.findChild<QAction*>("actExtract")->isEnabled();
                emit w.PopupMenu()->aboutToShow();
                popupEnabled = w.findChild<QAction*>("popmniExtract")->isEnabled();
                closed = w.close();
                o->btnNo->click();
            });
        });
        QVERIFY(ExtractAndWait(w));
        QCOMPARE(caption, QString("z.txt already exists."));
        QVERIFY(!extractEnabled);
        QVERIFY(!popupEnabled);
        QVERIFY(!closed);
        QCOMPARE(Contents(dest + "/z.txt"), QByteArray("old"));
        QCOMPARE(Contents(dest + "/pic.bmp"), QByteArray(10, 'p'));
        QVERIFY(w.findChild<QAction*>("actExtract")->isEnabled());
    }

    // A folder sitting where z.txt should be makes writing that file fail. The run reports exactly
    // one error, with the full path, CRLF and "Error: ", and no trailing full stop. It still
    // extracts pic.bmp and leaves the status text empty.
    void aFailingEntryIsReportedAsItIsAndTheRunGoesOn() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        const QString dest = F->Path("fail");
        QDir().mkpath(dest + "/z.txt");  // a folder where a file should go
        SelectRows(w, {4, 5});           // pic.bmp, z.txt
        OnNextDialog<TfrmExtractDialog>(&w, [&dest](TfrmExtractDialog* d) {
            d->cbxPath->setEditText(dest);
            d->Button1->click();
        });
        QVERIFY(ExtractAndWait(w));
        QCOMPARE(F->Errors.size(), 1);
        QVERIFY2(F->Errors[0].startsWith("Can't extract: " + dest + "/z.txt\r\nError: "),
                 qPrintable(F->Errors[0]));
        QVERIFY(!F->Errors[0].endsWith('.'));
        QCOMPARE(Contents(dest + "/pic.bmp"), QByteArray(10, 'p'));
        QCOMPARE(w.StatusText(), QString());
    }

    // Folder names are cleared so the existing dest/$default.cfg is the first clash. Cancel is
    // pressed while the question is open, then Yes: the current entry is still overwritten with
    // its stored content, and the rest, B.TXT and z.txt, are never written. The progress panel is
    // shown during the run and hidden when it ends.
    void cancelStopsTheRunAfterTheCurrentEntry() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        const QString dest = F->Path("cancel");
        QDir().mkpath(dest);
        F->SaveText("cancel/$default.cfg", "old");
        SelectRows(w, {2, 3, 4, 5});  // $default.cfg first: asked about, then cancelled
        bool panelShown = false;
        OnNextDialog<TfrmExtractDialog>(&w, [&](TfrmExtractDialog* d) {
            d->chkUseFolderNames->setChecked(false);
            d->cbxPath->setEditText(dest);
            d->Button1->click();
            OnNextDialog<TfrmOverwriteDlg>(&w, [&](TfrmOverwriteDlg* o) {
                panelShown = !w.ExtractProgressPanel()->isHidden();
                w.ExtractProgressPanel()->CancelButton()->click();
                o->btnYes->click();
            });
        });
        QVERIFY(ExtractAndWait(w));
        QVERIFY(panelShown);
        QVERIFY(w.ExtractProgressPanel()->isHidden());
        QCOMPARE(Contents(dest + "/$default.cfg"), QByteArray("cfg"));
        QVERIFY(!QFileInfo::exists(dest + "/B.TXT"));
        QVERIFY(!QFileInfo::exists(dest + "/z.txt"));
    }

    // While the question is open, a second StartExtraction is refused, so the "second" folder is
    // never made. Closing every archive and opening another does not disturb the run, which still
    // writes all three files. Afterwards the tree holds only the newly opened archive.
    void duringARunTheWindowRefusesASecondRunAndMayCloseTheArchive() {
        TfrmMain& w = F->NewWindow();
        w.OpenFile(F->Save("m.kvres", MixedArchive()));
        const QString other = F->Save("other.kvres", SimpleArchive("o.txt"));
        const QString dest = F->Path("own");
        QDir().mkpath(dest);
        F->SaveText("own/$default.cfg", "old");
        SelectRows(w, {2, 3, 4, 5});  // $default.cfg is asked about first
        bool busy = false;
        OnNextDialog<TfrmExtractDialog>(&w, [&](TfrmExtractDialog* d) {
            d->chkUseFolderNames->setChecked(false);
            d->cbxPath->setEditText(dest);
            d->Button1->click();
            OnNextDialog<TfrmOverwriteDlg>(&w, [&](TfrmOverwriteDlg* o) {
                busy = w.Extracting();
                w.Extraction().StartExtraction(F->Path("second"), ExtractOptions(), w.ExtractSourceNow());
                // The run reads through its own reader: the window's may go.
                w.CloseAllArchives();
                w.DropFiles({other});
                o->btnYes->click();
            });
        });
        QVERIFY(ExtractAndWait(w));
        QVERIFY(busy);
        QVERIFY(!QFileInfo::exists(F->Path("second")));
        QCOMPARE(TopLevelNodes(w), QStringList({"other.kvres"}));
        QCOMPARE(Contents(dest + "/$default.cfg"), QByteArray("cfg"));
        QCOMPARE(Contents(dest + "/B.TXT"), QByteArray("bb"));
        QCOMPARE(Contents(dest + "/z.txt"), QByteArray(3000, 'z'));
        QCOMPARE(F->Errors, QStringList());
    }

    // Drives a TExtractRun with no window: one row from the archive root, without folder names.
    // The run owns the opened file moved into it. If no question arrives within 10 seconds, the
    // test fails.
    void aRunWaitingForAnAnswerStopsWhenItIsDestroyed() {
        const QString path = F->Save("m.kvres", MixedArchive());
        const QString dest = F->Path("stop");
        QDir().mkpath(dest);
        F->SaveText("stop/$default.cfg", "old");
        TExtractSource source;
        auto vorn = OpenVornFile(path);
        source.CurrentFolder = vorn->GetRootOffset();
        source.RowCount = 1;
        ExtractOptions options;
        options.FolderNames = fnNone;
        auto run = std::make_unique<TExtractRun>(std::move(vorn), dest, options, source);
        QSignalSpy asked(run.get(), &TExtractRun::overwriteAsked);
        run->Start();
        QVERIFY(asked.wait(10000));
        // Nobody answers: the worker is let go, stops, and is joined.
        run.reset();
        // Stored order: z.txt before the question, pic.bmp after it.
        QCOMPARE(Contents(dest + "/z.txt"), QByteArray(3000, 'z'));
        QCOMPARE(Contents(dest + "/$default.cfg"), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(dest + "/pic.bmp"));
    }

    // The first two progress numbers show as "178 of 1500 files, ". wholeTextShown requires the
    // counts label to be at least as wide as its text, to end before the Cancel button, and
    // requires Cancel and the panel to sit inside their parents. With the last argument true, the
    // check passes at once, without waiting, so the layout has already been done by the call.
    void progressTextIsWhollyReadableBesideTheBar() {
        TfrmMain& w = F->NewWindow();
        F->ShowWindow();
        TExtractProgressPanel* panel = w.ExtractProgressPanel();
        const TExtractProgress progress{178, 1500, 11670000, 98300000};
        QLabel* counts = panel->CountsLabel();
        // Inside a drag's data request no event loop runs: painting now
        // must lay the panel out first.
        panel->Start();
        w.ShowExtractProgress("Extracting x", progress, true);
        QCOMPARE(counts->text(), ProgressText(progress));
        QVERIFY(counts->text().startsWith("178 of 1500 files, "));
        QVERIFY(!counts->wordWrap());
        // Wide enough, and not running under the Cancel button or past the panel.
        const auto wholeTextShown = [panel, counts] {
            const int needed = counts->fontMetrics().horizontalAdvance(counts->text());
            return counts->isVisible() && counts->width() >= needed &&
                   counts->geometry().right() < panel->CancelButton()->geometry().left() &&
                   panel->CancelButton()->geometry().right() < panel->width() &&
                   panel->geometry().right() < panel->parentWidget()->width();
        };
        QVERIFY(wholeTextShown());
        // The bar shows the same per-mille value that ProgressPerMille computes from the progress
        // numbers.
        QCOMPARE(panel->Bar()->value(), ProgressPerMille(progress));
        panel->Finish();

        // A run on the worker thread: laid out by the window's own loop.
        const TExtractProgress larger{1780, 15000, 116700000, 983000000};
        // With false the layout comes from the window's event loop, so QTRY gives that loop time
        // to run.
        panel->Start();
        w.ShowExtractProgress("Extracting y", larger, false);
        QTRY_VERIFY(wholeTextShown());
        panel->Finish();
    }

    // In a narrow window the status bar's texts end in "…" where they do not
    // fit, never cut mid-letter, and the Cancel button stays inside.
    void statusTextsElideInANarrowWindow() {
        // At each width, once the resize has taken effect and Cancel fits inside the panel again,
        // both eliding labels are checked. Each either shows its whole text or ends in U+2026 with
        // more than the ellipsis alone, and what is shown never measures wider than the label's
        // contents rect.
        TfrmMain& w = F->NewWindow();
        F->ShowWindow();
        TExtractProgressPanel* panel = w.ExtractProgressPanel();
        panel->Start();
        const TExtractProgress progress{1780, 15000, 116700000, 983000000};
        w.ShowExtractProgress("Extracting art\\maps\\very long folder name\\grass.raw", progress, true);
        for (const int width : {900, 520, 380}) {
            w.resize(width, w.height());
            QTRY_COMPARE(w.width(), width);
            QTRY_VERIFY(panel->CancelButton()->geometry().right() < panel->width());
            const auto labels = w.statusBar()->findChildren<TElidingLabel*>();
            QCOMPARE(labels.size(), 2);
            for (const TElidingLabel* label : labels) {
                const QString shown = label->ShownText();
                QVERIFY2(shown == label->text() || (shown.endsWith(QChar(0x2026)) && shown.size() > 1),
                         qPrintable(QString("%1 at %2").arg(shown).arg(width)));
                QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
            }
        }
        panel->Finish();
    }

    void overwriteDialogTexts() {
        TOverwriteQuestion question;
        question.ExistingPath = "/some/where/deep/name.txt";
        question.ExistingSize = 5000000000ULL;  // past 4 GiB: shown whole
        question.EntrySize = 4294967295u;
        question.EntryFileTime = 0;  // before 1980: no stored time to show
        TfrmOverwriteDlg dialog;
        dialog.SetQuestion(question);
        QCOMPARE(dialog.windowTitle(), QString("Overwrite existing file?"));
        QCOMPARE(dialog.lblCaption->text(), QString("name.txt already exists."));
        QCOMPARE(dialog.lblText1->text(), QString("Do you want to replace the existing file:"));
        QCOMPARE(dialog.lblText2->text(), QString("with this one?"));
        QCOMPARE(dialog.lblEntry1->text(), QString("5000000000\n???"));
        QCOMPARE(dialog.lblEntry2->text(), QString("4294967295\n"));

        // The date is built with the system locale's short format, so the check holds in any
        // locale. The label must begin with the size, a newline, that date and a space.
        const QLocale locale = QLocale::system();
        question.ExistingTime = QDateTime(QDate(2024, 3, 9), QTime(0, 0, 0));
        dialog.SetQuestion(question);
        const QString date = locale.toString(QDate(2024, 3, 9), locale.dateFormat(QLocale::ShortFormat));
        // Midnight still shows its time: the file's time is always both parts.
        QVERIFY2(dialog.lblEntry1->text().startsWith("5000000000\n" + date + ' '),
                 qPrintable(dialog.lblEntry1->text()));
        QVERIFY(dialog.lblEntry1->text().contains("00"));
    }

    // Buttons are checked left to right: each one's text, the value exec returns when it is
    // clicked, and an x position strictly greater than the button before it. The zero-delay timer
    // fires the click once exec's loop is running.
    void overwriteButtonsInOrderWithTheirAnswers() {
        TfrmOverwriteDlg dialog;
        const QList<QPair<QPushButton*, int>> expected = {{dialog.btnYes, 6},
                                                          {dialog.btnNo, 7},
                                                          {dialog.btnYesToAll, 10},
                                                          {dialog.btnNoToAll, 9},
                                                          {dialog.btnOnlyOlder, 5}};
        const QStringList texts = {"&Yes", "&No", "Yes to &All", "No &to All", "&Only Older"};
        int left = -1;
        for (int i = 0; i < expected.size(); ++i) {
            QPushButton* button = expected[i].first;
            QCOMPARE(button->text(), texts[i]);
            QTimer::singleShot(0, button, &QPushButton::click);
            QCOMPARE(dialog.exec(), expected[i].second);
            QVERIFY(button->x() > left);
            left = button->x();
        }
        // Closed by the title bar: the engine takes it as No.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        QCOMPARE(ToOverwriteAnswer(dialog.exec()), oaNo);
    }

private:
    std::unique_ptr<TUiFixture> F;
};

// Hands the runner a new test object, which the caller then owns.
QObject* NewExtractTest() { return new TestExtract; }

#include "ExtractTest.moc"
