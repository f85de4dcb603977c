/*
 * Checks the paint records and painters by drawing twice: once through the code under test and
 * once, on an equal grey picture, with the image's own fills, bevels and pixel writes.
 * ChangedPixels then has to find no difference between the two. The first two tests run through
 * tables, one of records passed to PaintArea and PaintFrame and one of painters called directly.
 * The last two examine the rounded translucent frame, first pixel by pixel against computed blend
 * values, then for how deep its canvas locks nest.
 */
#include "lib/gui/GuiPaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "tests/lib/gui/GuiTestSupport.h"
#include "tests/lib/image/ImageTestSupport.h"

namespace qz7::test {
namespace {

constexpr ColorValue Red = 0x02FF0000;
constexpr ColorValue Blue = 0x020000FF;
constexpr ColorValue Grey = 0x02404040;
// Both corners belong to the area, so it covers x 4 to 15 and y 3 to 12, 12 x 10 pixels. It starts
// away from (0, 0) so that a painter that ignores the corner misses the expected pixels.
constexpr TGUIRECT Area{4, 3, 15, 12};

// A 40 x 30 picture of one colour with every pixel numbered by a gradient
// would hide nothing here; a flat grey makes each drawn pixel stand out.
std::unique_ptr<TIMAGE> Backdrop()
{
    return FilledImage(40, 30, 0x404040);
}

// A 3 x 2 tile whose pixels are all different.
std::unique_ptr<TIMAGE> Tile()
{
    auto tile = std::make_unique<TIMAGE>(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            tile->PutPixel(x, y, MakeRGB(10 + x * 40, 20 + y * 100, 200));
    return tile;
}

struct TRECORDCASE {
    const char* Name;
    std::function<PaintRecord(TIMAGE& tile)> Record;
    // What the record's area fill and frame must leave, drawn with the image's own operations.
    std::function<void(TIMAGE&image, TIMAGE&tile)> Area, Frame;
};

// Leaves the expected picture as plain backdrop, so the record must not change a single pixel.
void Nothing(TIMAGE&, TIMAGE&) {}

TEST(GuiPaint, EachKindFillsAndFramesAsItsRecordSays)
{
    const TRECORDCASE cases[] = {
        {"none", [](TIMAGE&) { return PaintRecord{}; }, Nothing, Nothing},
        {"solid", [](TIMAGE&) { return SolidPaint(Red); },
         [](TIMAGE& i, TIMAGE&) { i.FillRect(4, 3, 15, 12, Red); },
         [](TIMAGE& i, TIMAGE&) { i.Rectangle(4, 3, 15, 12, Red); }},
        {"bevel", [](TIMAGE&) { return SolidPaint(Red, Blue); },
         [](TIMAGE& i, TIMAGE&) { i.FillRect(4, 3, 15, 12, Red); },
         [](TIMAGE& i, TIMAGE&) { i.BevelRectangle(4, 3, 15, 12, Red, Blue); }},
        // The phase is the area's corner moved by the offset: tile pixel (0, 0)
        // lands on (4 + 1, 3 + 1) and every 3 x 2 step from there.
        {"tiled", [](TIMAGE& t) { return TiledPaint(t, 1, 1); },
         [](TIMAGE& i, TIMAGE& t) {
             // x - 5 is -1 in the first column, and % keeps the sign of the dividend, so 3 is
             // added and the remainder taken again: -1 becomes 2, the tile's last column. The
             // first row wraps the same way, from -1 to 1.
             for (int32_t y = 3; y <= 12; ++y)
                 for (int32_t x = 4; x <= 15; ++x)
                     i.PutPixel(x, y, t.GetPixel(((x - 5) % 3 + 3) % 3, ((y - 4) % 2 + 2) % 2));
         },
         Nothing},
        {"tiled at the corner", [](TIMAGE& t) { return TiledPaint(t); },
         [](TIMAGE& i, TIMAGE& t) {
             for (int32_t y = 3; y <= 12; ++y)
                 for (int32_t x = 4; x <= 15; ++x)
                     i.PutPixel(x, y, t.GetPixel((x - 4) % 3, (y - 3) % 2));
         },
         Nothing},
        {"custom", [](TIMAGE&) { return CustomPaint(SingleBevel, Blue, Red); },
         [](TIMAGE& i, TIMAGE&) { i.BevelRectangle(4, 3, 15, 12, Blue, Red); },
         [](TIMAGE& i, TIMAGE&) { i.BevelRectangle(4, 3, 15, 12, Blue, Red); }},
        {"custom without a painter", [](TIMAGE&) { return CustomPaint(nullptr, Blue, Red); }, Nothing,
         Nothing},
    };
    const auto tile = Tile();
    for (const TRECORDCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        const PaintRecord record = c.Record(*tile);
        // Area and frame are drawn on separate fresh pictures, so a fill cannot cover up a missing
        // or misplaced frame.
        for (bool frame : {false, true}) {
            auto ours = Backdrop(), expected = Backdrop();
            if (frame) {
                PaintFrame(record, Area, *ours);
                c.Frame(*expected, *tile);
            } else {
                PaintArea(record, Area, *ours);
                c.Area(*expected, *tile);
            }
            EXPECT_TRUE(ChangedPixels(*expected, *ours).empty()) << (frame ? "frame" : "area");
        }
    }
}

struct TPAINTERCASE {
    const char* Name;
    TGUIPAINTER Painter;
    // Handed to the painter as its last argument: a weight for the translucent fill, the outline
    // colour for the framed etched bevel, and 0 for the plain bevels here.
    uint32_t D;
    std::function<void(TIMAGE&)> Expected;
};

TEST(GuiPaint, PaintersDrawTheirBevelsAndFills)
{
    const TPAINTERCASE cases[] = {
        {"translucent fill", TranslucentFill, 0x180, // only the low byte is the weight
         [](TIMAGE& i) { i.FillRectTranslucent(4, 3, 15, 12, Red, 0x80); }},
        {"single bevel", SingleBevel, 0, [](TIMAGE& i) { i.BevelRectangle(4, 3, 15, 12, Red, Blue); }},
        {"double bevel", DoubleBevel, 0,
         [](TIMAGE& i) {
             i.BevelRectangle(4, 3, 15, 12, Red, Blue);
             i.BevelRectangle(5, 4, 14, 11, Red, Blue);
         }},
        {"etched bevel", EtchedBevel, 0,
         [](TIMAGE& i) {
             i.BevelRectangle(4, 3, 15, 12, Red, Blue);
             i.BevelRectangle(5, 4, 14, 11, Blue, Red);
         }},
        {"framed etched bevel", FramedEtchedBevel, 0x0200FF00,
         [](TIMAGE& i) {
             i.BevelRectangle(5, 4, 14, 11, Red, Blue);
             i.BevelRectangle(6, 5, 13, 10, Blue, Red);
             i.Rectangle(4, 3, 15, 12, 0x0200FF00);
         }},
        {"framed etched bevel, black outline by default", FramedEtchedBevel, 0,
         [](TIMAGE& i) {
             i.BevelRectangle(5, 4, 14, 11, Red, Blue);
             i.BevelRectangle(6, 5, 13, 10, Blue, Red);
             i.Rectangle(4, 3, 15, 12, 0x02000000);
         }},
    };
    for (const TPAINTERCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        auto ours = Backdrop(), expected = Backdrop();
        c.Painter(Area.X1, Area.Y1, Area.X2, Area.Y2, *ours, Red, Blue, c.D);
        c.Expected(*expected);
        EXPECT_TRUE(ChangedPixels(*expected, *ours).empty());
    }
}

// The rounded frame blends each pixel of its outline once: a pixel blended
// twice would come out darker than its neighbours.
TEST(GuiPaint, RoundedTranslucentFrameBlendsItsOutlineOnceAndCutsTheCorners)
{
    struct TCASE {
        TGUIRECT R;
    };
    // Besides a normal area these are two pixels wide, two pixels high, a single pixel that is all
    // corner and so stays black, and 3 x 3, where (5, 4) is the only inner pixel.
    const TCASE cases[] = {
        {{4, 3, 15, 12}}, {{4, 3, 5, 12}}, {{4, 3, 15, 4}}, {{4, 3, 4, 3}}, {{4, 3, 6, 5}}};
    for (const TCASE& c : cases) {
        const TGUIRECT r = c.R;
        SCOPED_TRACE(::testing::Message() << r.X1 << "," << r.Y1 << "-" << r.X2 << "," << r.Y2);
        auto image = std::make_unique<testing::TCOUNTINGIMAGE>(40, 30);
        image->Clear(0x02000000);
        RoundedTranslucentFrame(r.X1, r.Y1, r.X2, r.Y2, *image, 0x02FFFFFF, 0x020000FF, 0x180);
        EXPECT_EQ(image->LockCount, 0);
        // Of 0x180 only the low byte 0x80 counts, and the blend weighs the colour with 0x80 + 1 =
        // 129. Over black a channel of 255 gives 32895 >> 8 = 128. A second blend would start from
        // 128 instead of 0 and miss this value.
        const uint32_t topLeft = (255 * 129) >> 8 << 16 | (255 * 129) >> 8 << 8 | (255 * 129) >> 8;
        const uint32_t bottomRight = (255 * 129) >> 8;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const bool corner = (x == r.X1 || x == r.X2) && (y == r.Y1 || y == r.Y2);
                const bool outer = x == r.X1 || x == r.X2 || y == r.Y1 || y == r.Y2;
                // The second line runs only along the left and top, at X1 + 1 and Y1 + 1, and
                // stops before the right and bottom edges, whose pixels take the other colour.
                const bool inner = (x == r.X1 + 1 || y == r.Y1 + 1) && x < r.X2 && y < r.Y2;
                const bool inside = x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2;
                uint32_t want = 0;
                if (inside && !corner && (outer || inner))
                    want = (x == r.X2 || y == r.Y2) ? bottomRight : topLeft;
                ASSERT_EQ(RgbAt(*image, x, y), want) << x << "," << y;
            }
    }
}

// Each line locks on its own; the painter's own lock around them keeps a
// video surface mapped from the first line to the last.
TEST(GuiPaint, RoundedTranslucentFrameHoldsTheCanvasLockedAroundItsLines)
{
    class TNESTINGIMAGE : public TIMAGE {
    public:
        using TIMAGE::TIMAGE;
        void Lock() override
        {
            TIMAGE::Lock();
            Deepest = std::max(Deepest, LockCount);
        }
        int32_t Deepest = 0;
    };
    TNESTINGIMAGE image(40, 30);
    RoundedTranslucentFrame(4, 3, 15, 12, image, 0x02FFFFFF, 0x020000FF, 0x80);
    // Lines that locked one after another without an outer lock would never get past a depth of 1.
    EXPECT_GE(image.Deepest, 2);
    EXPECT_EQ(image.LockCount, 0);
}

} // namespace
} // namespace qz7::test
