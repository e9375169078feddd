#include "viewers/TextRows.h"

#include "app/formats/NameDecoding.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// First CR or LF in [from, to), or `to`.
int64_t FindBreak(const uint8_t* data, int64_t from, int64_t to) {
    const auto* begin = data + from;
    const auto size = size_t(to - from);
    const void* lf = std::memchr(begin, '\n', size);
    const size_t lfAt = lf ? size_t(static_cast<const uint8_t*>(lf) - begin) : size;
    const void* cr = std::memchr(begin, '\r', lfAt);
    const size_t at = cr ? size_t(static_cast<const uint8_t*>(cr) - begin) : lfAt;
    return from + int64_t(at);
}

// Last CR or LF in [from, to), or -1.
int64_t FindBreakBefore(const uint8_t* data, int64_t from, int64_t to) {
#ifdef __GLIBC__
    const auto* begin = data + from;
    const void* lf = memrchr(begin, '\n', size_t(to - from));
    const int64_t lfAt = lf ? from + (static_cast<const uint8_t*>(lf) - begin) : -1;
    const int64_t after = lfAt + 1 > from ? lfAt + 1 : from;
    const void* cr = memrchr(data + after, '\r', size_t(to - after));
    return cr ? after + (static_cast<const uint8_t*>(cr) - (data + after)) : lfAt;
#else
    for (int64_t i = to - 1; i >= from; --i)
        if (data[i] == '\n' || data[i] == '\r') return i;
    return -1;
#endif
}

}  // namespace

void TTextRows::SetText(TDataBuffer data) {
    FData = std::move(data);
    FLength = 0;
    if (FData.Size > 0) {
        const void* nul = std::memchr(FData.Data.get(), 0, FData.Size);
        FLength = nul ? static_cast<const uint8_t*>(nul) - FData.Data.get() : FData.Size;
    }
    FUtf8 = IsValidUtf8(reinterpret_cast<const char*>(FData.Data.get()), size_t(FLength));
    FLineValid = false;
    FPieceStart = -1;
}

void TTextRows::SetWidth(int cells) {
    if (std::max(1, cells) != FWidth) FPieceStart = -1;
    FWidth = std::max(1, cells);
}

const TTextRows::TLine& TTextRows::LineAt(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, FLength);
    if (FLineValid && offset >= FLine.Start && offset <= FLine.End) return FLine;
    const uint8_t* data = FData.Data.get();
    // The LF of a CR LF pair belongs to the line the CR ends.
    if (offset < FLength && offset > 0 && data[offset] == '\n' && data[offset - 1] == '\r') --offset;
    TLine line;
    line.Start = offset > 0 ? FindBreakBefore(data, 0, offset) + 1 : 0;
    line.End = FindBreak(data, offset, FLength);
    if (line.End < FLength) {
        const bool crlf = data[line.End] == '\r' && line.End + 1 < FLength && data[line.End + 1] == '\n';
        line.Next = line.End + (crlf ? 2 : 1);
    }
    FLine = line;
    FLineValid = true;
    return FLine;
}

// Moves back from a UTF-8 continuation byte to the byte that starts its character.
int64_t TTextRows::CharStart(int64_t offset, int64_t floor) const {
    if (!FUtf8) return offset;
    const uint8_t* data = FData.Data.get();
    for (int back = 0; back < 3 && offset > floor && offset < FLength && (data[offset] & 0xC0) == 0x80;
         ++back)
        --offset;
    return offset;
}

int64_t TTextRows::CharLength(int64_t offset, int64_t limit) const {
    if (!FUtf8) return 1;
    const uint8_t lead = FData.Data[offset];
    const int64_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, limit - offset);
}

// Start of the piece of a long line that holds `offset`.
int64_t TTextRows::PieceStart(const TLine& line, int64_t offset) const {
    const int64_t index = (offset - line.Start) / kPieceBytes;
    if (index == 0) return line.Start;
    const int64_t start = CharStart(line.Start + index * kPieceBytes, line.Start);
    const int64_t next = CharStart(std::min(line.End, line.Start + (index + 1) * kPieceBytes), line.Start);
    return offset >= next && next < line.End ? next : start;
}

// Where the piece holding `rowStart` ends: a row never crosses it.
int64_t TTextRows::PieceLimit(const TLine& line, int64_t rowStart) const {
    const int64_t index = (rowStart - line.Start) / kPieceBytes + 1;
    const int64_t end = line.Start + index * kPieceBytes;
    if (end >= line.End) return line.End;
    const int64_t limit = CharStart(end, line.Start);
    // Snapping back may land on the row's own start: then the next piece's end.
    return limit > rowStart ? limit : std::min(line.End, CharStart(end + kPieceBytes, line.Start));
}

// End of the row that starts at `rowStart` and may run up to `limit`: after
// the last space that fits, or where the width is full when a word is longer.
int64_t TTextRows::BreakRow(int64_t rowStart, int64_t limit) const {
    const uint8_t* data = FData.Data.get();
    int cells = 0;
    int64_t afterSpace = -1;
    for (int64_t at = rowStart; at < limit;) {
        const uint8_t byte = data[at];
        const int width = byte == '\t' ? kTabCells - cells % kTabCells : 1;
        if (cells + width > FWidth && at > rowStart) {
            if (byte == ' ') return at + 1;  // a space at the edge hangs there
            return afterSpace > rowStart ? afterSpace : at;
        }
        cells += width;
        at += CharLength(at, limit);
        if (byte == ' ' || byte == '\t') afterSpace = at;
    }
    return limit;
}

int64_t TTextRows::RowStartAt(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, FLength);
    const TLine line = LineAt(offset);
    offset = std::min(offset, line.End);
    // The end of a line belongs to its last row, even where a piece ends.
    const int64_t piece = PieceStart(line, offset == line.End && offset > line.Start ? offset - 1 : offset);
    const std::vector<int64_t>& rows = PieceRows(line, piece);
    return *(std::upper_bound(rows.begin(), rows.end(), offset) - 1);
}

// The starts of every row of one piece, kept for the piece asked for last,
// so that stepping back row by row through a long line scans it once.
const std::vector<int64_t>& TTextRows::PieceRows(const TLine& line, int64_t pieceStart) const {
    if (pieceStart == FPieceStart) return FPieceRows;
    FPieceRows.clear();
    const int64_t limit = PieceLimit(line, pieceStart);
    int64_t row = pieceStart;
    FPieceRows.push_back(row);
    while (row < limit) {
        row = BreakRow(row, limit);
        if (row < limit) FPieceRows.push_back(row);
    }
    FPieceStart = pieceStart;
    return FPieceRows;
}

int64_t TTextRows::RowEnd(int64_t rowStart) const {
    const TLine line = LineAt(rowStart);
    return BreakRow(rowStart, PieceLimit(line, rowStart));
}

int64_t TTextRows::NextRow(int64_t rowStart) const {
    const TLine line = LineAt(rowStart);
    const int64_t end = BreakRow(rowStart, PieceLimit(line, rowStart));
    return end < line.End ? end : line.Next;
}

int64_t TTextRows::PreviousRow(int64_t rowStart) const {
    if (rowStart <= 0) return -1;
    const TLine line = LineAt(rowStart);
    if (rowStart > line.Start) return RowStartAt(rowStart - 1);
    // The last row of the line before: step over its line break.
    const uint8_t* data = FData.Data.get();
    int64_t end = rowStart - 1;
    if (data[end] == '\n' && end > 0 && data[end - 1] == '\r') --end;
    return RowStartAt(end);
}

int64_t TTextRows::LastPageTop(int rows) const {
    int64_t top = LastRow();
    for (int i = 1; i < rows; ++i) {
        const int64_t previous = PreviousRow(top);
        if (previous < 0) break;
        top = previous;
    }
    return top;
}

QString TTextRows::Decode(int64_t from, int64_t to) const {
    const auto* bytes = reinterpret_cast<const char*>(FData.Data.get()) + from;
    const auto size = qsizetype(to - from);
    if (FUtf8) return QString::fromUtf8(bytes, size);
    return DecodeWindows1252(std::string(bytes, size_t(size)));
}

QString TTextRows::RowText(int64_t rowStart) const {
    const int64_t end = RowEnd(rowStart);
    const QString text = Decode(rowStart, end);
    if (!text.contains(QLatin1Char('\t'))) return text;
    QString shown;
    shown.reserve(text.size() + kTabCells);
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            shown += QString(kTabCells - shown.size() % kTabCells, QLatin1Char(' '));
        else
            shown += c;
    }
    return shown;
}

int64_t TTextRows::OffsetAtCell(int64_t rowStart, int cell) const {
    const int64_t end = RowEnd(rowStart);
    int cells = 0;
    for (int64_t at = rowStart; at < end;) {
        const int width = FData.Data[at] == '\t' ? kTabCells - cells % kTabCells : 1;
        if (cells + width > cell) return at;
        cells += width;
        at += CharLength(at, end);
    }
    return end;
}

int TTextRows::CellOfOffset(int64_t rowStart, int64_t offset) const {
    int cells = 0;
    for (int64_t at = rowStart; at < offset && at < FLength;) {
        cells += FData.Data[at] == '\t' ? kTabCells - cells % kTabCells : 1;
        at += CharLength(at, FLength);
    }
    return cells;
}

QString TTextRows::TextBetween(int64_t from, int64_t to) const {
    from = std::clamp<int64_t>(from, 0, FLength);
    to = std::clamp<int64_t>(to, from, FLength);
    QString text = Decode(from, to);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
