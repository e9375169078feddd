#include "app/browse/SortOrder.h"

#include "app/formats/FormatRegistry.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <unordered_map>

namespace {

struct TKeyedRow {
    uint32_t Group;         // 0 for folder rows, 1 for the others; 0 for all in the date order
    uint64_t Primary;       // ordered as the key's own field; 0 where that field does not decide
    uint64_t NameStart[2];  // the first 16 name bytes, letters a to z as capitals, zero-padded
    uint32_t NameLength;
    const TVornChildItem* Row;
    uint32_t Index;
};

uint64_t NameBytes(const std::string& name, size_t first) {
    uint64_t key = 0;
    for (size_t i = first; i < first + 8; ++i) {
        auto byte = static_cast<unsigned char>(i < name.size() ? name[i] : 0);
        if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');
        key = (key << 8) | byte;
    }
    return key;
}

// A missing time first, then by year, month, day, hour, minute and second.
// Row times come from FileTimeToDateTime (years 1980 to 2107), so every
// field fits its bits.
uint64_t PackTime(const std::optional<TDosDateTime>& time) {
    if (!time) return 0;
    const TDosDateTime& t = *time;
    return uint64_t{1} << 56 | uint64_t(uint16_t(t.Year)) << 40 | uint64_t(uint8_t(t.Month)) << 32 |
           uint64_t(uint8_t(t.Day)) << 24 | uint64_t(uint8_t(t.Hour)) << 16 |
           uint64_t(uint8_t(t.Minute)) << 8 | uint64_t(uint8_t(t.Second));
}

// Each distinct type text's place among all of them, texts equal to
// CompareText sharing one.
std::unordered_map<std::string, uint64_t> TypeRanks(const std::vector<const TVornChildItem*>& rows) {
    std::unordered_map<std::string, uint64_t> ranks;
    for (const TVornChildItem* row : rows) ranks.emplace(row->TypeName, 0);
    std::vector<const std::string*> types;
    for (const auto& [type, rank] : ranks) types.push_back(&type);
    std::sort(types.begin(), types.end(),
              [](const std::string* a, const std::string* b) { return CompareText(*a, *b) < 0; });
    for (size_t place = 0; place < types.size(); ++place)
        ranks[*types[place]] = place > 0 && CompareText(*types[place], *types[place - 1]) == 0
                                   ? ranks[*types[place - 1]]
                                   : place;
    return ranks;
}

}  // namespace

std::vector<uint32_t> StableSortOrder(const std::vector<const TVornChildItem*>& rows,
                                      const TSortOrder& order) {
    const TSortKey key = order.Key == TSortKey::None ? TSortKey::Name : order.Key;
    const TSortOrder exact{key, order.Descending};
    std::unordered_map<std::string, uint64_t> typeRanks;
    if (key == TSortKey::Type) typeRanks = TypeRanks(rows);

    std::vector<TKeyedRow> keyed(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TVornChildItem& row = *rows[i];
        const bool folder = RowKindOf(row.IconIndex) == TRowKind::Folder;  // as the compare functions decide
        TKeyedRow& k = keyed[i];
        k = {folder ? 0u : 1u,
             0,
             {NameBytes(row.Name, 0), NameBytes(row.Name, 8)},
             static_cast<uint32_t>(std::min<size_t>(row.Name.size(), UINT32_MAX)),
             &row,
             static_cast<uint32_t>(i)};
        switch (key) {
            case TSortKey::Type:
                k.Primary = folder ? 0 : typeRanks[row.TypeName];
                break;
            case TSortKey::Size:
                k.Primary = folder ? 0 : row.Size;
                break;
            case TSortKey::Date:
                k.Group = 0;
                k.Primary = PackTime(row.Modified);
                break;
            default:
                break;
        }
    }
    // Past the primary key every order compares names. Names hold no zero
    // byte, so with equal first 16 bytes a name of at most 16 is the start of
    // the other one: the shorter comes first, and equal lengths mean equal names.
    std::stable_sort(keyed.begin(), keyed.end(), [&exact](const TKeyedRow& a, const TKeyedRow& b) {
        int result;
        if (a.Group != b.Group)
            result = a.Group < b.Group ? -1 : 1;
        else if (a.Primary != b.Primary)
            result = a.Primary < b.Primary ? -1 : 1;
        else if (a.NameStart[0] != b.NameStart[0])
            result = a.NameStart[0] < b.NameStart[0] ? -1 : 1;
        else if (a.NameStart[1] != b.NameStart[1])
            result = a.NameStart[1] < b.NameStart[1] ? -1 : 1;
        else if (std::min(a.NameLength, b.NameLength) <= 16)
            result = a.NameLength == b.NameLength ? 0 : a.NameLength < b.NameLength ? -1 : 1;
        else
            return CompareRows(exact, *a.Row, *b.Row) < 0;
        return exact.Descending ? result > 0 : result < 0;
    });
    std::vector<uint32_t> positions(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) positions[i] = keyed[i].Index;
    return positions;
}
