// TVornFile: one open Vorn archive. Open() validates the header and loads
// the whole index into memory; every query then answers from that block by
// entry offset. ReadFileData() is the one operation that reads the file again.
//
// Damaged archives: every query checks its reads against the index block and
// raises EVornError instead of reading outside it; the data decoder checks
// every read against the end of the file.
#pragma once

#include "VornFileDef.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A decoded entry: exactly Size bytes, owned by whoever holds it.
// Data may be null when Size is 0.
struct TDataBuffer {
    std::unique_ptr<uint8_t[]> Data;
    uint32_t Size = 0;
};

class TVornFile {
    friend class TEntryDecoder;  // decodes entries piece by piece (DecodeStream.h)

public:
    // Opens and validates an archive; raises EVornError with the opening
    // steps' messages. A failed open leaves nothing behind.
    static std::unique_ptr<TVornFile> Open(const std::string& fileName);
    // Opens an archive held in memory; the reader keeps its own copy of the
    // `size` bytes. `name` stands in for the file name in FileName().
    static std::unique_ptr<TVornFile> OpenMemory(const void* data, size_t size,
                                                 const std::string& name = std::string());
    ~TVornFile();

    TVornFile(const TVornFile&) = delete;
    TVornFile& operator=(const TVornFile&) = delete;

    // Directory set.
    uint32_t GetRootOffset() const;
    uint32_t GetDirCount() const;
    uint32_t GetDirOffset(uint32_t index) const;

    // Entry queries. Offsets are entry offsets from the start of the index.
    // A record that reaches outside the index raises EVornError.
    bool IsDirectory(uint32_t offset) const;
    uint32_t GetChildCount(uint32_t dirOffset) const;
    // Stores the child's offset in `child`; returns the next child index,
    // or 0 after the last child.
    uint32_t GetChild(uint32_t dirOffset, uint32_t childIndex, uint32_t& child) const;
    uint32_t GetParentOffset(uint32_t offset) const;
    // The whole child list of a directory after one bounds check: `count`
    // offsets of 4 little-endian bytes. For passes over every child, where
    // GetChild's per-call checks would dominate.
    const uint8_t* GetChildList(uint32_t dirOffset, uint32_t& count) const;
    // Entry `index` of such a list.
    static uint32_t ChildAt(const uint8_t* list, uint32_t index) {
        const uint8_t* p = list + 4 * size_t{index};
        return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
    }
    // Raw 8-bit bytes up to the name's zero byte.
    std::string GetName(uint32_t offset) const;
    // The same bytes as a view into the index, for passes over many names
    // that must not allocate; valid while the reader lives.
    std::string_view GetNameView(uint32_t offset) const;
    // A hint that the entry's name is read soon: passes over many entries ask
    // for a few ahead, so that memory fetches overlap. Reads nothing.
    void PrefetchEntry(uint32_t offset) const;
    // Ancestor names, each followed by a backslash ("\art\maps\"); raises
    // EVornError when the parent fields form a loop.
    std::string GetPath(uint32_t offset) const;
    uint64_t GetFileTime(uint32_t offset) const;  // FILETIME
    uint32_t GetSize(uint32_t fileOffset) const;
    // The 32-bit value after the name field; an entry of a format other than
    // 1 or 2 whose record ends at the end of the index without one gives its size.
    uint32_t GetCompressedSize(uint32_t fileOffset) const;
    uint32_t GetCRC32(uint32_t fileOffset) const;
    uint16_t GetFormat(uint32_t fileOffset) const;
    uint16_t GetFileFlags(uint32_t fileOffset) const;

    // Decodes a file entry into `buffer` (replacing what it held) and returns
    // the decoded count. On failure raises EVornError and leaves `buffer` empty.
    uint32_t ReadFileData(uint32_t fileOffset, TDataBuffer& buffer) const;

    // Decodes `inCount` bytes of format `format` into `out` (capacity bytes).
    // Returns the count the format reports: the capacity for zlib, the bytes
    // produced for LZO. `produced` (when given) receives the bytes actually
    // written, for both formats.
    static uint32_t Decompress(uint16_t format, uint8_t* out, const uint8_t* in, uint32_t inCount,
                               uint32_t capacity, uint32_t* produced = nullptr);

    // Header texts, up to the first zero code unit.
    std::u16string GetTitle() const;
    std::u16string GetCopyright() const;
    std::u16string GetAuthor() const;
    std::u16string GetBuildInfo() const;

    const TVornHeader& Header() const { return FHeader; }
    const std::string& FileName() const { return FFileName; }
    const std::u16string& Description() const { return FDescription; }
    uint64_t FileSize() const { return FFileSize; }
    uint32_t IndexSize() const { return FIndexSize; }

private:
    struct TChunkPlan;
    struct TEntryLayout;

    TVornFile() = default;

    // The opening steps after the source (file or memory) is in place.
    static std::unique_ptr<TVornFile> Load(std::unique_ptr<TVornFile> vorn, const std::string& fileName);

    // Index access. Each raises EVornError (`pattern` formatted with `subject`)
    // unless the bytes [position, position + count) lie inside the index.
    void CheckIndexRange(uint64_t position, uint64_t count, const char* pattern, uint32_t subject) const;
    uint32_t ReadIndex32(uint64_t position, const char* pattern, uint32_t subject) const;
    uint16_t ReadIndex16(uint64_t position, const char* pattern, uint32_t subject) const;
    uint32_t EntryField32(uint32_t offset, uint32_t field) const;
    uint16_t EntryField16(uint32_t offset, uint32_t field) const;
    // Start of the entry's name field (the 16-bit count) and its character count.
    uint32_t NameFieldOffset(uint32_t offset) const;
    uint16_t NameLength(uint32_t offset) const;
    // Index position right after the entry's name field.
    uint64_t AfterNameField(uint32_t offset) const;

    // True when the PE section table holds a section called `name`.
    bool FindPESection(const char* name);

    // File access: reads up to `count` bytes at `position`, returns the bytes
    // read. Positioned reads: several threads may read at once.
    size_t ReadAt(uint64_t position, uint8_t* out, size_t count) const;

    // The checks every decoding starts with (a file entry, a supported format,
    // compression header and chunk table inside the index, data inside the
    // file), in ReadFileData's order; raises EVornError.
    TEntryLayout LayOutEntry(uint32_t fileOffset) const;
    TChunkPlan PlanChunks(uint32_t offset, uint16_t format, uint64_t position, uint32_t size,
                          uint32_t chunkSize) const;
    // Decodes chunk `index` into `out` (its m_UncompressedSize bytes), reading
    // its compressed bytes into `input` (room for m_CompressedSize).
    void DecodeChunkInto(const TEntryLayout& entry, uint32_t index, uint8_t* out, uint8_t* input) const;

    // ReadFileData after the layout: decodes, then checks CRC-32 and size.
    uint32_t DecodeWhole(const TEntryLayout& entry, TDataBuffer& result) const;
    // Decoding steps of ReadFileData.
    uint32_t ReadStored(const TEntryLayout& entry, TDataBuffer& result) const;
    uint32_t ReadStream(const TEntryLayout& entry, TDataBuffer& result) const;
    uint32_t ReadChunked(const TEntryLayout& entry, TDataBuffer& result) const;

    TVornHeader FHeader{};
    std::FILE* FFile = nullptr;
    std::vector<uint8_t> FMemory;  // the archive's bytes when opened from memory
    uint64_t FFileSize = 0;
    std::unique_ptr<uint8_t[]> FIndex;  // not zero-filled: read straight from the file
    uint32_t FIndexSize = 0;
    std::string FFileName;
    std::u16string FDescription;
};
