/*
 * Tests a container file that packs up to 100 named entries behind a 40-byte header and a
 * directory of 24-byte records. Packages reach the loader in two ways: built through AddFile and
 * SaveToFile, or laid down byte by byte by HandPackage, so the loader is also checked against a
 * layout that does not come from the writer. The fixture gives each test its own temporary
 * directory for source files and packages. Several tests also hand their package bytes to
 * WriteSeed, so valid and damaged files double as fuzz seeds when the corpus directory is set.
 */
#include "lib/data/FilePackage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/core/Errors.h"
#include "lib/data/Compressor.h"
#include "tests/lib/data/DataTestUtil.h"

namespace qz7 {
namespace {

using TBYTES = std::vector<uint8_t>;

// Stores value lowest byte first, growing v with zero bytes when the four bytes would not fit. The
// value 3 at offset 36 becomes 03 00 00 00.
void PutU32(TBYTES& v, size_t at, uint32_t value)
{
    if (v.size() < at + 4)
        v.resize(at + 4);
    for (int k = 0; k < 4; ++k)
        v[at + size_t(k)] = static_cast<uint8_t>(value >> (8 * k));
}

// One directory record as a test wants it written. Nothing ties offset and size to the data, so a
// test can describe entries that overlap or run out of range.
struct TRECORD {
    std::string name;
    uint32_t offset, size;
};

// A package file written by hand, records and data exactly as given.
TBYTES HandPackage(int32_t count, const std::vector<TRECORD>& records, const TBYTES& data)
{
    // The header holds the magic from byte 0, zeros up to byte 36, then the entry count. A
    // negative count is stored as its two's complement bits, so -1 becomes FF FF FF FF.
    TBYTES v(40, 0);
    const std::string magic = "qz7_package ";
    std::copy(magic.begin(), magic.end(), v.begin());
    PutU32(v, 36, static_cast<uint32_t>(count));
    for (const TRECORD& r : records) {
        // Each record takes 24 bytes: a length byte, up to 15 name characters, the offset at +16
        // and the size at +20. A longer name would run into the offset field, so callers must keep
        // names to 15 characters.
        const size_t at = v.size();
        v.resize(at + 24, 0);
        v[at] = static_cast<uint8_t>(r.name.size());
        std::copy(r.name.begin(), r.name.end(), v.begin() + long(at) + 1);
        PutU32(v, at + 16, r.offset);
        PutU32(v, at + 20, r.size);
    }
    // Data starts right after the last record, at 40 + 24 * n. This is where the offsets in the
    // tests come from: 64 with one record, 88 with two, 112 with three.
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

class FilePackage : public ::testing::Test {
protected:
    // A file of the given content in the temporary directory; its path.
    std::string Source(const std::string& name, const std::string& content)
    {
        const std::string path = Dir.File(name);
        WriteBytes(path, TBYTES(content.begin(), content.end()));
        return path;
    }

    // The block is dereferenced unchecked, so i must lie in 1..Count; outside that range Blocks
    // gives null.
    std::string Text(const TFILEPACKAGE& p, int32_t i)
    {
        const TBYTES b = BytesOf(*p.Blocks(i));
        return std::string(b.begin(), b.end());
    }

    TTEMPDIR Dir;
};

TEST_F(FilePackage, LastOfDuplicateNamesAndCaseSensitiveLookup)
{
    TFILEPACKAGE p;
    p.AddFile("a.gif", Source("1", "first"));
    p.AddFile("b.gif", Source("2", "second"));
    p.AddFile("a.gif", Source("3", "third"));
    p.AddFile("Ace.gif", Source("4", "ace"));
    EXPECT_EQ(p.Count(), 4);
    // Both a.gif entries stay in the package, as 1 and 3, and the lookup returns the later one.
    // Indices run from 1, which leaves 0 free to mean not found.
    EXPECT_EQ(p.IndexOf("a.gif"), 3);
    EXPECT_EQ(p.IndexOf("b.gif"), 2);
    EXPECT_EQ(p.IndexOf("Ace.gif"), 4);
    EXPECT_EQ(p.IndexOf("ace.gif"), 0);
    EXPECT_EQ(p.IndexOf(""), 0);
    EXPECT_EQ(Text(p, 3), "third");
    EXPECT_EQ(p.Blocks(0), nullptr);
    EXPECT_EQ(p.Blocks(5), nullptr);
}

TEST_F(FilePackage, AddFileCutsNamesToFifteenCharacters)
{
    TFILEPACKAGE p;
    p.AddFile("twenty_characters_x", Source("long", "x"));
    // The 19-character name is cut to its first 15, the most a record holds. The lookup does not
    // cut its argument, so the full name no longer finds the entry.
    EXPECT_EQ(p.Entry(1).NameText(), "twenty_characte");
    EXPECT_EQ(p.IndexOf("twenty_characte"), 1);
    EXPECT_EQ(p.IndexOf("twenty_characters_x"), 0);
}

TEST_F(FilePackage, EmptyPackageIsFortyBytesAndLoads)
{
    TFILEPACKAGE p;
    p.SaveToFile(Dir.File("empty.qz7"));
    const TBYTES bytes = ReadBytes(Dir.File("empty.qz7"));
    // Comparing with the hand-built header pins every byte, including the zeros between the magic
    // and the count.
    EXPECT_EQ(bytes, HandPackage(0, {}, {}));
    TFILEPACKAGE back;
    back.LoadFromFile(Dir.File("empty.qz7"));
    EXPECT_EQ(back.Count(), 0);
    WriteSeed("package", "empty", bytes);
}

TEST_F(FilePackage, SaveAndLoadKeepsNamesSizesAndBytes)
{
    TFILEPACKAGE p;
    p.AddFile("one.gif", Source("one", "GIF89a..."));
    p.AddFile("empty", Source("empty", ""));
    p.AddFile("three.txt", Source("three", std::string(1000, 'z')));
    p.SaveToFile(Dir.File("p.qz7"));
    // Once saved, the package's own entries hold the offsets in the file: data begins at 40 + 72 =
    // 112, and the 9 bytes of one.gif put the next entry at 121.
    EXPECT_EQ(p.Entry(1).Offset, 40u + 3 * 24);
    EXPECT_EQ(p.Entry(3).Offset, 40u + 3 * 24 + 9);

    TFILEPACKAGE back;
    back.LoadFromFile(Dir.File("p.qz7"));
    ASSERT_EQ(back.Count(), 3);
    const char* names[] = {"one.gif", "empty", "three.txt"};
    // The empty entry takes no room, so it shares offset 121 with the entry after it. That must
    // not count as an overlap.
    const uint32_t offsets[] = {112, 121, 121};
    const uint32_t sizes[] = {9, 0, 1000};
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(back.Entry(i).NameText(), names[i - 1]);
        EXPECT_EQ(back.Entry(i).Offset, offsets[i - 1]);
        EXPECT_EQ(back.Entry(i).Size, sizes[i - 1]);
        ASSERT_NE(back.Blocks(i), nullptr);
        EXPECT_EQ(back.Blocks(i)->Position, 0);
        EXPECT_EQ(Text(back, i), Text(p, i));
    }
    EXPECT_EQ(back.Blocks(2)->Size, 0);
    EXPECT_EQ(back.IndexOf("empty"), 2); // an empty entry still has its block
    WriteSeed("package", "three", ReadBytes(Dir.File("p.qz7")));
}

TEST_F(FilePackage, ReaderTakesOffsetsAsGivenAndLoadsCompressedPackages)
{
    // Entries stored in reverse order, with an empty entry at offset 0.
    const TBYTES file =
        HandPackage(3, {{"b", 40 + 72 + 3, 2}, {"a", 40 + 72, 3}, {"e", 0, 0}}, {'h', 'e', 'l', 'l', 'o'});
    WriteBytes(Dir.File("hand.qz7"), file);
    TFILEPACKAGE p;
    p.LoadFromFile(Dir.File("hand.qz7"));
    ASSERT_EQ(p.Count(), 3);
    // Offsets 115 and 112 pick "lo" and "hel" out of "hello", so the loader has to follow each
    // record rather than assume that data lies in directory order. The empty entry may point at 0
    // because it has no bytes that could overlap the header.
    EXPECT_EQ(Text(p, 1), "lo");
    EXPECT_EQ(Text(p, 2), "hel");
    EXPECT_EQ(Text(p, 3), "");
    WriteSeed("package", "hand", file);

    TMEMORY m;
    SetBytes(m, file);
    m.SaveCompressedFile(Dir.File("packed.qz7"));
    // Makes sure the file on disk really is compressed; otherwise the load below would only repeat
    // the plain case.
    ASSERT_TRUE(TCOMPRESSOR::IsCompressedFile(Dir.File("packed.qz7")));
    TFILEPACKAGE q;
    q.LoadFromFile(Dir.File("packed.qz7"));
    EXPECT_EQ(q.Count(), 3);
    EXPECT_EQ(Text(q, 2), "hel");
}

TEST_F(FilePackage, LengthByteAboveFifteenReadsFifteenCharacters)
{
    TBYTES file = HandPackage(1, {{"abcdefghijklmno", 64, 0}}, {});
    // Byte 40 is the length byte of the first record. At 200 it claims more than the 15 characters
    // of the field, and a reader that believed it would take the offset, the size and whatever
    // follows as name text.
    file[40] = 200;
    TMEMORY m;
    SetBytes(m, file);
    TFILEPACKAGE p;
    p.LoadFromMemory(m, "odd.qz7");
    EXPECT_EQ(p.Entry(1).NameText(), "abcdefghijklmno");
}

// Every damaged package raises a library error that names the file and what
// is wrong, and leaves the package empty.
TEST_F(FilePackage, MalformedPackagesRaiseAndStayEmpty)
{
    struct Case {
        std::string what;
        TBYTES file;
        std::string message;
    };
    TBYTES wrongMagic = HandPackage(0, {}, {});
    wrongMagic[0] = 'Q';
    // Five bytes end inside the magic, and the message quotes just those five.
    const TBYTES cut = TBYTES(wrongMagic.begin(), wrongMagic.begin() + 5);
    // Bytes that would end the message at the NUL or drive a terminal.
    TBYTES controlMagic = HandPackage(0, {}, {});
    controlMagic[1] = 0;
    controlMagic[2] = 0x1B;
    controlMagic[4] = char(0xFF);
    TBYTES shortHeader = HandPackage(0, {}, {});
    shortHeader.resize(30);
    // The numbers follow from the layout. One record ends at 64, so two data bytes make a 66-byte
    // file, and size 3 from 64 would need 67. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits and would
    // then look in range. Entry d spans 80 to 88 and fits the 89-byte file, but starts inside the
    // directory that ends at 88. Entry a covers 88 to 92, so b at 91 shares its last two bytes.
    const Case cases[] = {
        {"wrong magic", wrongMagic, "Illegal FilePack header: Qz7_package "},
        {"shorter than the magic", cut, "Illegal FilePack header: Qz7_p"},
        {"control bytes in the magic", controlMagic, "Illegal FilePack header: q\\x00\\x1B_\\xFFackage "},
        {"short header", shortHeader, "FilePack bad.qz7: the header is cut short at 30 bytes"},
        {"negative count", HandPackage(-1, {}, {}), "FilePack bad.qz7: entry count -1 is outside 0..100"},
        {"count above 100", HandPackage(101, {}, {}), "FilePack bad.qz7: entry count 101 is outside 0..100"},
        {"directory past the end", HandPackage(2, {{"a", 0, 0}}, {}),
         "FilePack bad.qz7: the directory of 2 entries runs past the end of the file"},
        {"entry past the end", HandPackage(1, {{"a.gif", 64, 3}}, {'x', 'y'}),
         "FilePack bad.qz7: entry 1 (a.gif) at offset 64 with size 3 runs past the end of the file (66 "
         "bytes)"},
        {"offset and size wrap round", HandPackage(1, {{"w", 0xFFFFFFF0u, 0x20}}, {}),
         "FilePack bad.qz7: entry 1 (w) at offset 4294967280 with size 32 runs past the end of the file (64 "
         "bytes)"},
        {"entry inside the header", HandPackage(1, {{"h", 0, 12}}, {}),
         "FilePack bad.qz7: entry 1 (h) at offset 0 overlaps the header and directory (64 bytes)"},
        {"entry reaching into the directory", HandPackage(2, {{"a", 88, 1}, {"d", 80, 9}}, {'x'}),
         "FilePack bad.qz7: entry 2 (d) at offset 80 overlaps the header and directory (88 bytes)"},
        {"entries sharing bytes", HandPackage(2, {{"a", 88, 5}, {"b", 91, 2}}, {'h', 'e', 'l', 'l', 'o'}),
         "FilePack bad.qz7: entries 1 (a) and 2 (b) overlap"},
        {"the same bytes twice",
         HandPackage(3, {{"a", 112, 2}, {"b", 114, 1}, {"c", 112, 2}}, {'x', 'y', 'z'}),
         "FilePack bad.qz7: entries 1 (a) and 3 (c) overlap"},
        {"a repeated name", HandPackage(2, {{"a.gif", 88, 1}, {"a.gif", 89, 1}}, {'x', 'y'}),
         "FilePack bad.qz7: entries 1 and 2 are both named a.gif"},
        {"a repeated empty name", HandPackage(2, {{"", 0, 0}, {"", 0, 0}}, {}),
         "FilePack bad.qz7: entries 1 and 2 are both named "},
    };
    for (const Case& c : cases) {
        TFILEPACKAGE p;
        // An entry already present shows that a failed load clears earlier contents instead of
        // merely adding nothing.
        p.AddFile("x", Source("x", "x"));
        WriteBytes(Dir.File("bad.qz7"), c.file);
        try {
            p.LoadFromFile(Dir.File("bad.qz7"));
            ADD_FAILURE() << c.what;
        } catch (const EQZ7EXCEPTION& e) {
            const std::string message = e.what();
            const std::string expected = c.message;
            // Messages name the file by the path it was opened under.
            std::string got = message;
            const std::string path = Dir.File("bad.qz7");
            if (got.find(path) != std::string::npos)
                got.replace(got.find(path), path.size(), "bad.qz7");
            EXPECT_EQ(got, expected) << c.what;
            EXPECT_EQ(e.ErrorCode, errUnknown);
        }
        EXPECT_EQ(p.Count(), 0) << c.what;
        EXPECT_EQ(p.Blocks(1), nullptr) << c.what;
        // The seed name ends in the case's index in the table, taken from its address.
        WriteSeed("package", "malformed-" + std::to_string(&c - cases), c.file);
    }
}

TEST_F(FilePackage, MissingFileRaisesAndHundredIsTheLimit)
{
    TFILEPACKAGE p;
    EXPECT_THROW(p.LoadFromFile(Dir.File("none.qz7")), EQZ7EXCEPTION);
    EXPECT_EQ(p.Count(), 0);
    EXPECT_THROW(p.AddFile("gone", Dir.File("gone")), EQZ7EXCEPTION);
    // A source file that cannot be read must not leave a half-made entry behind.
    EXPECT_EQ(p.Count(), 0);

    // One source file serves all hundred entries. The names have to differ, c0 to c99, because the
    // loader refuses a package with a repeated name.
    const std::string file = Source("card", "c");
    for (int i = 0; i < 100; ++i)
        p.AddFile(std::string("c").append(std::to_string(i)), file);
    try {
        p.AddFile("c100", file);
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_NE(std::string(e.what()).find("at most 100 entries"), std::string::npos);
    }
    // The refused entry leaves the hundred in place, and the full package still loads, so the
    // limit is inclusive for both writing and reading. c99 was added last and sits at index 100.
    EXPECT_EQ(p.Count(), 100);
    p.SaveToFile(Dir.File("full.qz7"));
    TFILEPACKAGE back;
    back.LoadFromFile(Dir.File("full.qz7"));
    EXPECT_EQ(back.Count(), 100);
    EXPECT_EQ(back.IndexOf("c99"), 100);
}

} // namespace
} // namespace qz7
