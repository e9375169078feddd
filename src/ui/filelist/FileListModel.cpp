/*
 * Serves the file list's table in one of three modes, chosen by the last Set or Start call. An
 * archive's listing is held as built rows. Find's results are held as entry offsets with a display
 * order, their rows built on first request. A layered folder's rows are likewise built on first
 * request from each row's own archive. Every mode switch drops the rows waiting for thumbnails
 * before resetting the model. A TResultsSort worker sorts results and delivers its order through
 * ApplyOrder.
 */
#include "ui/filelist/FileListModel.h"

#include "app/pictures/PictureTypes.h"
#include "ui/shared/ImageLists.h"
#include "ui/shared/ThumbnailSource.h"
#include "viewers/FixedFont.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

// Columns past the listing's own, such as Folder or the layered ones, are left aligned; every
// column is centred vertically.
Qt::Alignment FileColumnAlignment(int column) {
    const Qt::AlignmentFlag align =
        column >= 0 && column < FileColumnCount ? FileColumns[column].Align : Qt::AlignLeft;
    return align | Qt::AlignVCenter;
}

TFileListModel::TFileListModel(QObject* parent)
    : QAbstractTableModel(parent), FDates(QLocale::system()), FFixedFont(FixedPitchFont()) {
    FSort = new TResultsSort(this);
    connect(FSort, &TResultsSort::sorted, this, &TFileListModel::ApplyOrder);
}

QString FoundFolderText(const TFoundFolder& folder) { return QLatin1Char('\\') + folder.Path; }

bool ResultsSortable(int column) { return column == ColFolder || SortKeyOfColumn(column) != TSortKey::None; }

// Waiting thumbnail rows are dropped before the reset because they are kept by row number, which
// the new rows no longer match.
void TFileListModel::SetListing(const TVornFile* vorn, TRows rows) {
    ForgetThumbnailRows();
    beginResetModel();
    FVorn = vorn;
    FRows = std::move(rows);
    FShowsResults = false;
    ForgetResults();
    ForgetLayered();
    endResetModel();
}

void TFileListModel::SetLayeredListing(std::shared_ptr<const ILayeredFolder> folder) {
    ForgetThumbnailRows();
    beginResetModel();
    FVorn = nullptr;
    TRows().swap(FRows);
    FShowsResults = false;
    ForgetResults();
    ForgetLayered();
    FLayered = std::move(folder);
    // Each row gets an empty slot. A null folder leaves no rows, as rowCount then finds neither a
    // layered folder nor an archive.
    if (FLayered) FLayeredRows.resize(static_cast<size_t>(FLayered->Count()));
    endResetModel();
}

void TFileListModel::LayeredRowsAdded() {
    // Only grows the list: with 100 rows held and a folder Count of 130, rows 100 to 129 are
    // inserted as empty slots, and a Count at or below the rows held changes nothing.
    if (!FLayered || FLayered->Count() <= static_cast<int>(FLayeredRows.size())) return;
    const int first = static_cast<int>(FLayeredRows.size());
    beginInsertRows(QModelIndex(), first, FLayered->Count() - 1);
    FLayeredRows.resize(static_cast<size_t>(FLayered->Count()));
    endInsertRows();
}

const TVornFile* TFileListModel::ArchiveOfRow(int row) const {
    return FLayered ? FLayered->Row(row).Archive : FVorn;
}

void TFileListModel::StartResults(const TVornFile* vorn, TFileTypeLookup types) {
    ForgetThumbnailRows();
    beginResetModel();
    FVorn = vorn;
    TRows().swap(FRows);
    ForgetResults();
    ForgetLayered();
    FTypes = std::move(types);
    FShowsResults = true;
    endResetModel();
}

void TFileListModel::ForgetResults() {
    // Swapping with empty containers gives their memory back, which clearing a vector would keep;
    // the sort under way is cancelled first.
    FSort->Cancel();
    std::deque<TFoundEntry>().swap(FFound);
    std::vector<TFoundFolder>().swap(FFoundFolders);
    std::deque<std::unique_ptr<TVornChildItem>>().swap(FFoundRows);
    std::vector<uint32_t>().swap(FShown);
}

void TFileListModel::ForgetLayered() {
    FLayered.reset();
    std::vector<std::unique_ptr<TVornChildItem>>().swap(FLayeredRows);
}

void TFileListModel::AppendResults(const TFindBatch& batch) {
    if (!FShowsResults || batch.Entries.empty()) return;
    const int first = static_cast<int>(FFound.size());
    // Each batch becomes rows at the end of the shown order. With 10 results held and 5 arriving,
    // rows 10 to 14 are inserted and FShown gains 10 to 14, so results added during a sort stay
    // after the sorted ones.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.Entries.size()) - 1);
    FFound.insert(FFound.end(), batch.Entries.begin(), batch.Entries.end());
    FFoundFolders.insert(FFoundFolders.end(), batch.Folders.begin(), batch.Folders.end());
    FFoundRows.resize(FFound.size());
    for (size_t index = first; index < FFound.size(); ++index) FShown.push_back(static_cast<uint32_t>(index));
    endInsertRows();
}

void TFileListModel::SortResults(int column, bool descending) {
    if (!FShowsResults || !ResultsSortable(column)) return;
    // A folder sort gets each shown row's folder number and the folder paths; other columns get
    // each shown row's entry offset and the column's sort key. Either way the worker sorts a
    // snapshot of FShown and answers with positions in it.
    if (column == ColFolder) {
        std::vector<QString> paths;
        paths.reserve(FFoundFolders.size());
        for (const TFoundFolder& folder : FFoundFolders) paths.push_back(folder.Path);
        std::vector<uint32_t> folderOf(FShown.size());
        for (size_t row = 0; row < FShown.size(); ++row) folderOf[row] = FFound[FShown[row]].Folder;
        FSort->StartByFolder(std::move(folderOf), std::move(paths), descending);
        return;
    }
    std::vector<uint32_t> offsets(FShown.size());
    for (size_t row = 0; row < FShown.size(); ++row) offsets[row] = FFound[FShown[row]].Offset;
    FSort->StartByRows(FVorn, std::move(offsets), TSortOrder{SortKeyOfColumn(column), descending}, FTypes);
}

bool TFileListModel::SortingResults() const { return FSort->Running(); }

void TFileListModel::ApplyOrder(const std::vector<uint32_t>& order) {
    // order[i] is a position in FShown as it was when the sort began. With FShown {7, 3, 9, 4} and
    // an order {2, 0, 1} for the three rows then shown, the result is {9, 7, 3, 4}. An order
    // longer than the rows now held is dropped.
    if (!FShowsResults || order.size() > FShown.size()) return;
    std::vector<uint32_t> shown(FShown.size());
    for (size_t row = 0; row < order.size(); ++row) shown[row] = FShown[order[row]];
    std::copy(FShown.begin() + order.size(), FShown.end(), shown.begin() + order.size());
    // Waiting thumbnail rows are forgotten, since every row may now have a new number.
    ForgetThumbnailRows();
    beginResetModel();
    FShown.swap(shown);
    endResetModel();
    emit resultsSorted();
}

void TFileListModel::ClearListing() {
    FSort->Stop();  // no sort reads the archive past here
    SetListing(nullptr, TRows());
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (FLayered) return static_cast<int>(FLayeredRows.size());
    if (!FVorn) return 0;
    return static_cast<int>(FShowsResults ? FShown.size() : FRows.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
    // Results add one column (Folder). A layered folder adds two (Archive, Versions), or three
    // when it holds Find's results (Folder).
    return parent.isValid() ? 0 : FileColumnCount + (FShowsResults ? 1 : FLayered ? (FLayered->Found() ? 3 : 2) : 0);
}

// Const for the views' const calls, since the built rows live in mutable caches. Layered rows take
// their type text from RegistryTypes, and result rows from the lookup given to StartResults. An
// index taken from FShown is always below the size of FFoundRows.
TVornChildItem& TFileListModel::MutableRow(int row) const {
    if (FLayered) {
        std::unique_ptr<TVornChildItem>& slot = FLayeredRows.at(row);
        if (!slot) {
            const TLayeredRow layered = FLayered->Row(row);
            slot = std::make_unique<TVornChildItem>(FoundRow(*layered.Archive, layered.Offset, RegistryTypes()));
        }
        return *slot;
    }
    if (!FShowsResults) return FRows.at(row);
    const uint32_t index = FShown.at(row);
    std::unique_ptr<TVornChildItem>& slot = FFoundRows[index];
    if (!slot) slot = std::make_unique<TVornChildItem>(FoundRow(*FVorn, FFound[index].Offset, FTypes));
    return *slot;
}

const TVornChildItem& TFileListModel::Row(int row) const { return MutableRow(row); }

const TVornChildItem& TFileListModel::Completed(int row) const {
    TVornChildItem& item = MutableRow(row);
    // A row's detail fields are read from its archive once; after that Pending is false and the
    // row is returned as it is.
    if (!item.Pending) return item;
    try {
        CompleteRow(*ArchiveOfRow(row), item);
    } catch (const std::exception&) {
        // A damaged entry shows what could be read. Raising here would reach
        // the error box from inside every repaint of the row.
        item.Pending = false;
    }
    return item;
}

int TFileListModel::FindByPrefix(const QString& text, int start, bool wrap) const {
    if (FLayered) {
        // A name that cannot be read compares as empty, so the search goes on past a damaged entry
        // instead of failing.
        const auto nameAt = [this](int row) -> std::string_view {
            const TLayeredRow layered = FLayered->Row(row);
            try {
                return layered.Archive->GetNameView(layered.Offset);
            } catch (const std::exception&) {
                return {};
            }
        };
        return FindRowByPrefix(static_cast<int>(FLayeredRows.size()), nameAt, text, start, wrap);
    }
    if (!FShowsResults) return FindRowByPrefix(FRows, text, start, wrap);
    // Names straight from the index: no row is built for the ones passed over.
    const auto nameAt = [this](int row) -> std::string_view {
        try {
            return FVorn->GetNameView(FFound[FShown[row]].Offset);
        } catch (const std::exception&) {
            return {};
        }
    };
    return FindRowByPrefix(static_cast<int>(FShown.size()), nameAt, text, start, wrap);
}

QVariant TFileListModel::Font(const TVornChildItem& row, int rowNumber, int column) const {
    const bool struck = (row.Flags & FILEFLAG_STRUCK) != 0;
    // A layered file that hides other archives' versions is marked bold.
    const bool shadows = FLayered && FLayered->Row(rowNumber).Shadows;
    // Returning no font lets the view use its own; only the CRC column, struck rows and shadowing
    // layered rows get one.
    if (column != ColCRC && !struck && !shadows) return {};
    QFont font = column == ColCRC ? FFixedFont : QFont();
    font.setStrikeOut(struck);
    font.setBold(shadows);
    return font;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int column = index.column();
    const TVornChildItem& row = Row(index.row());
    switch (role) {
        case Qt::DisplayRole:
            // The layered columns are checked before Folder because ColLayeredArchive and
            // ColFolder are the same number, and only the mode tells which one is meant.
            if (FLayered && column == ColLayeredArchive) return FLayered->ArchiveText(index.row());
            if (FLayered && column == ColLayeredVersions) return FLayered->Row(index.row()).Versions;
            if (FLayered && column == ColLayeredFolder) return FLayered->FolderText(index.row());
            if (column == ColFolder)
                return FShowsResults ? FoundFolderText(FolderOf(index.row())) : QVariant();
            // Only the detail columns from ColRatio on make the row read its detail fields; the
            // others use the index fields already held.
            if (column >= ColRatio) return ColumnText(Completed(index.row()), column, FDates);
            return ColumnText(row, column, FDates);
        case Qt::DecorationRole:
            if (column != ColName) return {};
            // Without a thumbnail source the name shows the list icon itself; with one, every name
            // gets a cell of the thumbnail size.
            return FThumbnails ? Decoration(row, index.row()) : QVariant(ListIcon(row.IconIndex));
        case Qt::TextAlignmentRole:
            if (FLayered && column == ColLayeredVersions) return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
            return static_cast<int>(FileColumnAlignment(column));
        case Qt::FontRole:
            return Font(row, index.row(), column);
        case Qt::ForegroundRole:
            if (column == ColName && !row.Name.empty() && row.Name[0] == '$') return QColor(0, 0, 255);
            return {};
        default:
            return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole && FLayered && section == ColLayeredArchive) return QStringLiteral("Archive");
    if (role == Qt::DisplayRole && FLayered && section == ColLayeredVersions) return QStringLiteral("Versions");
    if (role == Qt::DisplayRole && FLayered && section == ColLayeredFolder) return QStringLiteral("Folder");
    if (role == Qt::DisplayRole)
        return section == ColFolder ? QStringLiteral("Folder") : FileColumnCaption(section);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(FileColumnAlignment(section));
    return {};
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TFileListModel::SetThumbnails(TThumbnailSource* thumbnails) {
    // Changing source drops the waiting rows and their jobs, and the whole name column is
    // repainted so every row asks again for its decoration.
    if (thumbnails == FThumbnails) return;
    ForgetThumbnailRows();
    if (FThumbnails) disconnect(FThumbnails, nullptr, this, nullptr);
    FThumbnails = thumbnails;
    if (FThumbnails)
        connect(FThumbnails, &TThumbnailSource::thumbnailReady, this, &TFileListModel::ThumbnailReady);
    if (rowCount() > 0)
        emit dataChanged(index(0, ColName), index(rowCount() - 1, ColName), {Qt::DecorationRole});
}

void TFileListModel::ForgetThumbnailRows() {
    FAwaitingRows.clear();
    if (FThumbnails) FThumbnails->CancelAll();
}

void TFileListModel::KeepThumbnailsFor(int first, int last) {
    if (!FThumbnails) return;
    // With rows 20 to 40 on screen, a row 50 waiting for its thumbnail is forgotten, and the
    // source then keeps only the jobs whose key is still waiting.
    for (auto waiting = FAwaitingRows.begin(); waiting != FAwaitingRows.end();)
        waiting = waiting->second < first || waiting->second > last ? FAwaitingRows.erase(waiting)
                                                                    : std::next(waiting);
    FThumbnails->KeepOnly([this](const TThumbnailKey& key) {
        return FAwaitingRows.count({static_cast<const TVornFile*>(key.Archive), key.Offset}) != 0;
    });
}

// Never decodes: a missing thumbnail is asked for and the icon shown meanwhile.
QVariant TFileListModel::Decoration(const TVornChildItem& row, int rowNumber) const {
    // Directories and names that are not pictures never get a thumbnail. A missing one records its
    // row so ThumbnailReady can repaint it, and a failed one shows the icon with the mark.
    if (row.IsDirectory || !IsPictureName(row.Name)) return IconCell(row.IconIndex);
    QImage thumbnail;
    const TVornFile* archive = ArchiveOfRow(rowNumber);
    switch (FThumbnails->Find({archive, row.Offset}, row.Name, &thumbnail)) {
        case TThumbnailState::Ready:
            return thumbnail;
        case TThumbnailState::Missing:
            FAwaitingRows[{archive, row.Offset}] = rowNumber;
            return IconCell(row.IconIndex);
        case TThumbnailState::Failed:
            return UnshownCell(row.IconIndex);
    }
    return IconCell(row.IconIndex);
}

const QImage& TFileListModel::UnshownCell(int iconIndex) const {
    // An index outside the list's pictures falls back to the document picture; each marked cell is
    // drawn once and kept.
    if (iconIndex < 0 || iconIndex >= ListIconIndex::Count) iconIndex = ListIconIndex::Document;
    if (FUnshownCells.empty()) FUnshownCells.resize(ListIconIndex::Count);
    QImage& cell = FUnshownCells[iconIndex];
    if (cell.isNull()) {
        // A copy, so the unmarked cell in FIconCells stays as it was.
        cell = IconCell(iconIndex).copy();
        // A red "no" sign over the icon's lower right corner.
        QPainter painter(&cell);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 20-pixel circle starting 2 pixels right of and below the cell's centre, crossed from
        // upper left to lower right, 5 pixels in from each corner.
        const QRectF sign(TThumbnailSource::Edge / 2.0 + 2, TThumbnailSource::Edge / 2.0 + 2, 20, 20);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(204, 0, 0));
        painter.drawEllipse(sign);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(sign.topLeft() + QPointF(5, 5), sign.bottomRight() - QPointF(5, 5));
    }
    return cell;
}

const QImage& TFileListModel::IconCell(int iconIndex) const {
    if (iconIndex < 0 || iconIndex >= ListIconIndex::Count) iconIndex = ListIconIndex::Document;
    if (FIconCells.empty()) FIconCells.resize(ListIconIndex::Count);
    QImage& cell = FIconCells[iconIndex];
    if (cell.isNull()) {
        const int edge = TThumbnailSource::Edge;
        cell = QImage(edge, edge, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        QPainter painter(&cell);
        // The 32-pixel icon is centred on a transparent cell: an edge of 96 puts its corner at
        // (32, 32).
        painter.drawPixmap((edge - 32) / 2, (edge - 32) / 2, ListIcon(iconIndex).pixmap(QSize(32, 32), 1.0));
    }
    return cell;
}

void TFileListModel::ThumbnailReady(const TThumbnailKey& key) {
    // Only rows recorded by Decoration are repainted; the entry is removed, and a row number past
    // the current rows is ignored.
    const auto waiting = FAwaitingRows.find({static_cast<const TVornFile*>(key.Archive), key.Offset});
    if (waiting == FAwaitingRows.end()) return;
    const int row = waiting->second;
    FAwaitingRows.erase(waiting);
    if (row < rowCount()) emit dataChanged(index(row, ColName), index(row, ColName), {Qt::DecorationRole});
}
