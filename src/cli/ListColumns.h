// The texts of the file list's columns for one entry, as `list` prints them.
// Type, Size, Ratio, Format and CRC are the program's file list texts; the
// time is written "YYYY-MM-DD HH:MM:SS" so the output does not depend on the
// locale.
#pragma once

#include "archive/VornFile.h"

#include <cstdint>
#include <string>

struct TListColumns {
    std::string Type;      // "Folder", or the type text of the name (UTF-8, escaped)
    std::string Size;      // "n kB", rounded up; empty for a directory
    std::string Ratio;     // "75%"; empty for a directory, a stored or an empty entry
    std::string Format;    // first 4 characters of the format name; empty for a directory
    std::string Crc;       // 8 upper-case hex digits, "-" for none; empty for a directory
    std::string Modified;  // empty when the time cannot be converted
};

TListColumns ListColumnsOf(const TVornFile& vorn, uint32_t offset);

// Output is collected in blocks of about this size before it is written.
constexpr size_t FlushThreshold = 64 * 1024;

// Counts code points, so names and type texts beyond ASCII line up.
size_t DisplayWidth(const std::string& utf8);
void AppendPadded(std::string& out, const std::string& text, size_t width, bool alignRight);

// One line of 'list': the columns, then the path. With `extraWidth`, the
// text `extra` stands in a column of that width before the path.
void AppendTextRow(std::string& out, const TListColumns& c, const std::string& path);
void AppendTextRow(std::string& out, const TListColumns& c, const std::string& path, const std::string& extra,
                   size_t extraWidth);

// Appends one entry's JSON object without its closing brace, so callers may
// add fields. A detail that cannot be read ends the fields early with
// "error"; its message is returned ("" if none).
std::string AppendJsonEntry(std::string& out, const TVornFile& vorn, uint32_t offset, const std::string& path,
                            const std::string& name, const std::string& nameError);
