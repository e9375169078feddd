/*
 * Adapts the file list pane to the interfaces that browsing, Find and the comparison are handed.
 * Most methods forward to the pane or its model, and a few combine two calls. MarkListing and
 * RestoreListing work as a pair: the mark keeps the selected rows and the current row by entry
 * offset rather than by row number, together with the scroll bar's value, so they can be found
 * again in a listing that is rebuilt later. ShowInsteadOfList and ShowListAgain swap the pane with
 * another widget in the pane's parent layout.
 */
#include "ui/filelist/ListPorts.h"

#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileListPane.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>

// Counting up to two is enough to tell exactly one selected row from none or several, without
// counting a large selection; any other count gives null.
const TVornChildItem* TFileListPorts::SingleSelectedRow() const {
    if (FPane.SelectedRowCountUpTo(2) != 1) return nullptr;
    return &FPane.Model()->Row(FPane.SelectedRows().first());
}

QWidget* TFileListPorts::ListWidget() const { return &FPane; }

void TFileListPorts::SetListing(const TVornFile* vorn, TRows rows) {
    FPane.Model()->SetListing(vorn, std::move(rows));
}

void TFileListPorts::ClearListing() { FPane.Model()->ClearListing(); }

void TFileListPorts::SetLayeredListing(std::shared_ptr<const ILayeredFolder> folder) {
    FPane.Model()->SetLayeredListing(std::move(folder));
    FPane.ShowLayeredColumns();
}

const ILayeredFolder* TFileListPorts::LayeredListing() const { return FPane.Model()->Layered(); }

void TFileListPorts::LayeredRowsAdded() { FPane.Model()->LayeredRowsAdded(); }

QList<int> TFileListPorts::SelectedRowNumbers() const { return FPane.SelectedRows(); }

int TFileListPorts::SelectedRowCountUpTo(int limit) const { return FPane.SelectedRowCountUpTo(limit); }

// This is the same test as SingleSelectedRow; -1 stands for no single selected row.
int TFileListPorts::SingleSelectedRowNumber() const {
    return FPane.SelectedRowCountUpTo(2) == 1 ? FPane.SelectedRows().first() : -1;
}

bool TFileListPorts::ShowsResults() const { return FPane.Model()->ShowsResults(); }

// This applies only while results are listed and exactly one row is selected; it gives the offset
// of that row's folder, and nullopt in every other case.
std::optional<uint32_t> TFileListPorts::SelectedResultFolder() const {
    if (!ShowsResults() || FPane.SelectedRowCountUpTo(2) != 1) return std::nullopt;
    return FPane.Model()->FolderOf(FPane.SelectedRows().first()).Offset;
}

// The leading :: calls the free function of the same name, not this member.
bool TFileListPorts::ResultsSortable(int column) const { return ::ResultsSortable(column); }

void TFileListPorts::SortResults(int column, bool descending) {
    FPane.Model()->SortResults(column, descending);
}

void TFileListPorts::MarkFirstRow() { FPane.MarkFirstRow(); }

bool TFileListPorts::SelectEntry(uint32_t entry) { return FPane.SelectEntry(entry); }

void TFileListPorts::FocusList() { FPane.View()->setFocus(); }

void TFileListPorts::ForgetArchive(const TVornFile* archive) { FPane.ForgetArchive(archive); }

void TFileListPorts::StartResults(const TVornFile* vorn, const TFileTypeLookup& types) {
    FPane.Model()->StartResults(vorn, types);
    FPane.ShowFolderColumn();
}

void TFileListPorts::AppendResults(const TFindBatch& batch) { FPane.Model()->AppendResults(batch); }

int TFileListPorts::RowCount() const { return FPane.Model()->rowCount(); }

// The offsets are sorted so that RestoreListing can look each row up with a binary search;
// HasCurrent records whether Current was set at all.
TListingMark TFileListPorts::MarkListing() const {
    TListingMark mark;
    const TFileListModel& model = *FPane.Model();
    for (int row : FPane.SelectedRows()) mark.Selected.push_back(model.Row(row).Offset);
    std::sort(mark.Selected.begin(), mark.Selected.end());
    const QModelIndex current = FPane.View()->selectionModel()->currentIndex();
    if (current.isValid()) {
        mark.Current = model.Row(current.row()).Offset;
        mark.HasCurrent = true;
    }
    mark.Scroll = FPane.View()->verticalScrollBar()->value();
    return mark;
}

void TFileListPorts::RestoreListing(const TListingMark& mark) {
    // One selection of runs of rows, selected at once: a large folder with
    // every row selected comes back without a change signal per row.
    const TFileListModel& model = *FPane.Model();
    QItemSelection selected;
    const int lastColumn = model.columnCount() - 1;
    int runStart = -1;
    // The loop runs one step past the last row, where inRun is false, so a run that reaches the
    // end is also closed. Example: with rows 2 to 4 of 5 selected, the run opens at row 2 and
    // closes at row 5 with the range 2..4.
    for (int row = 0; row <= model.rowCount(); ++row) {
        const bool inRun =
            row < model.rowCount() &&
            std::binary_search(mark.Selected.begin(), mark.Selected.end(), model.Row(row).Offset);
        if (inRun && runStart < 0) runStart = row;
        if (!inRun && runStart >= 0) {
            // Each run covers every column of its rows, from runStart to the row before this one.
            selected.select(model.index(runStart, 0), model.index(row - 1, lastColumn));
            runStart = -1;
        }
    }
    QItemSelectionModel* selection = FPane.View()->selectionModel();
    // Select adds to the view's selection rather than replacing it.
    selection->select(selected, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The current row is found by a linear scan; NoUpdate moves the focus mark without touching
    // the selection just made.
    if (mark.HasCurrent)
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.Row(row).Offset == mark.Current) {
                selection->setCurrentIndex(model.index(row, 0), QItemSelectionModel::NoUpdate);
                break;
            }
    FPane.View()->verticalScrollBar()->setValue(mark.Scroll);
}

bool TFileListPorts::ListHasFocus() const { return FPane.View()->hasFocus(); }

// Focus goes to the list, and row 0 becomes both the current row and the only selected row.
void TFileListPorts::FocusFirstRow() {
    FPane.View()->setFocus();
    FPane.View()->selectionModel()->setCurrentIndex(
        FPane.Model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TFileListPorts::ShowsFound() const {
    const ILayeredFolder* layered = LayeredListing();
    return ShowsResults() || (layered && layered->Found());
}

void TFileListPorts::ShowInsteadOfList(QWidget* differences) {
    auto* column = qobject_cast<QBoxLayout*>(FPane.parentWidget()->layout());
    // The widget is inserted only once, just after the pane and with stretch 1; later calls find
    // it already in the layout and only swap which widget is visible. Without a box layout nothing
    // is inserted.
    if (column && column->indexOf(differences) < 0) column->insertWidget(column->indexOf(&FPane) + 1, differences, 1);
    FPane.hide();
    differences->show();
}

// The other widget stays in the layout, hidden, ready for the next ShowInsteadOfList.
void TFileListPorts::ShowListAgain(QWidget* differences) {
    differences->hide();
    FPane.show();
}
