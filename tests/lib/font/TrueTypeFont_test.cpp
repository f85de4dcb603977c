// The TrueType font over a DejaVu face: the byte-to-Unicode table, the glyph
// cache and its flushes, the five alpha levels, measuring, placing and
// textured drawing, the choice of character map, and damaged font files.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "lib/font/TrueTypeFont.h"
#include "tests/lib/image/ImageTestSupport.h"

namespace qz7 {
namespace {

using namespace qz7::testing;

// Checks TFONT_TRUETYPE by opening the test face, drawing into images in memory and comparing
// pixels, glyph records and measurements. Few expected pixels are written down: a result is mostly
// compared with a second drawing, such as that of a fresh font, of another byte or of the
// whole-raster reference. Glyphs are rendered on first use and kept in the font, so the order of
// drawing and of size or smoothing changes matters in the cache tests. Tests that need font files
// of their own write altered copies to a temporary directory.
constexpr uint32_t White = 0x02FFFFFF;
// Colour sits in the low 24 bits. The pixel checks mask with 0xFFFFFF, so on this background a
// nonzero result means ink.
constexpr uint32_t Black = 0x02000000;

// A file that cannot be opened yields an empty vector, not an error, so a caller that depends on
// the content has to check the size.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Passes a null font through when the face does not open; most callers assert on that before they
// use the result.
std::unique_ptr<TFONT_TRUETYPE> OpenSans(int32_t size, bool smooth = true)
{
    auto font = TFONT_TRUETYPE::Create(QZ7_TEST_TTF, size, size);
    if (font)
        font->SetSmooth(smooth);
    return font;
}

// Draws text in white on black into a fresh 32-bit image.
std::unique_ptr<TIMAGE> Render(TFONT& font, const std::string& text, int32_t w = 200, int32_t h = 40)
{
    // A new, cleared image each time means that two renderings differ only through the font or the
    // text, so whole buffers can be compared.
    auto image = MakeImage(Format32, w, h);
    image->Clear(Black);
    font.DrawText(*image, 2, 2, text, White);
    return image;
}

// Every printable byte of code page 437.
std::string PrintableBytes()
{
    std::string text;
    // Runs from 0x20 to 0xFF, 224 bytes. Where char is signed the upper half becomes negative, so
    // users convert back with uint8_t before using a byte as a glyph code.
    for (int b = 0x20; b < 0x100; ++b)
        text += char(b);
    return text;
}

// Gives each test a directory named after the process and the test, so that tests running at the
// same time do not overwrite each other's fonts, and removes it afterwards.
class TrueTypeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() /
              ("qz7ttf-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = (Dir / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. An existing file of that name is replaced.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::filesystem::path Dir;
};

TEST(TrueTypeFont, OpensAtTheRequestedSize)
{
    auto font = OpenSans(16);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->CharWidth, 16);
    EXPECT_EQ(font->CharHeight, 16);
    EXPECT_TRUE(font->HasCharMap());
    // 16 points at 96 dots per inch: an em of 21 pixels (16 x 4 / 3, rounded).
    EXPECT_EQ(font->Metrics().YPpem, 21);
    // Opening renders nothing; a glyph enters the cache when it is first measured or drawn.
    EXPECT_EQ(font->CachedGlyphCount(), 0);
    EXPECT_EQ(TFONT_TRUETYPE::Create("/nonexistent/font.ttf", 16, 16), nullptr);
}

// Bytes whose character differs from plain code page 437, and the character
// each one must draw, shown as the byte of code page 437 that draws it there
// (0 for the face's missing glyph).
TEST(TrueTypeFont, BytesMapToTheirUnicodeCharacters)
{
    auto font = OpenSans(16);
    ASSERT_NE(font, nullptr);
    struct {
        uint8_t Byte;
        uint16_t Unicode;
    } const codes[] = {{0x07, 0x00B7}, {0x0F, 0x00A4}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x41, 'A'},
                       {0x7F, 0x7F},   {0x81, 0x00FC}, {0x99, 0x00F6}, {0x9A, 0x00DC}, {0x9E, 0},
                       {0xDC, 0},      {0xDF, 0},      {0xE1, 0x03B2}, {0xE6, 0x03BC}, {0xED, 0x03D5},
                       {0xEE, 0x2208}, {0xFC, 0x00B3}, {0xFE, 0x220E}, {0xFF, 0x00FF}, {0x01, 0x01}};
    // The table is checked by value first and through the face below, so a wrong entry can be told
    // apart from a wrong lookup.
    for (const auto& c : codes)
        EXPECT_EQ(TrueTypeCharCodes[c.Byte], c.Unicode) << int(c.Byte);
    // Byte 0x99 draws the same glyph as 0x94 (o with diaeresis), not O's;
    // 0x81 draws u with diaeresis, neither u nor U with diaeresis.
    EXPECT_EQ(font->GlyphIndex(0x99), font->GlyphIndex(0x94));
    // The equality above would also hold if every byte gave the same glyph; these inequalities
    // rule that out.
    EXPECT_NE(font->GlyphIndex(0x99), font->GlyphIndex(0x9A));
    EXPECT_NE(font->GlyphIndex(0x81), font->GlyphIndex('u'));
    EXPECT_NE(font->GlyphIndex(0x81), font->GlyphIndex(0x9A));
    EXPECT_NE(font->GlyphIndex(0x81), 0u);
    for (const uint8_t b : {0x9E, 0xDC, 0xDF})
        EXPECT_EQ(font->GlyphIndex(b), 0u) << int(b);
    // The same relation is checked in pixels, since drawing could choose its glyph by another way
    // than GlyphIndex.
    EXPECT_EQ(Bytes(*Render(*font, "\x99")), Bytes(*Render(*font, "\x94")));
    EXPECT_NE(Bytes(*Render(*font, "\x81")), Bytes(*Render(*font, "u")));
}

TEST(TrueTypeFont, ASpaceAdvancesWithoutDrawing)
{
    auto font = OpenSans(16);
    ASSERT_NE(font, nullptr);
    const auto& space = font->GlyphOf(' ');
    // A space has no ink but still counts as cached; its advance is what measuring and drawing
    // need from it.
    EXPECT_EQ(space.Cached, 1);
    EXPECT_GT(space.Advance, 0);
    EXPECT_EQ(space.Advance2, space.Advance);
    // Width is the plain sum of the advances, with no adjustment between neighbouring glyphs.
    EXPECT_EQ(font->TextWidth("   "), 3 * space.Advance);
    EXPECT_EQ(font->TextWidth("A A"), 2 * font->GlyphOf('A').Advance + space.Advance);
    auto image = MakeImage(Format32, 40, 40);
    image->Clear(Black);
    const std::vector<uint8_t> before = Bytes(*image);
    font->DrawText(*image, 2, 2, "   ", White);
    EXPECT_EQ(Bytes(*image), before);
    // The second glyph of "A A" is drawn one space further right than in "AA".
    auto spaced = Render(*font, "A A"), plain = Render(*font, "AA");
    // Places both letters by hand: the second starts at 2 plus the advances of A and of the space.
    // Equal pixels show that drawing moves the pen by the same amounts that TextWidth adds up.
    auto shifted = MakeImage(Format32, 200, 40);
    shifted->Clear(Black);
    font->DrawText(*shifted, 2, 2, "A", White);
    font->DrawText(*shifted, 2 + font->GlyphOf('A').Advance + space.Advance, 2, "A", White);
    EXPECT_EQ(Bytes(*spaced), Bytes(*shifted));
    EXPECT_NE(Bytes(*spaced), Bytes(*plain));
}

TEST(TrueTypeFont, SmoothGlyphsHaveOnlyTheFiveAlphaLevels)
{
    for (const int32_t size : {21, 16, 14}) {
        auto font = OpenSans(size);
        ASSERT_NE(font, nullptr);
        // Collects the alpha values of all glyphs at one size. Comparing whole sets fails both
        // when another level turns up and when one of the five is never produced.
        std::set<int> seen;
        for (const char c : PrintableBytes()) {
            const auto& e = font->GlyphOf(uint8_t(c));
            // Glyphs without ink, such as the space, have no raster to inspect.
            if (e.BufferSize == 0)
                continue;
            ASSERT_EQ(e.AlphaMap->Depth, 8);
            // At 8 bits a pixel takes one byte, so a row is as many bytes long as the raster is
            // wide.
            ASSERT_EQ(e.Cols, e.RasterWidth);
            for (int32_t i = 0; i < e.BufferSize; ++i)
                seen.insert(e.Buffer[size_t(i)]);
        }
        EXPECT_EQ(seen, (std::set<int>{0, 0x40, 0x80, 0xC0, 0xFF})) << "size " << size;
    }
}

TEST(TrueTypeFont, PlainGlyphsAreOneBitRasters)
{
    auto font = OpenSans(16, false);
    ASSERT_NE(font, nullptr);
    const auto& e = font->GlyphOf('W');
    ASSERT_GT(e.BufferSize, 0);
    EXPECT_EQ(e.AlphaMap->Depth, 1);
    // One bit per pixel, with each row rounded up to whole bytes: a raster 9 pixels wide takes (9
    // + 7) / 8 = 2 bytes.
    EXPECT_EQ(e.Cols, (e.RasterWidth + 7) / 8);
    // Only the two colours reach the image.
    auto image = Render(*font, "Wg@");
    for (int32_t y = 0; y < image->Height; ++y)
        for (int32_t x = 0; x < image->Width; ++x) {
            // No grey may appear: without smoothing a pixel is either the text colour or the
            // untouched background.
            const uint32_t p = Load32(*image, x, y) & 0xFFFFFF;
            ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << x << "," << y;
        }
}

TEST(TrueTypeFont, SwitchingSmoothingRerendersAsAFreshFontWould)
{
    const std::string text = "Bid 7 No Trumps, M\x81ller";
    auto font = OpenSans(16, true);
    ASSERT_NE(font, nullptr);
    // Fills the cache with smooth glyphs first. Without this, the switch would have nothing to
    // drop, and a stale glyph could not show up in the next rendering.
    Render(*font, text);
    font->SetSmooth(false);
    EXPECT_EQ(font->CachedGlyphCount(), 0);
    const auto plain = Render(*font, text);
    font->SetSmooth(true);
    const auto smoothAgain = Render(*font, text);
    // The reference fonts have only ever had one setting, so equal pixels mean that no glyph from
    // before a switch was reused.
    EXPECT_EQ(Bytes(*plain), Bytes(*Render(*OpenSans(16, false), text)));
    EXPECT_EQ(Bytes(*smoothAgain), Bytes(*Render(*OpenSans(16, true), text)));
    // Makes sure the two settings really look different; otherwise the comparisons above would
    // pass even if SetSmooth did nothing.
    EXPECT_NE(Bytes(*plain), Bytes(*smoothAgain));
    // Another flag leaves the rendered glyphs alone.
    const int32_t cached = font->CachedGlyphCount();
    // The count stays the same because the flag has no effect on how a glyph is rasterised; only a
    // change of smoothing has to discard them.
    font->SetFontFlag(ffFixedSize, true);
    EXPECT_EQ(font->CachedGlyphCount(), cached);
}

TEST(TrueTypeFont, OnlyAChangedSizeDropsTheCache)
{
    auto font = OpenSans(16);
    ASSERT_NE(font, nullptr);
    Render(*font, "abca");
    // Four letters but three different ones: the second a comes from the cache.
    EXPECT_EQ(font->CachedGlyphCount(), 3);
    const int32_t widthAtSixteen = font->TextWidth("abc");
    // Setting the size already in use must keep the cache, so repeated calls with the same size
    // cost no new rendering.
    font->SetSize(16, 16);
    EXPECT_EQ(font->CachedGlyphCount(), 3);
    font->SetSize(14, 14);
    EXPECT_EQ(font->CachedGlyphCount(), 0);
    EXPECT_EQ(font->CharWidth, 14);
    // The glyphs are rendered again at the new size. An old advance left in the cache would give
    // the width measured before.
    EXPECT_LT(font->TextWidth("abc"), widthAtSixteen);
}

TEST(TrueTypeFont, TextHeightCountsFromTheOriginToTheLowestInk)
{
    auto font = OpenSans(16);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->TextHeight(""), 0);
    // Letters standing on the baseline end CharHeight below the origin; a
    // descender reaches further.
    EXPECT_EQ(font->TextHeight("x"), 16);
    EXPECT_EQ(font->TextHeight("HxA"), 16);
    // Top is the distance from the text origin down to the glyph's first row, so Top + GlyphHeight
    // is how far its ink reaches. The height of a text is the largest such reach, which makes the
    // g decide the result for "xg".
    const auto& g = font->GlyphOf('g');
    EXPECT_GT(g.Top + g.GlyphHeight, 16);
    EXPECT_EQ(font->TextHeight("xg"), g.Top + g.GlyphHeight);
    EXPECT_GT(font->TextHeight("g"), font->TextHeight("x"));
}

// Where the ink of each glyph lands: inside its raster's rectangle, with the
// raster's first column at the pen position and the baseline CharHeight
// below the origin.
TEST(TrueTypeFont, GlyphsSitInTheirRastersAlongThePen)
{
    auto font = OpenSans(21);
    ASSERT_NE(font, nullptr);
    const int32_t ox = 5, oy = 3;
    // Follows the advances as DrawText would for the whole string, although each glyph is drawn by
    // itself.
    int32_t pen = ox;
    for (const char c : std::string("Tjy.")) {
        const auto& e = font->GlyphOf(uint8_t(c));
        // One image per glyph, so that all ink found belongs to the letter under test and not to a
        // neighbour.
        auto image = MakeImage(Format32, 80, 50);
        image->Clear(Black);
        font->DrawText(*image, pen, oy, std::string(1, c), White);
        // Start values beyond any coordinate, so that the first ink pixel found replaces all four.
        int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        for (int32_t y = 0; y < image->Height; ++y)
            for (int32_t x = 0; x < image->Width; ++x)
                if (Load32(*image, x, y) & 0xFFFFFF) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        SCOPED_TRACE(std::string(1, c));
        EXPECT_GE(minX, pen);
        EXPECT_LE(maxX, pen + e.RasterWidth - 1);
        EXPECT_GE(minY, oy + e.Top);
        // The raster covers Rows rows starting at oy + Top, hence the -1 for its last row.
        EXPECT_LE(maxY, oy + e.Top + e.Rows - 1);
        if (c == '.' || c == 'T') { // stands on the baseline
            // With a size of 21 and the origin at row 3, the lowest ink is in row 24.
            EXPECT_EQ(maxY, oy + font->CharHeight) << "lowest ink row";
        }
        pen += e.Advance;
    }
    // The pen positions used above must add up to the measured width of the whole string.
    EXPECT_EQ(pen - ox, font->TextWidth("Tjy."));
}

TEST(TrueTypeFont, TexturedTextTakesItsColoursFromTheTextureAtTheTargetsCoordinates)
{
    auto font = OpenSans(16);
    ASSERT_NE(font, nullptr);
    auto texture = MakeImage(Format32, 7, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            texture->PutPixel(x, y, MakeRGB(30 * x, 50 * y, 200));
    const std::string text = "\xDBW#";
    const auto solid = Render(*font, text);
    auto textured = MakeImage(Format32, 200, 40);
    textured->Clear(Black);
    // The texture repeats and is anchored to the target image, not to the text. Target pixel (2,
    // 2) takes texel ((3 + 2) % 7, (1 + 2) % 5) = (5, 3), whose colour is MakeRGB(150, 150, 200).
    const int32_t tx = 3, ty = 1;
    font->DrawTextTextured(*textured, 2, 2, text, *texture, tx, ty);
    int full = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            // The solid white drawing serves as a coverage map: black means no ink and white means
            // full ink. Pixels in between are mixtures with the background and are left unchecked.
            const uint32_t s = Load32(*solid, x, y) & 0xFFFFFF, t = Load32(*textured, x, y) & 0xFFFFFF;
            if (s == 0) {
                EXPECT_EQ(t, 0u) << x << "," << y;
            } else if (s == 0xFFFFFF) {
                ++full;
                EXPECT_EQ(t, texture->GetPixel((tx + x) % 7, (ty + y) % 5) & 0xFFFFFF) << x << "," << y;
            }
        }
    // Guards against an empty test: without enough fully covered pixels, the colour comparison
    // would hardly have run.
    EXPECT_GT(full, 50);
}

// Drawing fills only each glyph's ink; the result, pixels and changed spans,
// must be that of one fill per whole raster, in every format, smooth and
// not, solid and textured, with the text cut by the clip rectangle.
TEST(TrueTypeFont, DrawingMatchesTheWholeRasterReference)
{
    // Clip corners are inclusive, so {0, 0, 219, 49} is the whole 220 x 50 image. The third case
    // leaves only a part from the middle of the text, and the last starts at row 60, below the
    // image.
    struct {
        const char* Name;
        int32_t X, Y;
        TCLIPRECT Clip;
    } const cases[] = {
        {"inside", 3, 2, {0, 0, 219, 49}},
        {"cut left and top", -9, -6, {0, 0, 219, 49}},
        {"cut right and bottom", 150, 30, {0, 0, 219, 49}},
        {"clip within glyphs", 2, 1, {11, 9, 60, 17}},
        {"wholly outside", 0, 60, {0, 0, 219, 49}},
    };
    const std::string text = "Wj fi,\x81\x99 \xDBg";
    auto texture = MakeImage(Format32, 9, 7);
    // A fixed seed gives the same textures and backgrounds in every run, so a failure can be
    // repeated.
    std::mt19937 random(3);
    Randomise(*texture, random);
    for (const int32_t size : {21, 14}) {
        for (const bool smooth : {true, false}) {
            auto font = OpenSans(size, smooth);
            ASSERT_NE(font, nullptr);
            for (const TFORMAT& format : AllFormats) {
                for (const auto& c : cases) {
                    for (const bool textured : {false, true}) {
                        SCOPED_TRACE(std::string(format.Name) + " " + c.Name + " size " +
                                     std::to_string(size) + (smooth ? " smooth" : " plain") +
                                     (textured ? " textured" : ""));
                        auto fast = MakeImage(format, 220, 50);
                        // A random background reveals pixels that are written without need, and
                        // smooth edges blended with the wrong old value; on a plain background
                        // both could go unnoticed.
                        Randomise(*fast, random);
                        auto reference = MakeImage(format, 220, 50);
                        // Both images must start from identical pixels, as the whole buffers are
                        // compared afterwards.
                        std::memcpy(reference->Pixels.Address, fast->Pixels.Address, size_t(fast->DataSize));
                        for (TIMAGE* image : {fast.get(), reference.get()}) {
                            image->SetClip(c.Clip.X1, c.Clip.Y1, c.Clip.X2, c.Clip.Y2);
                            image->SetImageFlag(ifTrackChanges, true);
                            // Reset comes last, after the clip and the tracking flag are set, so
                            // that the spans compared below stem from the text drawing alone.
                            image->ResetChanges();
                        }
                        if (textured) {
                            font->DrawTextTextured(*fast, c.X, c.Y, text, *texture, 2, 5);
                            font->DrawTextTexturedReference(*reference, c.X, c.Y, text, *texture, 2, 5);
                        } else {
                            font->DrawText(*fast, c.X, c.Y, text, 0x02C08040);
                            font->DrawTextReference(*reference, c.X, c.Y, text, 0x02C08040);
                        }
                        EXPECT_EQ(Bytes(*fast), Bytes(*reference));
                        // Equal pixels are not enough: a span that is too small would leave drawn
                        // pixels unreported, and one that is too large would report untouched
                        // ones.
                        EXPECT_EQ(Spans(*fast), Spans(*reference));
                        // Drawing has to leave change tracking switched on for whatever is drawn
                        // next.
                        EXPECT_TRUE(fast->TracksChanges());
                    }
                }
            }
        }
    }
}

TEST(TrueTypeFont, TextAtTheEndsOfTheCoordinateRangeDrawsNothing)
{
    // Adding a glyph's width or height to such an origin can leave the 32-bit range: INT32_MAX - 3
    // plus an offset of 10 does not fit. A sum that wrapped round could land inside the image or
    // run past its memory.
    const std::pair<int32_t, int32_t> origins[] = {{INT32_MAX, 0},        {INT32_MAX - 3, 0}, {0, INT32_MAX},
                                                   {0, INT32_MAX - 30},   {INT32_MIN, 0},     {0, INT32_MIN},
                                                   {INT32_MIN, INT32_MIN}};
    for (const bool smooth : {true, false}) {
        auto font = OpenSans(21, smooth);
        ASSERT_NE(font, nullptr);
        auto image = MakeImage(Format32, 16, 16);
        image->Clear(Black);
        const std::vector<uint8_t> before = Bytes(*image);
        for (const auto& [x, y] : origins) {
            font->DrawText(*image, x, y, "Wg\xDB", White);
            font->DrawTextReference(*image, x, y, "Wg\xDB", White);
            // The image doubles as its own texture, which makes no difference here because no
            // pixel is to be written.
            font->DrawTextTextured(*image, x, y, "Wg\xDB", *image, 0, 0);
            EXPECT_EQ(Bytes(*image), before) << x << "," << y;
        }
    }
}

TEST(TrueTypeFont, SizesTheEngineRefusesDrawNothing)
{
    const std::pair<int32_t, int32_t> sizes[] = {{0, 0}, {-5, 16}, {16, -5}, {0, 16}};
    for (const auto& [w, h] : sizes) {
        auto font = TFONT_TRUETYPE::Create(QZ7_TEST_TTF, w, h);
        // Create still returns a font for such sizes. It only has no glyphs to offer, so widths
        // and heights are 0 and drawing leaves the image as it was.
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->TextWidth("Hello"), 0) << w << " x " << h;
        EXPECT_EQ(font->TextHeight("Hello"), 0) << w << " x " << h;
        auto image = Render(*font, "Hello");
        EXPECT_EQ(Bytes(*image), Bytes(*Render(*font, ""))) << w << " x " << h;
        // A refused size is not final: a valid one set later makes the same font usable.
        font->SetSize(16, 16);
        EXPECT_GT(font->TextWidth("Hello"), 0);
    }
}

// A copy of the face with its character-map records rewritten: each record
// is (platform, encoding, offset) as in the font's cmap table.
std::vector<uint8_t> WithCharMapRecords(std::vector<uint8_t> font,
                                        const std::vector<std::array<uint32_t, 3>>& records)
{
    // Numbers in a font file are big-endian, so the bytes 0x01 0x02 read as 0x0102. The 32-bit
    // reader joins two such halves, the upper one first.
    const auto be16 = [&](size_t at) { return uint32_t(font[at]) << 8 | font[at + 1]; };
    const auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    // The file header holds the number of tables at byte 4. After its 12 bytes come directory
    // entries of 16 bytes each, with the table's tag at the start and its file offset at byte 8.
    const size_t tables = be16(4);
    for (size_t i = 0; i < tables; ++i) {
        const size_t entry = 12 + 16 * i;
        if (std::memcmp(&font[entry], "cmap", 4) != 0)
            continue;
        const size_t cmap = be32(entry + 8);
        // The count in the file stays as it is, so the caller must supply exactly that many
        // records; more would overwrite the subtables behind them. EXPECT is used because ASSERT
        // returns without a value and cannot stand in a function that returns one.
        EXPECT_EQ(be16(cmap + 2), records.size());
        for (size_t j = 0; j < records.size(); ++j) {
            // Records follow the 4-byte table header, 8 bytes each: two 16-bit ids and a 32-bit
            // offset counted from the start of the table. Five records end at 4 + 5 * 8 = 44,
            // where the first subtable begins.
            uint8_t* r = &font[cmap + 4 + 8 * j];
            const auto& [platform, encoding, offset] = records[j];
            const uint8_t bytes[8] = {uint8_t(platform >> 8), uint8_t(platform),     uint8_t(encoding >> 8),
                                      uint8_t(encoding),      uint8_t(offset >> 24), uint8_t(offset >> 16),
                                      uint8_t(offset >> 8),   uint8_t(offset)};
            // Only the record changes. The table's checksum in the directory keeps its old value,
            // and the caller expects the face to open all the same.
            std::memcpy(r, bytes, 8);
        }
    }
    return font;
}

// What is not a regular file gives no font, at once: a FIFO is never waited
// on, a folder or a device is never read as a face.
TEST_F(TrueTypeFiles, OnlyARegularFileIsOpened)
{
    const std::string fifo = (Dir / "fifo.ttf").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(Dir / "folder.ttf");
    // Reading /dev/zero would never reach an end, and opening the FIFO would wait for a writer, so
    // a missing type check shows up as a hang rather than a failed comparison.
    for (const std::string& name : {fifo, (Dir / "folder.ttf").string(), std::string("/dev/zero")}) {
        EXPECT_EQ(TFONT_TRUETYPE::Create(name, 16, 16), nullptr) << name;
    }
    // The same rule has to hold when the font is requested through LoadFont.
    EXPECT_EQ(LoadFont(fifo, 16, 16), nullptr);
}

TEST_F(TrueTypeFiles, TheFirstMicrosoftSymbolOrUnicodeMapIsChosen)
{
    // DejaVu Sans has (0,3) (0,4) (1,0) (3,1) (3,10); the subtables at 44 and
    // 3146 are its 16-bit and 32-bit Unicode maps.
    const std::vector<uint8_t> original = ReadBytes(QZ7_TEST_TTF);
    // Each case keeps five records and changes their order or ids. The last one turns (3,1) into
    // (2,1) and leaves (3,10) in place, which shows that platform 3 alone is not enough: the
    // encoding must be 0 or 1.
    struct {
        const char* Name;
        std::vector<std::array<uint32_t, 3>> Records;
        bool Found;
    } const cases[] = {
        {"as shipped", {{0, 3, 44}, {0, 4, 3146}, {1, 0, 6534}, {3, 1, 44}, {3, 10, 3146}}, true},
        {"the only one first", {{3, 1, 44}, {0, 4, 3146}, {1, 0, 6534}, {0, 3, 44}, {3, 10, 3146}}, true},
        {"symbol encoding", {{0, 3, 44}, {0, 4, 3146}, {1, 0, 6534}, {3, 0, 44}, {3, 10, 3146}}, true},
        {"none of platform 3 with encoding 0 or 1",
         {{0, 3, 44}, {0, 4, 3146}, {1, 0, 6534}, {2, 1, 44}, {3, 10, 3146}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto font =
            TFONT_TRUETYPE::Create(Write("maps.ttf", WithCharMapRecords(original, c.Records)), 16, 16);
        // A face without a suitable map still opens; the lack shows only in HasCharMap and in the
        // glyphs.
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->HasCharMap(), c.Found);
        if (c.Found) {
            EXPECT_NE(font->GlyphIndex('A'), 0u);
            // Different glyphs for two letters show that the map is really consulted, not merely
            // found.
            EXPECT_NE(font->GlyphIndex('A'), font->GlyphIndex('B'));
        } else {
            // Every character is the missing glyph.
            for (const char ch : std::string("AB \x81"))
                EXPECT_EQ(font->GlyphIndex(uint8_t(ch)), 0u);
            EXPECT_EQ(Bytes(*Render(*font, "A")), Bytes(*Render(*font, "B")));
        }
    }
}

// Damaged font files: each gives no font, or a font that measures and draws
// without fault (the sanitizer builds watch the drawing).
TEST_F(TrueTypeFiles, DamagedFontFilesGiveNoFontOrAFontThatDrawsSafely)
{
    const std::vector<uint8_t> original = ReadBytes(QZ7_TEST_TTF);
    // Confirms that the face was read at all and that the fixed cuts below, up to 10000 bytes, lie
    // inside it.
    ASSERT_GT(original.size(), 100000u);
    struct TDAMAGE {
        const char* Name;
        std::vector<uint8_t> Bytes;
        // False means that the file must be refused. True allows either outcome, because whether
        // such damage prevents opening depends on where it falls.
        bool MayOpen;
    };
    std::vector<TDAMAGE> cases;
    // Returns the first n bytes; n must not exceed the file's size.
    const auto cut = [&](size_t n) {
        return std::vector<uint8_t>(original.begin(), original.begin() + long(n));
    };
    cases.push_back({"empty", {}, false});
    cases.push_back({"one byte", cut(1), false});
    cases.push_back({"header only", cut(12), false});
    cases.push_back({"table directory cut", cut(100), false});
    cases.push_back({"text", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}, false});
    for (const size_t n : {size_t(1000), size_t(10000), original.size() / 2, original.size() - 1})
        cases.push_back({"cut", cut(n), true});
    // The seed is fixed, so the same bytes are damaged in every run and a failing case can be
    // found again by its number.
    std::mt19937 random(12);
    for (int i = 0; i < 8; ++i) {
        std::vector<uint8_t> bytes = original;
        // Up to 64 positions get a random byte. The first 12 bytes are spared, so the file header
        // stays intact and the damage falls on the table directory and the tables.
        for (int k = 0; k < 64; ++k)
            bytes[12 + random() % (bytes.size() - 12)] = uint8_t(random());
        cases.push_back({"bytes changed", std::move(bytes), true});
    }
    // The font and its damaged forms are the seeds of the font fuzz target.
    if (const char* dir = std::getenv("QZ7_CORPUS_DIR"); dir && *dir) {
        const std::filesystem::path folder = std::filesystem::path(dir) / "font";
        // With an error code, a folder that cannot be made does not throw. The writes after it are
        // unchecked too, so a failure to save seeds does not fail the test.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::ofstream(folder / "sans.ttf", std::ios::binary)
            .write(reinterpret_cast<const char*>(original.data()), std::streamsize(original.size()));
        for (size_t i = 0; i < cases.size(); ++i)
            std::ofstream(folder / ("damaged" + std::to_string(i) + ".ttf"), std::ios::binary)
                .write(reinterpret_cast<const char*>(cases[i].Bytes.data()),
                       std::streamsize(cases[i].Bytes.size()));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const TDAMAGE& c = cases[i];
        SCOPED_TRACE(std::string(c.Name) + " #" + std::to_string(i));
        // The index is part of the file name, so each damaged font is a file of its own and
        // matches the number in the trace.
        auto font = TFONT_TRUETYPE::Create(Write("damaged" + std::to_string(i) + ".ttf", c.Bytes), 16, 16);
        if (!c.MayOpen) {
            EXPECT_EQ(font, nullptr);
        }
        // A refused file is a valid result for every case, so there is nothing further to try with
        // it.
        if (!font)
            continue;
        for (const bool smooth : {true, false}) {
            // Changing the setting drops the cached glyphs, so the second pass rasterises every
            // character again in the other mode.
            font->SetSmooth(smooth);
            // The results are ignored, since a damaged font has no correct width, height or
            // picture; what counts is that the calls finish.
            font->TextWidth(PrintableBytes());
            font->TextHeight(PrintableBytes());
            Render(*font, PrintableBytes(), 300, 60);
        }
    }
}

} // namespace
} // namespace qz7
