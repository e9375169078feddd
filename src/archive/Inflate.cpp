#include "Inflate.h"

#include "VornError.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr const char* TooSmall = "ZLib error: target buffer may be too small";
// Input read per step of a stream decoded in pieces.
constexpr size_t InputPieceSize = 256 * 1024;

std::atomic<TInflater> Inflater{TInflater::Fast};

// A buffer that is not zero-filled.
struct TBuffer {
    explicit TBuffer(uint64_t size)
        : Size(static_cast<size_t>(std::max<uint64_t>(size, 1))), Bytes(new uint8_t[Size]) {}
    uint8_t* data() { return Bytes.get(); }
    size_t size() const { return Size; }
    size_t Size;
    std::unique_ptr<uint8_t[]> Bytes;
};

// The fast decoders only see headers zlib (with its default 32 KiB window)
// accepts: a check value that divides by 31, deflate, a window of at most
// 32 KiB, no preset dictionary.
bool ZlibAcceptsHeader(const uint8_t* in, size_t count) {
    if (count < 2) return false;
    const unsigned cmf = in[0];
    const unsigned flg = in[1];
    return (cmf * 256 + flg) % 31 == 0 && (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0;
}

// One libdeflate decompressor per thread, made on first use.
libdeflate_decompressor* ThreadDecompressor() {
    struct TOwner {
        libdeflate_decompressor* Decompressor = libdeflate_alloc_decompressor();
        ~TOwner() {
            if (Decompressor) libdeflate_free_decompressor(Decompressor);
        }
    };
    thread_local TOwner owner;
    return owner.Decompressor;
}

// Ends inflate's use of its state on every way out.
struct TZlibState {
    z_stream Stream{};
    TZlibState() {
        if (inflateInit(&Stream) != Z_OK) throw EVornError("error");
    }
    ~TZlibState() { inflateEnd(&Stream); }
};

uint32_t ZlibWhole(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t inCount) {
    TZlibState state;
    z_stream& stream = state.Stream;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inCount;
    stream.next_out = out;
    stream.avail_out = capacity;
    const int rc = inflate(&stream, Z_FINISH);
    if (rc == Z_STREAM_END) return capacity - stream.avail_out;
    if (rc == Z_OK || rc == Z_BUF_ERROR) throw EVornError(TooSmall);
    throw EVornError("error");
}

// zlib in pieces, with the outcome of ZlibWhole: more output than
// `capacity`, or the input ending first, is "too small". The first `skip`
// output bytes were passed on before and are not passed again.
uint64_t ZlibPieces(uint64_t capacity, uint64_t inCount, const TInputSource& input, const TOutputSink& sink,
                    size_t pieceSize, uint64_t skip) {
    TZlibState state;
    z_stream& stream = state.Stream;
    TBuffer in(std::min<uint64_t>(inCount, InputPieceSize));
    TBuffer out(std::min<uint64_t>(capacity, pieceSize));
    uint8_t probe = 0;
    uint64_t produced = 0;
    for (;;) {
        if (stream.avail_in == 0) {
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(input(in.data(), in.size()));
        }
        const uint64_t room = capacity - produced;
        // With the capacity reached, a one-byte probe tells whether the
        // stream still has output (too small) or only its end to give.
        stream.next_out = room == 0 ? &probe : out.data();
        stream.avail_out = room == 0 ? 1 : static_cast<uInt>(std::min<uint64_t>(room, out.size()));
        const uInt before = stream.avail_out;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const uInt written = before - stream.avail_out;
        if (room == 0 && written > 0) throw EVornError(TooSmall);
        if (written > 0) {
            const uint64_t fresh =
                produced + written > skip ? produced + written - std::max(produced, skip) : 0;
            if (fresh > 0) sink(out.data() + (written - fresh), static_cast<size_t>(fresh));
            produced += written;
        }
        if (rc == Z_STREAM_END) return produced;
        if (rc == Z_BUF_ERROR) throw EVornError(TooSmall);
        if (rc != Z_OK) throw EVornError("error");
    }
}

// ISA-L in pieces. Returns false, with `passed` telling how many bytes went
// to the sink, as soon as it meets anything but a sound stream that fits.
bool FastPieces(uint64_t capacity, uint64_t inCount, const TInputSource& input, const TOutputSink& sink,
                size_t pieceSize, uint64_t& passed) {
    const std::unique_ptr<inflate_state> state(new inflate_state);
    isal_inflate_init(state.get());
    state->crc_flag = ISAL_ZLIB;
    TBuffer in(std::min<uint64_t>(inCount, InputPieceSize));
    TBuffer out(std::min<uint64_t>(capacity, pieceSize));
    uint8_t probe = 0;
    bool first = true;
    bool inputEnded = false;
    for (;;) {
        if (state->avail_in == 0 && !inputEnded) {
            const size_t got = input(in.data(), in.size());
            if (first && !ZlibAcceptsHeader(in.data(), got)) return false;
            first = false;
            inputEnded = got == 0;
            state->next_in = in.data();
            state->avail_in = static_cast<uint32_t>(got);
        }
        const uint64_t room = capacity - passed;
        state->next_out = room == 0 ? &probe : out.data();
        state->avail_out = room == 0 ? 1 : static_cast<uint32_t>(std::min<uint64_t>(room, out.size()));
        const uint32_t before = state->avail_out;
        const uint32_t inBefore = state->avail_in;
        if (isal_inflate(state.get()) != ISAL_DECOMP_OK) return false;
        const uint32_t written = before - state->avail_out;
        if (room == 0 && written > 0) return false;
        if (written > 0) {
            sink(out.data(), written);
            passed += written;
        }
        if (state->block_state == ISAL_BLOCK_FINISH) return true;
        // No step forward with input left, or the input used up: zlib tells why.
        if (written == 0 && (inputEnded || (state->avail_in == inBefore && inBefore > 0))) return false;
    }
}

}  // namespace

void UseInflater(TInflater inflater) { Inflater = inflater; }

TInflater InflaterInUse() { return Inflater; }

uint32_t InflateWhole(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t inCount) {
    // Both libraries want real pointers even for empty blocks.
    uint8_t empty = 0;
    if (!out) out = &empty;
    if (!in) in = &empty;
    if (Inflater == TInflater::Fast && ZlibAcceptsHeader(in, inCount)) {
        if (libdeflate_decompressor* decompressor = ThreadDecompressor()) {
            size_t used = 0;
            size_t written = 0;
            if (libdeflate_zlib_decompress_ex(decompressor, in, inCount, out, capacity, &used, &written) ==
                LIBDEFLATE_SUCCESS)
                return static_cast<uint32_t>(written);
        }
    }
    return ZlibWhole(out, capacity, in, inCount);
}

uint64_t InflatePieces(uint64_t capacity, uint64_t inCount, const TInputSource& input,
                       const std::function<void()>& rewind, const TOutputSink& sink, size_t pieceSize) {
    uint64_t passed = 0;
    if (Inflater == TInflater::Fast) {
        if (FastPieces(capacity, inCount, input, sink, pieceSize, passed)) return passed;
        rewind();
    }
    return ZlibPieces(capacity, inCount, input, sink, pieceSize, passed);
}
