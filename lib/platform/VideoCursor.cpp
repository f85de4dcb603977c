/*
 * Draws a picture over the target image and can take it off again. ShowCursorAt copies the pixels
 * about to be covered into the background image, then draws; HideCursor draws them back. Drawn
 * means the target still holds the pointer, so showing again, changing the picture and destruction
 * hide it first, and the target must still exist then.
 */
#include "lib/platform/VideoCursor.h"

namespace qz7 {

const char* const ArrowRows[ArrowHeight] = {
    "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......", "BWWWWWB.....",
    "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWWWWWB.", "BWWWWWWWWWWB", "BBBBBWWWBBBB",
    "....BWWWB...", ".....BWWWB..", ".....BWWWB..", "......BBBB..",
};

namespace {

constexpr ColorValue ArrowKey = 0x02FF00FF;
constexpr ColorValue Black = 0x02000000;
constexpr ColorValue White = 0x02FFFFFF;

} // namespace

TVIDEOCURSOR::TVIDEOCURSOR(TIMAGE* target) : Target(target) {}

TVIDEOCURSOR::~TVIDEOCURSOR()
{
    if (Drawn)
        HideCursor();
}

void TVIDEOCURSOR::LoadArrow()
{
    auto arrow = std::make_unique<TIMAGE>(ArrowWidth, ArrowHeight);
    arrow->SetColorKey(ArrowKey);
    // Cells marked '.' are never written, so they keep this key colour.
    arrow->Clear(ArrowKey);
    arrow->SetImageFlag(ifColorKey, true);
    for (int32_t y = 0; y < ArrowHeight; ++y)
        for (int32_t x = 0; x < ArrowWidth; ++x) {
            const char c = ArrowRows[y][x];
            if (c != '.')
                arrow->PutPixel(x, y, c == 'B' ? Black : White);
        }
    SetCursorPicture(std::move(arrow));
}

void TVIDEOCURSOR::SetCursorPicture(std::unique_ptr<TIMAGE> picture)
{
    CursorPicture = std::move(picture);
    PrepareBackground();
}

void TVIDEOCURSOR::PrepareBackground()
{
    // CursorPicture may already be the new one, but hiding needs only the old background, so this
    // must precede its replacement.
    if (Drawn)
        HideCursor();
    if (!CursorPicture)
        return;
    if (CursorBackground && (CursorBackground->Width != CursorPicture->Width ||
                             CursorBackground->Height != CursorPicture->Height))
        CursorBackground.reset();
    if (!CursorBackground)
        CursorBackground = std::make_unique<TIMAGE>(CursorPicture->Width, CursorPicture->Height);
}

void TVIDEOCURSOR::ShowCursorAt(int32_t x, int32_t y)
{
    if (Drawn)
        HideCursor();
    if (!CursorPicture || !Target)
        return;
    if (!CursorBackground)
        PrepareBackground();
    // The hotspot is added: with (-3, -2), a pointer at (100, 50) puts the picture's corner at
    // (97, 48).
    DrawnX = x + HotspotX;
    DrawnY = y + HotspotY;
    const int32_t w = CursorBackground->Width;
    const int32_t h = CursorBackground->Height;
    Target->DrawRegion(*CursorBackground, DrawnX, DrawnY, DrawnX + w - 1, DrawnY + h - 1, 0, 0);
    CursorPicture->Draw(*Target, DrawnX, DrawnY);
    Drawn = true;
}

void TVIDEOCURSOR::HideCursor()
{
    if (!Drawn || !CursorBackground || !Target)
        return;
    Drawn = false;
    CursorBackground->Draw(*Target, DrawnX, DrawnY);
}

void TVIDEOCURSOR::SetHotspot(int32_t dx, int32_t dy)
{
    // A pointer already drawn is still erased correctly, since HideCursor uses the stored DrawnX
    // and DrawnY.
    HotspotX = dx;
    HotspotY = dy;
}

} // namespace qz7
