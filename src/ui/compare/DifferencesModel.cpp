/*
 * Presents a shared TComparison as a flat table with one row per difference and eight columns.
 * Every cell text is built on demand in data() from the row's TDifference and from the
 * comparison's path and archive lookups. SetComparison swaps the whole result inside a model
 * reset, and a null comparison gives zero rows. Each side's size, CRC and archive cells come from
 * SideText, which reads size and CRC from that side's Vorn at its offset, so a side with no Vorn
 * shows blank cells.
 */
#include "ui/compare/DifferencesModel.h"

#include "app/formats/NameDecoding.h"

#include <QBrush>
#include <QColor>
#include <QFileInfo>

namespace {
// Selects which cell of a side SideText builds; the values are only compared with each other.
enum { SideSize, SideCRC, SideArchive };

// Gives eight upper-case hex digits, zero-padded: 0x1a2b gives "00001A2B".
QString Hex(uint32_t value) { return QString("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }
}  // namespace

// Same, and any value the switch does not return for, falls through to "Same".
QString ChangeText(TDiffKind kind) {
    switch (kind) {
        case TDiffKind::Added: return "Added";
        case TDiffKind::Removed: return "Removed";
        case TDiffKind::Changed: return "Changed";
        case TDiffKind::Same: break;
    }
    return "Same";
}

TDifferencesModel::TDifferencesModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDifferencesModel::SetComparison(std::shared_ptr<const TComparison> comparison) {
    // The reset tells attached views that every row may have changed, so they query rowCount and
    // data again for the new comparison only.
    beginResetModel();
    FComparison = std::move(comparison);
    endResetModel();
}

const TDifference* TDifferencesModel::DifferenceAt(const QModelIndex& index) const {
    // Also null when no comparison is set or the row lies at or past what rowCount reports, so
    // rows beyond INT_MAX are never read.
    if (!FComparison || !index.isValid() || index.row() >= rowCount()) return nullptr;
    return &FComparison->At(static_cast<size_t>(index.row()));
}

int TDifferencesModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !FComparison) return 0;
    // A view counts rows in int; more differences than that are not listed.
    return static_cast<int>(std::min<size_t>(FComparison->Count(), INT_MAX));
}

int TDifferencesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString TDifferencesModel::SideText(const TDiffSide& side, bool oldSide, int what) const {
    // No Vorn means the entry is absent on that side, as on the old side of an Added row, so all
    // three of its cells are blank.
    if (!side.Vorn) return {};
    // Only the file name of ArchiveOf's path is shown, without its folders.
    if (what == SideArchive)
        return QFileInfo(QString::fromStdString(FComparison->ArchiveOf(side, oldSide))).fileName();
    // A directory shows "folder" as its size and has no CRC.
    if (side.IsDirectory()) return what == SideSize ? "folder" : QString();
    return what == SideSize ? QString::number(side.Vorn->GetSize(side.Offset)) : Hex(side.Vorn->GetCRC32(side.Offset));
}

QVariant TDifferencesModel::data(const QModelIndex& index, int role) const {
    const TDifference* difference = DifferenceAt(index);
    if (!difference) return {};
    // Only the change column is coloured: green for Added, dark red for Removed, and the view's
    // default for the rest.
    if (role == Qt::ForegroundRole && index.column() == ColChange) {
        switch (difference->Kind) {
            case TDiffKind::Added: return QBrush(QColor(0x00, 0x80, 0x00));
            case TDiffKind::Removed: return QBrush(QColor(0xb0, 0x00, 0x00));
            default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole && (index.column() == ColOldSize || index.column() == ColNewSize))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Tool tips get the same text as the cell itself.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        // The path is passed to DecodeArchiveText as a std::string before it is shown.
        case ColPath: return DecodeArchiveText(std::string(FComparison->Path(static_cast<size_t>(index.row()))));
        case ColChange: return ChangeText(difference->Kind);
        case ColOldSize: return SideText(difference->Old, true, SideSize);
        case ColOldCRC: return SideText(difference->Old, true, SideCRC);
        case ColOldArchive: return SideText(difference->Old, true, SideArchive);
        case ColNewSize: return SideText(difference->New, false, SideSize);
        case ColNewCRC: return SideText(difference->New, false, SideCRC);
        case ColNewArchive: return SideText(difference->New, false, SideArchive);
        default: return {};
    }
}

QVariant TDifferencesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Titles follow TColumn's order. A section outside 0..ColumnCount-1 gets no title.
    static const char* const titles[ColumnCount] = {"Path",    "Change",   "Old Size",    "Old CRC",
                                                    "Old Archive", "New Size", "New CRC", "New Archive"};
    return section >= 0 && section < ColumnCount ? QString(titles[section]) : QVariant();
}
