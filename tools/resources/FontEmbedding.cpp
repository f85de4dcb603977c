#include "tools/resources/FontEmbedding.h"

#include <stdexcept>

namespace carrowby::resources {

const char* const InstallableFontNote =
    "The copy of this font in the game's resource tree is changed in one field:\n"
    "its OS/2 embedding permissions (fsType) are set to 0, installable\n"
    "embedding, with the table checksums made right again, as the licence below\n"
    "allows. The glyphs, names and every other table are as in the original.\n\n";

namespace {

constexpr size_t DirectoryStart = 12;  // sfnt version, table count and the search fields
constexpr size_t EntrySize = 16;       // tag, checksum, offset, length
constexpr size_t FsTypeOffset = 8;     // in the OS/2 table
constexpr size_t AdjustmentOffset = 8; // checkSumAdjustment in the head table
constexpr uint32_t ChecksumMagic = 0xB1B0AFBA;

uint32_t Read16(const TBYTES& b, size_t at)
{
    return static_cast<uint32_t>(b[at] << 8 | b[at + 1]);
}
uint32_t Read32(const TBYTES& b, size_t at)
{
    return Read16(b, at) << 16 | Read16(b, at + 2);
}
void Write32(TBYTES& b, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

struct TTABLEENTRY {
    size_t Entry = 0; // where the directory entry is
    size_t Offset = 0;
    size_t Length = 0;
};

// The directory entry of a table, checked to lie inside the file.
TTABLEENTRY FindTable(const TBYTES& font, const char (&tag)[5], size_t minimumLength)
{
    if (font.size() < DirectoryStart)
        throw std::runtime_error("not a TrueType font: shorter than its header");
    const uint32_t version = Read32(font, 0);
    if (version != 0x00010000 && version != 0x74727565) // 1.0 or 'true'
        throw std::runtime_error("not a TrueType font: unknown sfnt version");
    const size_t count = Read16(font, 4);
    if (font.size() < DirectoryStart + count * EntrySize)
        throw std::runtime_error("the font's table directory is cut short");
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = DirectoryStart + i * EntrySize;
        if (font[entry] != tag[0] || font[entry + 1] != tag[1] || font[entry + 2] != tag[2] ||
            font[entry + 3] != tag[3])
            continue;
        const size_t offset = Read32(font, entry + 8);
        const size_t length = Read32(font, entry + 12);
        if (offset > font.size() || length > font.size() - offset)
            throw std::runtime_error(std::string("the font's ") + tag + " table lies past its end");
        if (length < minimumLength)
            throw std::runtime_error(std::string("the font's ") + tag + " table is too short");
        return {entry, offset, length};
    }
    throw std::runtime_error(std::string("the font has no ") + tag + " table");
}

} // namespace

uint32_t FontChecksum(const TBYTES& bytes, size_t offset, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < length ? bytes[offset + i + k] : 0u);
        sum += word;
    }
    return sum;
}

uint16_t FontEmbeddingFlags(const TBYTES& font)
{
    const TTABLEENTRY os2 = FindTable(font, "OS/2", FsTypeOffset + 2);
    return static_cast<uint16_t>(Read16(font, os2.Offset + FsTypeOffset));
}

bool MakeFontInstallable(TBYTES& font)
{
    const TTABLEENTRY os2 = FindTable(font, "OS/2", FsTypeOffset + 2);
    const TTABLEENTRY head = FindTable(font, "head", AdjustmentOffset + 4);
    if (Read16(font, os2.Offset + FsTypeOffset) == 0)
        return false;
    font[os2.Offset + FsTypeOffset] = 0;
    font[os2.Offset + FsTypeOffset + 1] = 0;
    Write32(font, os2.Entry + 4, FontChecksum(font, os2.Offset, os2.Length));
    // The head table's own checksum is taken with the adjustment at 0, and
    // the adjustment makes the whole file sum to the magic number.
    Write32(font, head.Offset + AdjustmentOffset, 0);
    Write32(font, head.Offset + AdjustmentOffset, ChecksumMagic - FontChecksum(font, 0, font.size()));
    return true;
}

} // namespace carrowby::resources
