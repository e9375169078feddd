// Converting an entry's decoded bytes on extraction (textures to PNG): the
// converter, and the gathering of the bytes it reads, bounded by the
// converter's own rule before they are held.
#pragma once

#include "archive/DecodeStream.h"
#include "archive/VornFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Turns an entry's decoded bytes into the bytes to write instead; raises to
// refuse, with the reason as message.
using TConverter = std::function<std::vector<uint8_t>(const uint8_t* data, size_t size)>;

// How many leading bytes of an entry of `entrySize` bytes the converter
// reads, told from its first `size` bytes (HeadBytes, or the whole entry
// when it is shorter); raises to refuse the entry before more is held.
using TBytesNeeded = std::function<uint64_t(const uint8_t* data, size_t size, uint64_t entrySize)>;

// The converter again, passing its bytes to `sink` as it makes them.
using TConverterInto = std::function<void(const uint8_t* data, size_t size, const TByteSink& sink)>;

struct TConversion {
    TConverter Convert;
    size_t HeadBytes = 0;
    TBytesNeeded BytesNeeded;  // null: the whole entry
    // When set, TConversionInput::Finish only checks the gathered bytes
    // with BytesNeeded and keeps them; the converted bytes are made as
    // they are written, never held.
    TConverterInto ConvertInto;
};

// An entry offered to the converter.
struct TConvertedEntry {
    std::vector<uint8_t> Converted;      // the converter's bytes, when it took the entry
    std::optional<std::string> Refused;  // else its reason,
    TDataBuffer Stored;                  // and the entry's own bytes, when they were held;
    bool StoredHeld = true;              // false: decode the entry again to write it as stored
    std::vector<uint8_t> Input;          // checked bytes for ConvertInto, when it is set
};

// Offers whole decoded bytes to `convert`; they are kept only when it
// refuses them.
TConvertedEntry ConvertHeld(const TConverter& convert, TDataBuffer data);

// Raised by TConversionInput::Add when the rule refuses the entry: the
// decoding can stop there.
class EConversionRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Gathers the bytes a conversion reads while the entry is decoded. Holds
// no more than the decoded bytes, and no more than the rule allows once the
// head is in; the entry's claimed size is never allocated.
class TConversionInput {
public:
    TConversionInput(const TConversion& conversion, uint64_t entrySize);

    // Raises EConversionRefused when the head is in and the rule refuses it.
    void Add(const uint8_t* data, size_t count);
    // Once the whole entry went through Add (and passed its checks): the
    // converter's answer, or the checked bytes for ConvertInto.
    TConvertedEntry Finish();

private:
    void Keep(const uint8_t* data, size_t count);

    const TConversion& FConversion;
    uint64_t FEntrySize;
    uint64_t FNeeded = UINT64_MAX;  // known once the head is in
    bool FAllKept = true;           // no decoded byte was left out
    std::vector<uint8_t> FBytes;
};
