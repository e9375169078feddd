/*
 * Gives each window test a scratch folder (FDir) with a settings file path and a plugins folder,
 * routes error boxes into Errors, and builds main windows pointed at that folder. Every window
 * gets two QAbstractItemModelTester objects that watch its folder and file models, so they must be
 * dropped before the window that owns those models. The free helpers build archive plans for
 * common cases and read back what the window shows or has selected.
 */
#include "UiTestSupport.h"

#include "app/formats/NameDecoding.h"
#include "ui/shared/ErrorBox.h"
#include "ui/filelist/FileListModel.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/dragout/DragOutControl.h"
#include "ui/main/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeView>

TUiFixture::TUiFixture() {
    SettingsFile = Path("settings/Pellory2.ini");
    QDir(FDir.path()).mkpath("plugins");
    // The handler captures this, so the destructor must clear it before the fixture goes away.
    SetErrorBoxHandler([this](const QString& text) { Errors << text; });
}

// Testers go first because they observe models owned by FWindow; the window follows, then the
// error-box handler is reset to empty.
TUiFixture::~TUiFixture() {
    FListTester.reset();
    FTreeTester.reset();
    FWindow.reset();
    SetErrorBoxHandler({});
}

QString TUiFixture::Path(const QString& name) const { return QDir(FDir.path()).filePath(name); }

// Creates the parent folders first; encodeName turns the path into the local 8-bit file-name
// encoding that BuildVorn's Save takes.
QString TUiFixture::Save(const QString& name, const TVornPlan& plan) const {
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    BuildVorn(plan).Save(QFile::encodeName(path).toStdString());
    return path;
}

QString TUiFixture::SaveText(const QString& name, const QByteArray& text) const {
    const QString path = Path(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// Replaces any earlier window, tearing down its testers before the window itself, in the same
// order as the destructor.
TfrmMain& TUiFixture::NewWindow(const QStringList& arguments) {
    FListTester.reset();
    FTreeTester.reset();
    FWindow.reset();
    TMainWindowOptions options;
    options.SettingsFileName = SettingsFile;
    options.Arguments = arguments;
    options.PluginFolder = Path("plugins/");
    FWindow = std::make_unique<TfrmMain>(options);
    // Drags extract unless a test hands them a mount.
    FWindow->DragOut().SetMountLookup(nullptr);
    // Both testers report model inconsistencies as Qt Test failures of the running test function.
    FTreeTester = std::make_unique<QAbstractItemModelTester>(
        FWindow->FolderModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    FListTester = std::make_unique<QAbstractItemModelTester>(
        FWindow->FileModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return *FWindow;
}

void TUiFixture::ShowWindow() {
    FWindow->show();
    FWindow->activateWindow();
    // QVERIFY returns from this void function on failure, so the calling test carries on unless it
    // checks QTest::currentTestFailed().
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
}

// Mixes upper and lower case names, a nested path, an empty directory, a zlib entry, an entry with
// flag 0x8000 and a name starting with '$'.
TVornPlan MixedArchive() {
    TVornPlan plan;
    plan.Root.AddDir("b");
    plan.Root.Add("A/sub/deep/inner.txt", "inner");
    plan.Root.Add("A/a1.txt", "one");
    plan.Root.AddFile("z.txt", std::string(3000, 'z')).Zlib(9);
    plan.Root.AddFile("B.TXT", "bb").WithFlags(0x8000);
    plan.Root.AddFile("$default.cfg", "cfg");
    plan.Root.AddFile("pic.bmp", std::string(10, 'p'));
    return plan;
}

// The same file name appears twice, once at the root and once inside "dir".
TVornPlan SimpleArchive(const std::string& fileName) {
    TVornPlan plan;
    plan.Root.Add("dir/" + fileName, "x");
    plan.Root.AddFile(fileName, "y");
    return plan;
}

TVornPlan EmptyRootArchive() { return TVornPlan(); }

// The child list of a/b points back at a, so walking the tree never reaches an end.
TVornPlan LoopArchive() {
    TVornPlan plan;
    plan.Root.Dir("a/b").ForceChildPaths = std::vector<std::string>{"a"};
    return plan;
}

QStringList ListedNames(const TfrmMain& window) {
    QStringList names;
    for (const auto& row : window.FileModel()->Rows()) names << DecodeArchiveText(row.Name);
    // Names come from the model's rows, but an empty list is returned whenever the model reports
    // no rows.
    if (window.FileModel()->rowCount() == 0) names.clear();
    return names;
}

QStringList TopLevelNodes(const TfrmMain& window) {
    QStringList texts;
    const auto* model = window.FolderModel();
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, 0).data().toString();
    return texts;
}

QString SelectedNode(const TfrmMain& window) {
    const QModelIndexList selected = window.FolderView()->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

void SelectRows(TfrmMain& window, const QList<int>& rows) {
    QItemSelectionModel* selection = window.ListView()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(window.FileModel()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Returns the text "<missing>" instead of the contents when the file cannot be opened.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
