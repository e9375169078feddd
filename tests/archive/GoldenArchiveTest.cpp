// One small archive written out byte by byte, field by field, without the
// record definitions the reader and the test writer share: a mistake in
// those definitions shows here as a wrong value.
#include "ArchiveTestUtil.h"
#include "archive/VornFunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Appends bytes given as hex pairs ("4B 76") or as UTF-16 text padded with
// zero units to a field of fixed size.
class TByteList {
public:
    TByteList& Hex(const char* hex) {
        for (const char* p = hex; *p;) {
            if (*p == ' ') {
                ++p;
                continue;
            }
            FBytes.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
            p += 2;
        }
        return *this;
    }
    TByteList& Utf16(const std::u16string& text, size_t units) {
        for (size_t i = 0; i < units; ++i) {
            const char16_t unit = i < text.size() ? text[i] : 0;
            FBytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            FBytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        return *this;
    }
    size_t Size() const { return FBytes.size(); }
    const TBytes& Bytes() const { return FBytes; }

private:
    TBytes FBytes;
};

// Entry offsets of the golden index.
constexpr uint32_t Root = 12, Art = 44, Readme = 72, Logo = 124, Notes = 204;

TBytes GoldenArchive() {
    TByteList b;
    // --- header, file position 0
    b.Hex("4B 76 72 64");                          // m_ProductId "Kvrd"
    b.Hex("56 6F 72 6E");                          // m_VornId "Vorn"
    b.Hex("02 00 01 00");                          // m_HeaderVersion 0x00010002
    b.Hex("38 03 00 00");                          // m_DirSetOffset 824
    b.Hex("80 03 00 00");                          // m_FileSetOffset 896 (entry offset 72)
    b.Hex("FC 00 00 00");                          // m_IndexSize 252
    b.Hex("18 03 00 00");                          // m_DataOffset 792
    b.Hex("01 00 02 00 03 00 04 00 05 00 06 00");  // m_ProductVersion 1..6
    b.Hex("07 00 08 00 09 00 0A 00 0B 00 0C 00");  // m_MinimumVersion 7..12
    b.Hex("00 20 03 00");                          // m_Priority 0x00032000
    b.Hex("05 00 00 00");                          // m_Flags: bits 0 and 2
    b.Hex("4F 52 57 4E");                          // m_CreatorId "ORWN"
    b.Hex("78 56 34 12 BC 9A F0 DE");              // m_GUID Data1, Data2, Data3
    b.Hex("01 23 45 67 89 AB CD EF");              // m_GUID Data4
    b.Hex("BE BA FE CA");                          // m_IndexCRC32
    b.Hex("EF BE AD DE");                          // m_DataCRC32
    b.Hex("D2 07 05 00 05 00 1F 00");              // m_UtcBuildTime 2002, 5, day of week 5, 31
    b.Hex("0D 00 04 00 05 00 3C 00");              //   13:04:05, 60 ms
    b.Utf16(u"(c) Ostren", 100);                   // m_Copyright
    b.Utf16(u"build 7", 100);                      // m_BuildInfo
    b.Utf16(u"Golden", 100);                       // m_Title
    b.Utf16(u"Orwin \u00e9", 40);                  // m_Author
    b.Hex("03 00");                                // m_DescriptionLength 3
    EXPECT_EQ(b.Size(), 786u);
    b.Hex("48 00 69 00 21 00");  // m_Description "Hi!"
    // --- data area, file position 792 (before the index)
    b.Hex("68 65 6C 6C 6F");                    // readme.txt, data position 0: "hello"
    b.Hex("78 DA 4B 4C 44 06 00 27 D7 05 4F");  // logo.z chunk 0 at 5: zlib of 14 "a"
    b.Hex("61 62");                             //   its 2 extra bytes "ab"
    b.Hex("74 61 69 6C");                       // logo.z chunk 1 at 18, stored: "tail"
    b.Hex("14 61 62 63 11 00 00");              // notes.lzo at 22: LZO1X of "abc"
    b.Hex("00 00 00");                          // unused
    EXPECT_EQ(b.Size(), 824u);
    // --- index, file position 824; entry offsets from here
    b.Hex("02 00 00 00");                          // 0: m_DirCount 2
    b.Hex("0C 00 00 00 2C 00 00 00");              // 4: m_DirOffsets 12 (root), 44 (art)
    b.Hex("00 00 00 00");                          // 12, root: m_ParentOffset 0
    b.Hex("03 00 00 00");                          //   m_ChildCount 3
    b.Hex("00 98 C6 D9 1D 43 C4 01");              //   m_FileTime 2004-05-26 12:34:56
    b.Hex("00 00 00 00");                          //   m_Name "" (count 0, zero bytes)
    b.Hex("48 00 00 00 2C 00 00 00 CC 00 00 00");  //   children 72, 44, 204
    b.Hex("0C 00 00 00");                          // 44, art: m_ParentOffset 12
    b.Hex("01 00 00 00");                          //   m_ChildCount 1
    b.Hex("00 D7 82 9C 0B B2 C2 01");              //   m_FileTime 2003-01-02 03:04:06
    b.Hex("03 00 61 72 74 00 00 00");              //   m_Name "art"
    b.Hex("7C 00 00 00");                          //   children 124
    EXPECT_EQ(b.Size(), 824u + 72);
    b.Hex("0C 00 00 00");                          // 72, readme.txt: m_ParentOffset 12
    b.Hex("05 00 00 00");                          //   m_Size 5
    b.Hex("00 00 00 00");                          //   m_DataStart 0
    b.Hex("86 A6 10 36");                          //   m_CRC32 of "hello"
    b.Hex("00 40 DF 6F AE 47 C4 01");              //   m_FileTime 2004-06-01 08:00:00
    b.Hex("00 00");                                //   m_Format 0 (Raw)
    b.Hex("00 80");                                //   m_FileFlags 0x8000
    b.Hex("0A 00 72 65 61 64 6D 65 2E 74 78 74");  //   m_Name "readme.txt"
    b.Hex("00 00 00 00");                          //     and its zero bytes
    b.Hex("05 00 00 00 00 00 00 00");              //   compression header 5, 0
    b.Hex("2C 00 00 00");                          // 124, logo.z: m_ParentOffset 44
    b.Hex("14 00 00 00");                          //   m_Size 20
    b.Hex("05 00 00 00");                          //   m_DataStart 5
    b.Hex("06 A0 60 B0");                          //   m_CRC32 of 14 "a", "ab", "tail"
    b.Hex("00 05 B5 7D 96 8D C0 01");              //   m_FileTime 2001-02-03 04:05:06
    b.Hex("01 00");                                //   m_Format 1 (Zlib)
    b.Hex("00 00");                                //   m_FileFlags 0
    b.Hex("06 00 6C 6F 67 6F 2E 7A 00 00 00 00");  //   m_Name "logo.z"
    b.Hex("11 00 00 00 10 00 00 00");              //   m_CompressedSize 17, m_ChunkSize 16
    b.Hex("10 00 00 00 0B 00 00 00");              //   chunk 0: 16 decoded, 11 stored,
    b.Hex("02 00 00 00 00 00 00 00");              //     2 extra bytes, at 0
    b.Hex("04 00 00 00 04 00 00 00");              //   chunk 1: 4 decoded, 4 stored,
    b.Hex("00 00 00 00 0D 00 00 00");              //     no extra bytes, at 13
    b.Hex("0C 00 00 00");                          // 204, notes.lzo: m_ParentOffset 12
    b.Hex("03 00 00 00");                          //   m_Size 3
    b.Hex("16 00 00 00");                          //   m_DataStart 22
    b.Hex("C2 41 24 35");                          //   m_CRC32 of "abc"
    b.Hex("00 13 3C 24 EB 53 BF 01");              //   m_FileTime 1999-12-31 23:59:58
    b.Hex("02 00");                                //   m_Format 2 (Lzo)
    b.Hex("01 00");                                //   m_FileFlags 1
    b.Hex("09 00 6E 6F 74 65 73 2E 6C 7A 6F 00");  //   m_Name "notes.lzo"
    b.Hex("07 00 00 00 00 00 00 00");              //   compression header 7, 0
    EXPECT_EQ(b.Size(), 824u + 252);
    return b.Bytes();
}

TEST(GoldenArchive, HeaderFieldsAndTexts) {
    const TBytes bytes = GoldenArchive();
    const auto vorn = TVornFile::OpenMemory(bytes.data(), bytes.size());
    const TVornHeader& h = vorn->Header();

    EXPECT_EQ(std::string(h.m_ProductId, 4), "Kvrd");
    EXPECT_EQ(std::string(h.m_VornId, 4), "Vorn");
    EXPECT_EQ(h.m_HeaderVersion, 0x00010002u);
    EXPECT_EQ(h.m_DirSetOffset, 824u);
    EXPECT_EQ(h.m_FileSetOffset, 896u);
    EXPECT_EQ(h.m_IndexSize, 252u);
    EXPECT_EQ(h.m_DataOffset, 792u);
    EXPECT_EQ(VersionToStr(h.m_ProductVersion), "01.[02].0003.04.0506");
    EXPECT_EQ(VersionToStr(h.m_MinimumVersion), "07.[08].0009.10.1112");
    EXPECT_EQ(h.m_Priority, 0x00032000u);
    EXPECT_EQ(h.m_Flags, 5u);
    EXPECT_EQ(CreatorIdToStr(h.m_CreatorId), "ORWN");
    EXPECT_EQ(GuidToStr(h.m_GUID), "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    EXPECT_EQ(h.m_IndexCRC32, 0xCAFEBABEu);
    EXPECT_EQ(h.m_DataCRC32, 0xDEADBEEFu);
    EXPECT_EQ(SystemTimeToStr(h.m_UtcBuildTime), "05/31(5)/2002, 13:04:05.60");
    EXPECT_EQ(h.m_DescriptionLength, 3u);
    EXPECT_EQ(vorn->GetCopyright(), u"(c) Ostren");
    EXPECT_EQ(vorn->GetBuildInfo(), u"build 7");
    EXPECT_EQ(vorn->GetTitle(), u"Golden");
    EXPECT_EQ(vorn->GetAuthor(), u"Orwin \u00e9");
    EXPECT_EQ(vorn->Description(), u"Hi!");
    EXPECT_EQ(vorn->FileSize(), 1076u);
    EXPECT_EQ(vorn->IndexSize(), 252u);
}

TEST(GoldenArchive, TreeAndEntryFields) {
    const TBytes bytes = GoldenArchive();
    const auto vorn = TVornFile::OpenMemory(bytes.data(), bytes.size());

    EXPECT_EQ(vorn->GetDirCount(), 2u);
    EXPECT_EQ(vorn->GetRootOffset(), Root);
    EXPECT_EQ(vorn->GetDirOffset(1), Art);
    uint32_t child = 0;
    EXPECT_EQ(vorn->GetChild(Root, 0, child), 1u);
    EXPECT_EQ(child, Readme);
    EXPECT_EQ(vorn->GetChild(Root, 1, child), 2u);
    EXPECT_EQ(child, Art);
    EXPECT_EQ(vorn->GetChild(Root, 2, child), 0u);
    EXPECT_EQ(child, Notes);
    EXPECT_EQ(vorn->GetChildCount(Art), 1u);
    EXPECT_EQ(vorn->GetChild(Art, 0, child), 0u);
    EXPECT_EQ(child, Logo);

    struct {
        uint32_t offset;
        bool isDir;
        uint32_t parent;
        const char* name;
        const char* path;
        const char* time;
    } entries[] = {
        {Root, true, 0, "", "", "2004-05-26T12:34:56"},
        {Art, true, Root, "art", "\\", "2003-01-02T03:04:06"},
        {Readme, false, Root, "readme.txt", "\\", "2004-06-01T08:00:00"},
        {Logo, false, Art, "logo.z", "\\art\\", "2001-02-03T04:05:06"},
        {Notes, false, Root, "notes.lzo", "\\", "1999-12-31T23:59:58"},
    };
    for (const auto& e : entries) {
        EXPECT_EQ(vorn->IsDirectory(e.offset), e.isDir) << e.name;
        EXPECT_EQ(vorn->GetParentOffset(e.offset), e.parent) << e.name;
        EXPECT_EQ(vorn->GetName(e.offset), e.name);
        EXPECT_EQ(vorn->GetPath(e.offset), e.path) << e.name;
        EXPECT_EQ(FileTimeToIsoStr(vorn->GetFileTime(e.offset)), e.time) << e.name;
    }

    struct {
        uint32_t offset;
        uint32_t size, compressed, crc;
        uint16_t format, flags;
        std::string contents;
    } files[] = {
        {Readme, 5, 5, 0x3610A686, 0, 0x8000, "hello"},
        {Logo, 20, 17, 0xB060A006, 1, 0, std::string(14, 'a') + "ab" + "tail"},
        {Notes, 3, 7, 0x352441C2, 2, 1, "abc"},
    };
    for (const auto& f : files) {
        EXPECT_EQ(vorn->GetSize(f.offset), f.size) << f.contents;
        EXPECT_EQ(vorn->GetCompressedSize(f.offset), f.compressed) << f.contents;
        EXPECT_EQ(vorn->GetCRC32(f.offset), f.crc) << f.contents;
        EXPECT_EQ(vorn->GetFormat(f.offset), f.format) << f.contents;
        EXPECT_EQ(vorn->GetFileFlags(f.offset), f.flags) << f.contents;
        EXPECT_EQ(ReadEntry(*vorn, f.offset), f.contents);
    }
}

// The same bytes from a file give the same answers as from memory.
TEST(GoldenArchive, OpensFromAFileAsWell) {
    TScratchDir dir;
    const auto vorn = OpenBytes(dir, GoldenArchive());
    EXPECT_EQ(vorn->GetTitle(), u"Golden");
    EXPECT_EQ(ReadEntry(*vorn, Logo), std::string(14, 'a') + "abtail");
    EXPECT_EQ(ReadEntry(*vorn, Notes), "abc");
}

}  // namespace
