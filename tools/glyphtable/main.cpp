// glyphtable: writes the built-in font's 4096-byte glyph table as C++ source.
//
//   glyphtable OUTPUT FONT.psf.gz [FONT.psf.gz ...]
//
// Every code page 437 character is looked up by its Unicode value in the
// Unicode tables of the given PC screen fonts (8 x 16 cells, version 1 or 2
// of the format, gzip-compressed as Debian installs them), the first font
// that has it winning. No single console font holds all 256 characters, so
// the build names two. A character that none of them has stops the build.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "lib/core/CodePage437.h"

namespace {

constexpr int GlyphRows = 16;
using TGLYPH = std::array<uint8_t, GlyphRows>;

struct TSCREENFONT {
    std::string Name;
    std::map<uint32_t, TGLYPH> Glyphs; // by Unicode value
};

// A console font is a few kilobytes; anything far larger is not one.
constexpr size_t MaxFontBytes = 1 << 22;

std::vector<uint8_t> ReadGzip(const std::string& name)
{
    gzFile file = gzopen(name.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + name);
    std::vector<uint8_t> bytes;
    uint8_t buffer[8192];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > MaxFontBytes)
            break;
    }
    gzclose(file);
    if (n < 0 || bytes.size() > MaxFontBytes)
        throw std::runtime_error("cannot read " + name);
    return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}

TGLYPH GlyphAt(const std::vector<uint8_t>& b, size_t at)
{
    TGLYPH glyph{};
    for (int row = 0; row < GlyphRows; ++row)
        glyph[size_t(row)] = at + size_t(row) < b.size() ? b[at + size_t(row)] : 0;
    return glyph;
}

// Version 1: a 4-byte header, 256 or 512 glyphs, then per glyph 16-bit
// values ended by 0xFFFF; 0xFFFE starts a sequence of combining characters,
// which does not name the glyph on its own.
void ReadVersion1(const std::vector<uint8_t>& b, TSCREENFONT& font)
{
    const int mode = b[2];
    if (b[3] != GlyphRows || !(mode & 2))
        throw std::runtime_error(font.Name + ": not an 8 x 16 font with a Unicode table");
    const size_t count = (mode & 1) ? 512 : 256;
    size_t at = 4 + count * GlyphRows;
    bool inSequence = false;
    for (size_t glyph = 0; glyph < count && at + 2 <= b.size(); at += 2) {
        const uint32_t u = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
        if (u == 0xFFFF) {
            ++glyph;
            inSequence = false;
        } else if (u == 0xFFFE) {
            inSequence = true;
        } else if (!inSequence) {
            font.Glyphs.emplace(u, GlyphAt(b, 4 + glyph * GlyphRows));
        }
    }
}

// Decodes one UTF-8 character at b[at], advancing at; 0 when malformed.
uint32_t NextUtf8(const std::vector<uint8_t>& b, size_t& at)
{
    const uint8_t lead = b[at++];
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return 0;
    uint32_t u = extra == 0 ? lead : lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (at >= b.size() || (b[at] & 0xC0) != 0x80)
            return 0;
        u = u << 6 | (b[at++] & 0x3F);
    }
    return u;
}

// Version 2: a header of its own size, then the glyphs, then per glyph UTF-8
// characters ended by 0xFF, 0xFE starting a sequence.
void ReadVersion2(const std::vector<uint8_t>& b, TSCREENFONT& font)
{
    const uint32_t headerSize = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16);
    const uint32_t bytesPerGlyph = Le32(b, 20), height = Le32(b, 24), width = Le32(b, 28);
    if (width != 8 || height != GlyphRows || bytesPerGlyph != GlyphRows || !(flags & 1) || count > 65536)
        throw std::runtime_error(font.Name + ": not an 8 x 16 font with a Unicode table");
    size_t at = size_t(headerSize) + size_t(count) * GlyphRows;
    bool inSequence = false;
    for (size_t glyph = 0; glyph < count && at < b.size();) {
        if (b[at] == 0xFF) {
            ++glyph;
            ++at;
            inSequence = false;
        } else if (b[at] == 0xFE) {
            inSequence = true;
            ++at;
        } else {
            const uint32_t u = NextUtf8(b, at);
            if (!inSequence && u)
                font.Glyphs.emplace(u, GlyphAt(b, headerSize + glyph * GlyphRows));
        }
    }
}

TSCREENFONT ReadScreenFont(const std::string& name)
{
    const std::vector<uint8_t> b = ReadGzip(name);
    TSCREENFONT font{name, {}};
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04)
        ReadVersion1(b, font);
    else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572)
        ReadVersion2(b, font);
    else
        throw std::runtime_error(name + ": not a PC screen font");
    return font;
}

// The Unicode value each code stands for in the glyph table.
uint32_t UnicodeOf(int code)
{
    if (code < 0x20)
        return qz7::CodePage437Controls[size_t(code)];
    if (code == 0x7F)
        return qz7::CodePage437House;
    if (code < 0x80)
        return uint32_t(code);
    return qz7::CodePage437High[size_t(code - 0x80)];
}

// Fonts draw a few shapes under a neighbouring code point: the pointers of
// 0x10 and 0x11 as the triangles U+25B6 and U+25C0, and the no-break space
// of 0xFF as a plain space.
uint32_t Alternative(uint32_t u)
{
    switch (u) {
    case 0x25BA:
        return 0x25B6;
    case 0x25C4:
        return 0x25C0;
    case 0x00A0:
        return 0x0020;
    default:
        return 0;
    }
}

const TGLYPH* FindGlyph(const std::vector<TSCREENFONT>& fonts, uint32_t u)
{
    for (const uint32_t wanted : {u, Alternative(u)}) {
        if (!wanted)
            continue;
        for (const TSCREENFONT& font : fonts) {
            const auto it = font.Glyphs.find(wanted);
            if (it != font.Glyphs.end())
                return &it->second;
        }
    }
    return nullptr;
}

std::string TableSource(const std::vector<TSCREENFONT>& fonts)
{
    std::ostringstream out;
    out << "// Generated by tools/glyphtable at build time from the console fonts\n";
    for (const TSCREENFONT& font : fonts)
        out << "//   " << font.Name << "\n";
    out << "// (see lib/font/BUILTIN-FONT.md). Do not edit.\n";
    for (int code = 0; code < 256; ++code) {
        const uint32_t u = UnicodeOf(code);
        TGLYPH glyph{};
        if (u != 0) {
            const TGLYPH* found = FindGlyph(fonts, u);
            if (!found) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", unsigned(u));
                throw std::runtime_error("no font has code " + std::to_string(code) + " (" + hex + ")");
            }
            glyph = *found;
        }
        for (uint8_t row : glyph)
            out << int(row) << ",";
        out << " // " << code << "\n";
    }
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: glyphtable OUTPUT FONT.psf.gz [FONT.psf.gz ...]\n";
        return 2;
    }
    try {
        std::vector<TSCREENFONT> fonts;
        for (int i = 2; i < argc; ++i)
            fonts.push_back(ReadScreenFont(argv[i]));
        const std::string source = TableSource(fonts);
        // A build step writes into the build tree only; the file is replaced whole.
        const std::string temporary = std::string(argv[1]) + ".tmp";
        std::ofstream(temporary, std::ios::binary | std::ios::trunc) << source;
        if (std::rename(temporary.c_str(), argv[1]) != 0)
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "glyphtable: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
