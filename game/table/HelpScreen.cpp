#include "game/table/HelpScreen.h"

#include <array>
#include <cstdint>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"
#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/Waiting.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr int32_t ZoneHelpContinue = 118;
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyEnter = 13;
constexpr int32_t LineHeight = 15;

constexpr std::array<TableRect, 4> PanelRects = {{
    {20, 62, 620, 217},
    {20, 224, 345, 332},
    {20, 339, 345, 417},
    {355, 224, 620, 417},
}};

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

// A line's cells, split at tabs, start at the panel's columns.
void DrawPanel(TGRAPHICS& graphics, const TableRect& r, const THELPPANEL& panel)
{
    graphics.TitledPanel(r, panel.Title);
    int32_t y = r.Y1 + 20;
    for (const std::string& line : panel.Lines) {
        size_t start = 0;
        for (size_t cell = 0; start <= line.size(); ++cell) {
            size_t end = line.find('\t', start);
            if (end == std::string::npos)
                end = line.size();
            const int32_t x = cell < panel.Columns.size() ? panel.Columns[cell] : 0;
            graphics.OutlinedText(r.X1 + 4 + x, y, line.substr(start, end - start), Green);
            start = end + 1;
        }
        y += LineHeight;
    }
}

} // namespace

std::vector<THELPPANEL> HelpPanels()
{
    std::vector<THELPPANEL> panels = {
        {"The Game in Brief",
         {"You and your partner, opposite, play the two opponents. Each seat gets",
          "10 cards and 3 go to the kitty. Bid the tricks your side will take, 6 to 10,",
          "in a suit or No Trumps, or Misere: to take no trick, your partner out.",
          "The highest bidder takes the kitty, discards 3 cards and leads.",
          "Follow the suit led when you can. The Joker is the highest trump, then",
          "the Jack of trumps and the other Jack of its colour, a trump too.",
          "Make the contract and score its value; fail and lose it. The other side",
          "scores 10 a trick. A side wins at 500 and loses at -500.", "Ten tricks score at least 250."},
         {}},
        {"Bid Values",
         {"\tSpades\tClubs\tDiamonds\tHearts\tNoTrumps", BidValueRow(6), BidValueRow(7), BidValueRow(8),
          BidValueRow(9), BidValueRow(10)},
         {0, 28, 80, 122, 200, 252}},
        {"Variations",
         {std::string("Mulligan: ") + (MulliganRule ? "on (now)" : "off (now)"), LimitLine(),
          std::string("Misere: ") + (MisereAllowed ? "on, worth 250 (now)" : "off (now)")},
         {}},
        {"Keys",
         {"Escape\tleave the hand for the menu", "F1, F2\tfull screen, window (bids)", "F11\tshow every hand",
          "O\toptions (main menu)", "?\tthis help (main menu)", "Enter\tleave a screen"},
         {0, 62}},
    };
    return panels;
}

void HelpScreen(TGRAPHICS& graphics)
{
    graphics.RestoreWholeTable();
    graphics.ShowMessage("Help");
    const std::vector<THELPPANEL> panels = HelpPanels();
    for (size_t i = 0; i < panels.size() && i < PanelRects.size(); ++i)
        DrawPanel(graphics, PanelRects[i], panels[i]);
    graphics.StoneButton(260, 430, 380, 465, "Continue", false, ZoneHelpContinue);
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
