// Lays out and serialises a TVornPlan: header, description, index, data.
#include "VornWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace {

// One entry of the plan while it is being laid out.
struct TPlaced {
    // Points into the plan tree, so the plan must outlive the layout step.
    const TEntryPlan* Plan = nullptr;
    // SIZE_MAX marks the root, which is written with parent offset 0 unless a parent is forced.
    size_t Parent = SIZE_MAX;  // index into the placed list
    TEntryLayout Layout;
    // Files.
    TBytes Stored;
    // True when the record carries the 8-byte pair of compressed size and chunk size.
    bool HasCompressionHeader = false;
    // Total stored bytes of the file, including chunk data and the extra bytes.
    uint32_t CompressedSize = 0;
    std::vector<TChunkHeader> ChunkHeaders;
    // Directories.
    std::vector<uint32_t> ChildOffsets;
};

// The name length is written as a 16-bit field, so longer names throw instead of being cut.
uint16_t NameLength(const TEntryPlan& plan) {
    if (plan.Name.size() > 0xFFFF) throw std::length_error("name longer than 65535 bytes");
    return static_cast<uint16_t>(plan.Name.size());
}

// Every size and offset in the archive is 32-bit, so this throws rather than wrapping.
uint32_t ToU32(size_t value) {
    if (value > UINT32_MAX) throw std::length_error("archive larger than 4 GiB");
    return static_cast<uint32_t>(value);
}

// Every format other than zlib goes to LZO; callers pass only zlib or LZO.
TBytes Compress(uint16_t format, int zlibLevel, const uint8_t* data, size_t size) {
    if (format == DATAFORMAT_ZLIB) return ZlibCompress(data, size, zlibLevel);
    return LzoCompress(data, size);
}

void Append(TBytes& out, const uint8_t* data, size_t size) { out.insert(out.end(), data, data + size); }

// Fills the stored bytes and the compression fields of a file entry.
void EncodeFile(TPlaced& file) {
    const TEntryPlan& plan = *file.Plan;
    const TBytes& in = plan.Contents;
    const bool compressed = plan.Format == DATAFORMAT_ZLIB || plan.Format == DATAFORMAT_LZO;
    // A compression header is also written when the plan asks for one, or for a format number
    // above LZO, even though such data is stored unchanged.
    file.HasCompressionHeader = compressed || plan.RawCompressionHeader || plan.Format > DATAFORMAT_LZO;
    if (!compressed) {
        file.Stored = in;
    } else if (plan.ChunkSize == 0) {
        file.Stored = Compress(plan.Format, plan.ZlibLevel, in.data(), in.size());
    } else {
        // Cuts the contents into ChunkSize pieces, with a shorter last piece: 10000 bytes at 4096
        // give 4096, 4096 and 1808, while empty contents give no chunks at all.
        for (size_t start = 0, i = 0; start < in.size(); start += plan.ChunkSize, ++i) {
            // Chunks past the end of the planned list use the default chunk plan.
            const TChunkPlan chunk = i < plan.Chunks.size() ? plan.Chunks[i] : TChunkPlan{};
            const uint32_t size = ToU32(std::min<size_t>(plan.ChunkSize, in.size() - start));
            // The last Extra bytes of a chunk are not compressed; they are copied raw after the
            // compressed stream.
            if (chunk.Extra > size) throw std::logic_error("more extra bytes than the chunk holds");
            const uint8_t* data = in.data() + start;
            // The header starts with equal sizes, which reads as a stored chunk; its offset is
            // relative to this file's stored bytes.
            TChunkHeader header{size, size, chunk.Extra, ToU32(file.Stored.size())};
            if (chunk.Mode != TChunkMode::Stored) {
                TBytes stream = Compress(plan.Format, plan.ZlibLevel, data, size - chunk.Extra);
                // Equal sizes mean "stored" to a reader, so a forced-compressed chunk that happens
                // to come out the same size is refused.
                if (chunk.Mode == TChunkMode::Compressed && stream.size() == size)
                    throw std::logic_error("compressed chunk as large as its contents reads as stored");
                // In automatic mode, compression is kept only when the stream is smaller than the
                // chunk.
                if (chunk.Mode == TChunkMode::Compressed || stream.size() < size) {
                    header.m_CompressedSize = ToU32(stream.size());
                    Append(file.Stored, stream.data(), stream.size());
                    Append(file.Stored, data + size - chunk.Extra, chunk.Extra);
                    file.ChunkHeaders.push_back(header);
                    continue;
                }
                // A stored chunk is copied whole, extra bytes included, so its extra count is
                // cleared.
                header.m_ExtraBytes = 0;  // not worth compressing: stored
            }
            Append(file.Stored, data, size);
            file.ChunkHeaders.push_back(header);
        }
    }
    file.CompressedSize = ToU32(file.Stored.size());
    // Runs after the sizes are fixed, so a test can change the headers without changing the stored
    // bytes.
    if (plan.EditChunks) plan.EditChunks(file.ChunkHeaders);
}

// Every entry below `root`, depth-first in stored order. A loop, not
// recursion: a planned tree may be thousands of folders deep.
void Collect(const TEntryPlan& root, std::vector<TPlaced>& placed) {
    struct TPending {
        const TEntryPlan* Plan;
        std::string Path;
        size_t Parent;
    };
    // The root starts with an empty path and no parent.
    std::vector<TPending> pending{{&root, "", SIZE_MAX}};
    while (!pending.empty()) {
        // Popping the last entry and pushing the children in reverse gives a pre-order walk in
        // plan order: a folder, then all of its subtree, then its next sibling.
        TPending next = std::move(pending.back());
        pending.pop_back();
        TPlaced entry;
        entry.Plan = next.Plan;
        entry.Parent = next.Parent;
        entry.Layout.Path = next.Path;
        entry.Layout.IsDir = next.Plan->IsDir;
        // The index is taken before the push, so the children pushed below can refer to this
        // entry.
        const size_t self = placed.size();
        placed.push_back(std::move(entry));
        const auto& children = next.Plan->Children;
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(
                {&*child, next.Parent == SIZE_MAX ? child->Name : next.Path + "/" + child->Name, self});
    }
}

// Forced offsets win over forced paths, which win over the real children; the child-list pass in
// BuildVorn uses the same order, so the record size matches what is written.
uint32_t ChildListLength(const TEntryPlan& plan) {
    if (plan.ForceChildOffsets) return ToU32(plan.ForceChildOffsets->size());
    if (plan.ForceChildPaths) return ToU32(plan.ForceChildPaths->size());
    return ToU32(plan.Children.size());
}

void PutU16(TBytes& b, size_t pos, uint16_t v) { PatchU16(b, pos, v); }
void PutU32(TBytes& b, size_t pos, uint32_t v) { PatchU32(b, pos, v); }

// Writes the 16-bit length and then the bytes, relying on the buffer being zero-filled so that any
// padding in the name field stays zero.
void PutName(TBytes& bytes, size_t pos, const std::string& name) {
    PutU16(bytes, pos, static_cast<uint16_t>(name.size()));
    std::memcpy(&bytes[pos + 2], name.data(), name.size());  // zero bytes already there
}

// Zero-fills the field and copies at most units code units, so 120 characters in a 100-unit field
// keep only the first 100, with no terminator.
void CopyText(char16_t* field, size_t units, const std::u16string& text) {
    std::fill(field, field + units, u'\0');
    std::copy_n(text.begin(), std::min(units, text.size()), field);
}

}  // namespace

// nth is decremented only on a matching path, so it picks among duplicate paths in stored order:
// nth 1 returns the second match.
const TEntryLayout& TBuiltVorn::At(const std::string& path, size_t nth) const {
    for (const TEntryLayout& entry : Entries)
        if (entry.Path == path && nth-- == 0) return entry;
    throw std::out_of_range("no entry " + path + " in the built archive");
}

void TBuiltVorn::Save(const std::string& fileName) const { SaveBytes(fileName, Bytes); }

// Works in passes: walk the tree, size the directory records, encode the files and size their
// records, lay out the data, fill the child lists, place the parts in the file, then write the
// header, the directories and the files.
TBuiltVorn BuildVorn(const TVornPlan& plan) {
    if (!plan.Root.IsDir) throw std::logic_error("the root must be a directory");
    std::vector<TPlaced> placed;
    Collect(plan.Root, placed);
    std::vector<TPlaced*> dirs, files;
    // Both lists keep the depth-first order from Collect, which sets the record order in the
    // index.
    for (TPlaced& entry : placed) (entry.Plan->IsDir ? dirs : files).push_back(&entry);

    // Entry offsets: directory set, directory records, then the file set.
    size_t cursor = 4 + 4 * dirs.size();
    for (TPlaced* dir : dirs) {
        dir->Layout.Offset = ToU32(cursor);
        dir->Layout.RecordSize = ToU32(VornRecord::DirName + NameFieldSize(NameLength(*dir->Plan)) +
                                       4 * size_t{ChildListLength(*dir->Plan)});
        cursor += dir->Layout.RecordSize;
    }
    const uint32_t fileSetOffset = ToU32(cursor);
    for (TPlaced* file : files) {
        // A file must be encoded before its record can be sized, because the chunk count and the
        // compression header both come from the encoding.
        EncodeFile(*file);
        // Leaves a gap ahead of each file record; the gap is filled with 0xCC when the records are
        // written.
        cursor += plan.JunkBeforeFiles;
        file->Layout.Offset = ToU32(cursor);
        file->Layout.ChunkCount = ToU32(file->ChunkHeaders.size());
        file->Layout.RecordSize =
            ToU32(VornRecord::FileName + NameFieldSize(NameLength(*file->Plan)) +
                  (file->HasCompressionHeader ? 8 : 0) + sizeof(TChunkHeader) * file->ChunkHeaders.size());
        cursor += file->Layout.RecordSize;
    }
    // Offsets are relative to the start of the index, so the end of the last file record is the
    // index size.
    const uint32_t indexSize = ToU32(cursor);
    size_t dataSize = 0;
    std::vector<uint32_t> dataStart(files.size());
    // File data is laid out back to back in file-record order, and each start is relative to the
    // data area.
    for (size_t i = 0; i < files.size(); ++i) {
        dataStart[i] = ToU32(dataSize);
        dataSize += files[i]->Stored.size();
    }

    // Child lists, now that every offset is known.
    std::unordered_map<const TEntryPlan*, uint32_t> offsetOf;
    std::map<std::string, uint32_t> offsetOfPath;  // made only when a test asks for paths
    // Keyed by plan address, so two entries that share a path still get separate offsets.
    for (const TPlaced& entry : placed) offsetOf[entry.Plan] = entry.Layout.Offset;
    for (TPlaced* dir : dirs) {
        const TEntryPlan& s = *dir->Plan;
        if (s.ForceChildOffsets) {
            dir->ChildOffsets = *s.ForceChildOffsets;
        } else if (s.ForceChildPaths) {
            // Built once, and only for the first directory that lists its children by path;
            // emplace keeps the first entry of any duplicate path.
            if (offsetOfPath.empty())
                for (const TPlaced& entry : placed)
                    offsetOfPath.emplace(entry.Layout.Path, entry.Layout.Offset);
            for (const std::string& path : *s.ForceChildPaths) {
                const auto it = offsetOfPath.find(path);
                if (it == offsetOfPath.end()) throw std::out_of_range("no entry " + path);
                dir->ChildOffsets.push_back(it->second);
            }
        } else {
            for (const TEntryPlan& child : s.Children) dir->ChildOffsets.push_back(offsetOf[&child]);
        }
    }

    // File positions of the parts.
    TBuiltVorn out;
    // The description length field holds 16 bits, so at most 65535 UTF-16 units are kept, at 2
    // bytes each.
    const size_t descriptionBytes = 2 * std::min<size_t>(plan.Header.Description.size(), 0xFFFF);
    out.DescriptionPos = VORN_HEADER_SIZE;
    const size_t afterDescription = VORN_HEADER_SIZE + descriptionBytes;
    // IndexAfterData puts the data right after the description and the index at the end.
    out.IndexPos = ToU32(plan.IndexAfterData ? afterDescription + dataSize : afterDescription);
    out.DataPos = ToU32(plan.IndexAfterData ? afterDescription : afterDescription + indexSize);
    out.FileSetPos = out.IndexPos + fileSetOffset;
    // The buffer starts zeroed; name padding and unforced fields depend on this.
    out.Bytes.assign(ToU32(afterDescription + indexSize + dataSize), 0);

    // Header.
    const THeaderPlan& h = plan.Header;
    TVornHeader& header = out.Header;
    std::memcpy(header.m_ProductId, "Kvrd", 4);
    std::memcpy(header.m_VornId, "Vorn", 4);
    header.m_HeaderVersion = h.HeaderVersion;
    header.m_DirSetOffset = out.IndexPos;
    header.m_FileSetOffset = out.FileSetPos;
    header.m_IndexSize = indexSize;
    header.m_DataOffset = out.DataPos;
    std::copy_n(h.ProductVersion, 6, header.m_ProductVersion);
    std::copy_n(h.MinimumVersion, 6, header.m_MinimumVersion);
    header.m_Priority = h.Priority;
    header.m_Flags = h.Flags;
    std::memcpy(header.m_CreatorId, h.CreatorId, 4);
    header.m_GUID = h.Guid;
    header.m_IndexCRC32 = h.IndexCRC32;
    header.m_DataCRC32 = h.DataCRC32;
    header.m_UtcBuildTime = h.UtcBuildTime;
    CopyText(header.m_Copyright, 100, h.Copyright);
    CopyText(header.m_BuildInfo, 100, h.BuildInfo);
    CopyText(header.m_Title, 100, h.Title);
    CopyText(header.m_Author, 40, h.Author);
    header.m_DescriptionLength = static_cast<uint16_t>(descriptionBytes / 2);
    // Runs after every field is set, so a test can override any of them; the description below is
    // still written with the planned length.
    if (plan.EditHeader) plan.EditHeader(header);
    std::memcpy(out.Bytes.data(), &header, VORN_HEADER_SIZE);
    for (size_t i = 0; i < descriptionBytes / 2; ++i)
        PutU16(out.Bytes, VORN_HEADER_SIZE + 2 * i, h.Description[i]);

    // Directory set and directory records.
    const size_t index = out.IndexPos;
    // A forced count changes only this field; the offset list still holds one entry per directory.
    PutU32(out.Bytes, index, plan.ForceDirCount.value_or(ToU32(dirs.size())));
    for (size_t i = 0; i < dirs.size(); ++i) PutU32(out.Bytes, index + 4 + 4 * i, dirs[i]->Layout.Offset);
    auto parentOffset = [&](const TPlaced& entry) {
        if (entry.Plan->ForceParent) return *entry.Plan->ForceParent;
        return entry.Parent == SIZE_MAX ? 0u : placed[entry.Parent].Layout.Offset;
    };
    for (TPlaced* dir : dirs) {
        TEntryLayout& l = dir->Layout;
        const TEntryPlan& s = *dir->Plan;
        // Record positions are absolute: the index position plus the offset relative to the index.
        l.RecordPos = ToU32(index + l.Offset);
        l.NamePos = l.RecordPos + VornRecord::DirName;
        l.ChildListPos = l.NamePos + NameFieldSize(NameLength(s));
        PutU32(out.Bytes, l.RecordPos + VornRecord::DirParentOffset, parentOffset(*dir));
        PutU32(out.Bytes, l.RecordPos + VornRecord::DirChildCount,
               s.ForceChildCount.value_or(ToU32(dir->ChildOffsets.size())));
        PatchU64(out.Bytes, l.RecordPos + VornRecord::DirFileTime, s.FileTime);
        PutName(out.Bytes, l.NamePos, s.Name);
        for (size_t i = 0; i < dir->ChildOffsets.size(); ++i)
            PutU32(out.Bytes, l.ChildListPos + 4 * i, dir->ChildOffsets[i]);
    }

    // File records (junk ahead of each) and their data.
    size_t junkPos = out.FileSetPos;
    for (size_t i = 0; i < files.size(); ++i) {
        TPlaced& file = *files[i];
        TEntryLayout& l = file.Layout;
        const TEntryPlan& s = *file.Plan;
        l.RecordPos = ToU32(index + l.Offset);
        // Fills the space between the previous record's end, or the start of the file set, and
        // this record with 0xCC; the range is empty when no junk is planned.
        std::fill(out.Bytes.begin() + junkPos, out.Bytes.begin() + l.RecordPos, 0xCC);
        junkPos = l.RecordPos + l.RecordSize;
        l.NamePos = l.RecordPos + VornRecord::FileName;
        l.DataPos = out.DataPos + dataStart[i];
        l.StoredSize = ToU32(file.Stored.size());
        // The CRC covers the uncompressed contents and is 0 unless the plan asks for it.
        const uint32_t crc = s.RecordCrc ? ToU32(crc32(0, s.Contents.data(), ToU32(s.Contents.size()))) : 0;
        PutU32(out.Bytes, l.RecordPos + VornRecord::FileParentOffset, parentOffset(file));
        PutU32(out.Bytes, l.RecordPos + VornRecord::FileSize, s.ForceSize.value_or(ToU32(s.Contents.size())));
        // The data start is relative to the data area, unlike l.DataPos, which is absolute.
        PutU32(out.Bytes, l.RecordPos + VornRecord::FileDataStart, s.ForceDataStart.value_or(dataStart[i]));
        PutU32(out.Bytes, l.RecordPos + VornRecord::FileCRC32, s.ForceCrc.value_or(crc));
        PatchU64(out.Bytes, l.RecordPos + VornRecord::FileFileTime, s.FileTime);
        PutU16(out.Bytes, l.RecordPos + VornRecord::FileFormat, s.ForceFormat.value_or(s.Format));
        PutU16(out.Bytes, l.RecordPos + VornRecord::FileFlags, s.Flags);
        PutName(out.Bytes, l.NamePos, s.Name);
        size_t pos = l.NamePos + NameFieldSize(NameLength(s));
        if (file.HasCompressionHeader) {
            l.CompressionHeaderPos = ToU32(pos);
            PutU32(out.Bytes, pos, s.ForceCompressedSize.value_or(file.CompressedSize));
            const bool compressed = s.Format == DATAFORMAT_ZLIB || s.Format == DATAFORMAT_LZO;
            // A planned chunk size is written only for zlib or LZO; other formats get 0 unless it
            // is forced.
            PutU32(out.Bytes, pos + 4, s.ForceChunkSize.value_or(compressed ? s.ChunkSize : 0));
            pos += 8;
        }
        // The chunk table position is set only for chunked files.
        if (!file.ChunkHeaders.empty()) l.ChunkTablePos = ToU32(pos);
        for (const TChunkHeader& chunk : file.ChunkHeaders) {
            // Chunk headers are copied byte for byte in the host's struct layout.
            std::memcpy(&out.Bytes[pos], &chunk, sizeof chunk);
            pos += sizeof chunk;
        }
        std::copy(file.Stored.begin(), file.Stored.end(), out.Bytes.begin() + l.DataPos);
    }

    // Entries keep Collect's order, which is the order At counts in.
    for (TPlaced& entry : placed) out.Entries.push_back(std::move(entry.Layout));
    return out;
}
