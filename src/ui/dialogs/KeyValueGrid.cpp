/*
 * Builds and fills the two-column QTableWidget used as a key and value list. CreateKeyValueGrid
 * stores the editable flag and the design key width on the grid as dynamic properties.
 * SetKeyValueRows reads those properties back to set each item's flags and to size the key column,
 * so it relies on grids made by CreateKeyValueGrid. KeyValueRows reads the cell texts back as
 * pairs.
 */
#include "ui/dialogs/KeyValueGrid.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {
constexpr int KeyColumn = 0;
constexpr int ValueColumn = 1;
const char* const ValuesEditableProperty = "valuesEditable";
const char* const KeyWidthProperty = "keyWidth";
}  // namespace

QTableWidget* CreateKeyValueGrid(int keyWidth, int valueWidth, bool valuesEditable) {
    auto* grid = new QTableWidget(0, 2);
    grid->setHorizontalHeaderLabels({"Key", "Value"});
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // valueWidth is only the starting width of the last column. That column stretches to fill
    // whatever width the grid has.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(KeyColumn, keyWidth);
    grid->setColumnWidth(ValueColumn, valueWidth);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
    // Rows are sized from the font, so a 16 pixel font gives 22 pixel rows.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setEditTriggers(valuesEditable
                              ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    // On a grid not made here, these properties are missing, so SetKeyValueRows reads them as
    // false and 0.
    grid->setProperty(ValuesEditableProperty, valuesEditable);
    grid->setProperty(KeyWidthProperty, keyWidth);
    return grid;
}

void SetKeyValueRows(QTableWidget* grid, const TInfoRows& rows) {
    const bool valuesEditable = grid->property(ValuesEditableProperty).toBool();
    // clearContents deletes the old items and keeps the headers. setRowCount then gives exactly
    // one row per pair, and zero rows for an empty list.
    grid->clearContents();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < grid->rowCount(); ++row) {
        auto* key = new QTableWidgetItem(rows[row].first);
        // Keys lose the editable flag even when values may be edited.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        auto* value = new QTableWidgetItem(rows[row].second);
        if (!valuesEditable) value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, KeyColumn, key);
        grid->setItem(row, ValueColumn, value);
    }
    // The design width, unless a key would be cut off in the desktop's font.
    const int keyWidth = grid->property(KeyWidthProperty).toInt();
    const int needed = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(KeyColumn);
    // With a design width of 150, a key that needs 180 pixels widens the column to 180, and one
    // that needs 90 leaves it at 150. The measuring happens only after the new items are in place.
    grid->setColumnWidth(KeyColumn, std::max(keyWidth, needed));
}

TInfoRows KeyValueRows(const QTableWidget* grid) {
    TInfoRows rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows.emplace_back(grid->item(row, KeyColumn)->text(), grid->item(row, ValueColumn)->text());
    return rows;
}
