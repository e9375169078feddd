// The rows a text entry shows when its lines wrap at the right edge, worked
// out only where they are needed: every question starts from the line (or, in
// a very long line, the piece of it) around one byte offset, so an entry of
// any size, one single line included, answers at once. Rows are named by the
// byte offset they start at.
#pragma once

#include "archive/VornFile.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TByteSource;

class TTextRows {
public:
    // A line wider than this many bytes is wrapped in pieces of this size:
    // each piece starts a new row, so the wrap never has to be worked out
    // from the start of a long line.
    static constexpr int64_t kPieceBytes = 64 * 1024;
    static constexpr int kTabCells = 8;
    // Line breaks are looked for no further than the span of this many
    // bytes around an offset: a longer line also breaks at span edges.
    static constexpr int64_t kSpanBytes = 16 * kPieceBytes;
    // Texts up to this size are checked whole when set (the end at the first
    // NUL, UTF-8 or not); a larger one from its start, and SetExtent gives
    // the outcome of the check of the rest when it is known.
    static constexpr int64_t kCheckNowBytes = 1 << 20;

    // Takes the entry's bytes. The text ends at the first NUL byte; it is
    // read as UTF-8 when valid and as Windows-1252 otherwise.
    void SetText(TDataBuffer data);
    // The same for bytes read as they are needed, a few pages kept. Only the
    // bytes the source has ready are read: the text ends there until
    // SetReady moves the end on.
    void SetSource(std::shared_ptr<TByteSource> source);
    void SetReady(int64_t ready);
    int64_t Ready() const { return FReady; }
    int64_t SourceSize() const { return FSize; }
    const std::shared_ptr<TByteSource>& Source() const { return FSource; }
    // Whether the text past kCheckNowBytes is still to be checked.
    bool NeedsCheck() const { return FNeedsCheck; }
    void SetExtent(int64_t length, bool utf8);
    // The first read error met; empty when none. Bytes that fail to read show as '?'.
    const QString& ReadError() const { return FReadError; }
    // Cells (characters of the fixed-pitch font) per row; at least 1.
    void SetWidth(int cells);

    int64_t Length() const { return FLength; }
    bool IsUtf8() const { return FUtf8; }
    int Width() const { return FWidth; }

    // Start of the row that holds `offset` (clamped to the text).
    int64_t RowStartAt(int64_t offset) const;
    // Start of the row after / before the row at `rowStart`; -1 when none.
    int64_t NextRow(int64_t rowStart) const;
    int64_t PreviousRow(int64_t rowStart) const;
    // Where the characters of the row at `rowStart` end (line breaks excluded).
    int64_t RowEnd(int64_t rowStart) const;
    // The start of the last row and of the row `rows - 1` rows above it: the
    // top of the last full page.
    int64_t LastRow() const { return RowStartAt(FLength); }
    int64_t LastPageTop(int rows) const;

    // The row's characters as shown, tabs spread to spaces.
    QString RowText(int64_t rowStart) const;
    // Offset of the character at cell `cell` of the row (the row's end past it).
    int64_t OffsetAtCell(int64_t rowStart, int cell) const;
    // Cell where the character at `offset` of the row starts.
    int CellOfOffset(int64_t rowStart, int64_t offset) const;
    // The text between two offsets, line breaks as '\n'.
    QString TextBetween(int64_t from, int64_t to) const;

private:
    struct TLine {
        int64_t Start = 0;
        int64_t End = 0;    // first line-break byte, or the text's end
        int64_t Next = -1;  // start of the next line, -1 for the last line
        bool Cut = false;   // ends at a span edge, not at a line break
    };
    struct TPage {
        int64_t Index = -1;
        std::vector<uint8_t> Bytes;
    };
    static constexpr int64_t kPageBytes = 64 * 1024;
    static constexpr size_t kCachedPages = 64;
    static constexpr size_t kPartBytes = 4096;

    void Reset();
    void ForgetLayout();
    const TPage& Page(int64_t index) const;
    // Reads bytes, or fills them with '?' and keeps the error; false then.
    bool ReadInto(int64_t offset, uint8_t* out, size_t count) const;
    uint8_t At(int64_t offset) const {
        const int64_t index = offset / kPageBytes;
        return (FLastPage && FLastPage->Index == index ? *FLastPage : Page(index))
            .Bytes[size_t(offset % kPageBytes)];
    }
    int64_t FindBreak(int64_t from, int64_t to) const;
    int64_t FindBreakBefore(int64_t from, int64_t to) const;
    std::string Bytes(int64_t from, int64_t to) const;
    int64_t SpanEdge(int64_t span) const;
    bool IsBreak(int64_t offset) const;
    const TLine& LineAt(int64_t offset) const;
    int64_t CharStart(int64_t offset, int64_t floor) const;
    int64_t CharLength(int64_t offset, int64_t limit) const;
    int64_t PieceStart(const TLine& line, int64_t offset) const;
    int64_t PieceLimit(const TLine& line, int64_t rowStart) const;
    int64_t BreakRow(int64_t rowStart, int64_t limit) const;
    const std::vector<int64_t>& PieceRows(const TLine& line, int64_t pieceStart) const;
    QString Decode(int64_t from, int64_t to) const;

    std::shared_ptr<TByteSource> FSource;
    int64_t FSize = 0;   // bytes of the source
    int64_t FReady = 0;  // bytes of the source that are read
    int64_t FEnd = 0;    // where the text ends once all is read (its first NUL)
    bool FNeedsCheck = false;
    mutable std::vector<TPage> FPages;  // newest last
    mutable const TPage* FLastPage = nullptr;
    mutable QString FReadError;
    int64_t FLength = 0;
    bool FUtf8 = true;
    int FWidth = 80;
    mutable TLine FLine;  // the line last looked up; a long line is scanned once
    mutable bool FLineValid = false;
    mutable int64_t FPieceStart = -1;  // the piece whose row starts FPieceRows holds
    mutable std::vector<int64_t> FPieceRows;
};
