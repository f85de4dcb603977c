/*
 * Keeps a keyboard focus over a list of screen controls, draws its ring and speaks its label. Move
 * picks the next control by position or by list order and passes it to MoveTo, which takes off the
 * old ring, draws the new one and speaks. Draw saves the pixels under the ring for Erase to put
 * back. After a full redraw Redrawn must come before Draw, or Draw would first paste old pixels
 * over the new picture.
 */
#include "game/table/KeyFocus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "game/table/Graphics.h"
#include "game/table/Speech.h"
#include "lib/platform/Keyboard.h"

namespace carrowby {

namespace {

constexpr int32_t KeyTab = 9;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;
constexpr int32_t Ring = 3; // the outline's width outside the control

// Twice the centre, so that halves need no rounding.
int32_t CentreX2(const TableRect& r)
{
    return r.X1 + r.X2;
}
int32_t CentreY2(const TableRect& r)
{
    return r.Y1 + r.Y2;
}

} // namespace

void TKEYFOCUS::Add(int32_t id, const TableRect& r, const std::string& label)
{
    // A known number is replaced in place and so keeps its turn in the Tab order. The ring is not
    // redrawn here: a control that moved needs a Draw.
    const int32_t at = IndexOf(id);
    if (at >= 0)
        Controls[static_cast<size_t>(at)] = {id, r, label};
    else
        Controls.push_back({id, r, label});
}

void TKEYFOCUS::Remove(int32_t id)
{
    const int32_t at = IndexOf(id);
    if (at < 0)
        return;
    // The focus falls to the first control left, or to NoControl when the list is empty. Shown
    // stays as it was, and no new ring appears until the next Draw or move.
    if (Current == id)
        Erase();
    Controls.erase(Controls.begin() + at);
    if (Current == id)
        Current = Controls.empty() ? NoControl : Controls.front().Id;
}

int32_t TKEYFOCUS::IndexOf(int32_t id) const
{
    for (size_t i = 0; i < Controls.size(); ++i)
        if (Controls[i].Id == id)
            return static_cast<int32_t>(i);
    return -1;
}

// The control whose centre lies that way from the focused one, nearest by
// the distance that way plus twice the distance across, so that the arrow
// keeps to its row or column where it can.
int32_t TKEYFOCUS::Nearest(int32_t from, int32_t key) const
{
    const TableRect& a = Controls[static_cast<size_t>(from)].Rect;
    int32_t best = -1;
    int64_t bestScore = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < Controls.size(); ++i) {
        if (static_cast<int32_t>(i) == from)
            continue;
        const TableRect& b = Controls[i].Rect;
        const int32_t dx = CentreX2(b) - CentreX2(a), dy = CentreY2(b) - CentreY2(a);
        int32_t along = 0, across = 0;
        if (key == qz7::KeyRight)
            along = dx, across = dy;
        else if (key == qz7::KeyLeft)
            along = -dx, across = dy;
        else if (key == qz7::KeyDown)
            along = dy, across = dx;
        else
            along = -dy, across = dx;
        if (along <= 0)
            continue;
        // In doubled units, a control 100 pixels right and level scores 200, while one 40 right
        // and 50 down scores 80 + 2 * 100 = 280, so the level one wins. On a tie the control added
        // earlier stays.
        const int64_t score = int64_t(along) + 2 * int64_t(std::abs(across));
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

bool TKEYFOCUS::Move(int32_t key)
{
    const bool arrow =
        key == qz7::KeyUp || key == qz7::KeyDown || key == qz7::KeyLeft || key == qz7::KeyRight;
    if ((key != KeyTab && !arrow) || Controls.empty())
        return false;
    int32_t at = IndexOf(Current);
    if (!Shown) {
        // The first key shows where the focus starts.
        MoveTo(at >= 0 ? Current : Controls.front().Id);
        return true;
    }
    // The focus may name a control that is not in the list; moves then count from the first.
    if (at < 0)
        at = 0;
    const auto n = static_cast<int32_t>(Controls.size());
    int32_t next = arrow ? Nearest(at, key) : -1;
    if (next < 0) {
        const bool forward = key == KeyTab || key == qz7::KeyDown || key == qz7::KeyRight;
        // Adding n keeps the remainder from going negative: from 0 of 3, going back gives (0 + 2)
        // % 3 = 2, the last.
        next = forward ? (at + 1) % n : (at + n - 1) % n;
    }
    MoveTo(Controls[static_cast<size_t>(next)].Id);
    return true;
}

void TKEYFOCUS::MoveTo(int32_t id)
{
    // Draw returns early when id is not in the list, so the old ring has to be taken off here.
    Erase();
    Current = id;
    Shown = true;
    Draw();
    SayFocused();
}

void TKEYFOCUS::SayFocused() const
{
    if (const int32_t at = IndexOf(Current);
        Shown && at >= 0 && !Controls[static_cast<size_t>(at)].Label.empty()) {
        Speech().Hush();
        Speech().Say(Controls[static_cast<size_t>(at)].Label);
    }
}

int32_t TKEYFOCUS::Pressed(int32_t key) const
{
    if ((key != KeyEnter && key != KeySpace) || !Shown || IndexOf(Current) < 0)
        return NoControl;
    return Current;
}

void TKEYFOCUS::Draw()
{
    const int32_t at = IndexOf(Current);
    if (!Shown || at < 0)
        return;
    // A ring still on the screen would otherwise be saved as background and come back with the
    // next Erase.
    Erase();
    const TableRect& r = Controls[static_cast<size_t>(at)].Rect;
    qz7::TIMAGE& screen = Screen();
    // Corners are inclusive, hence the + 1 below: a control from x 180 to 195 gives 177 to 198, 22
    // pixels wide.
    UnderRect = {r.X1 - Ring, r.Y1 - Ring, r.X2 + Ring, r.Y2 + Ring};
    Under = std::make_unique<qz7::TIMAGE>(UnderRect.X2 - UnderRect.X1 + 1, UnderRect.Y2 - UnderRect.Y1 + 1);
    Under->Clear(0);
    screen.DrawRegion(*Under, UnderRect.X1, UnderRect.Y1, UnderRect.X2, UnderRect.Y2, 0, 0);
    Table.DrawKeyFocus(r.X1, r.Y1, r.X2, r.Y2);
}

// Only the ring goes back: inside it the control may have changed since
// (a marker set, a caption lit).
void TKEYFOCUS::Erase()
{
    if (!Under)
        return;
    qz7::TIMAGE& screen = Screen();
    const int32_t w = Under->Width, h = Under->Height;
    const int32_t x = UnderRect.X1, y = UnderRect.Y1;
    Under->DrawRegion(screen, 0, 0, w - 1, Ring - 1, x, y);
    Under->DrawRegion(screen, 0, h - Ring, w - 1, h - 1, x, y + h - Ring);
    Under->DrawRegion(screen, 0, 0, Ring - 1, h - 1, x, y);
    Under->DrawRegion(screen, w - Ring, 0, w - 1, h - 1, x + w - Ring, y);
    // Dropping the copy makes a second Erase do nothing, instead of pasting old pixels over newer
    // drawing.
    Under.reset();
}

} // namespace carrowby
