// Opening archives, the folder tree, closing and dropped files; start-up
// and shut-down.
#include "ui/browse/Browser.h"

#include "app/browse/FolderTree.h"
#include "app/browse/History.h"
#include "app/browse/OpenDialogFilter.h"
#include "app/extract/ExtractNames.h"
#include "app/settings/GenFunctions.h"
#include "app/settings/ProgramNames.h"
#include "app/settings/SettingsFile.h"
#include "ui/browse/BrowsePanes.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/browse/PathLabel.h"
#include "ui/shared/CommandGuard.h"
#include "ui/shared/DragFolder.h"
#include "ui/shared/ErrorBox.h"
#include "ui/shared/UiScopes.h"
#include "viewers/ImageFormatForm.h"
#include "viewers/ViewDispatch.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTreeView>

// Parented to the window, so it is destroyed with it. The pane's model and tree are kept as
// references, so the pane must outlive this object.
TBrowser::TBrowser(TBrowseSession& session, THistory& history, TFolderPane& folders, TPathLabel& pathLabel,
                   IBrowsedList& list, QWidget& window)
    : QObject(&window),
      FSession(session),
      FHistory(history),
      FFolders(folders),
      FFolderModel(*folders.Model()),
      trvFolders(*folders.Tree()),
      lblVornPath(pathLabel),
      FList(list),
      FWindow(window) {
    CreateCommands();
    FHistory.IfExistsPlaceFirst = true;
    connect(&FHistory, &THistory::changed, this, &TBrowser::FileHistoryChange);
    // Called once by hand: the connection covers later changes only, and without this call the
    // Reopen menu would stay empty until the first one.
    FileHistoryChange();
}

// The settings file name is settled first, since the history and the folder options are read from
// it. The save-folder lambda reads the options each time it runs. Command-line files are opened
// last, after the plug-ins load and the temp folder is known.
void TBrowser::FormCreate(const TBrowserStart& start) {
    FWindow.setWindowTitle(CaptionName);
    FSettingsFileName = start.SettingsFileName.isEmpty() ? SettingsFilePath() : start.SettingsFileName;
    lblVornPath.setText("(No vorn open)");
    FOpenFilter = QString::fromLatin1(OpenDialogFilter);
    FHistory.SetMaxItems(8);
    FHistory.LoadFromFile(FSettingsFileName, "history");
    {
        // Until the options dialog exists, its "Folders" keys are read here.
        const TSettingsFile settings(FSettingsFileName);
        FFolderOptions.Load(settings, GetAppFolder());
    }
    // Save Picture As proposes where the Extract dialog would start.
    TForm1::SetSaveFolderSource([this] {
        return ProposedExtractFolder(FFolderOptions.GetExtractFolder(), GetAppFolder(), QDir::homePath());
    });
    LoadPlugins(start.PluginFolder.isEmpty() ? GetAppFolder() + "plugins/" : start.PluginFolder);
    FWindow.setAcceptDrops(true);
    FTempFolder = GetTempFolder();
    // Drag folders of runs that died are removed; those of running ones stay.
    RemoveStaleDragFolders(FTempFolder);
    // Arguments that are not existing files are skipped without a message.
    for (const QString& argument : start.Arguments)
        if (QFileInfo(argument).isFile()) OpenFile(ExpandLongPath(argument));
}

// While an extraction runs, returns false with nothing touched. Otherwise the list is cleared
// before the archives close, so no row refers to a closed archive. A failed settings write is
// reported, but true is still returned.
bool TBrowser::FormClose() {
    if (FSession.Extracting()) return false;
    FList.ClearListing();
    CloseAllArchives();
    try {
        FHistory.SaveToFile(FSettingsFileName, "history");
        TSettingsFile settings(FSettingsFileName);
        FFolderOptions.Save(settings);
    } catch (const std::exception& error) {
        // The archives are closed already: report the failed write and let
        // the window finish closing rather than leave it half shut down.
        ShowErrorBox(ExceptionText(error));
    }
    return true;
}

void TBrowser::mniOpenVornClick() {
    QFileDialog dialog(&FWindow, "Open");
    dialog.setObjectName("dlgOpen");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(ToDialogFilters(FOpenFilter));
    dialog.setDirectory(FFolderOptions.GetOpenFolder());
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList paths = dialog.selectedFiles();
    OpenFiles(paths);
    // Reached only if every file opened; a throw from OpenFiles skips remembering the folder. The
    // folder remembered is that of the first selected file.
    if (!paths.isEmpty()) FFolderOptions.RememberOpenFolder(QFileInfo(paths.first()).absolutePath() + '/');
}

void TBrowser::OpenFiles(const QStringList& paths) {
    // The first failure ends the run; the error reaches the error box.
    for (const QString& path : paths) OpenFile(path);
}

void TBrowser::OpenFile(const QString& path) {
    // The session runs the routine (collections, archives open already, the
    // history) and undoes a failed opening; this shows what it opens or names again.
    FSession.OpenFile(path, *this);
}

void TBrowser::ArchiveOpened(TVornFile&) {
    FCurrentRootNode = QPersistentModelIndex();
    TUpdatesSuspended frozen(&trvFolders);
    AddArchiveNode();
}

void TBrowser::ArchiveNamedAgain(TVornFile& vorn) {
    // The archive's top-level node becomes current both for the session and in the tree.
    const QModelIndex node = FFolderModel.index(FFolderModel.TopLevelRowOf(&vorn), 0);
    SetCurrentArchive(node);
    trvFolders.setCurrentIndex(node);
}

// Tells whether `path` is open already, and makes it current only when `select` is set.
bool TBrowser::FindOpenArchive(const QString& path, bool select) {
    const int index = FSession.Archives().Find(path);
    if (index < 0) return false;
    if (select) ArchiveNamedAgain(FSession.Archives().At(index));
    return true;
}

void TBrowser::AddArchiveNode() {
    // The whole tree is built first, so a damaged index fails before any node shows.
    std::vector<TFolderNode> nodes = BuildFolderNodes(*FSession.Current());
    const QModelIndex node = FFolderModel.InsertArchive(
        FSession.Current(), QFileInfo(FSession.CurrentPath()).fileName(), std::move(nodes));
    trvFolders.setCurrentIndex(node);
    FCurrentRootNode = node;
}

void TBrowser::SetCurrentArchive(const QModelIndex& rootNode) {
    // For a node whose archive is not among the session's open archives, nothing changes and
    // currentChanged is not emitted.
    const TVornFile* vorn = FFolderModel.ArchiveOf(rootNode);
    const int index = FSession.Archives().IndexOf(vorn);
    if (index < 0) return;
    FSession.SetCurrent(&FSession.Archives().At(index));
    FCurrentRootNode = rootNode;
    FWindow.setWindowTitle(QString(CaptionName) + " - [" + FSession.CurrentPath() + "]");
    emit currentChanged();
}

void TBrowser::trvFoldersChange() {
    // FTreeChangesIgnored is set while nodes are removed, since removals move the selection.
    if (FTreeChangesIgnored) return;
    if (FFind) FFind->DropFind();  // another folder chosen: Find's results go
    const QModelIndexList selected = trvFolders.selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    const QModelIndex node = selected.first();
    // Layered nodes take their own path; for an archive node, any layered state is cleared before
    // the archive becomes current.
    if (const TLayeredKey view = FFolderModel.LayeredOf(node)) {
        ShowLayeredFolder(view, node);
        return;
    }
    FLayeredCurrent = nullptr;
    FSession.SetLayeredCurrent(false);
    SetCurrentArchive(FFolderModel.TopLevelOf(node));
    const uint32_t folder = FFolderModel.Offset(node);
    {
        TUpdatesSuspended frozen(FList.ListWidget());
        FillFileList(folder);
    }
    // The path label and the focus mark are set only when the archive's root has at least one
    // child; otherwise the label keeps its previous text.
    if (FSession.Current()->GetChildCount(FSession.Current()->GetRootOffset()) >= 1) {
        lblVornPath.setText(FolderPathLabel(*FSession.Current(), FSession.CurrentPath(), folder));
        // Row 0 gets the focus mark but is not selected.
        FList.MarkFirstRow();
    }
}

void TBrowser::AddLayeredNode(TLayeredKey view, const QString& caption, const QString& folderPath,
                              std::vector<TFolderNode> nodes) {
    QModelIndex node;
    {
        TUpdatesSuspended frozen(&trvFolders);
        node = FFolderModel.InsertLayered(view, caption, folderPath, std::move(nodes));
    }
    trvFolders.setCurrentIndex(node);
}

void TBrowser::ShowLayeredFolder(TLayeredKey view, const QModelIndex& node) {
    // While a layered view is shown, the session has no current archive; the title takes the root
    // node's tooltip text.
    FSession.SetCurrent(nullptr);
    FSession.SetLayeredCurrent(true);
    FLayeredCurrent = view;
    FLayeredFolder = FFolderModel.Offset(node);
    FCurrentRootNode = FFolderModel.TopLevelOf(node);
    FWindow.setWindowTitle(QString(CaptionName) + " - [" +
                           FFolderModel.data(FCurrentRootNode, Qt::ToolTipRole).toString() + "]");
    {
        TUpdatesSuspended frozen(FList.ListWidget());
        ListLayeredFolder();
    }
    lblVornPath.setText(FLayeredNodes ? FLayeredNodes->PathLabel(view, FLayeredFolder) : QString());
    FList.MarkFirstRow();
    emit currentChanged();
}

void TBrowser::ListLayeredFolder() {
    // Does nothing when no layered view is current or no ILayeredNodes has been set.
    if (!FLayeredCurrent || !FLayeredNodes) return;
    FList.SetLayeredListing(FLayeredNodes->ListFolder(FLayeredCurrent, FLayeredFolder, FSession.SortOrder()));
}

void TBrowser::SetNodePopup(QMenu* popup) {
    trvFolders.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&trvFolders, &QWidget::customContextMenuRequested, this, Guarded([this, popup](const QPoint& at) {
                const QModelIndex node = trvFolders.indexAt(at);
                // Only top-level nodes, archives and layered nodes, get the pop-up. The node is
                // made current first, so the menu's commands act on the clicked node.
                if (!node.isValid() || node.parent().isValid()) return;
                trvFolders.setCurrentIndex(node);
                popup->popup(trvFolders.viewport()->mapToGlobal(at));
            }));
}

QString TBrowser::CurrentLayeredFolder() const {
    return FLayeredCurrent && FLayeredNodes ? FLayeredNodes->FolderPath(FLayeredCurrent) : QString();
}

// The node leaves the tree under the quiet flag, with the list cleared first. The view's archives
// are dropped from the list before CloseView, and layeredClosing goes out while the view is still
// open. If the view was current, ArchivesClosed picks what to show next.
void TBrowser::CloseLayered(TLayeredKey view) {
    if (!view || !FLayeredNodes) return;
    {
        const QScopedValueRollback<bool> quiet(FTreeChangesIgnored, true);
        trvFolders.selectionModel()->clearSelection();
        FList.ClearListing();
        FFolderModel.RemoveLayered(view);
    }
    for (const TVornFile* archive : FLayeredNodes->Archives(view)) FList.ForgetArchive(archive);
    emit layeredClosing(FLayeredNodes->FolderPath(view));
    FLayeredNodes->CloseView(view);
    const bool wasCurrent = FLayeredCurrent == view;
    if (wasCurrent) {
        FLayeredCurrent = nullptr;
        FSession.SetLayeredCurrent(false);
        FCurrentRootNode = QPersistentModelIndex();
        ArchivesClosed();
    }
    emit currentChanged();
}

void TBrowser::SelectFolder(uint32_t offset, const QModelIndex& startNode) {
    const QModelIndex node = FFolderModel.FindOffset(startNode, offset);
    if (!node.isValid()) return;
    // Expands the parent so the node is visible; a top-level node expands itself.
    trvFolders.expand(node.parent().isValid() ? node.parent() : node);
    trvFolders.setCurrentIndex(node);
}

void TBrowser::CloseCurrentArchive() {
    // A current layered view takes precedence over the session's current archive.
    if (FLayeredCurrent)
        CloseLayered(FLayeredCurrent);
    else if (FSession.Current())
        FSession.Close(FSession.Current());
}

void TBrowser::CloseAllArchives() {
    // Every layered view is closed first, then every archive of the session.
    for (const TLayeredKey view : FFolderModel.LayeredViews()) CloseLayered(view);
    FSession.CloseAll();
}

void TBrowser::ArchiveClosing(const TVornFile& vorn, const QString&) {
    {
        // Removing the node may move the tree's selection; nothing is listed
        // until the close is complete.
        const QScopedValueRollback<bool> quiet(FTreeChangesIgnored, true);
        trvFolders.selectionModel()->clearSelection();
        // The list shows rows of the closing archive: drop them before it goes.
        FList.ClearListing();
        FFolderModel.RemoveArchive(&vorn);
    }
    FList.ForgetArchive(&vorn);  // no thumbnail worker reads it past here
    trvFolders.selectionModel()->clearSelection();
    FCurrentRootNode = QPersistentModelIndex();
}

// Runs under the quiet flag as in ArchiveClosing, so removing the nodes lists nothing.
void TBrowser::AllArchivesClosing(const TOpenArchives& archives) {
    {
        const QScopedValueRollback<bool> quiet(FTreeChangesIgnored, true);
        trvFolders.selectionModel()->clearSelection();
        FCurrentRootNode = QPersistentModelIndex();
        FList.ClearListing();
        // Layered nodes stay: only the archives go.
        for (int index = 0; index < archives.Count(); ++index) FFolderModel.RemoveArchive(&archives.At(index));
    }
    for (int index = 0; index < archives.Count(); ++index) FList.ForgetArchive(&archives.At(index));
}

void TBrowser::ArchivesClosed() {
    // A layered node at row 0 is selected in the tree. Otherwise the first archive becomes current
    // with its root folder selected. Failing both, the window shows no archive.
    if (FFolderModel.rowCount() > 0 && FFolderModel.LayeredOf(FFolderModel.index(0, 0))) {
        trvFolders.setCurrentIndex(FFolderModel.index(0, 0));
    } else if (FSession.Archives().Count() > 0) {
        SetCurrentArchive(FFolderModel.index(0, 0));
        SelectFolder(FSession.Current()->GetRootOffset(), FCurrentRootNode);
    } else {
        ShowNoArchive();
    }
    emit currentChanged();
}

void TBrowser::ShowNoArchive() {
    FList.ClearListing();
    // The tree is cleared only when no layered node remains.
    if (FFolderModel.LayeredViews().empty()) FFolderModel.Clear();
    FWindow.setWindowTitle(ApplicationTitle);
    lblVornPath.setText("(No vorn open)");
}

void TBrowser::DropFiles(const QStringList& paths) {
    // The last dropped file is opened first, so the first ends up on top.
    for (int i = paths.size() - 1; i >= 0; --i) {
        if (!QFileInfo(paths[i]).isFile()) continue;
        try {
            OpenFile(paths[i]);
        } catch (const std::exception& error) {
            // Each failed file gets its own box and the loop goes on, unlike OpenFiles, where the
            // first failure ends the run.
            ShowOpenFailedBox(paths[i], ExceptionText(error));
        }
    }
}
