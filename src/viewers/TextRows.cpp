#include "viewers/TextRows.h"

#include "app/formats/NameDecoding.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "viewers/ByteSource.h"

#include <exception>

namespace {

// Length of `bytes` without a UTF-8 sequence cut off at its end.
size_t WholeCharacters(const uint8_t* bytes, size_t count) {
    for (size_t back = 1; back <= 3 && back <= count; ++back) {
        const uint8_t byte = bytes[count - back];
        if ((byte & 0xC0) == 0x80) continue;
        const size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        return length > back ? count - back : count;
    }
    return count;
}

}  // namespace

void TTextRows::SetText(TDataBuffer data) { SetSource(BufferSource(std::move(data))); }

void TTextRows::SetSource(std::shared_ptr<TByteSource> source) {
    FSource = std::move(source);
    FSize = FSource ? FSource->Size() : 0;
    FReady = FSource ? std::min<int64_t>(FSize, int64_t(FSource->Ready())) : 0;
    Reset();
    // The start of the text decides until the rest is checked.
    const std::string head = Bytes(0, std::min(FReady, kCheckNowBytes));
    const size_t nul = head.find('\0');
    FNeedsCheck = nul == std::string::npos && FSize > int64_t(head.size());
    FEnd = nul != std::string::npos ? int64_t(nul) : FSize;
    FLength = std::min(FEnd, FReady);
    const size_t checked = FNeedsCheck
                               ? WholeCharacters(reinterpret_cast<const uint8_t*>(head.data()), head.size())
                               : size_t(FLength);
    FUtf8 = IsValidUtf8(head.data(), checked);
}

void TTextRows::SetExtent(int64_t length, bool utf8) {
    FEnd = std::clamp<int64_t>(length, 0, FSize);
    FLength = std::min(FEnd, FReady);
    FUtf8 = utf8;
    FNeedsCheck = false;
    FLineValid = false;
    FPieceStart = -1;
}

void TTextRows::SetReady(int64_t ready) {
    ready = std::clamp<int64_t>(ready, FReady, FSize);
    if (ready == FReady) return;
    FReady = ready;
    FLength = std::min(FEnd, FReady);
    // The page and the line at the old end were cut short there.
    ForgetLayout();
}

void TTextRows::Reset() {
    FReadError.clear();
    ForgetLayout();
}

void TTextRows::ForgetLayout() {
    FPages.clear();
    FLastPage = nullptr;
    FLineValid = false;
    FPieceStart = -1;
}

const TTextRows::TPage& TTextRows::Page(int64_t index) const {
    const auto found =
        std::find_if(FPages.begin(), FPages.end(), [&](const TPage& p) { return p.Index == index; });
    if (found != FPages.end()) {
        std::rotate(found, found + 1, FPages.end());
    } else {
        if (FPages.size() == kCachedPages) FPages.erase(FPages.begin());
        TPage page;
        page.Index = index;
        const int64_t start = index * kPageBytes;
        page.Bytes.resize(size_t(std::clamp<int64_t>(FReady - start, 0, kPageBytes)));
        // A page that fails to read is read again in small parts, so that
        // only the bytes that do not decode show as '?'.
        const size_t part = ReadInto(start, page.Bytes.data(), page.Bytes.size()) ? 0 : kPartBytes;
        for (size_t at = 0; part > 0 && at < page.Bytes.size(); at += part)
            ReadInto(start + int64_t(at), page.Bytes.data() + at, std::min(part, page.Bytes.size() - at));
        FPages.push_back(std::move(page));
    }
    FLastPage = &FPages.back();
    return FPages.back();
}

bool TTextRows::ReadInto(int64_t offset, uint8_t* out, size_t count) const {
    try {
        const size_t got = FSource->Read(uint64_t(offset), out, count);
        std::fill(out + got, out + count, uint8_t('?'));
        return true;
    } catch (const std::exception& error) {
        std::fill(out, out + count, uint8_t('?'));
        if (FReadError.isEmpty()) FReadError = QString::fromLocal8Bit(error.what());
        return false;
    }
}

std::string TTextRows::Bytes(int64_t from, int64_t to) const {
    std::string out;
    out.reserve(size_t(std::max<int64_t>(0, to - from)));
    while (from < to) {
        const TPage& page = Page(from / kPageBytes);
        const int64_t inPage = from % kPageBytes;
        const int64_t piece = std::min<int64_t>(to - from, int64_t(page.Bytes.size()) - inPage);
        if (piece <= 0) break;
        out.append(reinterpret_cast<const char*>(page.Bytes.data()) + inPage, size_t(piece));
        from += piece;
    }
    return out;
}

// First CR or LF in [from, to), or `to`.
int64_t TTextRows::FindBreak(int64_t from, int64_t to) const {
    while (from < to) {
        const TPage& page = Page(from / kPageBytes);
        const int64_t pageStart = page.Index * kPageBytes;
        const int64_t end = std::min(to, pageStart + int64_t(page.Bytes.size()));
        if (end <= from) break;
        const uint8_t* begin = page.Bytes.data() + (from - pageStart);
        const auto size = size_t(end - from);
        const void* lf = std::memchr(begin, '\n', size);
        const size_t lfAt = lf ? size_t(static_cast<const uint8_t*>(lf) - begin) : size;
        const void* cr = std::memchr(begin, '\r', lfAt);
        const size_t at = cr ? size_t(static_cast<const uint8_t*>(cr) - begin) : lfAt;
        if (at < size) return from + int64_t(at);
        from = end;
    }
    return to;
}

// Last CR or LF in [from, to), or -1.
int64_t TTextRows::FindBreakBefore(int64_t from, int64_t to) const {
    while (to > from) {
        const TPage& page = Page((to - 1) / kPageBytes);
        const int64_t pageStart = page.Index * kPageBytes;
        const int64_t begin = std::max(from, pageStart);
        for (int64_t i = to - 1; i >= begin; --i) {
            const uint8_t byte = page.Bytes[size_t(i - pageStart)];
            if (byte == '\n' || byte == '\r') return i;
        }
        to = begin;
    }
    return -1;
}

// Where span `span` starts: a multiple of kSpanBytes, moved back to the
// start of the character there.
int64_t TTextRows::SpanEdge(int64_t span) const {
    const int64_t edge = span * kSpanBytes;
    if (edge >= FLength) return FLength;
    return span == 0 ? 0 : CharStart(edge, edge - 3);
}

bool TTextRows::IsBreak(int64_t offset) const {
    if (offset < 0 || offset >= FLength) return false;
    const uint8_t byte = At(offset);
    return byte == '\n' || byte == '\r';
}

void TTextRows::SetWidth(int cells) {
    if (std::max(1, cells) != FWidth) FPieceStart = -1;
    FWidth = std::max(1, cells);
}

const TTextRows::TLine& TTextRows::LineAt(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, FLength);
    if (FLineValid && offset >= FLine.Start && (offset < FLine.End || (offset == FLine.End && !FLine.Cut)))
        return FLine;
    // The LF of a CR LF pair belongs to the line the CR ends.
    if (offset < FLength && offset > 0 && At(offset) == '\n' && At(offset - 1) == '\r') --offset;
    // The span holding the offset; a line break on an edge ends the line before it.
    int64_t span = (offset == FLength && offset > 0 ? offset - 1 : offset) / kSpanBytes;
    if (SpanEdge(span + 1) <= offset && offset < FLength) ++span;
    if (span > 0 && offset == SpanEdge(span) && IsBreak(offset)) --span;
    const int64_t floor = SpanEdge(span);
    const int64_t ceiling = SpanEdge(span + 1);
    TLine line;
    const int64_t before = offset > floor ? FindBreakBefore(floor, offset) : -1;
    line.Start = before >= 0 ? before + 1 : floor;
    line.End = FindBreak(offset, std::min(FLength, ceiling + 1));
    if (line.End > ceiling) line.End = ceiling;
    if (line.End < FLength && IsBreak(line.End)) {
        const bool crlf = At(line.End) == '\r' && line.End + 1 < FLength && At(line.End + 1) == '\n';
        line.Next = line.End + (crlf ? 2 : 1);
    } else if (line.End < FLength) {
        line.Next = line.End;
        line.Cut = true;
    }
    FLine = line;
    FLineValid = true;
    return FLine;
}

// Moves back from a UTF-8 continuation byte to the byte that starts its character.
int64_t TTextRows::CharStart(int64_t offset, int64_t floor) const {
    if (!FUtf8) return offset;
    for (int back = 0; back < 3 && offset > floor && offset < FLength && (At(offset) & 0xC0) == 0x80; ++back)
        --offset;
    return offset;
}

int64_t TTextRows::CharLength(int64_t offset, int64_t limit) const {
    if (!FUtf8) return 1;
    const uint8_t lead = At(offset);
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
    int cells = 0;
    int64_t afterSpace = -1;
    for (int64_t at = rowStart; at < limit;) {
        const uint8_t byte = At(at);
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
    int64_t end = rowStart - 1;
    if (!IsBreak(end)) return RowStartAt(end);  // the line before was cut at a span edge
    if (At(end) == '\n' && end > 0 && At(end - 1) == '\r') --end;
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
    std::string bytes = Bytes(from, to);
    if (FUtf8) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return DecodeWindows1252(bytes);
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
        const int width = At(at) == '\t' ? kTabCells - cells % kTabCells : 1;
        if (cells + width > cell) return at;
        cells += width;
        at += CharLength(at, end);
    }
    return end;
}

int TTextRows::CellOfOffset(int64_t rowStart, int64_t offset) const {
    int cells = 0;
    for (int64_t at = rowStart; at < offset && at < FLength;) {
        cells += At(at) == '\t' ? kTabCells - cells % kTabCells : 1;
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
