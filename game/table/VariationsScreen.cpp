#include "game/table/VariationsScreen.h"

#include <array>
#include <cstdint>
#include <string>

#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/KeyFocus.h"
#include "game/table/PlayerNotices.h"
#include "game/table/TableLayout.h"
#include "game/table/Waiting.h"
#include "lib/gui/Gui.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr qz7::ColorValue Yellow = qz7::MakeRGB(255, 255, 0);

constexpr TableRect MulliganPanel = {20, 60, 620, 140};
constexpr TableRect NonBidderPanel = {20, 150, 620, 240};
constexpr TableRect MiserePanel = {20, 250, 620, 340};

constexpr int32_t ZoneMulliganOn = 50;
constexpr int32_t ZoneMulliganOff = 51;
constexpr int32_t ZoneStopAt460 = 52;
constexpr int32_t ZoneStopAt490 = 53;
constexpr int32_t ZoneWinAt500 = 54;
constexpr int32_t ZoneMisereOn = 55;
constexpr int32_t ZoneMisereOff = 56;
// The "Continue" button among the controls the keys visit; it is a GUI
// button, with no zone of its own.
constexpr int32_t ControlContinue = 0;
constexpr TableRect ContinueRect = {260, 400, 380, 440};

// The three lines below a panel's title start at these heights.
constexpr std::array<int32_t, 3> LineOffsets = {23, 40, 57};

// A panel's texts: the title, the explanation (two or three lines) and the
// options' labels, one a line from the top; the labels start this far left
// of the panel's right edge and their markers 20 pixels further left.
struct TRULEPANEL {
    TableRect Rect;
    const char* Title;
    std::array<const char*, 3> Lines;
    std::array<const char*, 3> Options;
    int32_t LabelInset;
};

const std::array<TRULEPANEL, 3> RulePanels = {{
    {MulliganPanel,
     "Mulligan Rule",
     {"The mulligan rule allows players with no face cards to call",
      "for a re-deal. Often used as an alternative to Misere.", nullptr},
     {"Enabled", "Disabled", nullptr},
     100},
    {NonBidderPanel,
     "Winning as Non Bidder",
     {"The non bidding team collects 10 points per trick, however",
      "common rules are that the team must bid to win, and their",
      "score is suspended either at 460 or 490 points."},
     {"Stop at 460", "Stop at 490", "Win at 500"},
     100},
    {MiserePanel,
     "Misere",
     {"Misere allows a player to bid that they will LOSE all tricks",
      "and their partner sits out the round. The Joker is still the",
      "highest card, and the player cannot take a single trick."},
     {"Misere On", "Misere Off", nullptr},
     90},
}};

void DrawPanels(TGRAPHICS& graphics)
{
    for (const TRULEPANEL& panel : RulePanels) {
        const TableRect& r = panel.Rect;
        graphics.TitledPanel(r, panel.Title);
        for (size_t i = 0; i < LineOffsets.size(); ++i) {
            if (panel.Lines[i])
                graphics.OutlinedText(r.X1 + 3, r.Y1 + LineOffsets[i], panel.Lines[i], Green);
            if (panel.Options[i])
                graphics.OutlinedText(r.X2 - panel.LabelInset, r.Y1 + LineOffsets[i], panel.Options[i], Gold);
        }
    }
}

// The marker of option `line` (0..2) of a panel.
TableRect MarkerRect(const TRULEPANEL& panel, int32_t line)
{
    const int32_t x = panel.Rect.X2 - panel.LabelInset - 20;
    const int32_t y = panel.Rect.Y1 + LineOffsets[static_cast<size_t>(line)];
    return {x, y, x + 15, y + 14};
}

void DrawMarker(TGRAPHICS& graphics, const TRULEPANEL& panel, int32_t line, bool selected, int32_t zone)
{
    const TableRect r = MarkerRect(panel, line);
    graphics.TextField(r.X1, r.Y1, r.X2, r.Y2, selected ? "*" : " ", Yellow, zone);
}

// The markers in their order on the screen, then "Continue".
void AddControls(TKEYFOCUS& focus)
{
    const std::array<std::pair<int32_t, int32_t>, 7> markers = {
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}};
    int32_t zone = ZoneMulliganOn;
    for (const auto& [panel, line] : markers)
        focus.Add(zone++, MarkerRect(RulePanels[static_cast<size_t>(panel)], line));
    focus.Add(ControlContinue, ContinueRect);
}

void DrawMarkers(TGRAPHICS& graphics)
{
    DrawMarker(graphics, RulePanels[0], 0, MulliganRule, ZoneMulliganOn);
    DrawMarker(graphics, RulePanels[0], 1, !MulliganRule, ZoneMulliganOff);
    DrawMarker(graphics, RulePanels[1], 0, NonBidderLimit == 460, ZoneStopAt460);
    DrawMarker(graphics, RulePanels[1], 1, NonBidderLimit == 490, ZoneStopAt490);
    DrawMarker(graphics, RulePanels[1], 2, NonBidderLimit > 490, ZoneWinAt500);
    DrawMarker(graphics, RulePanels[2], 0, MisereAllowed, ZoneMisereOn);
    DrawMarker(graphics, RulePanels[2], 1, !MisereAllowed, ZoneMisereOff);
}

// The marker under the pointer, 0 for none.
int32_t MarkerUnderPointer()
{
    for (int32_t zone = ZoneMulliganOn; zone <= ZoneMisereOff; ++zone)
        if (qz7::InZoneId(zone))
            return zone;
    return 0;
}

// What a press on the marker sets; nothing outside every marker.
void TakePress(int32_t zone)
{
    switch (zone) {
    case ZoneMulliganOn:
    case ZoneMulliganOff:
        MulliganRule = zone == ZoneMulliganOn;
        break;
    case ZoneStopAt460:
        NonBidderLimit = 460;
        break;
    case ZoneStopAt490:
        NonBidderLimit = 490;
        break;
    case ZoneWinAt500:
        NonBidderLimit = 500;
        break;
    case ZoneMisereOn:
    case ZoneMisereOff:
        MisereAllowed = zone == ZoneMisereOn;
        break;
    default:
        break;
    }
}

void RemoveMarkerZones()
{
    for (int32_t zone = ZoneMulliganOn; zone <= ZoneMisereOff; ++zone)
        qz7::RemoveZones(zone);
}

} // namespace

void VariationsScreen(TGRAPHICS& graphics, qz7::TGUI& gui)
{
    const qz7::TZONESCOPE zones(ZoneSetVariations);
    graphics.RestoreWholeTable();
    graphics.ShowMessage("Variations");
    DrawPanels(graphics);
    // The button lives on a panel of its own, freed with it when the screen ends.
    qz7::TGUI* panel = qz7::NewGui(gui);
    qz7::TGUI_BUTTON* button = qz7::NewButton(*panel, 260, 400, 380, 440, "Continue");
    // Tab and the arrows move a focus over the markers and the button, and
    // Enter or Space press what it shows; any other key leaves, as before.
    TKEYFOCUS focus(graphics);
    AddControls(focus);
    focus.Start(ControlContinue);
    bool leave = false;
    while (!leave) {
        DrawMarkers(graphics);
        // The pointer is looked at once a round, before the keyboard: asking
        // the keyboard lets the window messages through again.
        bool clicked = false, key = false, down = false;
        int32_t pressed = 0;
        do {
            panel->MouseEvent(qz7::MouseX(), qz7::MouseY(), qz7::MouseButtons());
            panel->Update();
            PresentAndPump();
            down = qz7::MouseLeftDown();
            pressed = down ? MarkerUnderPointer() : 0;
            clicked = button->TakeEvent(qz7::evReleased);
            key = qz7::KeyPressed();
        } while (!clicked && !key && !down);
        if (key) {
            const int32_t code = qz7::ReadKey();
            if (focus.Move(code))
                continue;
            const int32_t control = focus.Pressed(code);
            if (control != NoControl && control != ControlContinue) {
                TakePress(control);
                continue;
            }
            qz7::FlushKeys();
            leave = true;
        } else {
            focus.Hide();
            TakePress(pressed);
            leave = clicked;
        }
    }
    qz7::FreeGui(panel);
    RemoveMarkerZones();
    SaveSettingsOrTell();
}

} // namespace carrowby
