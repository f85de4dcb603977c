#include "game/table/HelpScreen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"
#include "game/settings/KeyMap.h"
#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/Waiting.h"
#include "lib/font/Font.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr int32_t ZoneHelpContinue = 118;
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyEnter = 13;
// Lines of the small font stand this far apart: its ascenders and
// descenders reach 20 pixels, and closer lines run into each other.
constexpr int32_t LineHeight = 18;
// Between a column's widest cell and the next column.
constexpr int32_t MinColumnGap = 6;
constexpr int32_t MaxColumnGap = 24;

// Each panel is as tall as its lines need under its title (Y2 takes the
// shadow band too): the brief across the page, the bid values beside the
// variations, and the keys in two columns across the page.
constexpr std::array<TableRect, 4> PanelRects = {{
    {20, 62, 620, 200},
    {20, 205, 374, 343},
    {20, 348, 620, 436},
    {380, 205, 620, 343},
}};
constexpr TableRect ContinueRect = {260, 438, 380, 470};

// One row of the bid values: the tricks, then the five contracts' values.
std::string BidValueRow(int32_t tricks)
{
    std::string row = std::to_string(tricks);
    for (int32_t suit = 0; suit <= NoSuit; ++suit)
        row += "\t" + std::to_string(ContractScore(suit, tricks, tricks));
    return row;
}

std::string LimitLine()
{
    if (NonBidderLimit > 490)
        return "Non bidders: may win at 500 (now)";
    return "Non bidders: stop at " + std::to_string(NonBidderLimit) + " (now)";
}

std::vector<std::string> CellsOf(const std::string& line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find('\t', start);
        cells.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return cells;
        start = end + 1;
    }
}

// Where each column starts: past the widest cell of the one before, as the
// font measures it, so that no word runs into its neighbour, with what room
// the panel leaves shared out between the columns.
std::vector<int32_t> ColumnStarts(TGRAPHICS& graphics, const std::vector<std::string>& lines, int32_t room)
{
    std::vector<int32_t> widths;
    for (const std::string& line : lines) {
        const std::vector<std::string> cells = CellsOf(line);
        if (cells.size() > widths.size())
            widths.resize(cells.size(), 0);
        for (size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], graphics.FontSmall->TextWidth(cells[c]));
    }
    std::vector<int32_t> starts(widths.size(), 0);
    if (starts.size() < 2)
        return starts;
    int32_t total = 0;
    for (int32_t w : widths)
        total += w;
    const int32_t gaps = static_cast<int32_t>(starts.size()) - 1;
    const int32_t gap = std::clamp((room - total) / gaps, MinColumnGap, MaxColumnGap);
    for (size_t c = 1; c < starts.size(); ++c)
        starts[c] = starts[c - 1] + widths[c - 1] + gap;
    return starts;
}

// The claim's key as the keys file has it now, and what it does.
std::string ClaimKeyCells()
{
    return TKEYMAP::KeyName(PlayerKeys().KeyOf(KeyAction::Claim)) + "\tclaim";
}

void DrawPanel(TGRAPHICS& graphics, const TableRect& r, const THELPPANEL& panel)
{
    graphics.TitledPanel(r, panel.Title);
    const std::vector<int32_t> starts = ColumnStarts(graphics, panel.Lines, r.X2 - r.X1 - 10);
    int32_t y = r.Y1 + 20;
    for (const std::string& line : panel.Lines) {
        const std::vector<std::string> cells = CellsOf(line);
        for (size_t c = 0; c < cells.size(); ++c)
            graphics.OutlinedText(r.X1 + 4 + starts[c], y, cells[c], Green);
        y += LineHeight;
    }
}

} // namespace

std::vector<THELPPANEL> HelpPanels()
{
    std::vector<THELPPANEL> panels = {
        {"The Game in Brief",
         {"You and your partner, opposite, play the two opponents; 10 cards each, 3 to",
          "the kitty. Bid the tricks your side will take, 6 to 10, in a suit or No Trumps,",
          "or Misere (no trick at all, partner out). The highest bid takes the kitty,",
          "discards 3 and leads. Follow suit if you can. The Joker is the top trump, then",
          "the Jack of trumps and the other Jack of its colour. Make the bid to score it",
          "(ten tricks: 250 at least) or lose it. Others take 10 a trick."}},
        {"Bid Values",
         {"\tSpades\tClubs\tDiamonds\tHearts\tNoTrumps", BidValueRow(6), BidValueRow(7), BidValueRow(8),
          BidValueRow(9), BidValueRow(10)}},
        {"Keys",
         {"Escape\tback to the menu\tO\toptions (main menu)\t" + ClaimKeyCells(),
          "F1, F2\tfull screen, window (bids)\t?\tthis help (menu, a hand)",
          "F11\tshow every hand\tEnter\tleave a screen\tV\treview"}},
        {"Winning and Variations",
         {"Win at 500, lose at -500", std::string("Mulligan: ") + (MulliganRule ? "on (now)" : "off (now)"),
          LimitLine(), std::string("Misere: ") + (MisereAllowed ? "on, worth 250 (now)" : "off (now)")}},
    };
    return panels;
}

void ScreenOverTable(TGRAPHICS& graphics, const std::function<void()>& screen)
{
    qz7::TIMAGE& shown = Screen();
    const std::unique_ptr<qz7::TIMAGE> table = shown.CopyRegion(0, 0, shown.Width - 1, shown.Height - 1);
    const int32_t turn = graphics.TurnSeat;
    screen();
    table->Draw(Screen(), 0, 0);
    graphics.TurnSeat = turn;
    do
        PresentAndPump();
    while (qz7::MouseLeftDown());
}

void HelpOverTable(TGRAPHICS& graphics)
{
    ScreenOverTable(graphics, [&graphics] { HelpScreen(graphics); });
}

void HelpScreen(TGRAPHICS& graphics)
{
    graphics.RestoreWholeTable();
    graphics.ShowMessage("Help");
    const std::vector<THELPPANEL> panels = HelpPanels();
    for (size_t i = 0; i < panels.size() && i < PanelRects.size(); ++i)
        DrawPanel(graphics, PanelRects[i], panels[i]);
    const TableRect& c = ContinueRect;
    graphics.StoneButton(c.X1, c.Y1, c.X2, c.Y2, "Continue", false, ZoneHelpContinue);
    qz7::FlushKeys();
    TFRESHPRESS press;
    for (bool leave = false; !leave;) {
        PresentAndPump();
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            leave = key == KeyEscape || key == KeyEnter;
        } else if (press.Take()) {
            leave = qz7::InZoneId(ZoneHelpContinue);
        }
    }
    qz7::FlushKeys();
    qz7::RemoveZones(ZoneHelpContinue);
}

} // namespace carrowby
