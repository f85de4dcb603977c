/*
 * Turns a scored hand into words and figures, lays them out on a stone panel and waits for the
 * player's answer. SummaryLines does the arithmetic without drawing; SideTable then arranges its
 * figures in columns, whose measured widths both size the panel and place the text. The end of a
 * hand and the end of a game run the same loop: draw the panel, wait in WaitOnPanel, remove the
 * button zones, then return or run the review and draw again. They differ in how the table comes
 * back: the hand's panel restores the patch it covered, while the final score redraws the whole
 * table on each pass.
 */
#include "game/table/HandSummary.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "game/settings/KeyMap.h"
#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/HelpScreen.h"
#include "game/table/Waiting.h"
#include "lib/font/Font.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr int32_t ZoneReview = ZoneSummaryReview;
constexpr int32_t ZoneNewGame = ZoneFinalNewGame;
constexpr int32_t ZoneMenu = ZoneFinalMenu;
// Lines of the small font, whose letters reach 20 pixels down, and the
// panel's margins around them.
constexpr int32_t LineHeight = 18;
constexpr int32_t Margin = 8;
constexpr int32_t ColumnGap = 16;
constexpr int32_t ButtonWidth = 100;
constexpr int32_t ButtonHeight = 26;
constexpr int32_t ButtonGap = 16;

std::string ContractLine(const TableState& table, const HandScore& score,
                         const std::array<std::string, 4>& names)
{
    // Answered first, so a hand without a bid never reads the declarer or the contract.
    if (score.PassedOut)
        return "No bid: played at No Trumps";
    // The mask keeps the index within the four names whatever the seat holds: 4 would read
    // names[0].
    const std::string& declarer = names[table.Declarer & 3];
    const std::string outcome = score.Made ? ": made" : ": lost";
    if (table.Misere)
        return declarer + " bid Misere" + outcome;
    return declarer + " bid " + std::to_string(table.ContractTricks) + " " + ContractName(table.Trump) +
           outcome;
}

// Only a gain needs its sign added: 120 gives "+120", -140 keeps its own minus, and 0 stays bare.
std::string Signed(int32_t points)
{
    return points > 0 ? "+" + std::to_string(points) : std::to_string(points);
}

// The table of the two sides: a column of names, then figures right-aligned
// under their headings.
struct TSIDETABLE {
    // Headings[c] stands over Figures[side][c]. The measuring and drawing loops run by the number
    // of headings, so each side needs a figure for every heading.
    std::vector<std::string> Headings;
    std::array<std::vector<std::string>, 2> Figures;
};

TSIDETABLE SideTable(const TSUMMARYLINES& lines, const char* pointsHeading, bool toWin)
{
    TSIDETABLE t;
    t.Headings = {"Tricks", pointsHeading, "Score"};
    if (toWin)
        t.Headings.push_back("To Win");
    for (int32_t side = 0; side < 2; ++side) {
        t.Figures[side] = {std::to_string(lines.Tricks[side]), Signed(lines.Points[side]),
                           std::to_string(lines.Totals[side])};
        // Goes with the "To Win" heading above; adding one without the other would break the match
        // of headings and figures.
        if (toWin)
            t.Figures[side].push_back(std::to_string(lines.ToWin[side]));
    }
    return t;
}

int32_t Width(TGRAPHICS& g, const std::string& text)
{
    return g.FontSmall->TextWidth(text);
}

// The width the table takes: the names, then each column as wide as its
// heading or its widest figure.
std::vector<int32_t> ColumnWidths(TGRAPHICS& g, const TSUMMARYLINES& lines, const TSIDETABLE& t)
{
    // The names take widths[0], so the figures' column c is found at widths[c + 1].
    std::vector<int32_t> widths = {std::max(Width(g, lines.Sides[0]), Width(g, lines.Sides[1]))};
    for (size_t c = 0; c < t.Headings.size(); ++c)
        widths.push_back(
            std::max({Width(g, t.Headings[c]), Width(g, t.Figures[0][c]), Width(g, t.Figures[1][c])}));
    return widths;
}

int32_t TableWidth(const std::vector<int32_t>& widths)
{
    int32_t total = 0;
    for (int32_t w : widths)
        total += w;
    // Gaps lie only between columns: names and four figures make five widths and four gaps, 64
    // pixels.
    return total + ColumnGap * static_cast<int32_t>(widths.size() - 1);
}

// The headings at y, the sides on the two lines below, each side's name in
// its colour of the score panel.
void DrawSideTable(TGRAPHICS& g, int32_t x, int32_t y, const TSUMMARYLINES& lines, const TSIDETABLE& t)
{
    const std::vector<int32_t> widths = ColumnWidths(g, lines, t);
    constexpr std::array<qz7::ColorValue, 2> sideColours = {qz7::MakeRGB(110, 160, 255),
                                                            qz7::MakeRGB(255, 110, 90)};
    for (int32_t side = 0; side < 2; ++side)
        g.OutlinedText(x, y + LineHeight * (side + 1), lines.Sides[side], sideColours[side]);
    // The right edge of the column last passed. With x at 100 and names 120 wide it starts at 220;
    // a column 50 wide then ends at 286, and a figure 30 wide in it starts at 256.
    int32_t right = x + widths[0];
    for (size_t c = 0; c < t.Headings.size(); ++c) {
        right += ColumnGap + widths[c + 1];
        g.OutlinedText(right - Width(g, t.Headings[c]), y, t.Headings[c], Gold);
        for (int32_t side = 0; side < 2; ++side)
            g.OutlinedText(right - Width(g, t.Figures[side][c]), y + LineHeight * (side + 1),
                           t.Figures[side][c], Green);
    }
}

// A screen drawn over the table, and the table given back exactly when it
// returns.
class TUNDERPANEL {
public:
    // The copy is taken here, so the object must exist before the panel is drawn, or the panel
    // itself would be given back.
    TUNDERPANEL(const TableRect& r) : Rect(r), Under(Screen().CopyRegion(r.X1, r.Y1, r.X2, r.Y2)) {}
    ~TUNDERPANEL() { Under->Draw(Screen(), Rect.X1, Rect.Y1); }
    TUNDERPANEL(const TUNDERPANEL&) = delete;
    TUNDERPANEL& operator=(const TUNDERPANEL&) = delete;

private:
    TableRect Rect;
    std::unique_ptr<qz7::TIMAGE> Under;
};

// The press that ended a panel is the panel's: what comes next (the menu,
// whose buttons take a release, or the deal, which a held button hurries)
// starts once the button is up.
void SpendPress()
{
    while (qz7::MouseLeftDown())
        PresentAndPump();
}

// What a press or a key on a panel does.
enum class TPANELACT { Wait, Review, NewGame, Leave };

// Waits for a press or a key: ? opens the help page and a press on the
// review button the review, each over the table, and the panel waits on.
TPANELACT WaitOnPanel(TGRAPHICS& g, bool reviewable, bool newGame)
{
    // Keys typed before the panel appeared must not dismiss it.
    qz7::FlushKeys();
    TFRESHPRESS press;
    for (;;) {
        PresentAndPump();
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            if (key == KeyHelp) {
                HelpOverTable(g);
                // No redraw is needed: ScreenOverTable puts back the whole picture, this panel
                // included.
                continue;
            }
            // Without a review this key falls through and leaves the panel like any other.
            if (reviewable && PlayerKeys().Is(KeyAction::ReviewHand, key))
                return TPANELACT::Review;
            qz7::FlushKeys();
            return TPANELACT::Leave;
        }
        if (!press.Take())
            continue;
        // Returns without SpendPress; ScreenOverTable waits for the button to come up after the
        // review.
        if (reviewable && qz7::InZoneId(ZoneReview))
            return TPANELACT::Review;
        // The menu button needs no test of its own, since a press anywhere else leaves too.
        const TPANELACT act = newGame && qz7::InZoneId(ZoneNewGame) ? TPANELACT::NewGame : TPANELACT::Leave;
        SpendPress();
        return act;
    }
}

// Covers the zones of both panels, whichever was shown. It runs before the review, so the panel's
// buttons do not answer during it.
void RemovePanelZones()
{
    for (int32_t zone : {ZoneReview, ZoneNewGame, ZoneMenu})
        qz7::RemoveZones(zone);
}

TableRect CentredPanel(int32_t width, int32_t top, int32_t height)
{
    // The far edges are inclusive: a width of 300 gives 170 to 469.
    const int32_t x1 = 320 - width / 2;
    return {x1, top, x1 + width - 1, top + height - 1};
}

} // namespace

TSUMMARYLINES SummaryLines(const THANDSUMMARY& hand, const std::array<std::string, 4>& names)
{
    TSUMMARYLINES lines;
    lines.Contract = ContractLine(hand.Table, hand.Score, names);
    lines.Sides = {names[SeatPlayer] + " & " + names[SeatPartner], names[1] + " & " + names[3]};
    lines.Totals = {hand.Score.ScoreUs, hand.Score.ScoreThem};
    for (int32_t side = 0; side < 2; ++side) {
        lines.Tricks[side] = hand.Table.TricksWon[side];
        // Taken from the totals rather than from the hand's score, so the column agrees with the
        // one beside it: 240 before and 480 after show +240.
        lines.Points[side] = lines.Totals[side] - hand.Before[side];
        // A total past the winning score needs 0, not a negative figure; one below zero needs more
        // than the winning score.
        lines.ToWin[side] = std::max(0, WinningScore - lines.Totals[side]);
    }
    lines.Target = "To win: " + std::to_string(WinningScore);
    if (hand.Limit < WinningScore)
        lines.Target += "; the side that did not bid stops at " + std::to_string(hand.Limit);
    return lines;
}

void ShowHandSummary(TGRAPHICS& graphics, const THANDSUMMARY& hand, const std::function<void()>& review)
{
    const TSUMMARYLINES lines = SummaryLines(hand, PlayerNames);
    const TSIDETABLE table = SideTable(lines, "This Hand", true);
    const std::string hint = "Click or press a key";
    const int32_t tableWidth = TableWidth(ColumnWidths(graphics, lines, table));
    // The hint shares its line with the review button, so room for both is counted even when there
    // is no review.
    const int32_t width =
        2 * Margin + std::max({tableWidth, Width(graphics, lines.Contract), Width(graphics, lines.Target),
                               Width(graphics, hint) + ButtonGap + ButtonWidth});
    // At the cap of 600 the panel runs from 20 to 619, inside the 640 pixel screen.
    const TableRect r = CentredPanel(std::min(width, 600), 168, 138);
    for (;;) {
        // Made anew on each pass: after a review its destructor gives the table back, and the next
        // pass copies it without the old panel.
        TUNDERPANEL under(r);
        graphics.TitledPanel(r, lines.Contract);
        DrawSideTable(graphics, r.X1 + Margin, r.Y1 + 22, lines, table);
        graphics.OutlinedText(r.X1 + Margin, r.Y1 + 80, lines.Target, Green);
        graphics.OutlinedText(r.X1 + Margin, r.Y1 + 104, hint, White);
        if (review)
            graphics.StoneButton(r.X2 - Margin - ButtonWidth, r.Y1 + 100, r.X2 - Margin,
                                 r.Y1 + 100 + ButtonHeight, "Review", false, ZoneReview);
        const TPANELACT act = WaitOnPanel(graphics, static_cast<bool>(review), false);
        RemovePanelZones();
        if (act != TPANELACT::Review)
            return;
        ScreenOverTable(graphics, review);
    }
}

TAFTERGAME ShowFinalScore(TGRAPHICS& graphics, const THANDSUMMARY& last, Outcome outcome,
                          const std::function<void()>& review)
{
    const TSUMMARYLINES lines = SummaryLines(last, PlayerNames);
    const TSIDETABLE table = SideTable(lines, "Last Hand", false);
    const bool won = outcome == Outcome::Won;
    const std::string lastHand = "Last hand: " + lines.Contract;
    const std::string winner = lines.Sides[won ? SideUs : SideThem] + " win the game";
    // Three buttons take 332 pixels and two take 216; the row is centred by this figure below.
    const int32_t buttons = (review ? 3 : 2) * ButtonWidth + (review ? 2 : 1) * ButtonGap;
    const int32_t width =
        2 * Margin + std::max({TableWidth(ColumnWidths(graphics, lines, table)), Width(graphics, lastHand),
                               Width(graphics, winner), buttons});
    const TableRect r = CentredPanel(std::min(width, 600), 140, 166);
    for (;;) {
        graphics.RestoreWholeTable();
        // Unanimated, the strip is not presented by itself but appears with the finished panel,
        // and does not fade in again after a review.
        graphics.ShowMessage(won ? "YOU HAVE WON!" : "YOU HAVE LOST!", false);
        graphics.DrawSeatNames();
        graphics.DrawScorePanel(last.Table, lines.Totals[SideUs], lines.Totals[SideThem]);
        graphics.TitledPanel(r, "Final Score");
        graphics.OutlinedText(r.X1 + Margin, r.Y1 + 22, lastHand, Green);
        DrawSideTable(graphics, r.X1 + Margin, r.Y1 + 42, lines, table);
        graphics.OutlinedText(r.X1 + Margin, r.Y1 + 100, winner, White);
        int32_t x = 320 - buttons / 2;
        const int32_t y = r.Y1 + 126;
        graphics.StoneButton(x, y, x + ButtonWidth, y + ButtonHeight, "New Game", false, ZoneNewGame);
        x += ButtonWidth + ButtonGap;
        graphics.StoneButton(x, y, x + ButtonWidth, y + ButtonHeight, "Menu", false, ZoneMenu);
        if (review) {
            x += ButtonWidth + ButtonGap;
            graphics.StoneButton(x, y, x + ButtonWidth, y + ButtonHeight, "Review", false, ZoneReview);
        }
        // With a new game on offer, only its button gives NewGame; a key other than help or review
        // leads to the menu.
        const TPANELACT act = WaitOnPanel(graphics, static_cast<bool>(review), true);
        RemovePanelZones();
        if (act == TPANELACT::NewGame)
            return TAFTERGAME::NewGame;
        if (act == TPANELACT::Leave)
            return TAFTERGAME::Menu;
        ScreenOverTable(graphics, review);
    }
}

} // namespace carrowby
