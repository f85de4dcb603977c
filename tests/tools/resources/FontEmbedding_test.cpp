// The embedding flag of the fonts the builder copies: a small font of two
// tables marked installable with its checksums right, a font already
// installable left byte for byte, the fonts in the build's tree installable
// and whole, and the files that are not fonts refused by name.

#include "tools/resources/FontEmbedding.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace carrowby::resources;

namespace {

constexpr uint32_t Magic = 0xB1B0AFBA;

uint32_t Read32(const TBYTES& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void Put16(TBYTES& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put32(TBYTES& b, uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// A font file of two tables, OS/2 (of the given length, fsType as given)
// and head (54 bytes), with the directory's checksums and the head's
// adjustment as a font tool writes them.
TBYTES TwoTableFont(uint16_t fsType, uint32_t os2Length = 78)
{
    TBYTES font;
    Put32(font, 0x00010000);
    Put16(font, 2);
    Put16(font, 32);
    Put16(font, 1);
    Put16(font, 0);
    const size_t os2At = 12 + 2 * 16;
    const size_t headAt = os2At + ((os2Length + 3) & ~3u);
    for (const char* tag : {"OS/2", "head"}) {
        font.insert(font.end(), tag, tag + 4);
        Put32(font, 0);
        Put32(font, std::string(tag) == "OS/2" ? uint32_t(os2At) : uint32_t(headAt));
        Put32(font, std::string(tag) == "OS/2" ? os2Length : 54);
    }
    font.resize(headAt + 56, 0);
    for (size_t i = 0; i < os2Length; ++i)
        font[os2At + i] = uint8_t(i * 7 + 1);
    if (os2Length >= 10) {
        font[os2At + 8] = uint8_t(fsType >> 8);
        font[os2At + 9] = uint8_t(fsType);
    }
    for (size_t i = 0; i < 54; ++i)
        font[headAt + i] = uint8_t(i * 3 + 2);
    for (size_t i = 8; i < 12; ++i)
        font[headAt + i] = 0;
    const auto setSum = [&](size_t entry, size_t at, size_t length) {
        const uint32_t sum = FontChecksum(font, at, length);
        for (size_t k = 0; k < 4; ++k)
            font[entry + 4 + k] = uint8_t(sum >> (24 - 8 * k));
    };
    setSum(12, os2At, os2Length);
    setSum(28, headAt, 54);
    const uint32_t adjustment = Magic - FontChecksum(font, 0, font.size());
    for (size_t k = 0; k < 4; ++k)
        font[headAt + 8 + k] = uint8_t(adjustment >> (24 - 8 * k));
    return font;
}

// Whether every table's checksum in the directory is right (head's taken
// with its adjustment at 0) and the whole file sums to the magic number.
::testing::AssertionResult ChecksumsRight(const TBYTES& font)
{
    const size_t count = size_t(font[4]) << 8 | font[5];
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = 12 + 16 * i;
        const std::string tag(font.begin() + long(entry), font.begin() + long(entry) + 4);
        const size_t at = Read32(font, entry + 8), length = Read32(font, entry + 12);
        TBYTES table(font.begin() + long(at), font.begin() + long(at + length));
        if (tag == "head")
            for (size_t k = 8; k < 12; ++k)
                table[k] = 0;
        if (FontChecksum(table, 0, table.size()) != Read32(font, entry + 4))
            return ::testing::AssertionFailure() << "the " << tag << " table's checksum is wrong";
    }
    if (FontChecksum(font, 0, font.size()) != Magic)
        return ::testing::AssertionFailure() << "the file does not sum to the magic number";
    return ::testing::AssertionSuccess();
}

TEST(FontEmbedding, ChecksumsAreSumsOfBigEndianWordsPaddedWithZeros)
{
    const TBYTES bytes = {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56};
    EXPECT_EQ(FontChecksum(bytes, 0, 8), 0u); // wraps around 32 bits
    EXPECT_EQ(FontChecksum(bytes, 0, 11), 0x12345600u);
    EXPECT_EQ(FontChecksum(bytes, 4, 7), 0xFFFFFFFFu + 0x12345600u);
}

TEST(FontEmbedding, EveryRestrictionBecomesInstallableWithTheChecksumsRight)
{
    // Editable only, preview and print, never embed, and with the subsetting
    // and bitmap bits beside them; an OS/2 table whose length is not a
    // multiple of four.
    for (const uint16_t fsType : {0x0008, 0x0004, 0x0002, 0x0308, 0x000C}) {
        for (const uint32_t length : {78u, 97u}) {
            TBYTES font = TwoTableFont(fsType, length);
            ASSERT_TRUE(ChecksumsRight(font));
            const TBYTES before = font;
            EXPECT_EQ(FontEmbeddingFlags(font), fsType);
            EXPECT_TRUE(MakeFontInstallable(font));
            EXPECT_EQ(FontEmbeddingFlags(font), 0);
            EXPECT_TRUE(ChecksumsRight(font)) << fsType << " " << length;
            // Only the flag, the OS/2 checksum and the adjustment changed.
            size_t changed = 0;
            for (size_t i = 0; i < font.size(); ++i)
                changed += font[i] != before[i];
            EXPECT_LE(changed, 2u + 4 + 4);
            EXPECT_EQ(font.size(), before.size());
        }
    }
}

TEST(FontEmbedding, AnInstallableFontIsLeftAsItIs)
{
    TBYTES font = TwoTableFont(0);
    const TBYTES before = font;
    EXPECT_FALSE(MakeFontInstallable(font));
    EXPECT_EQ(font, before);
}

TEST(FontEmbedding, TheCopiesInTheTreeAreInstallableAndWhole)
{
    for (const char* name : {"epic", "fundamnt", "20thfont"}) {
        const TBYTES font = ReadInputFile(std::string(QZ7_RESOURCE_TREE) + "/misc/" + name + ".ttf");
        EXPECT_EQ(FontEmbeddingFlags(font), 0) << name;
        EXPECT_TRUE(ChecksumsRight(font)) << name;
    }
    // The two that were changed say so at the top of their licence.
    for (const char* name : {"epic", "20thfont"}) {
        const TBYTES text = ReadInputFile(std::string(QZ7_RESOURCE_TREE) + "/misc/" + name + "-LICENSE.txt");
        EXPECT_EQ(std::string(text.begin(), text.end()).rfind(InstallableFontNote, 0), 0u) << name;
    }
}

struct TMALFORMED {
    const char* Name;
    TBYTES Bytes;
    const char* Error;
};

TBYTES Changed(TBYTES font, size_t at, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        font[at++] = b;
    return font;
}
TBYTES Cut(TBYTES font, size_t size)
{
    font.resize(size);
    return font;
}

TEST(FontEmbedding, FilesThatAreNotFontsAreRefusedSayingWhy)
{
    const TBYTES good = TwoTableFont(8);
    const TMALFORMED cases[] = {
        {"empty", {}, "not a TrueType font: shorter than its header"},
        {"text", TBYTES{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "not a TrueType font: unknown sfnt version"},
        {"directory cut", Cut(good, 30), "the font's table directory is cut short"},
        {"directory too long", Changed(good, 4, {0xFF, 0xFF}), "the font's table directory is cut short"},
        {"no OS/2", Changed(good, 12, {'O', 'S', '/', '3'}), "the font has no OS/2 table"},
        {"no head", Changed(good, 28, {'h', 'e', 'a', 'x'}), "the font has no head table"},
        {"OS/2 past the end", Changed(good, 12 + 8, {0x7F, 0xFF, 0xFF, 0xF0}),
         "the font's OS/2 table lies past its end"},
        {"OS/2 longer than the file", Changed(good, 12 + 12, {0xFF, 0xFF, 0xFF, 0xFF}),
         "the font's OS/2 table lies past its end"},
        {"OS/2 without fsType", Changed(good, 12 + 12, {0, 0, 0, 9}), "the font's OS/2 table is too short"},
        {"head without the adjustment", Changed(good, 28 + 12, {0, 0, 0, 11}),
         "the font's head table is too short"},
    };
    for (const TMALFORMED& c : cases) {
        TBYTES font = c.Bytes;
        try {
            MakeFontInstallable(font);
            ADD_FAILURE() << c.Name << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.Error) << c.Name;
        }
        EXPECT_EQ(font, c.Bytes) << c.Name << ": changed although refused";
    }
}

} // namespace
