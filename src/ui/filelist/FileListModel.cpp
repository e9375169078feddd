#include "ui/filelist/FileListModel.h"

#include "app/browse/SortOrder.h"
#include "ui/filelist/ImageLists.h"
#include "viewers/FixedFont.h"

#include <QColor>

#include <algorithm>
#include <numeric>

Qt::Alignment FileColumnAlignment(int column) {
    return (column == ColSize ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

TFileListModel::TFileListModel(QObject* parent)
    : QAbstractTableModel(parent), FDates(QLocale::system()), FFixedFont(FixedPitchFont()) {}

QString FoundFolderText(const TFoundFolder& folder) { return QLatin1Char('\\') + folder.Path; }

bool ResultsSortable(int column) { return column == ColFolder || column < ColRatio; }

void TFileListModel::SetListing(const TVornFile* vorn, TRows rows) {
    beginResetModel();
    FVorn = vorn;
    FRows = std::move(rows);
    FShowsResults = false;
    ForgetResults();
    endResetModel();
}

void TFileListModel::StartResults(const TVornFile* vorn, TFileTypeLookup types) {
    beginResetModel();
    FVorn = vorn;
    TRows().swap(FRows);
    ForgetResults();
    FTypes = std::move(types);
    FShowsResults = true;
    endResetModel();
}

void TFileListModel::ForgetResults() {
    std::deque<TFoundEntry>().swap(FFound);
    std::vector<TFoundFolder>().swap(FFoundFolders);
    std::deque<std::unique_ptr<TVornChildItem>>().swap(FFoundRows);
}

void TFileListModel::AppendResults(const TFindBatch& batch) {
    if (!FShowsResults || batch.Entries.empty()) return;
    const int first = static_cast<int>(FFound.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.Entries.size()) - 1);
    FFound.insert(FFound.end(), batch.Entries.begin(), batch.Entries.end());
    FFoundFolders.insert(FFoundFolders.end(), batch.Folders.begin(), batch.Folders.end());
    FFoundRows.resize(FFound.size());
    endInsertRows();
}

// Folders are few: they are ordered once by path, then the results are
// dealt into their folders' places, each folder's results in walk order.
std::vector<uint32_t> TFileListModel::OrderByFolder(bool descending) const {
    std::vector<uint32_t> folders(FFoundFolders.size());
    std::iota(folders.begin(), folders.end(), uint32_t(0));
    const auto comparePaths = [this](uint32_t a, uint32_t b) {
        return FFoundFolders[a].Path.compare(FFoundFolders[b].Path, Qt::CaseInsensitive);
    };
    std::stable_sort(folders.begin(), folders.end(),
                     [&](uint32_t a, uint32_t b) { return comparePaths(a, b) < 0; });
    std::vector<uint32_t> rank(folders.size());  // equal paths share a rank
    for (size_t place = 0; place < folders.size(); ++place)
        rank[folders[place]] = place > 0 && comparePaths(folders[place], folders[place - 1]) == 0
                                   ? rank[folders[place - 1]]
                                   : static_cast<uint32_t>(descending ? folders.size() - 1 - place : place);
    std::vector<uint32_t> start(folders.size() + 1, 0);
    for (const TFoundEntry& entry : FFound) ++start[rank[entry.Folder] + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<uint32_t> order(FFound.size());
    for (size_t i = 0; i < FFound.size(); ++i)
        order[start[rank[FFound[i].Folder]]++] = static_cast<uint32_t>(i);
    return order;
}

std::vector<uint32_t> TFileListModel::OrderByRows(int column, bool descending) const {
    std::vector<const TVornChildItem*> rows(FFound.size());
    for (size_t i = 0; i < FFound.size(); ++i) rows[i] = &MutableRow(static_cast<int>(i));
    return StableSortOrder(rows, TSortOrder{SortKeyForCaption(FileColumnCaption(column)), descending});
}

void TFileListModel::SortResults(int column, bool descending) {
    if (!FShowsResults || !ResultsSortable(column)) return;
    const std::vector<uint32_t> order =
        column == ColFolder ? OrderByFolder(descending) : OrderByRows(column, descending);
    beginResetModel();
    std::deque<TFoundEntry> found;
    std::deque<std::unique_ptr<TVornChildItem>> rows;
    for (const uint32_t index : order) {
        found.push_back(FFound[index]);
        rows.push_back(std::move(FFoundRows[index]));
    }
    FFound = std::move(found);
    FFoundRows = std::move(rows);
    endResetModel();
}

void TFileListModel::ClearListing() { SetListing(nullptr, TRows()); }

int TFileListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !FVorn) return 0;
    return static_cast<int>(FShowsResults ? FFound.size() : FRows.size());
}

int TFileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FileColumnCount + (FShowsResults ? 1 : 0);
}

TVornChildItem& TFileListModel::MutableRow(int row) const {
    if (!FShowsResults) return FRows.at(row);
    std::unique_ptr<TVornChildItem>& slot = FFoundRows.at(row);
    if (slot) return *slot;
    const uint32_t offset = FFound[row].Offset;
    slot = std::make_unique<TVornChildItem>();
    try {
        *slot = PendingRow(*FVorn, offset, FTypes);
    } catch (const std::exception&) {
        // The search read the name, and the fixed fields lie before it, so
        // this is not expected; a row that cannot be read shows no text.
        slot->Offset = offset;
        slot->IsDirectory = FVorn->IsDirectory(offset);
        slot->IconIndex = slot->IsDirectory ? ListIconIndex::Folder : ListIconIndex::Document;
    }
    return *slot;
}

const TVornChildItem& TFileListModel::Row(int row) const { return MutableRow(row); }

const TVornChildItem& TFileListModel::Completed(int row) const {
    TVornChildItem& item = MutableRow(row);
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

int TFileListModel::FindByPrefix(const QString& text, int start, bool wrap) const {
    if (!FShowsResults) return FindRowByPrefix(FRows, text, start, wrap);
    // Names straight from the index: no row is built for the ones passed over.
    const auto nameAt = [this](int row) -> std::string_view {
        try {
            return FVorn->GetNameView(FFound[row].Offset);
        } catch (const std::exception&) {
            return {};
        }
    };
    return FindRowByPrefix(static_cast<int>(FFound.size()), nameAt, text, start, wrap);
}

QVariant TFileListModel::Font(const TVornChildItem& row, int column) const {
    const bool struck = (row.Flags & FILEFLAG_STRUCK) != 0;
    if (column != ColCRC && !struck) return {};
    QFont font = column == ColCRC ? FFixedFont : QFont();
    font.setStrikeOut(struck);
    return font;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int column = index.column();
    const TVornChildItem& row = Row(index.row());
    switch (role) {
        case Qt::DisplayRole:
            if (column == ColFolder)
                return FShowsResults ? FoundFolderText(FolderOf(index.row())) : QVariant();
            if (column >= ColRatio) return ColumnText(Completed(index.row()), column, FDates);
            return ColumnText(row, column, FDates);
        case Qt::DecorationRole:
            return column == ColName ? ListIcon(row.IconIndex) : QVariant();
        case Qt::TextAlignmentRole:
            return static_cast<int>(FileColumnAlignment(column));
        case Qt::FontRole:
            return Font(row, column);
        case Qt::ForegroundRole:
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
