#pragma once
// The mouse: position, buttons and wheel as the window shell last reported
// them, and named rectangular zones that the program tests by id.
//
// Zones are kept in sets, one for each screen of the program: only the set
// in use answers, so that an id one screen registers can never fire on
// another screen that numbers its own zones alike. Set 0 is in use until a
// program chooses another; a program with one screen never needs to.

#include <cstdint>
#include <map>
#include <vector>

#include "lib/core/Qz7Class.h"

namespace qz7 {

inline constexpr int32_t MouseLeft = 1;
inline constexpr int32_t MouseRight = 2;
inline constexpr int32_t MouseMiddle = 4;

// A zone; its rectangle includes its edges.
struct MouseZone {
    int32_t Id;
    int32_t X1, Y1, X2, Y2;
};

class TMOUSE : public TQZCLASS {
public:
    TMOUSE();
    ~TMOUSE() override;

    virtual void ResetMouse();
    virtual void SetMousePosition(int32_t x, int32_t y);
    virtual void SetMouseRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void SetMouseState(int32_t x, int32_t y, int32_t buttons);
    virtual void AddWheel(int32_t delta);
    virtual void PollMouse();

    bool TakeWheelMoved();
    int32_t X();
    int32_t Y();
    int32_t Buttons();
    bool LeftDown() { return (Buttons() & MouseLeft) != 0; }
    bool RightDown() { return (Buttons() & MouseRight) != 0; }
    bool MiddleDown() { return (Buttons() & MouseMiddle) != 0; }
    void GetState(int32_t& x, int32_t& y, int32_t& buttons);
    // Whether the program has read the buttons since the last MarkButtonsUnread:
    // the window shell holds a quick click down until the program has seen it.
    void MarkButtonsUnread() { ButtonsRead = false; }
    bool ButtonsWereRead() const { return ButtonsRead; }

    bool InRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // These act on the zone set in use alone.
    void AddZone(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void RemoveZones(int32_t id);
    bool InZoneId(int32_t id);
    void ClearZones();
    int ZoneCount() const;
    // The zone set the operations above act on from now on; another set's
    // zones stay as they are until it is in use again.
    void UseZoneSet(int32_t set) { ZoneSetInUse = set; }
    int32_t ZoneSet() const { return ZoneSetInUse; }

    void SetMouseLimits(int32_t x, int32_t y);
    int32_t LimitX() const { return LimitXValue; }
    int32_t LimitY() const { return LimitYValue; }
    int32_t WheelTotal() const { return WheelTotalValue; }

protected:
    std::map<int32_t, std::vector<MouseZone>> ZoneSets;
    int32_t ZoneSetInUse = 0;
    int32_t PosX = 0, PosY = 0, ButtonState = 0;
    bool ButtonsRead = false; // the buttons were read since MarkButtonsUnread
    int32_t WheelTotalValue = 0;
    int32_t LimitXValue = 2560, LimitYValue = 2048;
    bool WheelMoved = false;
};

// The mouse on the window system: moving it warps the platform pointer, and a
// range confines the pointer to the window's frame area.
class TMOUSE_WINMOUSE : public TMOUSE {
public:
    ~TMOUSE_WINMOUSE() override;
    void SetMousePosition(int32_t x, int32_t y) override;
    void SetMouseRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

    // The rectangle (frame coordinates, right and bottom exclusive) the pointer
    // was last confined to; empty (all zero) when it is free.
    int32_t ConfineX1 = 0, ConfineY1 = 0, ConfineX2 = 0, ConfineY2 = 0;
};

// The program's mouse, created on first use and registered for automatic release.
TMOUSE& GetMouse();

// Puts the program's mouse on a zone set for as long as it lives, then back
// on the set in use before: a screen holds one while it runs, and the screen
// it was opened from finds its own zones as it left them when it returns.
class TZONESCOPE {
public:
    explicit TZONESCOPE(int32_t set) : Previous(GetMouse().ZoneSet()) { GetMouse().UseZoneSet(set); }
    ~TZONESCOPE() { GetMouse().UseZoneSet(Previous); }
    TZONESCOPE(const TZONESCOPE&) = delete;
    TZONESCOPE& operator=(const TZONESCOPE&) = delete;

private:
    int32_t Previous;
};

// The module's operations on the program's mouse.
int32_t MouseX();
int32_t MouseY();
int32_t MouseButtons();
bool MouseLeftDown();
bool MouseRightDown();
bool TakeWheelMoved();
bool InRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void AddZone(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void RemoveZones(int32_t id);
bool InZoneId(int32_t id);
void ClearZones();
void SetMouseLimits(int32_t x, int32_t y);
void SetMousePosition(int32_t x, int32_t y);
void SetMouseRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ResetMouse();

} // namespace qz7
