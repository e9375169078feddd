// The bytes a viewer shows, read a range at a time: a decoded buffer, or an
// entry read through its own reader so that it is never decoded whole.
#pragma once

#include "archive/EntryReader.h"
#include "archive/VornFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual uint32_t Size() const = 0;
    // Copies bytes [offset, offset + count) into `out`; returns how many
    // (fewer only at the end). Raises EVornError when they cannot be decoded.
    // Safe to call from several threads at once.
    virtual size_t Read(uint64_t offset, uint8_t* out, size_t count) = 0;
};

std::shared_ptr<TByteSource> BufferSource(TDataBuffer data);

// Reads entry `fileOffset` of its own handle on the archive, so that the
// viewer does not depend on the window's archive staying open. Raises
// EVornError as TEntryReader does.
std::shared_ptr<TByteSource> EntrySource(std::unique_ptr<TVornFile> archive, uint32_t fileOffset);
