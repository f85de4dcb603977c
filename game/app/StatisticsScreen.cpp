/*
 * Turns the statistics counted from the hand records into text, draws them as panels with two
 * buttons, and runs a loop until the player leaves. StatisticsPage only builds strings, through
 * SideOf for each side, and DrawScreen only places them. TSTATISTICSVIEW joins the two: its Redraw
 * counts afresh through the hooks, so a reset shows at once, and settles whether Reset can be
 * pressed. Redraw has to run before the first Round, which relies on the buttons, the focus
 * entries and CanReset that it sets up.
 */
#include "game/app/StatisticsScreen.h"

#include <cstdio>

#include "game/table/Graphics.h"
#include "game/table/KeyFocus.h"
#include "game/table/TableLayout.h"
#include "game/table/Waiting.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

// The labels in the preference screen's green, the figures in its pink.
constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr qz7::ColorValue Pink = qz7::MakeRGB(255, 102, 255);
// Each id ties together a drawn button, its focus entry and the mouse test in Round.
constexpr int32_t ZoneContinue = 119;
constexpr int32_t ZoneReset = 118;
constexpr TableRect ContinueRect = {260, 430, 380, 466};
constexpr TableRect ResetRect = {500, 430, 620, 466};
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyEnter = 13;

// Each panel leaves its last line of text the small font's whole height
// above the stone's lower edge.
constexpr TableRect GamesPanel = {20, 60, 620, 106};
constexpr std::array<TableRect, 2> SidePanels = {{{20, 110, 620, 254}, {20, 258, 620, 402}}};
constexpr int32_t LineHeight = 16;
// Where a side panel's columns start, from its left edge: the tricks, then
// the five suits.
constexpr int32_t TricksColumn = 6;
constexpr int32_t FirstSuitColumn = 96;
constexpr int32_t SuitPitch = 100;
// Indexed by suit, in step with the last index of Bid, Made and Contracts.
constexpr std::array<const char*, 5> SuitHeads = {"Spades", "Clubs", "Diamonds", "Hearts", "No Trumps"};

// A dash keeps a contract never declared apart from one declared and never made: 0 of 0 gives "-",
// 0 of 3 gives "0/3".
std::string MadeOf(int64_t made, int64_t declared)
{
    return declared == 0 ? "-" : std::to_string(made) + "/" + std::to_string(declared);
}

// The sign is written for gains too: 125 points over 10 hands read "+12.5". No hands gives "-" and
// avoids dividing by zero.
std::string Average(int64_t points, int64_t hands)
{
    if (hands == 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", static_cast<double>(points) / static_cast<double>(hands));
    return text;
}

TSTATISTICSPAGE::TSIDE SideOf(const TSTATISTICS& s, int32_t side)
{
    TSTATISTICSPAGE::TSIDE page;
    page.Title = side == 0 ? "Your Side" : "Opponents";
    // The totals start from misère because the loops below cover the 25 suit contracts alone. With
    // misère made 1 of 2 and the others 5 of 8, the line reads "6/10".
    int64_t declared = s.MisereBid[side], made = s.MisereMade[side];
    for (int32_t level = 0; level < 5; ++level)
        for (int32_t suit = 0; suit < 5; ++suit) {
            page.Contracts[level][suit] = MadeOf(s.Made[side][level][suit], s.Bid[side][level][suit]);
            declared += s.Bid[side][level][suit];
            made += s.Made[side][level][suit];
        }
    page.Misere = "Misere " + MadeOf(s.MisereMade[side], s.MisereBid[side]);
    page.Declared = "Contracts made " + MadeOf(made, declared);
    // Divided by all the hands played, not just those this side declared.
    page.PointsAHand = "Points a hand " + Average(s.Points[side], s.Hands);
    return page;
}

void DrawSide(TGRAPHICS& graphics, const TableRect& r, const TSTATISTICSPAGE::TSIDE& side)
{
    graphics.TitledPanel(r, side.Title + " (made/declared)");
    int32_t y = r.Y1 + 21;
    graphics.OutlinedText(r.X1 + TricksColumn, y, "Tricks", Green);
    for (int32_t suit = 0; suit < 5; ++suit)
        graphics.OutlinedText(r.X1 + FirstSuitColumn + SuitPitch * suit, y, SuitHeads[suit], Green);
    for (int32_t level = 0; level < 5; ++level) {
        y += LineHeight;
        // Row 0 holds the six-trick contracts and row 4 the ten-trick ones.
        graphics.OutlinedText(r.X1 + TricksColumn + 14, y, std::to_string(level + 6), Green);
        for (int32_t suit = 0; suit < 5; ++suit)
            graphics.OutlinedText(r.X1 + FirstSuitColumn + SuitPitch * suit, y, side.Contracts[level][suit],
                                  Pink);
    }
    y += LineHeight + 3;
    graphics.OutlinedText(r.X1 + TricksColumn, y, side.Misere, Pink);
    graphics.OutlinedText(r.X1 + FirstSuitColumn + SuitPitch, y, side.Declared, Pink);
    graphics.OutlinedText(r.X1 + FirstSuitColumn + SuitPitch * 3, y, side.PointsAHand, Pink);
}

void DrawScreen(TGRAPHICS& graphics, const TSTATISTICSPAGE& page, bool canReset)
{
    graphics.RestoreWholeTable();
    graphics.ShowMessage("Statistics", false);
    graphics.TitledPanel(GamesPanel, "Games and Hands");
    graphics.OutlinedText(GamesPanel.X1 + TricksColumn, GamesPanel.Y1 + 20, page.Games, Pink);
    graphics.OutlinedText(GamesPanel.X1 + FirstSuitColumn + SuitPitch * 2, GamesPanel.Y1 + 20, page.Hands,
                          Pink);
    for (size_t side = 0; side < page.Sides.size(); ++side)
        DrawSide(graphics, SidePanels[side], page.Sides[side]);
    graphics.OutlinedText(
        20, 406, "Counted from every hand recorded; practice games and replays are left out.", Green);
    const TableRect& c = ContinueRect;
    const TableRect& r = ResetRect;
    graphics.StoneButton(c.X1, c.Y1, c.X2, c.Y2, "Continue", false, ZoneContinue);
    graphics.StoneButton(r.X1, r.Y1, r.X2, r.Y2, "Reset", !canReset, ZoneReset);
}

// The screen's state between redraws.
class TSTATISTICSVIEW {
public:
    TSTATISTICSVIEW(TGRAPHICS& graphics, const TSTATISTICSHOOKS& hooks)
        : Graphics(graphics), Hooks(hooks), Focus(graphics)
    {
    }

    void Redraw()
    {
        // Without a Count hook the page shows default statistics, which also leave Reset dim by
        // the test below.
        const TSTATISTICS counted = Hooks.Count ? Hooks.Count() : TSTATISTICS{};
        // Nothing to reset where nothing is counted or no record is kept.
        CanReset = Hooks.Reset && !(counted == TSTATISTICS{});
        DrawScreen(Graphics, StatisticsPage(counted), CanReset);
        Focus.Redrawn();
        // An entry from an earlier draw goes first and returns only if Reset can be pressed, so
        // the focus cannot land on a dim button.
        Focus.Remove(ZoneReset);
        Focus.Add(ZoneContinue, {ContinueRect.X1, ContinueRect.Y1, ContinueRect.X2 - 1, ContinueRect.Y2 - 1});
        if (CanReset)
            Focus.Add(ZoneReset, {ResetRect.X1, ResetRect.Y1, ResetRect.X2 - 1, ResetRect.Y2 - 1});
        // The focus stays where it was after a question, unless its button
        // went dim.
        if (!Started || !CanReset) {
            Focus.Start(ZoneContinue);
            Started = true;
        }
    }
    // Asks first; the screen is drawn anew over the box either way.
    void AskReset()
    {
        // A dim button may still be clicked. CanReset also implies that the Reset hook is set, so
        // the call below never meets an empty function.
        if (!CanReset)
            return;
        // With no Confirm hook the records are emptied without a question.
        const bool reset =
            !Hooks.Confirm ||
            Hooks.Confirm("Reset Statistics", "Clear the statistics and every hand recorded so far?");
        if (reset)
            Hooks.Reset();
        Redraw();
    }
    // One round of the screen's loop; true when the player leaves.
    bool Round(TFRESHPRESS& press)
    {
        Focus.Draw();
        PresentAndPump();
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            // The focus sees the key first, so a key that moves it does nothing else.
            if (Focus.Move(key))
                return false;
            // Tested before the plain Enter below, so that Enter with the focus on Reset asks the
            // question instead of leaving.
            const int32_t pressed = Focus.Pressed(key);
            if (pressed == ZoneReset) {
                AskReset();
                return false;
            }
            return pressed == ZoneContinue || key == KeyEscape || key == KeyEnter;
        }
        if (!press.Take())
            return false;
        Focus.Hide();
        if (qz7::InZoneId(ZoneReset))
            AskReset();
        return qz7::InZoneId(ZoneContinue);
    }

private:
    TGRAPHICS& Graphics;
    // Held by reference, so the hooks must outlive the view.
    const TSTATISTICSHOOKS& Hooks;
    TKEYFOCUS Focus;
    bool CanReset = false;
    bool Started = false;
};

} // namespace

TSTATISTICSPAGE StatisticsPage(const TSTATISTICS& s)
{
    TSTATISTICSPAGE page;
    page.Games = "Games played " + std::to_string(s.Games) + ": won " + std::to_string(s.Won) + ", lost " +
                 std::to_string(s.Lost);
    page.Hands =
        "Hands played " + std::to_string(s.Hands) + " (" + std::to_string(s.PassedOut) + " passed out)";
    for (int32_t side = 0; side < 2; ++side)
        page.Sides[side] = SideOf(s, side);
    return page;
}

void StatisticsScreen(TGRAPHICS& graphics, const TSTATISTICSHOOKS& hooks)
{
    const qz7::TZONESCOPE zones(ZoneSetStatistics);
    TSTATISTICSVIEW view(graphics, hooks);
    view.Redraw();
    // Keys typed before the screen was drawn are dropped, or a leftover Enter would close it at
    // once.
    qz7::FlushKeys();
    TFRESHPRESS press;
    while (!view.Round(press)) {
    }
    qz7::FlushKeys();
    qz7::RemoveZones(ZoneContinue);
    qz7::RemoveZones(ZoneReset);
}

} // namespace carrowby
