// Find: the search field above the file list. Each change of its text starts
// a search of every folder of the current archive on a worker thread (the
// one under way is cancelled); its rows fill the list as they come, with the
// column "Folder". Escape or an empty field puts the folder listing back as
// it was: folder, selection, focus mark and scroll position.
#include "ui/main/MainWindow.h"

#include "app/browse/BrowseSession.h"
#include "ui/main/CommandGuard.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/browse/FolderTreeModel.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

// Builds the hidden search bar inside pnlList and connects the session's find run to the list. It
// must run after pnlList exists, and only once, or each batch would be appended twice.
void TfrmMain::CreateFindBar() {
    pnlFind = new QWidget(pnlList);
    pnlFind->setObjectName("pnlFind");
    auto* layout = new QHBoxLayout(pnlFind);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Find:"), pnlFind));
    edtFind = new QLineEdit(pnlFind);
    edtFind->setObjectName("edtFind");
    edtFind->setClearButtonEnabled(true);
    edtFind->setPlaceholderText(QStringLiteral("Name, wildcard (*.raw) or path (art\\*.raw)"));
    // Through the filter, eventFilter sees Escape, Down and Tab before the field does.
    edtFind->installEventFilter(this);
    layout->addWidget(edtFind, 1);
    pnlFind->hide();
    // textChanged also fires on clear(), so clearing the field reaches SetFindText with empty text
    // and the listing is put back.
    connect(edtFind, &QLineEdit::textChanged, this,
            Guarded([this](const QString& text) { SetFindText(text); }));

    connect(&FSession->Find(), &TFindRun::batchFound, this, &TfrmMain::FindBatchFound);
    connect(&FSession->Find(), &TFindRun::finished, this, &TfrmMain::FindFinished);
}

// pnlFind is null until CreateFindBar has run, so this test stays valid earlier.
bool TfrmMain::FindShown() const { return pnlFind && !pnlFind->isHidden(); }
bool TfrmMain::ShowsResults() const { return FFileModel->ShowsResults(); }
bool TfrmMain::FindRunning() const { return FSession->Find().Running(); }

void TfrmMain::ShowFind() {
    if (!FSession->Current()) return;
    pnlFind->show();
    edtFind->setFocus();
    edtFind->selectAll();
    UpdateActions();
}

void TfrmMain::SetFindText(const QString& text) {
    // Callers may pass text to set: setText emits textChanged, which calls this method again with
    // equal text and continues below.
    if (edtFind->text() != text) {
        edtFind->setText(text);  // comes back here through textChanged
        return;
    }
    if (!FSession->Current()) return;
    if (text.isEmpty()) {
        FSession->StopFind();
        PutListingBack();
        SetStatusText(QString());
        return;
    }
    // Only the first non-empty text after a plain listing saves it. Typing "a" and then "ab" keeps
    // the mark taken before "a", so Escape returns to that folder.
    if (!FListingBeforeFind) RememberListing();
    // -1 means no header sort has been chosen for these results, so rows stay in the order they
    // are found.
    FResultsSortColumn = -1;
    FFileModel->StartResults(FSession->Current(), RegistryTypes());
    // The Folder column is made twice as wide as the Name column; for example, a name width of 150
    // gives a folder width of 300.
    lsvDetails->header()->resizeSection(ColFolder, lsvDetails->header()->sectionSize(ColName) * 2);
    FSession->StartFind(text);
    ShowFindStatus();
}

void TfrmMain::RememberListing() {
    TListingMark mark;
    mark.Folder = FSession->CurrentFolder();
    for (int row : SelectedRows()) mark.Selected.push_back(FFileModel->Row(row).Offset);
    // Sorted so that PutListingBack can test each row's offset with binary_search.
    std::sort(mark.Selected.begin(), mark.Selected.end());
    const QModelIndex current = ListView()->selectionModel()->currentIndex();
    if (current.isValid()) {
        mark.Current = FFileModel->Row(current.row()).Offset;
        mark.HasCurrent = true;
    }
    mark.Scroll = ListView()->verticalScrollBar()->value();
    FListingBeforeFind = mark;
}

void TfrmMain::PutListingBack() {
    if (!FListingBeforeFind) return;
    const TListingMark mark = *FListingBeforeFind;
    // The mark is cleared before refilling, so a second call finds nothing and does nothing.
    FListingBeforeFind.reset();
    FillFileList(mark.Folder);
    // One selection of runs of rows, selected at once: a large folder with
    // every row selected comes back without a change signal per row.
    QItemSelection selected;
    const int lastColumn = FFileModel->columnCount() - 1;
    int runStart = -1;
    // The loop runs one past the last row so that a run reaching the end is closed at rowCount.
    // For example, selected offsets at rows 2, 3, 4 and 7 give the ranges 2–4 and 7–7.
    for (int row = 0; row <= FFileModel->rowCount(); ++row) {
        const bool inRun =
            row < FFileModel->rowCount() &&
            std::binary_search(mark.Selected.begin(), mark.Selected.end(), FFileModel->Row(row).Offset);
        if (inRun && runStart < 0) runStart = row;
        if (!inRun && runStart >= 0) {
            selected.select(FFileModel->index(runStart, 0), FFileModel->index(row - 1, lastColumn));
            runStart = -1;
        }
    }
    QItemSelectionModel* selection = ListView()->selectionModel();
    selection->select(selected, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (mark.HasCurrent)
        for (int row = 0; row < FFileModel->rowCount(); ++row)
            if (FFileModel->Row(row).Offset == mark.Current) {
                // NoUpdate moves the focus mark without touching the selection that was just
                // restored.
                selection->setCurrentIndex(FFileModel->index(row, 0), QItemSelectionModel::NoUpdate);
                break;
            }
    // The scroll position is set last, once the rows and the selection are in place.
    ListView()->verticalScrollBar()->setValue(mark.Scroll);
}

void TfrmMain::FindBatchFound(const TFindBatch& batch) {
    FFileModel->AppendResults(batch);
    ShowFindStatus();
}

void TfrmMain::FindFinished(const TFindSummary&) {
    // Rows that came after a header click join the order now.
    if (FResultsSortColumn >= 0) FFileModel->SortResults(FResultsSortColumn, FResultsDescending);
    ShowFindStatus();
}

void TfrmMain::ShowFindStatus() {
    const qulonglong count = FFileModel->rowCount();
    QString text =
        count == 1 ? QStringLiteral("1 entry matched") : QStringLiteral("%1 entries matched").arg(count);
    if (FindRunning()) text += QStringLiteral(" so far...");
    SetStatusText(text);
}

void TfrmMain::CloseFind() {
    if (!FindShown()) return;
    // Focus is read before the field is hidden, because hiding a focused widget moves the focus
    // elsewhere.
    const bool hadFocus = edtFind->hasFocus() || ListView()->hasFocus();
    edtFind->clear();  // puts the listing back
    pnlFind->hide();
    if (hadFocus) ListView()->setFocus();
    UpdateActions();
}

// Ends Find without restoring the old listing. It forgets the mark and clears the field with
// signals blocked, so SetFindText does not run and restore it.
void TfrmMain::DropFind() {
    FSession->StopFind();
    FListingBeforeFind.reset();
    if (!pnlFind || pnlFind->isHidden()) return;
    {
        const QSignalBlocker quiet(edtFind);
        edtFind->clear();
    }
    pnlFind->hide();
    SetStatusText(QString());
    UpdateActions();
}

void TfrmMain::ListFolderOf(uint32_t folder, uint32_t entry) {
    DropFind();
    const QModelIndex node = FFolderModel->FindOffset(FCurrentRootNode, folder);
    if (!node.isValid()) return;
    // Selecting the node the tree already has would not list it again, so trvFoldersChange is
    // called directly.
    if (trvFolders->currentIndex() == node)
        trvFoldersChange();  // the tree already shows it: list it again
    else
        SelectFolder(folder, FCurrentRootNode);
    // If the entry is not found in the new listing, nothing is selected, but the list still gets
    // the focus.
    for (int row = 0; row < FFileModel->rowCount(); ++row)
        if (FFileModel->Row(row).Offset == entry) {
            const QModelIndex index = FFileModel->index(row, 0);
            ListView()->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            ListView()->scrollTo(index);
            break;
        }
    ListView()->setFocus();
}

void TfrmMain::OpenContainingFolder() {
    if (!ShowsResults() || SelectedRowCountUpTo(2) != 1) return;
    const int row = SelectedRows().first();
    ListFolderOf(FFileModel->FolderOf(row).Offset, FFileModel->Row(row).Offset);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            RunCommand([this] { CloseFind(); });
            return true;
        }
        // Down or Tab moves from the field into the results and selects the first row, but only
        // when there are rows. Otherwise the field handles the key as usual.
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Tab) && FFileModel->rowCount() > 0) {
            ListView()->setFocus();
            ListView()->selectionModel()->setCurrentIndex(
                FFileModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
