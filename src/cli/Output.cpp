/*
 * Output helpers for the commands. They decode archive bytes to UTF-8, escape control characters
 * for terminal text and for JSON strings, and write to stdout. A write that fails raises ECliError
 * with ExitTrouble and the system error text. PrintError flushes stdout before it writes to
 * stderr.
 */
#include "cli/Output.h"

#include "app/formats/NameDecoding.h"
#include "cli/CliError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char HexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, unsigned value) {
    out += HexDigits[(value >> 4) & 0xF];
    out += HexDigits[value & 0xF];
}

[[noreturn]] void RaiseWriteError() {
    // errno still holds the cause left by the failed fwrite or fflush.
    throw ECliError(std::string("cannot write to standard output: ") + std::strerror(errno), ExitTrouble);
}

}  // namespace

std::string DecodeToUtf8(const std::string& archiveBytes) {
    return ToUtf8String(DecodeArchiveText(archiveBytes));
}

std::string EscapeControls(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // C0 controls and DEL become \xHH. For example, a tab becomes \x09.
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            AppendHexByte(out, byte);
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            // U+0080 to U+009F, the C1 controls.
            out += "\\x";
            // A C1 control is written with its second byte, which consumes both bytes. For
            // example, U+0085 is C2 85 and becomes \x85.
            AppendHexByte(out, static_cast<unsigned char>(utf8[++i]));
        } else if (byte == '\\') {
            // The backslash is doubled so that a real "\x" in a name cannot be mistaken for an
            // escape.
            out += "\\\\";
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string DisplayText(const std::string& archiveBytes) {
    return EscapeControls(DecodeToUtf8(archiveBytes));
}

void AppendJsonString(std::string& out, const std::string& utf8) {
    out += '"';
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // 0x100 lies outside the byte range, so it can mean "no control" without clashing with any
        // byte value.
        unsigned control = 0x100;  // none
        if (byte < 0x20 || byte == 0x7F) {
            control = byte;
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            control = static_cast<unsigned char>(utf8[++i]);
        }
        switch (control) {
            case 0x100:
                if (byte == '"' || byte == '\\') out += '\\';
                out += static_cast<char>(byte);
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                AppendHexByte(out, control);
        }
    }
    out += '"';
}

void WriteOut(const char* data, size_t size) {
    // A short write raises at once. An empty write skips fwrite.
    if (size != 0 && std::fwrite(data, 1, size, stdout) != size) RaiseWriteError();
}

void WriteOut(const std::string& text) { WriteOut(text.data(), text.size()); }

void FinishOutput() {
    // Checks the final flush and the stream's error flag, so a failure in an earlier buffered
    // write is still reported.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) RaiseWriteError();
}

void PrintError(const std::string& message) {
    // Flushes stdout first so that text already written appears before the message.
    std::fflush(stdout);
    std::fprintf(stderr, "pellory-cli: %s\n", message.c_str());
}
