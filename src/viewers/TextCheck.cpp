/*
 * Checks the rest of a text on a worker thread, for the check declared in TextCheck.h. Start moves
 * the source into the thread, and Run reads it in pieces of kPieceBytes until the first NUL byte,
 * the end, a failed read or a stop request. It then emits Finished with the bytes passed and
 * whether they decode as UTF-8. The destructor sets FStop and joins the thread, so a check stopped
 * this way emits nothing.
 */
#include "viewers/TextCheck.h"

#include "app/formats/NameDecoding.h"
#include "viewers/ByteSource.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr size_t kPieceBytes = 1 << 20;

// Length of `count` bytes without a UTF-8 sequence cut off at their end.
size_t WholeCharacters(const char* bytes, size_t count) {
    for (size_t back = 1; back <= 3 && back <= count; ++back) {
        const auto byte = uint8_t(bytes[count - back]);
        if ((byte & 0xC0) == 0x80) continue;
        const size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        // Keeps a sequence that the piece cut off. For example, with count 10 and a 3-byte lead at
        // index 8 followed by one continuation byte, back reaches 2, length 3 > 2, and 8 is
        // returned.
        return length > back ? count - back : count;
    }
    return count;
}

}  // namespace

TTextCheck::TTextCheck(std::shared_ptr<TByteSource> source, QObject* parent)
    : QObject(parent), FSource(std::move(source)) {}

void TTextCheck::Start() {
    // The lambda takes the source out of FSource, so FSource is empty once Start has run.
    FThread = std::thread([this, source = std::move(FSource)] { Run(source); });
}

TTextCheck::~TTextCheck() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
}

void TTextCheck::Run(std::shared_ptr<TByteSource> source) {
    const uint64_t size = source->Size();
    std::string pending;  // a character cut off by the last piece, then the piece
    std::vector<uint8_t> piece(kPieceBytes);
    bool utf8 = true;
    uint64_t at = 0;
    QString error;
    while (at < size && !FStop) {
        size_t got = 0;
        try {
            got = source->Read(at, piece.data(), piece.size());
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
            break;
        }
        // A read of zero bytes ends the loop, which would otherwise repeat at the same offset
        // forever.
        if (got == 0) break;
        const void* nul = std::memchr(piece.data(), 0, got);
        const size_t text = nul ? size_t(static_cast<const uint8_t*>(nul) - piece.data()) : got;
        if (utf8) {
            pending.append(reinterpret_cast<const char*>(piece.data()), text);
            // At a NUL byte the text ends, so all pending bytes are checked. Otherwise a sequence
            // cut at the piece's end stays pending and is joined by the next piece's bytes.
            const size_t whole = nul ? pending.size() : WholeCharacters(pending.data(), pending.size());
            utf8 = IsValidUtf8(pending.data(), whole);
            pending.erase(0, whole);
        }
        at += text;
        if (nul) break;
    }
    // Stopped means the destructor is running, so no signal is sent to a receiver that is going
    // away.
    if (FStop) return;
    // Bytes still pending mean the text ends inside a character, and such a text counts as not
    // UTF-8.
    emit Finished(qint64(at), utf8 && pending.empty(), error);
}
