/*
 * A Qt table model over either a directory listing or Find's results, both held in FRows; in
 * results mode FFolders runs parallel to FRows, index for index. SetListing and StartResults reset
 * the model, AppendResults inserts each batch at the end, and SortResults rebuilds both vectors in
 * one order. data makes texts on request. Completed fills a row's detail fields the first time
 * they are needed, writing into the mutable rows from const methods.
 */
#include "ui/FileListModel.h"

#include "ui/ImageLists.h"

#include <QColor>
#include <QFontDatabase>

#include <algorithm>
#include <numeric>

Qt::Alignment FileColumnAlignment(int column) {
    return (column == ColSize ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

TFileListModel::TFileListModel(QObject* parent)
    : QAbstractTableModel(parent),
      FDates(QLocale::system()),
      FFixedFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {}

QString FoundFolderText(const TFoundFolder& folder) { return QLatin1Char('\\') + folder.Path; }

// Columns from ColRatio on are the detail ones, which are not ordered by; Folder lies past them
// and is accepted on its own.
bool ResultsSortable(int column) { return column == ColFolder || column < ColRatio; }

void TFileListModel::SetListing(const TVornFile* vorn, TRows rows) {
    beginResetModel();
    FVorn = vorn;
    FRows = std::move(rows);
    FShowsResults = false;
    FFolders.clear();
    endResetModel();
}

void TFileListModel::StartResults(const TVornFile* vorn) {
    beginResetModel();
    FVorn = vorn;
    FRows.clear();
    FFolders.clear();
    FShowsResults = true;
    endResetModel();
}

void TFileListModel::AppendResults(const TFindBatch& batch) {
    // Outside results mode a batch is dropped, so a late batch cannot mix into a plain listing. An
    // empty batch returns before beginInsertRows, which would otherwise be given a last row of
    // first - 1.
    if (!FShowsResults || batch.Rows.empty()) return;
    const int first = static_cast<int>(FRows.size());
    // With 10 rows and a batch of 3, rows 10 to 12 are announced.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.Rows.size()) - 1);
    FRows.insert(FRows.end(), batch.Rows.begin(), batch.Rows.end());
    FFolders.insert(FFolders.end(), batch.Folders.begin(), batch.Folders.end());
    endInsertRows();
}

void TFileListModel::SortResults(int column, bool descending) {
    if (!FShowsResults || !ResultsSortable(column)) return;
    // A permutation of indices is sorted instead of the rows, so FRows and FFolders, which must
    // stay index-aligned, can both be rebuilt from the same order.
    std::vector<size_t> order(FRows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto compare = [&](size_t a, size_t b) {
        int result = 0;
        switch (column) {
        case ColName: result = CompareByName(FRows[a], FRows[b]); break;
        case ColType: result = CompareByType(FRows[a], FRows[b]); break;
        case ColSize: result = CompareBySize(FRows[a], FRows[b]); break;
        case ColModified: result = CompareByDate(FRows[a], FRows[b]); break;
        // Only ColFolder gets here, since ResultsSortable turned away every other column outside
        // the four cases.
        default: result = FFolders[a].Path.compare(FFolders[b].Path, Qt::CaseInsensitive); break;
        }
        // Descending uses result > 0 rather than negating the less-than, so equal keys compare
        // false both ways and stable_sort keeps them in arrival order.
        return descending ? result > 0 : result < 0;
    };
    std::stable_sort(order.begin(), order.end(), compare);
    // A reset, since any row may change place.
    beginResetModel();
    TRows rows;
    std::vector<TFoundFolder> folders;
    rows.reserve(order.size());
    folders.reserve(order.size());
    for (size_t index : order) {
        rows.push_back(std::move(FRows[index]));
        folders.push_back(std::move(FFolders[index]));
    }
    FRows = std::move(rows);
    FFolders = std::move(folders);
    endResetModel();
}

void TFileListModel::ClearListing() { SetListing(nullptr, TRows()); }

int TFileListModel::rowCount(const QModelIndex& parent) const {
    // With no archive set, the view sees no rows even if FRows still holds some.
    return parent.isValid() || !FVorn ? 0 : static_cast<int>(FRows.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
    // In results mode one more column, Folder, follows at index FileColumnCount.
    return parent.isValid() ? 0 : FileColumnCount + (FShowsResults ? 1 : 0);
}

// Reads a row's detail fields from the archive only while Pending is set. On an exception Pending
// is cleared, so that row's archive read is not tried again on later requests.
const TVornChildItem& TFileListModel::Completed(int row) const {
    TVornChildItem& item = FRows[row];
    if (!item.Pending) return item;
    try {
        CompleteRow(*FVorn, item);
    } catch (const std::exception&) {
        // A damaged entry shows what could be read. Raising here would reach
        // the error box from inside every repaint of the row.
        item.Pending = false;
    }
    return item;
}

QVariant TFileListModel::Font(const TVornChildItem& row, int column) const {
    // A struck row is struck out in every column. The CRC column always gets the fixed font. Any
    // other column of an unstruck row returns no font, so the view's default applies.
    const bool struck = (row.Flags & FILEFLAG_STRUCK) != 0;
    if (column != ColCRC && !struck) return {};
    QFont font = column == ColCRC ? FFixedFont : QFont();
    font.setStrikeOut(struck);
    return font;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    // The row bound guards requests for rows the model no longer holds.
    if (!index.isValid() || !FVorn || index.row() >= static_cast<int>(FRows.size())) return {};
    const int column = index.column();
    const TVornChildItem& row = FRows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        if (column == ColFolder) return FoundFolderText(FFolders[index.row()]);
        // Only the detail columns go through Completed; the earlier ones use the row as it is, so
        // showing names and sizes never reads the archive.
        if (column >= ColRatio) return ColumnText(Completed(index.row()), column, FDates);
        return ColumnText(row, column, FDates);
    case Qt::DecorationRole:
        return column == ColName ? ListIcon(row.IconIndex) : QVariant();
    case Qt::TextAlignmentRole:
        return static_cast<int>(FileColumnAlignment(column));
    case Qt::FontRole:
        return Font(row, column);
    case Qt::ForegroundRole:
        // Names starting with '$' are drawn in blue.
        if (column == ColName && !row.Name.empty() && row.Name[0] == '$') return QColor(0, 0, 255);
        return {};
    default:
        return {};
    }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole)
        return section == ColFolder ? QStringLiteral("Folder") : FileColumnCaption(section);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(FileColumnAlignment(section));
    return {};
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
