// The built-in bitmap font: its glyph table, its measures, the line drawing
// against the per-glyph reference, the textured form, LoadFont and the unit
// that makes it the default font of TextOut.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "lib/core/Qz7Class.h"
#include "lib/font/Font.h"
#include "lib/font/FontUnits.h"
#include "lib/font/TrueTypeFont.h"
#include "tests/lib/image/ImageTestSupport.h"

namespace qz7 {
namespace {

using namespace qz7::testing;

// In a 32-bit image a White pixel reads back through Load32 as 0xFFFFFF, without the top byte, so
// the comparisons below use the short form.
constexpr uint32_t White = 0x02FFFFFF;
constexpr uint32_t Grey = 0x02404040;

// A glyph is 16 bytes, one for each row from the top, so 'A' (65) starts at byte 1040. The code
// must be 0 to 255: pass high codes as numbers, since a plain char may be negative and would point
// before the table.
const uint8_t* GlyphOf(int code)
{
    return BuiltinGlyphTable() + 16 * code;
}

// The highest bit is the leftmost pixel: x = 3 tests 0x80 >> 3 = 0x10. x must be 0 to 7 and row 0
// to 15.
bool GlyphPixel(int code, int x, int row)
{
    return (GlyphOf(code)[row] & (0x80 >> x)) != 0;
}

TEST(BuiltinGlyphTable, CapitalAHoldsRowsTwoToElevenWithTheBaselineBelow)
{
    // The comparison works both ways: rows 2 to 11 must have ink and the other six must have none.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(GlyphOf('A')[row] != 0, row >= 2 && row <= 11) << "row " << row;
    // A descender reaches below the baseline.
    EXPECT_NE(GlyphOf('g')[13], 0);
}

TEST(BuiltinGlyphTable, EveryCodeButTheBlanksHasInkAndTheFullBlockIsSolid)
{
    for (int code = 0; code < 256; ++code) {
        // Counts rows with ink, not pixels; zero means that the whole glyph is empty.
        int ink = 0;
        for (int row = 0; row < 16; ++row)
            ink += GlyphOf(code)[row] != 0;
        const bool blank = code == 0 || code == ' ' || code == 0xFF;
        EXPECT_EQ(ink == 0, blank) << "code " << code;
    }
    // 219 is 0xDB, the byte later tests put into their texts when they want a cell with all its
    // pixels set.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(GlyphOf(219)[row], 0xFF) << "row " << row;
}

TEST(BuiltinGlyphTable, LettersOfTheUpperHalfAreNotTheirPlainForms)
{
    // The generator looks each code up by its own character: an accented
    // letter that fell back to its base letter would show here.
    const std::pair<int, int> pairs[] = {{0x81, 'u'}, {0x82, 'e'}, {0x8E, 'A'}, {0x99, 'O'}, {0xA4, 'n'}};
    // All 16 rows are compared, so one differing row, such as that of the accent, is enough.
    for (const auto& [accented, plain] : pairs)
        EXPECT_NE(0, std::memcmp(GlyphOf(accented), GlyphOf(plain), 16)) << accented;
}

TEST(BitmapFont, BuiltinMeasuresAndFixedSize)
{
    TFONT_BITMAP font;
    EXPECT_EQ(font.CharWidth, 8);
    EXPECT_EQ(font.CharHeight, 16);
    EXPECT_EQ(font.BytesPerGlyph, 16);
    EXPECT_EQ(font.FontFlags, ffFixedSize);
    // Five characters of 8 pixels. The height does not depend on the text, so even an empty one
    // measures a full 16.
    EXPECT_EQ(font.TextWidth("Hello"), 40);
    EXPECT_EQ(font.TextWidth(""), 0);
    EXPECT_EQ(font.TextHeight(""), 16);
    EXPECT_EQ(font.TextHeight("Hgj"), 16);
    // The built-in font accepts the call and keeps its 8 by 16 cell.
    font.SetSize(10, 20);
    EXPECT_EQ(font.CharWidth, 8);
    EXPECT_EQ(font.CharHeight, 16);
    EXPECT_FALSE(font.IsSmooth());
    font.SetSmooth(true);
    EXPECT_TRUE(font.IsSmooth());
    font.SetSmooth(false);
    // After switching smoothing on and off, the flags must be exactly what they were at the start.
    EXPECT_EQ(font.FontFlags, ffFixedSize);
}

TEST(BitmapFont, CapitalASetsExactlyItsGlyphPixels)
{
    // The image is exactly one cell. The grey ground tells pixels left alone from pixels painted
    // black.
    auto image = MakeImage(Format32, 8, 16);
    image->Clear(Grey);
    BuiltinFont().DrawText(*image, 0, 0, "A", White);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Load32(*image, x, y), GlyphPixel('A', x, y) ? 0xFFFFFFu : 0x404040u) << x << "," << y;
}

TEST(BitmapFont, TextStartingLeftOfTheImageShowsTheRightHalfOfItsFirstGlyph)
{
    auto image = MakeImage(Format32, 16, 16);
    image->Clear(Grey);
    // With the origin at -4, columns 4 to 7 of the H land on 0 to 3, and the A fills 4 to 11.
    BuiltinFont().DrawText(*image, -4, 0, "HA", White);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Load32(*image, x, y) == 0xFFFFFF, GlyphPixel('H', x + 4, y)) << x << "," << y;
        for (int x = 4; x < 12; ++x)
            EXPECT_EQ(Load32(*image, x, y) == 0xFFFFFF, GlyphPixel('A', x - 4, y)) << x << "," << y;
    }
}

// The line drawing against one FillRectAlphaAt per glyph, pixel for pixel
// and span for span, in every format, with the text cut by the clip
// rectangle on every side.
struct TLINECASE {
    const char* Name;
    int32_t X, Y;
    // Both corners belong to the rectangle: 0, 0, 99, 39 covers the whole 100 by 40 image.
    TCLIPRECT Clip;
};

TEST(BitmapFont, LineDrawingMatchesTheReferenceInEveryFormat)
{
    // The text is 55 characters, 440 pixels, so it runs past the right side unless it starts far
    // left. From -13 the first glyph is gone and the second shows 3 columns; from 70 three whole
    // glyphs and 6 columns fit; from 99 a single column is left. At -2000 the text ends before
    // column 0.
    const TLINECASE cases[] = {
        {"inside", 3, 5, {0, 0, 99, 39}},          {"left edge", -13, 2, {0, 0, 99, 39}},
        {"right edge", 70, 2, {0, 0, 99, 39}},     {"above", 4, -7, {0, 0, 99, 39}},
        {"below", 4, 30, {0, 0, 99, 39}},          {"clip inside a glyph", 5, 3, {9, 6, 30, 12}},
        {"far left", -2000, 0, {0, 0, 99, 39}},    {"far right", 99, 0, {0, 0, 99, 39}},
        {"wholly outside", 0, 40, {0, 0, 99, 39}},
    };
    std::string text;
    // Starts with code 0, so the text has to travel with its length and not as a C string.
    for (int code = 0; code < 256; code += 7)
        text += char(code);
    text += "\xDB Mixed text, g_q|";
    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937 random(7);
    for (const TFORMAT& format : AllFormats) {
        for (const TLINECASE& c : cases) {
            SCOPED_TRACE(std::string(format.Name) + " " + c.Name);
            auto fast = MakeImage(format, 100, 40);
            Randomise(*fast, random);
            auto reference = MakeImage(format, 100, 40);
            // Both images start from the same random pixels. A pixel that one drawing touches and
            // the other does not then shows as a difference.
            std::memcpy(reference->Pixels.Address, fast->Pixels.Address, size_t(fast->DataSize));
            for (TIMAGE* image : {fast.get(), reference.get()}) {
                image->SetClip(c.Clip.X1, c.Clip.Y1, c.Clip.X2, c.Clip.Y2);
                image->SetImageFlag(ifTrackChanges, true);
                // Reset last, so that the spans compared below come from the text alone.
                image->ResetChanges();
            }
            BuiltinFont().DrawText(*fast, c.X, c.Y, text, 0x02C08040);
            BuiltinFont().DrawTextReference(*reference, c.X, c.Y, text, 0x02C08040);
            EXPECT_EQ(Bytes(*fast), Bytes(*reference));
            EXPECT_EQ(Spans(*fast), Spans(*reference));
        }
    }
}

// Text placed at the ends of the coordinate range draws nothing and computes
// no coordinate beyond it (the sanitizer builds check the arithmetic).
TEST(BitmapFont, TextAtTheEndsOfTheCoordinateRangeDrawsNothing)
{
    // INT32_MAX - 3 is the awkward origin: the cell is wider and taller than what is left of the
    // range, so adding 8 or 16 to it would overflow.
    const std::pair<int32_t, int32_t> origins[] = {{INT32_MAX, 0},        {INT32_MAX - 3, 0}, {0, INT32_MAX},
                                                   {0, INT32_MAX - 3},    {INT32_MIN, 0},     {0, INT32_MIN},
                                                   {INT32_MIN, INT32_MIN}};
    auto image = MakeImage(Format32, 16, 16);
    image->Clear(Grey);
    const std::vector<uint8_t> before = Bytes(*image);
    for (const auto& [x, y] : origins) {
        BuiltinFont().DrawText(*image, x, y, "AB\xDB", White);
        BuiltinFont().DrawTextReference(*image, x, y, "AB\xDB", White);
        // The image serves as its own texture here, which is harmless because nothing may be
        // drawn.
        BuiltinFont().DrawTextTextured(*image, x, y, "AB\xDB", *image, 0, 0);
        EXPECT_EQ(Bytes(*image), before) << x << "," << y;
    }
}

TEST(BitmapFont, TexturedTextTakesItsColoursFromTheTextureAtTheTargetsCoordinates)
{
    // A texture of 5 by 3, smaller than the text, so its pattern has to repeat in both directions.
    auto texture = MakeImage(Format32, 5, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            texture->PutPixel(x, y, MakeRGB(x * 50, y * 100, 7));
    auto image = MakeImage(Format32, 24, 20);
    image->Clear(Grey);
    const int32_t ox = 3, oy = 2, tx = 1, ty = 2;
    // The literal is split because A is a hexadecimal digit: written together, the escape would
    // take it in as part of the number.
    BuiltinFont().DrawTextTextured(*image, ox, oy,
                                   "\xDB"
                                   "A",
                                   *texture, tx, ty);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            // Left of the text this and the remainder below give meaningless values; inside is
            // tested first, so they are not used for a glyph there.
            const int32_t cell = (x - ox) / 8;
            const bool inside = x >= ox && x < ox + 16 && y >= oy && y < oy + 16;
            const bool ink = inside && GlyphPixel(cell == 0 ? 0xDB : 'A', (x - ox) % 8, y - oy);
            // The texture is indexed by image coordinates plus the offset, not by the position in
            // the glyph. Pixel (3, 2), the first of the text, takes texture pixel (4, 1), which is
            // the colour 200, 100, 7.
            const uint32_t expected =
                ink ? texture->GetPixel((tx + x) % 5, (ty + y) % 3) & 0xFFFFFF : 0x404040;
            EXPECT_EQ(Load32(*image, x, y), expected) << x << "," << y;
        }
    }
}

class FontFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process number and test name keep tests that run side by side out of each other's files.
        Dir = std::filesystem::temp_directory_path() /
              ("qz7font-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (Dir / name).string();
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the caller opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string CopyFont(const std::string& name)
    {
        const std::string path = (Dir / name).string();
        // copy_file refuses an existing target, so a test must use a new name for each copy.
        std::filesystem::copy_file(QZ7_TEST_TTF, path);
        return path;
    }
    std::filesystem::path Dir;
};

TEST_F(FontFiles, LoadFontChoosesByTheNameAndGivesNullForAMissingFile)
{
    EXPECT_EQ(LoadFont((Dir / "missing.ttf").string(), 16, 16), nullptr);
    EXPECT_EQ(LoadFont((Dir / "missing.fnt").string(), 16, 16), nullptr);
    // The ending is recognised in any mix of upper and lower case.
    for (const char* name : {"lower.ttf", "UPPER.TTF", "Mixed.TtF"}) {
        std::unique_ptr<TFONT> font = LoadFont(CopyFont(name), 16, 16);
        ASSERT_NE(font, nullptr) << name;
        EXPECT_NE(dynamic_cast<TFONT_TRUETYPE*>(font.get()), nullptr) << name;
    }
    // A TrueType font under another name is taken for a bitmap font.
    std::unique_ptr<TFONT> other = LoadFont(CopyFont("font.ttf.bak"), 10, 20);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(dynamic_cast<TFONT_BITMAP*>(other.get()), nullptr);
}

TEST_F(FontFiles, ABitmapFontFromAFileHasItsCellButDrawsNothing)
{
    // The contents are arbitrary text and the font still opens: the cell size comes from the
    // arguments, not from the file.
    std::unique_ptr<TFONT> font = LoadFont(Write("cell.fnt", "anything"), 10, 20);
    ASSERT_NE(font, nullptr);
    auto& bitmap = dynamic_cast<TFONT_BITMAP&>(*font);
    EXPECT_EQ(bitmap.CharWidth, 10);
    EXPECT_EQ(bitmap.CharHeight, 20);
    // A row of 10 pixels needs 2 bytes, so 20 rows take 40.
    EXPECT_EQ(bitmap.BytesPerGlyph, 2 * 20);
    EXPECT_EQ(bitmap.FontFlags, ffFixedSize);
    EXPECT_EQ(bitmap.TextWidth("abc"), 30);
    // As with the built-in font, a later SetSize does not change the cell.
    bitmap.SetSize(8, 8);
    EXPECT_EQ(bitmap.CharWidth, 10);
    auto image = MakeImage(Format32, 40, 20);
    image->Clear(Grey);
    const std::vector<uint8_t> before = Bytes(*image);
    bitmap.DrawText(*image, 0, 0, "abc", White);
    bitmap.DrawTextTextured(*image, 0, 0, "abc", *image, 0, 0);
    EXPECT_EQ(Bytes(*image), before);
}

TEST(FontUnit, TextOutDrawsWithTheBuiltinFontWhileTheUnitRuns)
{
    constexpr TUNIT units[] = {FontEngineUnit, FontUnit};
    auto image = MakeImage(Format32, 16, 16);
    {
        // The units run as long as this object lives; the end of the block stops them, and the
        // checks after it see the stopped state.
        TUNITSEQUENCE sequence(units);
        EXPECT_TRUE(FontEngineRunning());
        EXPECT_EQ(&DefaultFont(), &BuiltinFont());
        // The flag marks the font as owned by the release list, which is why no test deletes it.
        EXPECT_NE(BuiltinFont().Flags & AutoReleaseFlag, 0u);
        image->Clear(Grey);
        image->TextOut(4, 0, "A", White);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(Load32(*image, x + 4, y) == 0xFFFFFF, GlyphPixel('A', x, y)) << x << "," << y;
    }
    // Stopping the units has also emptied the release list, and TextOut without a running font
    // engine must leave the image alone.
    EXPECT_FALSE(FontEngineRunning());
    EXPECT_EQ(AutoReleaseCount(), 0);
    image->Clear(Grey);
    const std::vector<uint8_t> before = Bytes(*image);
    image->TextOut(0, 0, "A", White);
    EXPECT_EQ(Bytes(*image), before);
}

// The release list frees the built-in font with the other singletons; the
// next use must make a new one, not hand out the freed one.
TEST(FontUnit, TheBuiltinFontFreedByTheReleaseListIsMadeAgain)
{
    // Earlier tests may have left a built-in font behind; starting from an empty list is what
    // makes the counts below exact.
    ReleaseAll();
    BuiltinFont();
    EXPECT_EQ(AutoReleaseCount(), 1);
    ReleaseAll();
    EXPECT_EQ(AutoReleaseCount(), 0);
    // This reference is valid until the next ReleaseAll. The address is not compared with the old
    // one, since a new font may well get the same memory.
    TFONT_BITMAP& again = BuiltinFont();
    EXPECT_NE(again.Flags & AutoReleaseFlag, 0u);
    EXPECT_EQ(AutoReleaseCount(), 1);
    EXPECT_EQ(again.TextWidth("abc"), 24);
    // Leaves no font on the list for the tests that follow.
    ReleaseAll();
}

} // namespace
} // namespace qz7
