// Queries of an open archive: the directory set, children, names, paths and
// file fields, and clean errors where damaged records reach outside the index.
#include "ArchiveTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Root "" with readme.txt, art/ (maps/ with a.map, logo.bmp) and empty/.
TVornPlan TreePlan() {
    // Root children are stored as readme.txt, art, empty, in that order. The plan mixes a plain
    // file, a zlib file with a flag, a chunked LZO file, set times and an empty directory, so
    // every field query has something to read.
    TVornPlan plan;
    plan.Root.AddFile("readme.txt", "hello").Time(FileTimeOf(2001, 2, 3, 4, 5, 6));
    TEntryPlan& art = plan.Root.AddDir("art");
    art.Time(FileTimeOf(1999, 12, 31, 23, 59, 58));
    art.AddDir("maps").AddFile("a.map", SampleBytes(5000, 2)).Zlib().WithFlags(FILEFLAG_STRUCK);
    art.AddFile("logo.bmp", SampleBytes(700, 3)).Lzo().Chunked(256);
    plan.Root.AddDir("empty");
    return plan;
}

// Each test builds a new archive and opens it from its bytes. Built keeps the builder's layout, so
// the expected values come from the writer and not from the reader under test.
class Query : public ::testing::Test {
protected:
    void SetUp() override {
        Built = BuildVorn(TreePlan());
        Vorn = OpenBytes(Dir, Built.Bytes);
    }
    // Maps a plan path to the entry offset the builder recorded; "" is the root.
    uint32_t At(const std::string& path) const { return Built.OffsetOf(path); }

    TScratchDir Dir;
    TBuiltVorn Built;
    // Declared last, so it is destroyed before Built and Dir, because members are destroyed in
    // reverse order.
    std::unique_ptr<TVornFile> Vorn;
};

TEST_F(Query, DirectorySetListsEveryDirectoryRootFirst) {
    EXPECT_EQ(Vorn->GetRootOffset(), At(""));
    // The four directories are root, art, art/maps and empty. The directory set lists them in the
    // builder's entry order with the root first.
    ASSERT_EQ(Vorn->GetDirCount(), 4u);
    std::vector<uint32_t> dirs;
    for (const TEntryLayout& e : Built.Entries)
        if (e.IsDir) dirs.push_back(e.Offset);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Vorn->GetDirOffset(i), dirs[i]);
    // The root's parent field reads as 0.
    EXPECT_EQ(Vorn->GetParentOffset(Vorn->GetRootOffset()), 0u);
}

TEST_F(Query, ChildrenComeInStoredOrderWithTheNextIndex) {
    const uint32_t root = Vorn->GetRootOffset();
    ASSERT_EQ(Vorn->GetChildCount(root), 3u);
    uint32_t child = 0;
    // GetChild returns the index of the next child and 0 after the last one. For the root's three
    // children this gives 0→1, 1→2, 2→0.
    EXPECT_EQ(Vorn->GetChild(root, 0, child), 1u);
    EXPECT_EQ(child, At("readme.txt"));
    EXPECT_EQ(Vorn->GetChild(root, 1, child), 2u);
    EXPECT_EQ(child, At("art"));
    EXPECT_EQ(Vorn->GetChild(root, 2, child), 0u);
    EXPECT_EQ(child, At("empty"));

    EXPECT_EQ(MessageOf([&] { Vorn->GetChild(root, 3, child); }), "ChildIndex out of bounds! (3)");
    // The out-of-range index is printed as signed, so 0xFFFFFFFF appears as -1.
    EXPECT_EQ(MessageOf([&] { Vorn->GetChild(root, 0xFFFFFFFF, child); }), "ChildIndex out of bounds! (-1)");
    EXPECT_EQ(Vorn->GetChildCount(At("empty")), 0u);
    // An empty directory has a count of 0, so every index fails, even 0.
    EXPECT_EQ(MessageOf([&] { Vorn->GetChild(At("empty"), 0, child); }), "ChildIndex out of bounds! (0)");
}

TEST_F(Query, DirectoryAndFileSetsMeetAtTheFileSetOffset) {
    // Entry offsets count from the directory set, so the file set begins at this difference.
    // IsDirectory is true for offsets just below it and false from it on.
    const uint32_t boundary = Vorn->Header().m_FileSetOffset - Vorn->Header().m_DirSetOffset;
    EXPECT_FALSE(Vorn->IsDirectory(boundary));
    EXPECT_TRUE(Vorn->IsDirectory(boundary - 1));
    EXPECT_TRUE(Vorn->IsDirectory(At("art")));
    EXPECT_FALSE(Vorn->IsDirectory(At("art/logo.bmp")));
}

TEST_F(Query, PathsHoldTheAncestorsWithBackslashes) {
    // A path is each ancestor's name followed by a backslash; the entry's own name is left out.
    // The root's name is "", so root children get "\\", and the root itself gets "".
    EXPECT_EQ(Vorn->GetPath(At("")), "");
    EXPECT_EQ(Vorn->GetPath(At("readme.txt")), "\\");
    EXPECT_EQ(Vorn->GetPath(At("art")), "\\");
    EXPECT_EQ(Vorn->GetPath(At("art/logo.bmp")), "\\art\\");
    EXPECT_EQ(Vorn->GetPath(At("art/maps/a.map")), "\\art\\maps\\");
}

TEST_F(Query, FileAndDirectoryFields) {
    const uint32_t map = At("art/maps/a.map");
    EXPECT_EQ(Vorn->GetSize(map), 5000u);
    // The expected CRC is read straight from the raw record bytes, 12 bytes in.
    EXPECT_EQ(Vorn->GetCRC32(map), ReadU32(Built.Bytes, Built.At("art/maps/a.map").RecordPos + 12));
    // Guards against both sides reading 0 and matching by accident.
    EXPECT_NE(Vorn->GetCRC32(map), 0u);
    EXPECT_EQ(Vorn->GetFormat(map), DATAFORMAT_ZLIB);
    EXPECT_EQ(Vorn->GetFileFlags(map), FILEFLAG_STRUCK);
    EXPECT_EQ(Vorn->GetCompressedSize(map), Built.At("art/maps/a.map").StoredSize);
    EXPECT_EQ(Vorn->GetFormat(At("art/logo.bmp")), DATAFORMAT_LZO);
    EXPECT_EQ(Vorn->GetFileFlags(At("art/logo.bmp")), 0);
    EXPECT_EQ(Vorn->GetFileTime(At("readme.txt")), FileTimeOf(2001, 2, 3, 4, 5, 6));
    EXPECT_EQ(Vorn->GetFileTime(At("art")), FileTimeOf(1999, 12, 31, 23, 59, 58));
    // readme.txt is stored raw, so its compressed size is the 5 bytes of "hello".
    EXPECT_EQ(Vorn->GetCompressedSize(At("readme.txt")), 5u);
}

TEST(Names, AreTheCharactersUpToTheZeroByte) {
    // Names from empty up to 16 characters, plus one with high bytes and an escape byte. Each gets
    // its own directory "d"+name, so the empty name also has a parent whose path is unique.
    const std::string names[] = {"",
                                 "a",
                                 "ab",
                                 "abcde",
                                 "abcdef",
                                 "abcdefg",
                                 "abcdefghi",
                                 "abcdefghijklmnop",
                                 std::string("\xC9t\xE9\x1B$x", 6)};
    TVornPlan plan;
    for (const std::string& name : names) plan.Root.AddDir("d" + name).AddFile(name, "x");
    // Names with a zero byte inside, stored at their full length. GetName is expected to stop at
    // the zero byte.
    plan.Root.AddFile(std::string("ab\0cd", 5), "y");
    plan.Root.AddFile(std::string("abcdefghij\0kl", 13), "z");
    TScratchDir dir;
    const TBuiltVorn built = BuildVorn(plan);
    const auto vorn = OpenBytes(dir, built.Bytes);
    for (const std::string& name : names) {
        EXPECT_EQ(vorn->GetName(built.OffsetOf("d" + name)), "d" + name);
        EXPECT_EQ(vorn->GetName(built.OffsetOf("d" + name + "/" + name)), name);
        EXPECT_EQ(vorn->GetChildCount(built.OffsetOf("d" + name)), 1u);  // child list found
    }
    EXPECT_EQ(vorn->GetName(built.OffsetOf(std::string("ab\0cd", 5))), "ab");
    // GetNameView follows the same rule as GetName.
    EXPECT_EQ(vorn->GetNameView(built.OffsetOf(std::string("abcdefghij\0kl", 13))), "abcdefghij");
}

// The count sizes the name field; the characters still run to the zero byte.
TEST(Names, CountDoesNotCutOrExtendTheName) {
    TVornPlan plan;
    plan.Root.AddFile("abc", "x");
    plan.Root.AddFile("last", "y");
    TBuiltVorn built = BuildVorn(plan);
    // "last" is the final entry, so its name runs up to the end of the index.
    const TEntryLayout abc = built.At("abc"), last = built.At("last");
    const struct {
        const char* what;
        uint32_t namePos;
        uint16_t count;
        std::string name;
    } cases[] = {
        {"count shorter than the name", abc.NamePos, 2, "abc"},
        {"count 0", abc.NamePos, 0, "abc"},
        {"count past the end of the index, zero byte first", last.NamePos, 0xFFFF, "last"},
    };
    TScratchDir dir;
    for (const auto& c : cases) {
        // Each case patches its own copy of the bytes, so one case never sees another's damage.
        TBytes bytes = built.Bytes;
        // The 16-bit count sits at NamePos, ahead of the characters.
        PatchU16(bytes, c.namePos, c.count);
        const auto vorn = OpenBytes(dir, bytes);
        // Reads the entry whose name field was patched in this case.
        EXPECT_EQ(vorn->GetName(c.namePos == abc.NamePos ? abc.Offset : last.Offset), c.name) << c.what;
    }
}

TEST(Names, TheRootNameIsPartOfEveryPath) {
    TVornPlan plan;
    // With the root named "data", every path starts with "data\\"; the root's own path stays "".
    plan.Root.Name = "data";
    plan.Root.Add("art/maps/a.map", "x");
    TScratchDir dir;
    const TBuiltVorn built = BuildVorn(plan);
    const auto vorn = OpenBytes(dir, built.Bytes);
    EXPECT_EQ(vorn->GetPath(built.OffsetOf("art/maps/a.map")), "data\\art\\maps\\");
    EXPECT_EQ(vorn->GetPath(built.OffsetOf("")), "");
}

// Only formats 1 and 2 must carry a compression header.
TEST(CompressedSize, EntryOfAnotherFormatWithoutHeaderAtTheEndOfTheIndexGivesItsSize) {
    // Formats 0, 3 and 0xFFFF, with no compression header written. The entry is the last one in
    // the index, so reading a header would run past its end.
    for (const uint16_t format : {uint16_t{0}, uint16_t{3}, uint16_t{0xFFFF}}) {
        TVornPlan plan;
        TEntryPlan& last = plan.Root.AddFile("last.txt", "twelve bytes");
        last.RawCompressionHeader = false;
        last.ForceFormat = format;
        TScratchDir dir;
        const TBuiltVorn built = BuildVorn(plan);
        // Precondition: the record ends exactly at the end of the index. Without it the case would
        // not test that edge.
        ASSERT_EQ(built.At("last.txt").RecordPos + built.At("last.txt").RecordSize,
                  built.IndexPos + built.Header.m_IndexSize);
        const auto vorn = OpenBytes(dir, built.Bytes);
        // The compressed size is then the 12 bytes of "twelve bytes".
        EXPECT_EQ(vorn->GetCompressedSize(built.OffsetOf("last.txt")), 12u) << format;
        EXPECT_EQ(vorn->GetFormat(built.OffsetOf("last.txt")), format);
    }
}

TEST(CompressedSize, CompressedEntryWithoutRoomForItsHeaderFails) {
    TVornPlan plan;
    plan.Root.AddFile("last.z", "some bytes").Zlib();
    // Shrinking the index by 8 bytes leaves no room for the zlib entry's compression header. The
    // error names the entry's offset.
    plan.EditHeader = [](TVornHeader& h) { h.m_IndexSize -= 8; };
    TScratchDir dir;
    const TBuiltVorn built = BuildVorn(plan);
    const uint32_t file = built.OffsetOf("last.z");
    EXPECT_EQ(MessageOf([&] { OpenBytes(dir, built.Bytes)->GetCompressedSize(file); }),
              "Compression header of entry " + std::to_string(file) + " reaches outside the index");
}

// Damaged offsets and lengths: every query fails cleanly instead of reading
// outside the index.
TEST(DamagedQueries, ReportTheEntryThatReachesOutside) {
    TVornPlan plan;
    // A child count of 0x40000000 makes the child list reach far past the index, while the count
    // field itself stays readable.
    plan.Root.AddDir("big").ForceChildCount = 0x40000000;
    plan.Root.AddFile("last.txt", "x");
    TScratchDir dir;
    TBuiltVorn built = BuildVorn(plan);
    const TEntryLayout& last = built.At("last.txt");
    // A name with no zero byte before the end of the index.
    const uint32_t indexEnd = built.IndexPos + built.Header.m_IndexSize;
    // Starts 2 bytes past NamePos to skip the 16-bit count. The name characters and the index's
    // remaining bytes become 'z', so no zero byte ends the name.
    std::fill(built.Bytes.begin() + last.NamePos + 2, built.Bytes.begin() + indexEnd, 'z');
    const auto vorn = OpenBytes(dir, built.Bytes);
    const uint32_t size = vorn->IndexSize();
    const uint32_t big = built.OffsetOf("big");
    uint32_t child;
    const std::string s = std::to_string(size), l = std::to_string(last.Offset);

    // The cases cover an offset equal to the index size, a record that starts inside but does not
    // fit, offsets near 2^32, a name with no terminator, an oversized child list, and
    // directory-set indices beyond the two directories (root and big).
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { vorn->GetParentOffset(size); }, "Entry " + s + " reaches outside the index"},
        {[&] { vorn->GetSize(size - 4); },
         "Entry " + std::to_string(size - 4) + " reaches outside the index"},
        {[&] { vorn->GetFileTime(0xFFFFFFF8); }, "Entry 4294967288 reaches outside the index"},
        {[&] { vorn->GetFormat(0xFFFFFFFF); }, "Entry 4294967295 reaches outside the index"},
        {[&] { vorn->GetName(last.Offset); }, "Name of entry " + l + " reaches outside the index"},
        {[&] { vorn->GetChild(big, 0, child); },
         "Child list of directory " + std::to_string(big) + " reaches outside the index"},
        {[&] { vorn->GetDirOffset(1000); }, "Directory 1000 of the directory set lies outside the index"},
        {[&] { vorn->GetDirOffset(0xFFFFFFFF); },
         "Directory 4294967295 of the directory set lies outside the index"},
    };
    for (const auto& [call, message] : cases) EXPECT_EQ(MessageOf(call), message);
    EXPECT_EQ(vorn->GetChildCount(big), 0x40000000u);  // the count itself is readable
}

// Parent fields that lead back into themselves: GetPath stops with an error.
TEST(DamagedQueries, ParentLoopsEndGetPath) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> parents;  // entry -> new parent
    };
    // Each rewrite points an entry's parent field at itself or at one of its descendants. The
    // error names the starting file, not the entry where the loop sits.
    const Case cases[] = {
        {"directory is its own parent", {{"a", "a"}}},
        {"two directories", {{"a", "a/b"}}},
        {"loop above the entry's parent", {{"a/b", "a/b/c"}}},
        {"long loop", {{"a", "a/b/c/d"}}},
    };
    for (const Case& c : cases) {
        TVornPlan plan;
        plan.Root.Add("a/b/c/d/f.txt", "x");
        TBuiltVorn built = BuildVorn(plan);
        for (const auto& [entry, parent] : c.parents)
            PatchU32(built.Bytes, built.At(entry).RecordPos, built.OffsetOf(parent));
        TScratchDir dir;
        const auto vorn = OpenBytes(dir, built.Bytes);
        const uint32_t file = built.OffsetOf("a/b/c/d/f.txt");
        EXPECT_EQ(MessageOf([&] { vorn->GetPath(file); }),
                  "Error in directory structure! (Parent loop above entry " + std::to_string(file) + ")")
            << c.what;
    }
}

TEST(DeepTrees, PathOfADeepEntry) {
    TVornPlan plan;
    // The root name is "", so the expected path is "\\" followed by "d\\" 500 times.
    std::string path, expected = "\\";
    for (int i = 0; i < 500; ++i) {
        path += "d/";
        expected += "d\\";
    }
    plan.Root.Add(path + "f", "x");
    TScratchDir dir;
    const TBuiltVorn built = BuildVorn(plan);
    EXPECT_EQ(OpenBytes(dir, built.Bytes)->GetPath(built.OffsetOf(path + "f")), expected);
}

}  // namespace
