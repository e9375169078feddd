// Direct zlib/LZO decoding of the streams named by a manifest.
#include "DirectDecode.h"

#include <fcntl.h>
#include <lzo/lzo1x.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

// Writes the line-based text that LoadManifest reads back: the archive path on its own line, then
// the entry count, then for each entry a line "Format Size Crc streamCount" followed by one line
// per stream "Pos Compressed Uncompressed Extra".
void SaveManifest(const std::string& fileName, const TBenchManifest& manifest) {
    std::ofstream out(fileName);
    out << manifest.Archive << "\n" << manifest.Entries.size() << "\n";
    for (const TBenchEntry& e : manifest.Entries) {
        out << e.Format << " " << e.Size << " " << e.Crc << " " << e.Streams.size() << "\n";
        for (const TBenchStream& s : e.Streams)
            out << s.Pos << " " << s.Compressed << " " << s.Uncompressed << " " << s.Extra << "\n";
    }
    // The stream state is checked only once, so a failed open or any failed write surfaces here as
    // one error.
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

// Reads the fields in exactly the order SaveManifest writes them; the archive path is taken with
// getline so it may contain spaces, while everything after it is whitespace-separated numbers.
TBenchManifest LoadManifest(const std::string& fileName) {
    std::ifstream in(fileName);
    TBenchManifest manifest;
    size_t entries = 0;
    std::getline(in, manifest.Archive);
    in >> entries;
    manifest.Entries.resize(entries);
    for (TBenchEntry& e : manifest.Entries) {
        size_t streams = 0;
        in >> e.Format >> e.Size >> e.Crc >> streams;
        e.Streams.resize(streams);
        for (TBenchStream& s : e.Streams) in >> s.Pos >> s.Compressed >> s.Uncompressed >> s.Extra;
    }
    // Only the final state is checked: a truncated or malformed file sets failbit and throws here,
    // after the vectors were already sized from whatever counts were read.
    if (!in) throw std::runtime_error("cannot read " + fileName);
    return manifest;
}

namespace {

// pread takes an explicit position, so no file offset is shared between calls; the loop handles
// short returns, and end of file (0) or an error (-1) throws.
void ReadExactly(int fd, uint8_t* out, size_t count, uint64_t pos) {
    while (count > 0) {
        const ssize_t got = pread(fd, out, count, static_cast<off_t>(pos));
        if (got <= 0) throw std::runtime_error("short read");
        out += got;
        count -= static_cast<size_t>(got);
        pos += static_cast<uint64_t>(got);
    }
}

// One z_stream is initialised once and reused for every stream; Run resets it first, so no state
// carries over from the previous stream.
class TInflater {
public:
    TInflater() {
        if (inflateInit(&FStream) != Z_OK) throw std::runtime_error("inflateInit");
    }
    ~TInflater() { inflateEnd(&FStream); }
    void Run(const uint8_t* in, uint32_t inCount, uint8_t* out, uint32_t outCount) {
        inflateReset(&FStream);
        FStream.next_in = const_cast<uint8_t*>(in);
        FStream.avail_in = inCount;
        FStream.next_out = out;
        FStream.avail_out = outCount;
        // All input and all output space are supplied up front, so the stream must end in this
        // single Z_FINISH call; a truncated stream or one that needs more than outCount bytes
        // throws.
        if (inflate(&FStream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("inflate");
    }

private:
    z_stream FStream{};
};

}  // namespace

// Each entry is decoded into its own buffer of Size bytes (1 when Size is 0, so the buffer is
// never zero-sized), filled stream by stream in manifest order, then checked against the entry's
// CRC.
uint64_t DirectDecodeAll(const TBenchManifest& manifest) {
    const int fd = open(manifest.Archive.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + manifest.Archive);
    std::vector<uint8_t> input;
    TInflater inflater;
    uint64_t total = 0;
    try {
        for (const TBenchEntry& e : manifest.Entries) {
            std::unique_ptr<uint8_t[]> out(new uint8_t[e.Size ? e.Size : 1]);
            uint8_t* write = out.get();
            for (const TBenchStream& s : e.Streams) {
                // Equal sizes mark a stored stream: its bytes go straight into the output with no
                // decoder.
                if (s.Compressed == s.Uncompressed) {
                    ReadExactly(fd, write, s.Uncompressed, s.Pos);
                    write += s.Uncompressed;
                    continue;
                }
                // The input buffer only grows, so it is reused across streams and entries.
                if (input.size() < s.Compressed + size_t{s.Extra})
                    input.resize(s.Compressed + size_t{s.Extra});
                ReadExactly(fd, input.data(), s.Compressed + size_t{s.Extra}, s.Pos);
                // A coded stream is Compressed packed bytes followed by Extra raw bytes; e.g.
                // Compressed 30000, Uncompressed 65536, Extra 16 reads 30016 bytes, decodes 65520,
                // then copies the 16 raw bytes to 65520..65535.
                const uint32_t packed = s.Uncompressed - s.Extra;
                // Format 1 is decoded with zlib; every other value goes to LZO.
                if (e.Format == 1) {
                    inflater.Run(input.data(), s.Compressed, write, packed);
                } else {
                    // produced carries the output capacity in and the count written out; a result
                    // shorter than expected also fails.
                    lzo_uint produced = packed;
                    if (lzo1x_decompress_safe(input.data(), s.Compressed, write, &produced, nullptr) !=
                            LZO_E_OK ||
                        produced != packed)
                        throw std::runtime_error("lzo");
                }
                std::copy_n(input.data() + s.Compressed, s.Extra, write + packed);
                write += s.Uncompressed;
            }
            if (crc32(0, out.get(), e.Size) != e.Crc) throw std::runtime_error("crc");
            total += e.Size;
        }
    } catch (...) {
        // Closes the descriptor on any exception before rethrowing it.
        close(fd);
        throw;
    }
    close(fd);
    return total;
}

uint64_t ContentBytes(const TBenchManifest& manifest) {
    uint64_t total = 0;
    for (const TBenchEntry& e : manifest.Entries) total += e.Size;
    return total;
}
