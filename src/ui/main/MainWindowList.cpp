// The file list: listing a directory, activation, going up, selection
// commands, view styles and header clicks.
#include "ui/main/MainWindow.h"

#include "app/formats/NameDecoding.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "viewers/BuiltinViewers.h"
#include "viewers/ViewDispatch.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStackedWidget>

namespace {
// Shows the wait cursor until the scope ends, whatever happens.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};
}  // namespace

const TFileTypeLookup& TfrmMain::RegistryTypes() {
    static const TFileTypeLookup types{GetFileTypeDescription, GetFileIconIndex};
    return types;
}

void TfrmMain::FillFileList(uint32_t folder) {
    TWaitCursor wait;
    FFileModel->ClearListing();
    if (!FSession->Current()) return;
    FFileModel->SetListing(FSession->Current(), FSession->ListFolder(folder, RegistryTypes()));
}

int TfrmMain::SelectedRowCountUpTo(int limit) const {
    // Counts selected rows without listing them all (a large selection is cheap).
    int count = 0;
    int lastRow = -1;
    for (const QItemSelectionRange& range : lsvDetails->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom() && count < limit; ++row)
            if (row != lastRow) {
                ++count;
                lastRow = row;
            }
        if (count >= limit) break;
    }
    return count;
}

QList<int> TfrmMain::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : lsvDetails->selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmMain::ActivateSelection() {
    if (!FSession->Current() || SelectedRowCountUpTo(2) != 1) return;
    const TVornChildItem& row = FFileModel->Row(SelectedRows().first());
    if (IsFolderForActivation(row) && ShowsResults())
        ListFolderOf(row.Offset, 0);  // a found folder: enter it and leave Find
    else if (IsFolderForActivation(row))
        SelectFolder(row.Offset, FCurrentRootNode);
    else
        ViewEntry(row.Offset);
}

void TfrmMain::ViewEntry(uint32_t offset) {
    TDataBuffer data;
    FSession->Current()->ReadFileData(offset, data);  // errors reach the error box
    try {
        ViewFile(FSession->Current()->GetName(offset), data);
    } catch (...) {
        // A failing viewer shows nothing; `data` is released here.
    }
}

void TfrmMain::GoToParentFolder() {
    if (!FSession->Current()) return;
    const uint32_t parent = FSession->Current()->GetParentOffset(FSession->CurrentFolder());
    if (parent != 0) SelectFolder(parent, FCurrentRootNode);
}

void TfrmMain::SelectAll() {
    QAbstractItemView* view = ListView();
    if (view->hasFocus()) view->selectAll();
}

void TfrmMain::InvertSelection() {
    QAbstractItemView* view = ListView();
    const int rows = FFileModel->rowCount();
    if (!view->hasFocus() || rows == 0) return;
    const QItemSelection all(FFileModel->index(0, 0), FFileModel->index(rows - 1, FileColumnCount - 1));
    view->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void TfrmMain::SetViewStyle(int style) {
    if (style < vsBigIcons || style > vsDetails) return;
    const bool hadFocus = ListView()->hasFocus();
    FViewStyle = style;
    if (style != vsDetails) {
        const auto iconStyle = style == vsBigIcons ? TFileIconView::BigIcons
                               : style == vsList   ? TFileIconView::List
                                                   : TFileIconView::SmallIcons;
        lsvIcons->SetStyle(iconStyle, DesignScale(fontMetrics()));
    }
    lsvMain->setCurrentWidget(ListView());
    if (hadFocus) ListView()->setFocus();
}

void TfrmMain::CycleViewStyle() { SetViewStyle((FViewStyle + 1) % 4); }

void TfrmMain::ColumnClick(int column) {
    if (ShowsResults()) {
        if (!ResultsSortable(column)) return;
        FResultsDescending = column == FResultsSortColumn && !FResultsDescending;
        FResultsSortColumn = column;
        FFileModel->SortResults(column, FResultsDescending);
        return;
    }
    const QString caption = FFileModel->headerData(column, Qt::Horizontal).toString();
    if (!FSession->HeaderClicked(caption)) return;
    FillFileList(FSession->CurrentFolder());
}
