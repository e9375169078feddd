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

// Reads bits of a deflate stream, lowest first; past the end it reports
// running out instead of reading.
class TBitReader {
public:
    TBitReader(const uint8_t* data, size_t count) : FData(data), FCount(count) {}
    bool Read(unsigned bits, unsigned& value) {
        value = 0;
        for (unsigned i = 0; i < bits; ++i, ++FBit) {
            if (FBit / 8 >= FCount) return false;
            value |= ((FData[FBit / 8] >> (FBit % 8)) & 1u) << i;
        }
        return true;
    }
    // One symbol of the canonical code with `lengths` (bit by bit: only
    // used for the few symbols of a block header).
    bool Decode(const unsigned* lengths, unsigned symbols, unsigned& symbol) {
        unsigned count[16] = {};
        for (unsigned s = 0; s < symbols; ++s) ++count[lengths[s]];
        unsigned code = 0;
        unsigned first = 0;  // the first code of the current length
        for (unsigned length = 1; length <= 15; ++length) {
            unsigned bit;
            if (!Read(1, bit)) return false;
            code = code << 1 | bit;
            first = (first + (length > 1 ? count[length - 1] : 0)) << 1;
            if (code - first < count[length]) {
                unsigned rank = code - first;
                for (symbol = 0; symbol < symbols; ++symbol)
                    if (lengths[symbol] == length && rank-- == 0) return true;
            }
        }
        return false;
    }

private:
    const uint8_t* FData;
    size_t FCount;
    size_t FBit = 0;
};

// Whether the code with these lengths is one zlib takes: complete, or (for
// literal/length and distance codes) a single code of one bit.
bool CompleteCode(const unsigned* lengths, unsigned symbols, bool singleAllowed) {
    uint64_t room = 0;  // in units of 2^-15
    unsigned used = 0;
    unsigned longest = 0;
    for (unsigned s = 0; s < symbols; ++s) {
        if (lengths[s] == 0) continue;
        room += uint64_t{1} << (15 - lengths[s]);
        ++used;
        longest = std::max(longest, lengths[s]);
    }
    return room == (uint64_t{1} << 15) || (singleAllowed && used == 1 && longest == 1);
}

// The fast decoders are more lenient than zlib in places (one takes more
// literal/length or distance codes than deflate has, the other incomplete
// codes): a stream whose first block header zlib would refuse, or that is
// not plainly sound, goes to zlib. Only the first block is looked at.
bool FirstBlockZlibAccepts(const uint8_t* in, size_t count) {
    if (count < 3) return false;
    TBitReader bits(in + 2, count - 2);
    unsigned last, type;
    if (!bits.Read(1, last) || !bits.Read(2, type)) return false;
    if (type == 0 || type == 1) return true;
    if (type != 2) return false;
    unsigned hlit, hdist, hclen;
    if (!bits.Read(5, hlit) || !bits.Read(5, hdist) || !bits.Read(4, hclen)) return false;
    if (hlit > 29 || hdist > 29) return false;
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    unsigned codeLengths[19] = {};
    for (unsigned i = 0; i < hclen + 4; ++i)
        if (!bits.Read(3, codeLengths[order[i]])) return false;
    if (!CompleteCode(codeLengths, 19, false)) return false;
    const unsigned nlen = hlit + 257;
    const unsigned total = nlen + hdist + 1;
    unsigned lengths[286 + 30] = {};
    for (unsigned n = 0; n < total;) {
        unsigned symbol, extra;
        if (!bits.Decode(codeLengths, 19, symbol)) return false;
        if (symbol < 16) {
            lengths[n++] = symbol;
            continue;
        }
        unsigned repeat, value = 0;
        if (symbol == 16) {
            if (n == 0 || !bits.Read(2, extra)) return false;
            value = lengths[n - 1];
            repeat = 3 + extra;
        } else if (symbol == 17) {
            if (!bits.Read(3, extra)) return false;
            repeat = 3 + extra;
        } else {
            if (!bits.Read(7, extra)) return false;
            repeat = 11 + extra;
        }
        if (n + repeat > total) return false;
        while (repeat-- > 0) lengths[n++] = value;
    }
    if (lengths[256] == 0) return false;
    return CompleteCode(lengths, nlen, true) && CompleteCode(lengths + nlen, hdist + 1, true);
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
            if (first && !(ZlibAcceptsHeader(in.data(), got) && FirstBlockZlibAccepts(in.data(), got)))
                return false;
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

uint32_t InflateWhole(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t inCount) {
    // Both libraries want real pointers even for empty blocks.
    uint8_t empty = 0;
    if (!out) out = &empty;
    if (!in) in = &empty;
    if (Inflater == TInflater::Fast && ZlibAcceptsHeader(in, inCount) && FirstBlockZlibAccepts(in, inCount)) {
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
