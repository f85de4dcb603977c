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
#include "game/table/KeyFocus.h"
#include "game/table/TableLayout.h"
#include "game/table/Waiting.h"
#include "lib/font/Font.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr int32_t ZoneHelpContinue = 118;
constexpr int32_t ZoneHelpPage = 116;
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
// The button that turns to the keys page and back.
constexpr TableRect PageRect = {500, 438, 620, 470};
// The keys page: its panels one under another from the top, each as tall
// as its lines need (as the help page's: the title, the lines, the shadow).
constexpr int32_t KeyPanelsTop = 62;
constexpr int32_t KeyPanelGap = 5;
int32_t PanelHeight(size_t lines)
{
    return 20 + static_cast<int32_t>(lines) * LineHeight + 14;
}
// The actions of the keys file go three to a line, down the columns.
constexpr int32_t KeyColumns = 3;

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

// Where each column starts (the first at 0, also for a panel of single
// cells): past the widest cell of the one before, as the font measures it, so that no word runs into its
// neighbour, with what room the panel leaves shared out between the columns.
std::vector<int32_t> ColumnStarts(TGRAPHICS& graphics, const std::vector<std::string>& lines, int32_t room)
{
    std::vector<int32_t> widths(1, 0);
    for (const std::string& line : lines) {
        const std::vector<std::string> cells = CellsOf(line);
        // A line of one cell runs across the panel under the columns
        // without widening the first of them.
        if (cells.size() < 2)
            continue;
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
          "F1, F2\tfull screen, window (bids)\t?\tthis help (menu, a hand)\tK\tevery key",
          "F11\tshow every hand\tEnter\tleave a screen\tV\treview"}},
        {"Winning and Variations",
         {"Win at 500, lose at -500", std::string("Mulligan: ") + (MulliganRule ? "on (now)" : "off (now)"),
          LimitLine(), std::string("Misere: ") + (MisereAllowed ? "on, worth 250 (now)" : "off (now)")}},
    };
    return panels;
}

std::vector<THELPPANEL> KeyPanels()
{
    // The actions in order down the first column, then the next.
    THELPPANEL file{"Keys in keys.txt", {}};
    const int32_t rows = (KeyActionCount + KeyColumns - 1) / KeyColumns;
    const auto cell = [](int32_t i) {
        const auto action = static_cast<KeyAction>(i);
        return TKEYMAP::KeyName(PlayerKeys().KeyOf(action)) + "\t" + TKEYMAP::ActionName(action);
    };
    for (int32_t row = 0; row < rows; ++row) {
        std::string line = cell(row);
        for (int32_t column = 1; column < KeyColumns && row + column * rows < KeyActionCount; ++column)
            line += "\t" + cell(row + column * rows);
        file.Lines.push_back(line);
    }
    THELPPANEL fixed{"Other Keys",
                     {"Escape\tleave a hand or a screen\tTab, arrows\tmove the focus",
                      "F1, F2\tfull screen, window (bids)\tEnter, Space\tpress the focus",
                      "F11\tshow every hand\tO\toptions (main menu)",
                      "?\tthis help (menu, a hand)\tK\tthese two pages (help)",
                      "A card by name: rank (4-9, 0, J, Q, K, A), then suit (S, C, D, H); J J the joker"}};
    return {file, fixed};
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

namespace {

void DrawPage(TGRAPHICS& graphics, bool keys)
{
    graphics.RestoreWholeTable();
    graphics.ShowMessage(keys ? "Keys" : "Help");
    const std::vector<THELPPANEL> panels = keys ? KeyPanels() : HelpPanels();
    int32_t top = KeyPanelsTop;
    for (size_t i = 0; i < panels.size(); ++i) {
        if (keys) {
            const int32_t bottom = top + PanelHeight(panels[i].Lines.size());
            DrawPanel(graphics, {20, top, 620, bottom}, panels[i]);
            top = bottom + KeyPanelGap;
        } else {
            DrawPanel(graphics, PanelRects.at(i), panels[i]);
        }
    }
    const TableRect& c = ContinueRect;
    graphics.StoneButton(c.X1, c.Y1, c.X2, c.Y2, "Continue", false, ZoneHelpContinue);
    const TableRect& p = PageRect;
    graphics.StoneButton(p.X1, p.Y1, p.X2, p.Y2, keys ? "Help" : "Keys", false, ZoneHelpPage);
}

} // namespace

// Tab and the arrows move a focus between the two buttons, and Enter or
// Space press the one it shows; without it Enter leaves, as Escape does.
void HelpScreen(TGRAPHICS& graphics)
{
    const qz7::TZONESCOPE zones(ZoneSetHelp);
    bool keys = false;
    DrawPage(graphics, keys);
    TKEYFOCUS focus(graphics);
    focus.Add(ZoneHelpContinue, ContinueRect, "Continue");
    focus.Add(ZoneHelpPage, PageRect, "Keys");
    qz7::FlushKeys();
    TFRESHPRESS press;
    for (bool leave = false; !leave;) {
        PresentAndPump();
        int32_t chosen = NoControl;
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            if (focus.Move(key))
                continue;
            chosen = focus.Pressed(key);
            if (chosen == NoControl && (key == KeyEscape || key == KeyEnter))
                chosen = ZoneHelpContinue;
            if (key == 'k' || key == 'K')
                chosen = ZoneHelpPage;
        } else if (press.Take()) {
            focus.Hide();
            chosen = qz7::InZoneId(ZoneHelpContinue) ? ZoneHelpContinue
                     : qz7::InZoneId(ZoneHelpPage)   ? ZoneHelpPage
                                                     : NoControl;
        }
        leave = chosen == ZoneHelpContinue;
        if (chosen == ZoneHelpPage) {
            keys = !keys;
            DrawPage(graphics, keys);
            focus.Add(ZoneHelpPage, PageRect, keys ? "Help" : "Keys");
            focus.Redrawn();
            focus.Draw();
        }
    }
    qz7::FlushKeys();
    qz7::RemoveZones(ZoneHelpContinue);
    qz7::RemoveZones(ZoneHelpPage);
}

} // namespace carrowby
