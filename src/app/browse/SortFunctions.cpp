/*
 * Compares file-list rows. Each compare returns -1, 0 or 1. The name, type and size orders put
 * folder rows first, then compare their key field, then break ties by name. The date order does
 * the same without the folder step. CompareFor picks a compare for a key; CompareRows and SortRows
 * apply the descending flag to it, and ApplyHeaderClick changes the TSortOrder they read.
 */
#include "app/browse/SortFunctions.h"

#include "app/formats/FormatRegistry.h"

#include <algorithm>

namespace {

inline unsigned char UpperByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Only ASCII a to z are folded. Every other byte keeps its value, so "apple" ('A' is 0x41)
    // sorts before "_x" ('_' is 0x5F).
    return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}

inline bool IsSortFolder(const TVornChildItem& row) { return RowKindOf(row.IconIndex) == TRowKind::Folder; }

// Folder rows first when exactly one of the two is a folder row; 0 otherwise.
inline int CompareFolderFirst(const TVornChildItem& a, const TVornChildItem& b) {
    const bool folderA = IsSortFolder(a), folderB = IsSortFolder(b);
    // Two folders or two files give 0, which leaves the key to decide.
    if (folderA == folderB) return 0;
    return folderA ? -1 : 1;
}

}  // namespace

int CompareText(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char ca = UpperByte(a[i]), cb = UpperByte(b[i]);
        // The first differing folded byte decides.
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // After an equal common part the shorter text comes first: "AB" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

int CompareInteger(uint32_t x, uint32_t y) { return x > y ? 1 : x < y ? -1 : 0; }

int CompareDateTime(const std::optional<TDosDateTime>& a, const std::optional<TDosDateTime>& b) {
    // A missing time is below any real one and equal to another missing one. For example, a
    // missing and b present gives -1.
    if (!a || !b) return a ? 1 : b ? -1 : 0;
    // Uses only TDosDateTime's operator<, so two times neither less than the other compare equal.
    if (*a < *b) return -1;
    if (*b < *a) return 1;
    return 0;
}

int CompareByName(const TVornChildItem& a, const TVornChildItem& b) {
    if (const int folders = CompareFolderFirst(a, b)) return folders;
    return CompareText(a.Name, b.Name);
}

int CompareByType(const TVornChildItem& a, const TVornChildItem& b) {
    if (const int folders = CompareFolderFirst(a, b)) return folders;
    // Here both rows are the same kind, so folders skip the type and go straight to the name.
    if (!IsSortFolder(a))
        if (const int types = CompareText(a.TypeName, b.TypeName)) return types;
    return CompareText(a.Name, b.Name);
}

int CompareBySize(const TVornChildItem& a, const TVornChildItem& b) {
    if (const int folders = CompareFolderFirst(a, b)) return folders;
    if (!IsSortFolder(a))
        if (const int sizes = CompareInteger(a.Size, b.Size)) return sizes;
    return CompareText(a.Name, b.Name);
}

int CompareByDate(const TVornChildItem& a, const TVornChildItem& b) {
    // There is no folder-first step, so in this order folders and files are mixed by time.
    if (const int times = CompareDateTime(a.Modified, b.Modified)) return times;
    return CompareText(a.Name, b.Name);
}

namespace {
using TCompare = int (*)(const TVornChildItem&, const TVornChildItem&);

TCompare CompareFor(TSortKey key) {
    switch (key) {
        case TSortKey::Type:
            return CompareByType;
        case TSortKey::Size:
            return CompareBySize;
        case TSortKey::Date:
            return CompareByDate;
        // None, and any key not listed, sorts by name.
        default:
            return CompareByName;
    }
}
}  // namespace

int CompareRows(const TSortOrder& order, const TVornChildItem& a, const TVornChildItem& b) {
    const int result = CompareFor(order.Key)(a, b);
    // Negating keeps 0 for equal rows and flips the other results.
    return order.Descending ? -result : result;
}

void SortRows(TRows& rows, const TSortOrder& order) {
    const TCompare compare = CompareFor(order.Key);
    // Swapping the arguments gives the same descending order as negating in CompareRows.
    if (order.Descending)
        std::sort(rows.begin(), rows.end(),
                  [compare](const TVornChildItem& a, const TVornChildItem& b) { return compare(b, a) < 0; });
    else
        std::sort(rows.begin(), rows.end(),
                  [compare](const TVornChildItem& a, const TVornChildItem& b) { return compare(a, b) < 0; });
}

bool ApplyHeaderClick(TSortOrder& order, int column) {
    const TSortKey key = SortKeyOfColumn(column);
    if (key == TSortKey::None) return false;
    // Example: from Name ascending, a click on Name gives Name descending, and a later click on
    // Size gives Size ascending.
    order.Descending = key == order.Key ? !order.Descending : false;
    order.Key = key;
    return true;
}
