// The bytes a viewer shows, read a range at a time: a decoded buffer, or an
// entry read through its own reader so that it is never decoded whole.
#pragma once

#include "archive/EntryReader.h"
#include "archive/VornFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual uint32_t Size() const = 0;
    // Copies bytes [offset, offset + count) into `out`; returns how many
    // (fewer only at the end). Raises EVornError when they cannot be decoded.
    // Safe to call from several threads at once. A read past Ready() waits
    // for the decoding to reach it.
    virtual size_t Read(uint64_t offset, uint8_t* out, size_t count) = 0;

    // Bytes from the start that Read answers without waiting: all of them
    // unless the source is still decoding on a thread of its own.
    virtual uint64_t Ready() const { return Size(); }
    // Calls `grown` with Ready() as it grows, from the decoding thread a few
    // times a second and once when the decoding ends (Ready() is Size()
    // then), until the returned handle is released. Nothing for a source
    // that is ready whole.
    using TGrowth = std::function<void(uint64_t ready)>;
    virtual std::shared_ptr<void> WatchGrowth(TGrowth grown) {
        (void)grown;
        return nullptr;
    }
};

std::shared_ptr<TByteSource> BufferSource(TDataBuffer data);

// Reads entry `fileOffset` of its own handle on the archive, so that the
// viewer does not depend on the window's archive staying open. Raises
// EVornError as TEntryReader does. An unchunked stream is decoded from the
// start on a thread of the source's own, which stops when the source goes.
std::shared_ptr<TByteSource> EntrySource(std::unique_ptr<TVornFile> archive, uint32_t fileOffset);
