/*
 * Builds, completes and formats the file list's rows and searches them by typed prefix. BuildRows
 * appends one pending row per child through PendingRow, which reads only name, kind, type, icon,
 * size, flags and time. Before rows are shown, CompleteRows fills their format, CRC and compressed
 * size through CompleteRow, since ColumnText reads those fields for the Ratio, Format and CRC
 * columns. Dates go through a TDateTimeFormat built once from a locale. FindRowByPrefix walks row
 * names from a start row, optionally wrapping, and returns the first match.
 */
#include "app/browse/FileRows.h"

#include "app/formats/FormatRegistry.h"
#include "app/formats/NameDecoding.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace {

// Archive times are wall-clock times without a zone, so the zone part of the
// user's long time format is dropped.
QString WithoutTimeZone(const QString& format) {
    // Each apostrophe toggles quoting and is itself kept, so a 't' inside quoted literal text
    // survives; "h:mm:ss AP t" becomes "h:mm:ss AP " and simplified() trims the left-over space.
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == 't') continue;
        out += c;
    }
    return out.simplified();
}

// Only a to z are raised, so accented and other non-ASCII letters must match exactly.
QChar UpperAscii(QChar c) { return c >= 'a' && c <= 'z' ? QChar(c.unicode() - 'a' + 'A') : c; }

}  // namespace

const TFileTypeLookup& RegistryTypes() {
    // Built on the first call and shared by every later caller.
    static const TFileTypeLookup types{GetFileTypeDescription, GetFileIconIndex};
    return types;
}

// Pending keeps its default of true, so the detail fields stay unread until CompleteRow.
TVornChildItem PendingRow(const TVornFile& vorn, uint32_t offset, const TFileTypeLookup& types) {
    TVornChildItem row;
    row.Offset = offset;
    row.Name = vorn.GetName(offset);
    row.IsDirectory = vorn.IsDirectory(offset);
    if (row.IsDirectory) {
        row.IconIndex = ListIconIndex::Folder;
        row.TypeName = "Folder";
    } else {
        // The lookup gets the raw name bytes, not the decoded text.
        row.IconIndex = static_cast<uint16_t>(types.IconIndex(row.Name));
        row.TypeName = types.Description(row.Name);
        row.Size = vorn.GetSize(offset);
        row.Flags = vorn.GetFileFlags(offset);
    }
    // Applies to directories too; an empty result leaves the Modified column blank in ColumnText.
    row.Modified = FileTimeToDateTime(vorn.GetFileTime(offset));
    return row;
}

TVornChildItem FoundRow(const TVornFile& vorn, uint32_t offset, const TFileTypeLookup& types) {
    try {
        return PendingRow(vorn, offset, types);
    } catch (const std::exception&) {
        TVornChildItem row;
        row.Offset = offset;
        // This read is outside the try, so a failure here reaches the caller.
        row.IsDirectory = vorn.IsDirectory(offset);
        row.IconIndex = row.IsDirectory ? ListIconIndex::Folder : ListIconIndex::Document;
        return row;
    }
}

void BuildRows(const TVornFile& vorn, uint32_t folder, const TFileTypeLookup& types, TRows& rows) {
    const uint32_t count = vorn.GetChildCount(folder);
    // An empty folder returns before the reserve, leaving `rows` untouched.
    if (count == 0) return;
    // Rows are appended after any already present, so the reserve adds room for this folder's
    // children only.
    rows.reserve(rows.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        vorn.GetChild(folder, i, offset);
        rows.push_back(PendingRow(vorn, offset, types));
    }
}

void CompleteRow(const TVornFile& vorn, TVornChildItem& row) {
    // A completed row is left alone, so the call can be repeated over visible ranges.
    if (!row.Pending) return;
    if (!row.IsDirectory) {
        row.Format = vorn.GetFormat(row.Offset);
        // For example, a format text of "Deflate" is stored as "Defl".
        row.FormatName = FormatToStr(row.Format).substr(0, 4);
        row.CRC = vorn.GetCRC32(row.Offset);
        row.CompressedSize = vorn.GetCompressedSize(row.Offset);
    }
    row.Pending = false;
}

void CompleteRows(const TVornFile& vorn, TRows& rows, int first, int last) {
    // An out-of-range bound skips the whole range rather than clipping it: with 10 rows, first 5
    // and last 10 complete nothing; first greater than last also does nothing.
    if (first < 0 || last >= static_cast<int>(rows.size())) return;
    for (int i = first; i <= last; ++i) CompleteRow(vorn, rows[i]);
}

QString FileColumnCaption(int column) {
    return column >= 0 && column < FileColumnCount ? QString::fromLatin1(FileColumns[column].Caption)
                                                   : QString();
}

TSortKey SortKeyOfColumn(int column) {
    return column >= 0 && column < FileColumnCount ? FileColumns[column].Sort : TSortKey::None;
}

// Formats are read from the locale once here; a later locale change needs a new object.
TDateTimeFormat::TDateTimeFormat(const QLocale& locale)
    : FLocale(locale),
      FDateFormat(locale.dateFormat(QLocale::ShortFormat)),
      FTimeFormat(WithoutTimeZone(locale.timeFormat(QLocale::LongFormat))) {}

QString TDateTimeFormat::Format(const TDosDateTime& time) const {
    // For example, 1 May at 00:00:00 shows only the date, while 00:00:01 includes the time.
    if (time.Hour == 0 && time.Minute == 0 && time.Second == 0)
        return FLocale.toString(QDate(time.Year, time.Month, time.Day), FDateFormat);
    return FormatWithTime(time);
}

QString TDateTimeFormat::FormatWithTime(const TDosDateTime& time) const {
    const QString date = FLocale.toString(QDate(time.Year, time.Month, time.Day), FDateFormat);
    return date + ' ' + FLocale.toString(QTime(time.Hour, time.Minute, time.Second), FTimeFormat);
}

QString SizeText(const TVornChildItem& row) {
    if (row.IsDirectory) return {};
    // 64-bit sum: sizes near 4 GiB must not wrap round to "1 kB".
    const uint64_t kilobytes = (uint64_t{row.Size} + 1023) / 1024;
    // For example, 0 bytes give "0 kB", 1024 give "1 kB" and 1025 round up to "2 kB".
    return QString::number(kilobytes) + QStringLiteral(" kB");
}

QString ColumnText(const TVornChildItem& row, int column, const TDateTimeFormat& dates) {
    switch (column) {
        case ColName:
            // Names and type texts are stored as raw bytes and decoded only for display.
            return DecodeArchiveText(row.Name);
        case ColType:
            return DecodeArchiveText(row.TypeName);
        case ColSize:
            return SizeText(row);
        case ColModified:
            return row.Modified ? dates.Format(*row.Modified) : QString();
        case ColRatio:
            // A raw-format entry or an empty file shows no ratio rather than a computed one.
            if (row.IsDirectory || row.Size == 0 || row.Format == DATAFORMAT_RAW) return {};
            return QString::fromStdString(CompressionRatioToStr(row.Size, row.CompressedSize));
        case ColFormat:
            return row.IsDirectory ? QString() : QString::fromStdString(row.FormatName);
        case ColCRC:
            if (row.IsDirectory) return {};
            // A CRC of 0x1A2B shows as "00001A2B"; zero means no CRC and shows "-".
            return row.CRC == 0 ? QStringLiteral("-")
                                : QStringLiteral("%1").arg(row.CRC, 8, 16, QChar('0')).toUpper();
        default:
            return {};
    }
}

bool NameStartsWith(const QString& name, const QString& prefix) {
    // Comparison is per UTF-16 code unit, so a prefix longer than the name can never match.
    if (prefix.size() > name.size()) return false;
    for (int i = 0; i < prefix.size(); ++i)
        if (UpperAscii(name[i]) != UpperAscii(prefix[i])) return false;
    return true;
}

int FindRowByPrefix(int count, const std::function<std::string_view(int)>& nameAt, const QString& text,
                    int start, bool wrap) {
    if (count <= 0) return -1;
    // A negative start or one past count restarts at row 0; start equal to count means just past
    // the last row.
    int i = start < 0 || start > count ? 0 : start;
    if (i == count) {
        // For example, count 5, start 5 and no wrap gives -1 without testing any row.
        if (!wrap) return -1;
        i = 0;
    }
    // An ASCII text is compared with the name's first bytes: those decode to
    // the same characters in either of the archive's encodings, and no other
    // byte decodes to one of them. Anything else is compared decoded.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    const auto matches = [&](std::string_view name) {
        if (!ascii) return NameStartsWith(DecodeArchiveText(std::string(name)), text);
        if (name.size() < static_cast<size_t>(text.size())) return false;
        for (qsizetype k = 0; k < text.size(); ++k)
            if (UpperAscii(QChar(static_cast<unsigned char>(name[k]))) != UpperAscii(text[k])) return false;
        return true;
    };
    const int first = i;
    // Each row is tested at most once: the loop stops on returning to `first`, or at the end when
    // not wrapping (count 5, start 3, no wrap tests rows 3 and 4).
    do {
        if (matches(nameAt(i))) return i;
        if (++i == count) {
            if (!wrap) return -1;
            i = 0;
        }
    } while (i != first);
    return -1;
}

int FindRowByPrefix(const TRows& rows, const QString& text, int start, bool wrap) {
    // The views point into the rows' Name strings and are used only during this call.
    return FindRowByPrefix(
        static_cast<int>(rows.size()), [&rows](int i) -> std::string_view { return rows[i].Name; }, text,
        start, wrap);
}
