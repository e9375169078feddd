// The file list's commands: listing a directory, activation, going up,
// header clicks, the folder of a result, and the dialogs of an entry or of
// the archives: archive info, properties, options and Save PLC.
#include "ui/main/MainWindow.h"

#include "app/extract/ExtractEngine.h"
#include "app/formats/NameDecoding.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/dialogs/FormOptions.h"
#include "ui/dialogs/FormProperties.h"
#include "ui/dialogs/FormSavePLC.h"
#include "ui/dialogs/FormVornProperties.h"
#include "ui/filelist/FileListModel.h"
#include "ui/find/FindBar.h"
#include "ui/main/UiScopes.h"
#include "viewers/BuiltinViewers.h"
#include "viewers/ViewDispatch.h"

#include <QAbstractItemView>
#include <QTreeView>

#include <stdexcept>

void TfrmMain::FillFileList(uint32_t folder) {
    TWaitCursor wait;
    FList->Model()->ClearListing();
    if (!FSession->Current()) return;
    FList->Model()->SetListing(FSession->Current(), FSession->ListFolder(folder, RegistryTypes()));
}

void TfrmMain::ActivateSelection() {
    if (!FSession->Current() || FList->SelectedRowCountUpTo(2) != 1) return;
    const TVornChildItem& row = FList->Model()->Row(SelectedRows().first());
    if (IsFolderForActivation(row) && ShowsResults())
        ListFolderOf(row.Offset, 0);  // a found folder: enter it and leave Find
    else if (IsFolderForActivation(row))
        SelectFolder(row.Offset, FCurrentRootNode);
    else
        ViewEntry(row.Offset);
}

void TfrmMain::ViewEntry(uint32_t offset) {
    try {
        OpenEntryViewer(*FSession->Current(), offset);
    } catch (const std::exception& error) {
        // The error box names the entry by its path in the archive.
        const QString text = ArchivePathOf(*FSession->Current(), offset) + QStringLiteral(": ") +
                             DecodeArchiveText(error.what());
        throw std::runtime_error(text.toStdString());
    }
}

void TfrmMain::GoToParentFolder() {
    if (!FSession->Current()) return;
    const uint32_t parent = FSession->Current()->GetParentOffset(FSession->CurrentFolder());
    if (parent != 0) SelectFolder(parent, FCurrentRootNode);
}

void TfrmMain::ColumnClick(int column) {
    if (ShowsResults()) {
        if (!ResultsSortable(column)) return;
        FSession->ResultsHeaderClicked(column);
        FList->Model()->SortResults(column, FSession->ResultsOrder().Descending);
        return;
    }
    if (!FSession->HeaderClicked(column)) return;
    FillFileList(FSession->CurrentFolder());
}

void TfrmMain::ListFolderOf(uint32_t folder, uint32_t entry) {
    FFind->DropFind();
    const QModelIndex node = FFolderModel->FindOffset(FCurrentRootNode, folder);
    if (!node.isValid()) return;
    if (trvFolders->currentIndex() == node)
        trvFoldersChange();  // the tree already shows it: list it again
    else
        SelectFolder(folder, FCurrentRootNode);
    FList->SelectEntry(entry);
    ListView()->setFocus();
}

void TfrmMain::OpenContainingFolder() {
    if (!ShowsResults() || FList->SelectedRowCountUpTo(2) != 1) return;
    const int row = SelectedRows().first();
    ListFolderOf(FList->Model()->FolderOf(row).Offset, FList->Model()->Row(row).Offset);
}

// Collection file: save the list of open archives (actSavePLC).
void TfrmMain::actSavePLCExecute() {
    QStringList paths;
    for (int i = 0; i < FSession->Archives().Count(); ++i) paths << FSession->Archives().PathAt(i);
    FSavePLCDialog->Execute(paths);
}

// Archive info dialog of the current archive ("Vorn Info").
void TfrmMain::actVornInfoExecute() {
    if (!FSession->Current()) return;
    TfrmVornProperties form(*FSession->Current(), this);
    form.Execute();
}

// File properties dialog of the selected row (pop-up "Properties").
void TfrmMain::popmniPropertiesClick() {
    if (!FSession->Current() || FList->SelectedRowCountUpTo(2) != 1) return;
    FPropertiesDialog->Execute(*FSession->Current(), FList->Model()->Row(SelectedRows().first()).Offset);
}

// Options dialog: write the "Folders" keys, then show the dialog ("Options").
void TfrmMain::mniPreferencesClick() { FOptionsDialog->Execute(); }
