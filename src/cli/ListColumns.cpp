/*
 * Turns one archive entry into the texts of `list`. ListColumnsOf completes a file-list row and
 * takes most column texts from ColumnText, escaped, while the time is formatted here.
 * AppendTextRow lays the columns out at fixed widths measured in code points. AppendJsonEntry
 * writes the same entry as an open JSON object and hands back any error it recorded.
 */
#include "cli/ListColumns.h"

#include "app/browse/FileRows.h"
#include "app/formats/NameDecoding.h"
#include "archive/VornError.h"
#include "archive/VornFunctions.h"
#include "cli/Output.h"

#include <cstdio>

namespace {

std::string TextOf(const TVornChildItem& row, TFileColumn column) {
    // The time column is written here, so no locale format is needed.
    static const TDateTimeFormat unusedDates{QLocale::c()};
    return EscapeControls(ToUtf8String(ColumnText(row, column, unusedDates)));
}

std::string ModifiedText(const TVornChildItem& row) {
    // An entry without a time gives an empty text, which the row pads to 19 blanks.
    if (!row.Modified) return {};
    const TDosDateTime& t = *row.Modified;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                  t.Minute, t.Second);
    return text;
}

}  // namespace

TListColumns ListColumnsOf(const TVornFile& vorn, uint32_t offset) {
    TVornChildItem row = PendingRow(vorn, offset, RegistryTypes());
    CompleteRow(vorn, row);
    TListColumns columns;
    columns.Type = TextOf(row, ColType);
    columns.Size = TextOf(row, ColSize);
    columns.Ratio = TextOf(row, ColRatio);
    columns.Format = TextOf(row, ColFormat);
    columns.Crc = TextOf(row, ColCRC);
    columns.Modified = ModifiedText(row);
    return columns;
}

// Counts code points, so names and type texts beyond ASCII line up.
size_t DisplayWidth(const std::string& utf8) {
    size_t width = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

void AppendPadded(std::string& out, const std::string& text, size_t width, bool alignRight) {
    const size_t used = DisplayWidth(text);
    // Text wider than the column is not cut. Padding drops to 0 and the later columns shift right.
    const size_t padding = used < width ? width - used : 0;
    if (alignRight) out.append(padding, ' ');
    out += text;
    if (!alignRight) out.append(padding, ' ');
}

void AppendTextRow(std::string& out, const TListColumns& c, const std::string& path) {
    // An extra width of 0 leaves out the extra column and its two separating spaces.
    AppendTextRow(out, c, path, std::string(), 0);
}

void AppendTextRow(std::string& out, const TListColumns& c, const std::string& path, const std::string& extra,
                   size_t extraWidth) {
    // The widths are 14, 10, 6, 6, 8 and 19, in the order of the header that Start writes.
    AppendPadded(out, c.Type, 14, false);
    out += ' ';
    AppendPadded(out, c.Size, 10, true);
    out += ' ';
    AppendPadded(out, c.Ratio, 6, true);
    out += "  ";
    AppendPadded(out, c.Format, 6, false);
    out += ' ';
    AppendPadded(out, c.Crc, 8, false);
    out += "  ";
    AppendPadded(out, c.Modified, 19, false);
    out += "  ";
    if (extraWidth != 0) {
        AppendPadded(out, extra, extraWidth, false);
        out += "  ";
    }
    out += path;
    out += '\n';
}

std::string AppendJsonEntry(std::string& out, const TVornFile& vorn, uint32_t offset, const std::string& path,
                            const std::string& name, const std::string& nameError) {
    out += "{\"path\":";
    AppendJsonString(out, path);
    out += ",\"name\":";
    AppendJsonString(out, name);
    const bool isDir = vorn.IsDirectory(offset);
    out += isDir ? ",\"type\":\"dir\"" : ",\"type\":\"file\"";
    // A name error passed in takes precedence. A later read error only fills `error` when it is
    // still empty.
    std::string error = nameError;
    try {
        // Each value is read before its key is written, so a failure leaves
        // only whole fields behind.
        const std::string mtime = FileTimeToIsoStr(vorn.GetFileTime(offset));
        out += ",\"mtime\":";
        // FileTimeToIsoStr gives an empty text when the time cannot be converted, and that is
        // written as null.
        out += mtime.empty() ? "null" : "\"" + mtime + "\"";
        if (!isDir) {
            const uint32_t size = vorn.GetSize(offset);
            out += ",\"size\":" + std::to_string(size);
            const uint16_t format = vorn.GetFormat(offset);
            // A stored entry's stored size is its size, whatever word follows its name.
            const uint32_t compressed = format == DATAFORMAT_RAW ? size : vorn.GetCompressedSize(offset);
            out += ",\"compressed_size\":" + std::to_string(compressed);
            out += ",\"format\":";
            AppendJsonString(out, FormatToStr(format));
            char crc[9];
            // Nine bytes hold the 8 hex digits and the terminating zero.
            std::snprintf(crc, sizeof crc, "%08X", vorn.GetCRC32(offset));
            out += ",\"crc\":\"" + std::string(crc) + "\"";
            out += ",\"flags\":" + std::to_string(vorn.GetFileFlags(offset));
        }
    } catch (const EVornError& e) {
        if (error.empty()) error = e.what();
    }
    if (!error.empty()) {
        out += ",\"error\":";
        // The message is decoded like archive text before it is escaped as a JSON string.
        AppendJsonString(out, DecodeToUtf8(error));
    }
    return error;
}

