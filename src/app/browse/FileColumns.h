// The file list's columns, known by their identifier: caption, width at 100 %,
// alignment and the order a click on the header chooses, in one table.
#pragma once

#include <QString>

enum class TSortKey { None, Name, Type, Size, Date };

enum TFileColumn { ColName, ColType, ColSize, ColModified, ColRatio, ColFormat, ColCRC, FileColumnCount };

struct TFileColumnInfo {
    TFileColumn Id;
    const char* Caption;
    int Width;  // pixels at 100 %
    Qt::AlignmentFlag Align;
    TSortKey Sort;  // None for the headers that do not sort
};

inline constexpr TFileColumnInfo FileColumns[FileColumnCount] = {
    {ColName, "Name", 150, Qt::AlignLeft, TSortKey::Name},
    {ColType, "Type", 100, Qt::AlignLeft, TSortKey::Type},
    {ColSize, "Size", 75, Qt::AlignRight, TSortKey::Size},
    {ColModified, "Last Modified", 120, Qt::AlignLeft, TSortKey::Date},
    {ColRatio, "Ratio", 60, Qt::AlignLeft, TSortKey::None},
    {ColFormat, "Format", 60, Qt::AlignLeft, TSortKey::None},
    {ColCRC, "CRC", 75, Qt::AlignLeft, TSortKey::None},
};

constexpr bool ColumnsInOrderWithWidths() {
    for (int column = 0; column < FileColumnCount; ++column)
        if (FileColumns[column].Id != column || FileColumns[column].Width <= 0) return false;
    return true;
}
static_assert(ColumnsInOrderWithWidths(), "each column at its identifier's place, with a width");

// The caption of a listing column; empty for any other number.
QString FileColumnCaption(int column);
// The order a click on `column` chooses; None outside the table.
TSortKey SortKeyOfColumn(int column);
