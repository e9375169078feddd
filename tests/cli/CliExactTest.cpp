// --exact: zlib decodes every zlib stream, so a stream whose later block
// only the fast decoders take fails 'test' and 'extract'. The streams are
// built here bit by bit: a stored block, then a dynamic block whose header
// zlib refuses.
#include "CliRunner.h"

#include "archive/Crc32.h"

#include <fstream>
#include <iterator>

namespace {

class TBitWriter {
public:
    // `count` bits of `value`, lowest first (header fields, extra bits).
    void Put(uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i, ++FBit) {
            if (FBit % 8 == 0) Bytes.push_back(0);
            Bytes.back() |= ((value >> i) & 1) << (FBit % 8);
        }
    }
    // A Huffman code, highest bit first.
    void PutCode(uint32_t code, unsigned length) {
        while (length-- > 0) Put(code >> length & 1, 1);
    }
    void Align() { FBit = Bytes.size() * 8; }
    std::string Bytes;

private:
    size_t FBit = 0;
};

// The canonical codes of these lengths.
std::vector<uint32_t> CodesOf(const std::vector<unsigned>& lengths) {
    unsigned count[16] = {};
    for (unsigned length : lengths)
        if (length > 0) ++count[length];
    uint32_t next[16] = {};
    for (unsigned bits = 1, code = 0; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] > 0) codes[s] = next[lengths[s]]++;
    return codes;
}

struct TStream {
    std::string Bytes;    // the zlib stream
    std::string Decoded;  // what a lenient decoder makes of it
};

// "hello " in a stored block, then a dynamic block with `nlen` literal and
// `ndist` distance codes of which three have lengths: 'A' (`aLength`), the
// end of block (`endLength`) and distance 0 (1); 'A' `repeat` times.
TStream TwoBlocks(unsigned nlen, unsigned ndist, unsigned aLength, unsigned endLength, size_t repeat) {
    TStream stream;
    stream.Decoded = "hello " + std::string(repeat, 'A');
    TBitWriter bits;
    bits.Put(0x0178, 16);  // zlib header: deflate, 32 KiB window
    bits.Put(0, 3);        // stored, not the last block
    bits.Align();
    bits.Put(6, 16);
    bits.Put(~6u & 0xFFFF, 16);
    for (char c : std::string("hello ")) bits.Put(uint8_t(c), 8);

    std::vector<unsigned> lengths(nlen + ndist, 0);
    lengths['A'] = aLength;
    lengths[256] = endLength;
    lengths[nlen] = 1;
    // The lengths as code-length symbols: a length, or a run of zeros (18).
    std::vector<std::pair<unsigned, unsigned>> symbols;  // symbol, extra bits
    for (size_t i = 0; i < lengths.size();) {
        size_t run = 0;
        while (i + run < lengths.size() && lengths[i + run] == 0 && run < 138) ++run;
        if (run >= 11) {
            symbols.push_back({18, unsigned(run - 11)});
            i += run;
        } else {
            symbols.push_back({lengths[i], 0});
            ++i;
        }
    }
    std::vector<unsigned> used;
    for (const auto& s : symbols)
        if (std::find(used.begin(), used.end(), s.first) == used.end()) used.push_back(s.first);
    // A complete code over the used symbols.
    static const std::vector<std::vector<unsigned>> complete = {{}, {1}, {1, 1}, {1, 2, 2}, {2, 2, 2, 2}};
    std::vector<unsigned> codeLengths(19, 0);
    for (size_t i = 0; i < used.size(); ++i) codeLengths[used[i]] = complete.at(used.size())[i];
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    unsigned hclen = 4;
    for (unsigned i = 0; i < 19; ++i)
        if (codeLengths[order[i]] > 0) hclen = std::max(hclen, i + 1);

    bits.Put(1, 1);  // the last block
    bits.Put(2, 2);  // dynamic codes
    bits.Put(nlen - 257, 5);
    bits.Put(ndist - 1, 5);
    bits.Put(hclen - 4, 4);
    for (unsigned i = 0; i < hclen; ++i) bits.Put(codeLengths[order[i]], 3);
    const std::vector<uint32_t> lengthCodes = CodesOf(codeLengths);
    for (const auto& [symbol, extra] : symbols) {
        bits.PutCode(lengthCodes[symbol], codeLengths[symbol]);
        if (symbol == 18) bits.Put(extra, 7);
    }
    const std::vector<uint32_t> codes = CodesOf({lengths.begin(), lengths.begin() + nlen});
    for (size_t i = 0; i < repeat; ++i) bits.PutCode(codes['A'], aLength);
    bits.PutCode(codes[256], endLength);
    bits.Align();

    uint32_t a = 1, b = 0;
    for (unsigned char c : stream.Decoded) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    bits.Put(0, 0);
    for (int shift = 24; shift >= 0; shift -= 8) bits.Put((b << 16 | a) >> shift & 0xFF, 8);
    stream.Bytes = bits.Bytes;
    return stream;
}

// An unchunked zlib entry holding the stream as it is, with the CRC of what
// it decodes to.
void AddStream(TVornPlan& plan, const std::string& path, const TStream& stream) {
    TEntryPlan& file = plan.Root.Add(path, stream.Bytes);
    file.ForceFormat = DATAFORMAT_ZLIB;
    file.ForceSize = uint32_t(stream.Decoded.size());
    file.ForceCompressedSize = uint32_t(stream.Bytes.size());
    file.ForceCrc = Crc32Of(stream.Decoded.data(), stream.Decoded.size());
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : "<missing>";
}

}  // namespace

TEST_F(CliTest, ExactGivesZlibsVerdictOnEveryBlock) {
    TVornPlan plan;
    plan.Root.Add("sound.txt", std::string(5000, 's')).Zlib();
    AddStream(plan, "z/287-literal-codes.bin", TwoBlocks(287, 1, 1, 1, 1000));
    AddStream(plan, "z/288-literal-codes.bin", TwoBlocks(288, 1, 1, 1, 1000));
    AddStream(plan, "z/32-distance-codes.bin", TwoBlocks(257, 32, 1, 1, 1000));
    const std::string archive = SaveArchive(plan);

    const TCliResult fast = RunCli({"test", archive});
    EXPECT_EQ(fast.ExitStatus, 0) << fast.Out;
    EXPECT_EQ(fast.Out, "4 entries tested, 0 failed\n");

    for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
        const TCliResult exact = RunCli({"test", "--exact", jobs, archive});
        EXPECT_EQ(exact.ExitStatus, 1);
        EXPECT_EQ(exact.Out,
                  "z/287-literal-codes.bin: error\n"
                  "z/288-literal-codes.bin: error\n"
                  "z/32-distance-codes.bin: error\n"
                  "4 entries tested, 3 failed\n");
        EXPECT_TRUE(exact.Err.empty()) << exact.Err;
    }

    const std::string out = PathOf("out");
    const TCliResult extract = RunCli({"extract", "--exact", archive, out});
    EXPECT_EQ(extract.ExitStatus, 1);
    EXPECT_NE(extract.Err.find("z/32-distance-codes.bin: error\n"), std::string::npos) << extract.Err;
    EXPECT_EQ(ReadAll(out + "/sound.txt"), std::string(5000, 's'));
    EXPECT_EQ(ReadAll(out + "/z/287-literal-codes.bin"), "<missing>");
}

// An entry over 8 MiB is extracted in pieces, by the decoder that takes
// an incomplete code in a later block.
TEST_F(CliTest, ExactExtractRefusesALaterIncompleteCode) {
    TVornPlan plan;
    const TStream stream = TwoBlocks(257, 1, 1, 2, 9 << 20);
    AddStream(plan, "incomplete.bin", stream);
    const std::string archive = SaveArchive(plan);

    const TCliResult fast = RunCli({"extract", archive, PathOf("fast")});
    EXPECT_EQ(fast.ExitStatus, 0) << fast.Err;
    EXPECT_EQ(ReadAll(PathOf("fast/incomplete.bin")), stream.Decoded);

    const TCliResult exact = RunCli({"extract", "--exact", archive, PathOf("exact")});
    EXPECT_EQ(exact.ExitStatus, 1);
    EXPECT_EQ(exact.Err, "incomplete.bin: error\n");
    EXPECT_EQ(ReadAll(PathOf("exact/incomplete.bin")), "<missing>");
}
