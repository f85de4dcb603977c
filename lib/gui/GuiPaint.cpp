/*
 * Turns paint records into pixels on an image. PaintArea fills a rectangle and PaintFrame outlines
 * one, each choosing its drawing call by the record's Kind, and a custom record hands the work to
 * a painter function such as the ones further down. Those painters share one signature, so a style
 * can store any of them with its colours, as the default style at the end does with DoubleBevel.
 * Nothing here keeps state between calls; when an element paints through Update, the clip is
 * already set to its rectangle.
 */
#include "lib/gui/GuiPaint.h"

namespace qz7 {

namespace {

constexpr ColorValue Black = 0x02000000;

} // namespace

void PaintArea(const PaintRecord& record, const TGUIRECT& r, TIMAGE& canvas)
{
    switch (record.Kind) {
    case pkSolid:
    case pkBevel:
        canvas.FillRect(r.X1, r.Y1, r.X2, r.Y2, record.A);
        break;
    // B and C are offsets from the rectangle's own corner, so the tiling origin moves with the
    // element. The casts let them be negative: 0xFFFFFFFF with X1 = 10 gives 9.
    case pkTiled:
        if (record.Image)
            record.Image->DrawTiledOffset(canvas, r.X1, r.Y1, r.X2, r.Y2,
                                          r.X1 + static_cast<int32_t>(record.B),
                                          r.Y1 + static_cast<int32_t>(record.C));
        break;
    case pkCustom:
        if (record.Painter)
            record.Painter(r.X1, r.Y1, r.X2, r.Y2, canvas, record.A, record.B, record.D);
        break;
    default:
        break;
    }
}

void PaintFrame(const PaintRecord& record, const TGUIRECT& r, TIMAGE& canvas)
{
    switch (record.Kind) {
    case pkSolid:
        canvas.Rectangle(r.X1, r.Y1, r.X2, r.Y2, record.A);
        break;
    case pkBevel:
        canvas.BevelRectangle(r.X1, r.Y1, r.X2, r.Y2, record.A, record.B);
        break;
    case pkCustom:
        if (record.Painter)
            record.Painter(r.X1, r.Y1, r.X2, r.Y2, canvas, record.A, record.B, record.D);
        break;
    // A tiled record ends up here too and draws no frame.
    default:
        break;
    }
}

// Update calls this after Paint, so the outline lies over what the element itself drew. It stays
// inside the rectangle because the clip would cut off anything outside: for 0..20 the black line
// is at 0 and 20, the gold ones at 1 and 19, 2 and 18.
void PaintKeyFocus(const TGUIRECT& r, TIMAGE& canvas)
{
    constexpr ColorValue black = 0x02000000;
    constexpr ColorValue gold = 0x02DDAA33;
    canvas.Rectangle(r.X1, r.Y1, r.X2, r.Y2, black);
    canvas.Rectangle(r.X1 + 1, r.Y1 + 1, r.X2 - 1, r.Y2 - 1, gold);
    canvas.Rectangle(r.X1 + 2, r.Y1 + 2, r.X2 - 2, r.Y2 - 2, gold);
}

void TranslucentFill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t,
                     uint32_t d)
{
    canvas.FillRectTranslucent(x1, y1, x2, y2, a, static_cast<int32_t>(d & 0xFF));
}

void SingleBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                 uint32_t)
{
    canvas.BevelRectangle(x1, y1, x2, y2, a, b);
}

void DoubleBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                 uint32_t)
{
    canvas.BevelRectangle(x1, y1, x2, y2, a, b);
    canvas.BevelRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1, a, b);
}

// The inner bevel swaps the two colours, which makes the edge look like a groove or ridge instead
// of a thicker step.
void EtchedBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                 uint32_t)
{
    canvas.BevelRectangle(x1, y1, x2, y2, a, b);
    canvas.BevelRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1, b, a);
}

void FramedEtchedBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                       uint32_t d)
{
    EtchedBevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, canvas, a, b, 0);
    // A zero d means the default black, so a caller cannot ask for colour value 0 itself.
    canvas.Rectangle(x1, y1, x2, y2, d == 0 ? Black : d);
}

// Every pixel of the outline is blended exactly once: the outer lines leave
// the four corner pixels out, and the inner top and left lines are drawn only
// where they stay clear of the bottom and right lines.
void RoundedTranslucentFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a,
                             uint32_t b, uint32_t d)
{
    const int32_t alpha = static_cast<int32_t>(d & 0xFF);
    TLOCK lock(canvas);
    canvas.FillRectTranslucent(x1 + 1, y1, x2 - 1, y1, a, alpha);
    canvas.FillRectTranslucent(x1, y1 + 1, x1, y2 - 1, a, alpha);
    // In a box two rows high this row is the bottom line, which is drawn below in b.
    if (y1 + 1 < y2)
        canvas.FillRectTranslucent(x1 + 1, y1 + 1, x2 - 1, y1 + 1, a, alpha);
    // Starts at y1 + 2 because the inner top line already covers the pixel at (x1 + 1, y1 + 1).
    if (x1 + 1 < x2)
        canvas.FillRectTranslucent(x1 + 1, y1 + 2, x1 + 1, y2 - 1, a, alpha);
    if (y2 > y1)
        canvas.FillRectTranslucent(x1 + 1, y2, x2 - 1, y2, b, alpha);
    if (x2 > x1)
        canvas.FillRectTranslucent(x2, y1 + 1, x2, y2 - 1, b, alpha);
}

namespace {

constexpr ColorValue Rgb(uint32_t rgb)
{
    return 0x02000000 | rgb;
}

} // namespace

// Entries are looked up by index, as TGUI_SURFACE does with gsSurfaceBackground, so their order
// must match the gs constants. The raised and sunken frames differ only in swapped colours.
const GuiStyle DefaultGuiStyle = {
    PaintRecord{},                                          // surface background
    SolidPaint(Rgb(0x888888)),                              // button face
    SolidPaint(Rgb(0x666666)),                              // button face pressed
    SolidPaint(Rgb(0x555588)),                              // box background
    SolidPaint(Rgb(0x666699)),                              // box background focused
    SolidPaint(Rgb(0xFFFFFF)),                              // label text
    SolidPaint(Rgb(0xFFFF00)),                              // highlighted text
    SolidPaint(Rgb(0xFFFF00)),                              // edit text focused
    SolidPaint(Rgb(0x000000)),                              // text shadow
    SolidPaint(Rgb(0x00A000)),                              // progress fill
    CustomPaint(DoubleBevel, Rgb(0xFFFFFF), Rgb(0x000000)), // raised frame
    CustomPaint(DoubleBevel, Rgb(0x000000), Rgb(0xFFFFFF)), // sunken frame
    PaintRecord{},                                          // not used
};

} // namespace qz7
