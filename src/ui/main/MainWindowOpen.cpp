// Opening archives, the folder tree, closing and dropped files.
#include "ui/main/MainWindow.h"

#include "app/browse/FolderTree.h"
#include "app/browse/OpenDialogFilter.h"
#include "app/settings/ProgramNames.h"
#include "ui/main/CommandGuard.h"
#include "ui/main/ErrorBox.h"
#include "ui/main/UiScopes.h"
#include "ui/mount/MountControl.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileListPane.h"
#include "ui/pictures/Thumbnails.h"
#include "ui/find/FindBar.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/browse/PathLabel.h"
#include "ui/extract/DragOut.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTreeView>
#include <QUrl>

void TfrmMain::mniOpenVornClick() {
    QFileDialog dialog(this, "Open");
    dialog.setObjectName("dlgOpen");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(ToDialogFilters(FOpenFilter));
    dialog.setDirectory(FFolderOptions.GetOpenFolder());
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList paths = dialog.selectedFiles();
    OpenFiles(paths);
    if (!paths.isEmpty()) FFolderOptions.RememberOpenFolder(QFileInfo(paths.first()).absolutePath() + '/');
}

void TfrmMain::OpenFiles(const QStringList& paths) {
    // The first failure ends the run; the error reaches the error box.
    for (const QString& path : paths) OpenFile(path);
}

void TfrmMain::OpenFile(const QString& path) {
    // The session runs the routine (collections, archives open already, the
    // history); the window shows what it opens or names again.
    FSession->OpenFile(path, *this);
}

void TfrmMain::ArchiveOpened(TVornFile&) {
    FCurrentRootNode = QPersistentModelIndex();
    try {
        TUpdatesSuspended frozen(trvFolders);
        AddArchiveNode();
    } catch (...) {
        CloseCurrentArchive();  // the tree and list go back to the archives still open
        throw;
    }
}

void TfrmMain::ArchiveNamedAgain(TVornFile& vorn) {
    const QModelIndex node = FFolderModel->index(FFolderModel->TopLevelRowOf(&vorn), 0);
    SetCurrentArchive(node);
    trvFolders->setCurrentIndex(node);
}

bool TfrmMain::FindOpenArchive(const QString& path, bool select) {
    const int index = FSession->Archives().Find(path);
    if (index < 0) return false;
    if (select) ArchiveNamedAgain(FSession->Archives().At(index));
    return true;
}

void TfrmMain::AddArchiveNode() {
    // The whole tree is built first, so a damaged index fails before any node shows.
    std::vector<TFolderNode> nodes = BuildFolderNodes(*FSession->Current());
    const QModelIndex node = FFolderModel->InsertArchive(
        FSession->Current(), QFileInfo(FSession->CurrentPath()).fileName(), std::move(nodes));
    trvFolders->setCurrentIndex(node);
    FCurrentRootNode = node;
}

void TfrmMain::SetCurrentArchive(const QModelIndex& rootNode) {
    const TVornFile* vorn = FFolderModel->ArchiveOf(rootNode);
    const int index = FSession->Archives().IndexOf(vorn);
    if (index < 0) return;
    FSession->SetCurrent(&FSession->Archives().At(index));
    FCurrentRootNode = rootNode;
    setWindowTitle(QString(CaptionName) + " - [" + FSession->CurrentPath() + "]");
    UpdateActions();
}

void TfrmMain::trvFoldersChange() {
    if (FTreeChangesIgnored) return;
    FFind->DropFind();  // another folder chosen: Find's results go
    const QModelIndexList selected = trvFolders->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    const QModelIndex node = selected.first();
    SetCurrentArchive(FFolderModel->TopLevelOf(node));
    const uint32_t folder = FFolderModel->Offset(node);
    {
        TUpdatesSuspended frozen(FList);
        FillFileList(folder);
    }
    if (FSession->Current()->GetChildCount(FSession->Current()->GetRootOffset()) >= 1) {
        lblVornPath->setText(FolderPathLabel(*FSession->Current(), FSession->CurrentPath(), folder));
        // Row 0 gets the focus mark but is not selected.
        FList->MarkFirstRow();
    }
}

void TfrmMain::SelectFolder(uint32_t offset, const QModelIndex& startNode) {
    const QModelIndex node = FFolderModel->FindOffset(startNode, offset);
    if (!node.isValid()) return;
    trvFolders->expand(node.parent().isValid() ? node.parent() : node);
    trvFolders->setCurrentIndex(node);
}

void TfrmMain::CloseCurrentArchive() {
    if (!FSession->Current()) return;
    FFind->DropFind();  // no search may read the reader being closed
    TVornFile* closing = FSession->Current();
    {
        // Removing the node may move the tree's selection; nothing is listed
        // until the close is complete.
        const QScopedValueRollback<bool> quiet(FTreeChangesIgnored, true);
        trvFolders->selectionModel()->clearSelection();
        // The list shows rows of the closing archive: drop them before it goes.
        FList->Model()->ClearListing();
        FFolderModel->RemoveArchive(closing);
    }
    FList->Thumbnails().ForgetArchive(closing);  // no worker reads it past here
    trvFolders->selectionModel()->clearSelection();
    FCurrentRootNode = QPersistentModelIndex();
    FMount->ArchiveClosed(QString::fromStdString(closing->FileName()));
    FSession->Close(closing);
    if (FSession->Archives().Count() > 0) {
        SetCurrentArchive(FFolderModel->index(0, 0));
        SelectFolder(FSession->Current()->GetRootOffset(), FCurrentRootNode);
    } else {
        ShowNoArchive();
    }
    UpdateActions();
}

void TfrmMain::CloseAllArchives() {
    if (FSession->Archives().Count() == 0) return;
    FFind->DropFind();
    trvFolders->selectionModel()->clearSelection();
    FSession->SetCurrent(nullptr);
    FCurrentRootNode = QPersistentModelIndex();
    FList->Model()->ClearListing();
    FFolderModel->Clear();
    FMount->AllArchivesClosed();
    for (int index = 0; index < FSession->Archives().Count(); ++index)
        FList->Thumbnails().ForgetArchive(&FSession->Archives().At(index));
    FSession->CloseAll();
    ShowNoArchive();
    UpdateActions();
}

void TfrmMain::ShowNoArchive() {
    FList->Model()->ClearListing();
    FFolderModel->Clear();
    setWindowTitle(ApplicationTitle);
    lblVornPath->setText("(No vorn open)");
}

void TfrmMain::DropFiles(const QStringList& paths) {
    // The last dropped file is opened first, so the first ends up on top.
    for (int i = paths.size() - 1; i >= 0; --i) {
        if (!QFileInfo(paths[i]).isFile()) continue;
        try {
            OpenFile(paths[i]);
        } catch (const std::exception& error) {
            ShowOpenFailedBox(paths[i], ExceptionText(error));
        }
    }
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Rows dragged out of this program are no archives to open.
    if (event->mimeData()->hasUrls() && !IsDragOutData(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    if (IsDragOutData(event->mimeData())) return;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // Opened once the drop has been delivered: the source is not kept
    // waiting, and no box opens inside the drop.
    QMetaObject::invokeMethod(
        this, [this, paths] { RunCommand([&] { DropFiles(paths); }); }, Qt::QueuedConnection);
}
