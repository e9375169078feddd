// Inflating zlib streams. The fast decoders (libdeflate for a stream decoded
// in one call, ISA-L for one decoded in pieces) do the work; whenever one of
// them fails, zlib decodes the stream again and its outcome is the one
// reported, so verdicts and messages are zlib's on damaged data too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Which decoder does the work; zlib alone is the reference the fast path
// is checked against (tests, fuzzing). Process-wide.
enum class TInflater { Fast, Zlib };
void UseInflater(TInflater inflater);

// One zlib stream of `inCount` bytes into `capacity` bytes at `out`, with
// the outcome of zlib's inflate(Z_FINISH): the count written, or EVornError
// "ZLib error: target buffer may be too small" (more output than capacity,
// or the input ends first) or "error" (damaged data).
uint32_t InflateWhole(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t inCount);

// Supplies up to `capacity` more input bytes at `into`; returns the count
// (0 at the end of the input).
using TInputSource = std::function<size_t(uint8_t* into, size_t capacity)>;
// Receives decoded bytes in order.
using TOutputSink = std::function<void(const uint8_t* data, size_t count)>;

// One zlib stream of `inCount` bytes decoded in pieces of at most
// `pieceSize` bytes, with the outcome of InflateWhole with `capacity`: the
// count passed to `sink`, or the same EVornError. The input is read again
// from its start when the fast decoder fails; `rewind` starts it over. Bytes
// already passed on are not passed again.
uint64_t InflatePieces(uint64_t capacity, uint64_t inCount, const TInputSource& input,
                       const std::function<void()>& rewind, const TOutputSink& sink, size_t pieceSize);
