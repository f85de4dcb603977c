/*
 * Answers questions about the pointer from stored state: SetMouseState and AddWheel write it, and
 * the queries read it after calling the virtual PollMouse, which does nothing here but lets a
 * derived class refresh the state first. Zones are lists of rectangles keyed by set number, and
 * the zone operations touch only the list that ZoneSetInUse selects. The free functions at the end
 * forward to the single TMOUSE_WINMOUSE behind GetMouse, so all callers share one state.
 */
#include "lib/platform/Mouse.h"

#include <algorithm>

#include "lib/core/Helpers.h"
#include "lib/platform/ShellInternal.h"

namespace qz7 {
namespace {

TSINGLETON<TMOUSE> Mouse;

} // namespace

TMOUSE::TMOUSE()
{
    TMOUSE::SetMouseState(0, 0, 0);
}

TMOUSE::~TMOUSE()
{
    Mouse.Forget(this);
}

void TMOUSE::ResetMouse()
{
    PollMouse();
}

void TMOUSE::SetMousePosition(int32_t x, int32_t y)
{
    PosX = x;
    PosY = y;
}

void TMOUSE::SetMouseRange(int32_t, int32_t, int32_t, int32_t) {}

void TMOUSE::SetMouseState(int32_t x, int32_t y, int32_t buttons)
{
    PosX = x;
    PosY = y;
    ButtonState = buttons;
}

void TMOUSE::AddWheel(int32_t delta)
{
    // The flag records movement, not the net total: steps of +1 and -1 leave the total unchanged
    // but still count as moved.
    WheelTotalValue += delta;
    if (delta != 0)
        WheelMoved = true;
}

// The window shell keeps the state current, so there is nothing to ask for.
void TMOUSE::PollMouse() {}

bool TMOUSE::TakeWheelMoved()
{
    PollMouse();
    // Reading consumes the flag, so of two callers after one wheel step only the first gets true.
    const bool moved = WheelMoved;
    WheelMoved = false;
    return moved;
}

int32_t TMOUSE::X()
{
    PollMouse();
    return PosX;
}

int32_t TMOUSE::Y()
{
    PollMouse();
    return PosY;
}

int32_t TMOUSE::Buttons()
{
    PollMouse();
    // Tells the shell that a held quick click has been seen; X, Y and InRect leave this mark
    // alone.
    ButtonsRead = true;
    return ButtonState;
}

void TMOUSE::GetState(int32_t& x, int32_t& y, int32_t& buttons)
{
    PollMouse();
    x = PosX;
    y = PosY;
    buttons = ButtonState;
    ButtonsRead = true;
}

bool TMOUSE::InRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    PollMouse();
    return x1 <= PosX && PosX <= x2 && y1 <= PosY && PosY <= y2;
}

void TMOUSE::AddZone(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Indexing creates the set on first use. Ids may repeat, so one id can cover several
    // rectangles; InZoneId accepts any of them and RemoveZones drops them all.
    ZoneSets[ZoneSetInUse].push_back(MouseZone{id, x1, y1, x2, y2});
}

void TMOUSE::RemoveZones(int32_t id)
{
    if (const auto set = ZoneSets.find(ZoneSetInUse); set != ZoneSets.end())
        std::erase_if(set->second, [id](const MouseZone& zone) { return zone.Id == id; });
}

bool TMOUSE::InZoneId(int32_t id)
{
    const auto set = ZoneSets.find(ZoneSetInUse);
    if (set == ZoneSets.end())
        return false;
    bool inside = false;
    for (const MouseZone& zone : set->second)
        if (zone.Id == id && InRect(zone.X1, zone.Y1, zone.X2, zone.Y2))
            inside = true;
    return inside;
}

void TMOUSE::ClearZones()
{
    ZoneSets.erase(ZoneSetInUse);
}

int TMOUSE::ZoneCount() const
{
    const auto set = ZoneSets.find(ZoneSetInUse);
    return set == ZoneSets.end() ? 0 : static_cast<int>(set->second.size());
}

void TMOUSE::SetMouseLimits(int32_t x, int32_t y)
{
    LimitXValue = x;
    LimitYValue = y;
}

TMOUSE_WINMOUSE::~TMOUSE_WINMOUSE() = default;

// The platform pointer moves; the stored position follows with the next
// mouse event, as it does for a pointer moved by the user.
void TMOUSE_WINMOUSE::SetMousePosition(int32_t x, int32_t y)
{
    WarpPointerToFrame(x, y);
}

void TMOUSE_WINMOUSE::SetMouseRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // With both limits at -1 the request is ignored and an earlier confinement stays in force.
    if (LimitXValue == -1 && LimitYValue == -1)
        return;
    ConfineX1 = MaxInt(x1, 0);
    ConfineY1 = MaxInt(y1, 0);
    // Range and limits are inclusive but the confinement excludes its far edge, hence the 1: x2 =
    // 700 with a limit of 639 gives 640.
    ConfineX2 = MinInt(x2, LimitXValue) + 1;
    ConfineY2 = MinInt(y2, LimitYValue) + 1;
    ConfinePointerToFrame(ConfineX1, ConfineY1, ConfineX2, ConfineY2);
}

TMOUSE& GetMouse()
{
    return Mouse.Get<TMOUSE_WINMOUSE>();
}

int32_t MouseX()
{
    return GetMouse().X();
}

int32_t MouseY()
{
    return GetMouse().Y();
}

int32_t MouseButtons()
{
    return GetMouse().Buttons();
}

bool MouseLeftDown()
{
    // Goes through Buttons, so this also marks the buttons as read.
    return GetMouse().LeftDown();
}

bool MouseRightDown()
{
    return GetMouse().RightDown();
}

bool TakeWheelMoved()
{
    return GetMouse().TakeWheelMoved();
}

bool InRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return GetMouse().InRect(x1, y1, x2, y2);
}

void AddZone(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    GetMouse().AddZone(id, x1, y1, x2, y2);
}

void RemoveZones(int32_t id)
{
    GetMouse().RemoveZones(id);
}

bool InZoneId(int32_t id)
{
    return GetMouse().InZoneId(id);
}

void ClearZones()
{
    GetMouse().ClearZones();
}

void SetMouseLimits(int32_t x, int32_t y)
{
    GetMouse().SetMouseLimits(x, y);
}

void SetMousePosition(int32_t x, int32_t y)
{
    GetMouse().SetMousePosition(x, y);
}

void SetMouseRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    GetMouse().SetMouseRange(x1, y1, x2, y2);
}

void ResetMouse()
{
    GetMouse().ResetMouse();
}

} // namespace qz7
