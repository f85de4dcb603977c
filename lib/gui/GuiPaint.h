#pragma once
// Paint records and style tables: how a GUI element fills its area and draws
// its frame.
//
// A paint record is a kind and four parameters: nothing, a solid colour, a
// fill with a two-colour bevel frame, a tiled picture, or a painter procedure
// with its own parameters. A style is a fixed table of records, one for each
// part of each widget, so that a program dresses every widget in its own
// colours and textures by handing the tree another table.

#include <array>
#include <cstdint>

#include "lib/image/Image.h"

namespace qz7 {

// A painter procedure: draws the rectangle (corners inclusive) on the canvas
// with the record's parameters a, b and d.
using TGUIPAINTER = void (*)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a,
                             uint32_t b, uint32_t d);

// Record kinds.
inline constexpr uint32_t pkNone = 0;
inline constexpr uint32_t pkSolid = 1;
inline constexpr uint32_t pkBevel = 2;
inline constexpr uint32_t pkTiled = 3;
inline constexpr uint32_t pkCustom = 4;

// A record is five 32-bit words: the kind, then a, b, c and d. A tiled paint
// keeps its picture in word a and a painter record its procedure in word c;
// on a 64-bit machine neither fits in 32 bits, so those two words are held
// as the typed pointers Image and Painter beside the others, and A and C are
// left 0 for those kinds.
struct PaintRecord {
    uint32_t Kind = pkNone;
    uint32_t A = 0, B = 0, C = 0, D = 0;
    TIMAGE* Image = nullptr;       // kind 3: the tile (not owned)
    TGUIPAINTER Painter = nullptr; // kind 4: the procedure

    bool operator==(const PaintRecord&) const = default;
};

// A rectangle with inclusive corners, in the coordinates its user states.
struct TGUIRECT {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

    bool operator==(const TGUIRECT&) const = default;
};

inline constexpr TGUIRECT MakeRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return {x1, y1, x2, y2};
}

// ---- record makers ----
inline constexpr PaintRecord SolidPaint(ColorValue colour)
{
    return {pkSolid, colour, 0, 0, 0, nullptr, nullptr};
}
// A fill in the first colour whose frame is a bevel from the first (top and
// left) to the second colour (bottom and right).
inline constexpr PaintRecord SolidPaint(ColorValue topLeft, ColorValue bottomRight)
{
    return {pkBevel, topLeft, bottomRight, 0, 0, nullptr, nullptr};
}
// The picture tiled over an area, its phase moved by (ox, oy) from the area's corner.
inline PaintRecord TiledPaint(TIMAGE& image, int32_t ox = 0, int32_t oy = 0)
{
    return {pkTiled, 0, static_cast<uint32_t>(ox), static_cast<uint32_t>(oy), 0, &image, nullptr};
}
inline constexpr PaintRecord CustomPaint(TGUIPAINTER painter, uint32_t a, uint32_t b, uint32_t d = 0)
{
    return {pkCustom, a, b, 0, d, nullptr, painter};
}

// ---- painting a record ----
// Fills the rectangle (corners inclusive) as the record says.
void PaintArea(const PaintRecord& record, const TGUIRECT& r, TIMAGE& canvas);
// Draws the rectangle's frame as the record says.
void PaintFrame(const PaintRecord& record, const TGUIRECT& r, TIMAGE& canvas);
// The keyboard's focus on an element: three pixels inside its edge, black
// outside and gold within, which read on light and dark faces alike.
void PaintKeyFocus(const TGUIRECT& r, TIMAGE& canvas);

// ---- the painters ----
// Colour a laid over the area with the weight d & 0xFF.
void TranslucentFill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                     uint32_t d);
// One bevel from a (top and left) to b (bottom and right).
void SingleBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                 uint32_t d);
// The bevel and the same bevel one pixel inside: a raised or sunken edge two pixels deep.
void DoubleBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                 uint32_t d);
// The bevel and, one pixel inside, the bevel with its colours swapped: a groove or ridge.
void EtchedBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                 uint32_t d);
// The etched bevel one pixel inside an outline in colour d (black when d is 0).
void FramedEtchedBevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a, uint32_t b,
                       uint32_t d);
// A translucent outline, two lines deep on the top and left in colour a and
// one line deep on the bottom and right in colour b, its corners cut by one
// pixel, with the weight d & 0xFF.
void RoundedTranslucentFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIMAGE& canvas, uint32_t a,
                             uint32_t b, uint32_t d);

// ---- style tables ----
inline constexpr int32_t GuiStyleSize = 13;
using GuiStyle = std::array<PaintRecord, GuiStyleSize>;

// Which record each widget takes from its style.
inline constexpr int32_t gsSurfaceBackground = 0;
inline constexpr int32_t gsButtonFace = 1;
inline constexpr int32_t gsButtonFacePressed = 2;
inline constexpr int32_t gsBoxBackground = 3; // edit box and progress bar
inline constexpr int32_t gsBoxBackgroundFocused = 4;
inline constexpr int32_t gsLabelText = 5;
inline constexpr int32_t gsLabelTextHighlight = 6; // label focused or hovered; edit box text
inline constexpr int32_t gsEditTextFocused = 7;
inline constexpr int32_t gsTextShadow = 8;
inline constexpr int32_t gsProgressFill = 9;
inline constexpr int32_t gsButtonFrame = 10;
inline constexpr int32_t gsSunkenFrame = 11; // button pressed; edit box and progress bar

// The library's own look: grey buttons with a raised double bevel, blue-grey
// boxes with a sunken one, white and yellow text with a black shadow.
extern const GuiStyle DefaultGuiStyle;

} // namespace qz7
