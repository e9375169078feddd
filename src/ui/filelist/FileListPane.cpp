/*
 * Shows the file list as a stack of two views over one model, a details table and an icon view.
 * Both share a single selection, so switching styles keeps what is selected. The pane turns the
 * views' clicks, menus and requests into its own signals. It gives the model the thumbnail source
 * only in the Thumbnails style and trims the source's jobs to the rows on screen. Its other
 * members answer questions about the selection and place the columns that results and layered
 * folders add beside the name.
 */
#include "ui/filelist/FileListPane.h"

#include "app/formats/NameDecoding.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/shared/ThumbnailSource.h"

#include <QHeaderView>

#include <algorithm>

TFileListPane::TFileListPane(double scale, TThumbnailSource* thumbnails, QWidget* parent)
    : QStackedWidget(parent), FScale(scale), FThumbnails(thumbnails) {
    setObjectName("lsvMain");
    FModel = new TFileListModel(this);
    lsvDetails = new TFileDetailsView(this);
    lsvDetails->setObjectName("lsvDetails");
    lsvDetails->setModel(FModel);
    lsvDetails->setIconSize(QSize(16, 16));
    // Widths are scaled and rounded: 100 at a scale of 1.5 gives 150.
    for (int column = 0; column < FileColumnCount; ++column)
        lsvDetails->header()->resizeSection(column, int(FileColumns[column].Width * scale + 0.5));

    lsvIcons = new TFileIconView(this);
    lsvIcons->setObjectName("lsvIcons");
    lsvIcons->setModel(FModel);
    // One selection: both views show the same selected rows and focus mark.
    QItemSelectionModel* unused = lsvIcons->selectionModel();
    lsvIcons->setSelectionModel(lsvDetails->selectionModel());
    // setSelectionModel does not delete the icon view's own selection model, so it is deleted
    // here.
    delete unused;
    FThumbnails->setParent(this);
    // Jobs are trimmed both when the visible rows change and just before the source starts jobs.
    connect(lsvIcons, &TFileIconView::visibleRowsChanged, this, &TFileListPane::KeepVisibleThumbnails);
    connect(FThumbnails, &TThumbnailSource::aboutToStartJobs, this, &TFileListPane::KeepVisibleThumbnails);
    addWidget(lsvDetails);
    addWidget(lsvIcons);
    setCurrentWidget(lsvDetails);

    for (QAbstractItemView* view : Views())
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            emit contextMenuRequested(view->viewport()->mapToGlobal(at));
        });
    for (TFileViewRequests* requests : {lsvDetails->Requests(), lsvIcons->Requests()}) {
        connect(requests, &TFileViewRequests::activateRequested, this, &TFileListPane::activateRequested);
        connect(requests, &TFileViewRequests::parentRequested, this, &TFileListPane::parentRequested);
        connect(requests, &TFileViewRequests::dragOutRequested, this, &TFileListPane::dragOutRequested);
    }
    for (QAbstractItemView* view : Views())
        connect(view, &QAbstractItemView::doubleClicked, this, &TFileListPane::activateRequested);
    connect(lsvDetails->header(), &QHeaderView::sectionClicked, this, &TFileListPane::columnClicked);
    connect(lsvDetails->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFileListPane::selectionChanged);
    // A reset replaces every row, so listeners re-read the selection as after any change.
    connect(FModel, &QAbstractItemModel::modelReset, this, &TFileListPane::selectionChanged);
    // The header keeps its sizes by place, not by column: the columns after
    // the listing's (Folder, or Archive and Versions) go back to the end
    // before a reset may drop them, or Type takes their width.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        QHeaderView* header = lsvDetails->header();
        // A column numbered FileColumnCount that was dragged next to Name goes back to visual
        // place FileColumnCount.
        for (int column = FileColumnCount; column < header->count(); ++column)
            header->moveSection(header->visualIndex(column), column);
    });
}

QAbstractItemView* TFileListPane::View() const {
    // Every style but Details shares the icon view.
    return FViewStyle == vsDetails ? static_cast<QAbstractItemView*>(lsvDetails)
                                   : static_cast<QAbstractItemView*>(lsvIcons);
}

std::array<QAbstractItemView*, 2> TFileListPane::Views() const { return {lsvDetails, lsvIcons}; }

void TFileListPane::SetViewStyle(int style) {
    // Styles outside the range are ignored. Focus is read before the switch so the newly shown
    // view can take it.
    if (style < vsBigIcons || style > vsThumbnails) return;
    const bool hadFocus = View()->hasFocus();
    FViewStyle = style;
    // Only the Thumbnails style gives the model a source. Any other style hands it null, which
    // drops the waiting rows and cancels their jobs when a source was set.
    FModel->SetThumbnails(style == vsThumbnails ? FThumbnails : nullptr);
    if (style != vsDetails) {
        const auto iconStyle = style == vsBigIcons     ? TFileIconView::BigIcons
                               : style == vsList       ? TFileIconView::List
                               : style == vsThumbnails ? TFileIconView::Thumbnails
                                                       : TFileIconView::SmallIcons;
        lsvIcons->SetStyle(iconStyle, FScale);
    }
    setCurrentWidget(View());
    if (hadFocus) View()->setFocus();
}

void TFileListPane::KeepVisibleThumbnails() {
    if (FViewStyle != vsThumbnails) return;
    const auto [first, last] = lsvIcons->VisibleRows();
    if (last >= first) FModel->KeepThumbnailsFor(first, last);  // not before the rows are laid out
}

QList<int> TFileListPane::SelectedRows() const {
    QList<int> rows;
    // Ascending row numbers, whatever order the ranges were selected in.
    for (const QModelIndex& index : lsvDetails->selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TFileListPane::SelectedRowCountUpTo(int limit) const {
    int count = 0;
    int lastRow = -1;
    for (const QItemSelectionRange& range : lsvDetails->selectionModel()->selection()) {
        // Stops at `limit`: Summary passes 2, as it only needs to tell none, one or several. A row
        // equal to the last one counted, as when adjacent ranges cover one row, is not counted
        // again.
        for (int row = range.top(); row <= range.bottom() && count < limit; ++row)
            if (row != lastRow) {
                ++count;
                lastRow = row;
            }
        if (count >= limit) break;
    }
    return count;
}

bool TFileListPane::SelectedFileRowExists() const {
    // Range by range up to the first file row: runs on every selection
    // change, so Select All over a million rows must not list them.
    for (const QItemSelectionRange& range : lsvDetails->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (!IsFolderForActivation(FModel->Row(row))) return true;
    return false;
}

void TFileListPane::ForgetArchive(const TVornFile* archive) { FThumbnails->ForgetArchive(archive); }

TSelectionSummary TFileListPane::Summary(bool findShown) const {
    return {FModel->rowCount(), SelectedRowCountUpTo(2), SelectedFileRowExists(), FModel->ShowsResults(),
            findShown};
}

TExtractSource TFileListPane::ExtractSource(uint32_t currentFolder) const {
    TExtractSource source;
    source.CurrentFolder = currentFolder;
    source.RowCount = static_cast<size_t>(FModel->rowCount());
    for (int index : SelectedRows()) {
        const TVornChildItem& row = FModel->Row(index);
        // Names are decoded from the archive's text; FoundIn stays empty for a listing and holds
        // the folder's offset for a result.
        source.SelectedRows.push_back({row.Offset, row.IconIndex, DecodeArchiveText(row.Name), {}});
        if (FModel->ShowsResults()) source.SelectedRows.back().FoundIn = FModel->FolderOf(index).Offset;
    }
    return source;
}

void TFileListPane::SelectAll() {
    if (View()->hasFocus()) View()->selectAll();
}

void TFileListPane::InvertSelection() {
    const int rows = FModel->rowCount();
    if (!View()->hasFocus() || rows == 0) return;
    // The whole block of rows and the listing's columns is toggled in one call, so selected rows
    // become unselected and the rest selected.
    const QItemSelection all(FModel->index(0, 0), FModel->index(rows - 1, FileColumnCount - 1));
    View()->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void TFileListPane::MarkFirstRow() {
    // Moves the focus mark only; the selection is left as it is.
    if (FModel->rowCount() > 0)
        View()->selectionModel()->setCurrentIndex(FModel->index(0, 0), QItemSelectionModel::NoUpdate);
}

bool TFileListPane::SelectEntry(uint32_t entry) {
    // A linear search by entry offset, building each result or layered row passed over; false when
    // no row holds the entry.
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (FModel->Row(row).Offset == entry) {
            const QModelIndex index = FModel->index(row, 0);
            View()->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            View()->scrollTo(index);
            return true;
        }
    return false;
}

void TFileListPane::ShowFolderColumn() {
    QHeaderView* header = lsvDetails->header();
    // The Folder column gets twice the name's width: with Name at 200 pixels, 400.
    header->resizeSection(ColFolder, header->sectionSize(ColName) * 2);
    // Shown beside the name, where it is seen without scrolling; sorting
    // keeps using the model's column numbers.
    header->moveSection(header->visualIndex(ColFolder), header->visualIndex(ColName) + 1);
}

void TFileListPane::ShowLayeredColumns() {
    QHeaderView* header = lsvDetails->header();
    if (header->count() <= ColLayeredVersions) return;
    header->resizeSection(ColLayeredArchive, int(150 * FScale + 0.5));
    header->resizeSection(ColLayeredVersions, int(60 * FScale + 0.5));
    // Beside the name, where they are seen without scrolling.
    header->moveSection(header->visualIndex(ColLayeredArchive), header->visualIndex(ColName) + 1);
    // Each column goes right after Name in turn, giving Name, Archive, Versions. Folder, moved
    // last, makes it Name, Folder, Archive, Versions.
    header->moveSection(header->visualIndex(ColLayeredVersions), header->visualIndex(ColName) + 2);
    // Folder exists only for a layered folder holding Find's results.
    if (header->count() <= ColLayeredFolder) return;
    header->resizeSection(ColLayeredFolder, header->sectionSize(ColName) * 2);
    header->moveSection(header->visualIndex(ColLayeredFolder), header->visualIndex(ColName) + 1);
}
