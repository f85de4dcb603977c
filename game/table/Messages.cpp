// Stone panels and buttons, outlined and linked text, the message strip and
// its fades, the bidding status and the score panel.

#include <algorithm>
#include <cmath>
#include <string>

#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "lib/font/Font.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Timer.h"
#include "lib/platform/Video.h"

namespace carrowby {

namespace {

// The default font's cell, which the centring of captions and labels assumes.
constexpr int32_t CharCell = 8;
constexpr int32_t LineHeight = 16;
constexpr float FadeSeconds = 0.3f;
// Alpha steps per second of a fade: 256 levels in 0.3 s.
constexpr double FadeRate = 256.0 / 0.3;

// Counts bytes at 8 pixels each and does not measure the glyphs: "Continue" gives 64.
int32_t TextWidth(const std::string& text)
{
    return CharCell * static_cast<int32_t>(text.size());
}

// A fade runs through its levels at the pace the player chose.
int32_t FadeAlpha(float seconds)
{
    // A larger pace factor slows the fade: after 0.1 s the level is 85 at factor 1 and 42 at
    // factor 2. The cap holds it at 255 if a frame comes late.
    return static_cast<int32_t>(std::min(255.0, std::trunc(seconds * FadeRate / PaceFactor())));
}

bool FadeOver(const qz7::TTIMER& timer)
{
    // The time limit stretches by the same factor as FadeAlpha, so the levels run out as the time
    // does. A left button already down ends the fade before its first frame.
    return timer.ElapsedSeconds() > FadeSeconds * PaceFactor() || qz7::MouseLeftDown();
}

void SetZone(int32_t zone, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Zero or a negative number means the drawing takes no clicks. Otherwise the old zone goes
    // first, so that drawing again replaces it and does not add a second one.
    if (zone <= 0)
        return;
    qz7::RemoveZones(zone);
    qz7::AddZone(zone, x1, y1, x2, y2);
}

// The text in black at the eight places around (x, y), the centre left out.
template <class DrawAt> void OutlineAround(int32_t x, int32_t y, DrawAt draw)
{
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                draw(x + dx, y + dy);
}

std::string BidStatusText(const Bid& bid)
{
    if (bid.Passed)
        return "passed";
    // Fewer than six tricks is no suit bid, so only Misere tells a bid from a seat still to speak.
    // From six up the tricks and the suit are named, whatever Misere says.
    if (bid.Tricks < 6)
        return bid.Misere ? "bid Misere" : "has not bid";
    return "bid " + std::to_string(bid.Tricks) + " " + ContractName(bid.Suit);
}

} // namespace

void TGRAPHICS::ShadowBelow(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The shadow is blended over what is there, so the bare table goes back first; without it each
    // redraw would darken the band further.
    RestoreTable(x1, y1, x2, y2);
    Screen().FillRectAlpha(x1, y1, x2, y2, *EdgeShadow, Black);
}

void TGRAPHICS::StoneButton(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& caption,
                            bool dimmed, int32_t zone)
{
    qz7::TIMAGE& screen = Screen();
    StoneTexture->DrawTiled(screen, x1, y1, x2, y2);
    screen.Rectangle(x1, y1, x2, y2, Black);
    screen.BevelRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1, White, Black);
    // Division truncates toward zero, so a caption wider than its button
    // overflows both sides by the same amount.
    const int32_t tx = x1 + (x2 - x1 - TextWidth(caption)) / 2;
    // For a button from (260, 423) to (380, 460), "Continue" starts at x 260 + (120 - 64) / 2 =
    // 288 and y 423 + (37 - 16) / 2 = 433.
    const int32_t ty = y1 + (y2 - y1 - LineHeight) / 2;
    OutlineAround(tx, ty, [&](int32_t x, int32_t y) { screen.TextOut(x, y, caption, Black); });
    screen.TextOut(tx, ty, caption, Gold);
    // Comes after the caption so that the lettering darkens too; the black border is left as it
    // is. Dimming does not touch the zone: a caller that wants no clicks passes zero.
    if (dimmed)
        screen.FillRectTranslucent(x1 + 1, y1 + 1, x2 - 1, y2 - 1, Black, 96);
    SetZone(zone, x1, y1, x2, y2);
}

void TGRAPHICS::StonePanel(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The last eight rows of the rectangle belong to the shadow. A panel from y 62 to 94 has its
    // stone and border down to 86 and its shadow from 87 to 94, so callers must leave that band
    // out when they place text.
    Screen().Rectangle(x1, y1, x2, y2 - 8, Black);
    StoneTexture->DrawTiled(Screen(), x1 + 1, y1 + 1, x2 - 1, y2 - 9);
    ShadowBelow(x1, y2 - 7, x2, y2);
}

void TGRAPHICS::TitledPanel(const TableRect& r, const std::string& title)
{
    StonePanel(r.X1, r.Y1, r.X2, r.Y2);
    OutlinedText(r.X1 + 3, r.Y1 + 3, title, Gold);
}

void TGRAPHICS::OutlinedText(int32_t x, int32_t y, const std::string& text, qz7::ColorValue colour)
{
    qz7::TIMAGE& screen = Screen();
    // The outline goes first, since its shifted copies would cover parts of the coloured letters.
    OutlineAround(x, y, [&](int32_t px, int32_t py) { FontSmall->DrawText(screen, px, py, text, Black); });
    FontSmall->DrawText(screen, x, y, text, colour);
}

void TGRAPHICS::LinkText(int32_t x, int32_t y, const std::string& text, qz7::ColorValue colour, int32_t zone)
{
    qz7::TIMAGE& screen = Screen();
    const int32_t x2 = x + TextWidth(text);
    // The coloured underline lies between two black lines, and the text is drawn last, over all
    // three. The line and the zone both take their width from TextWidth.
    screen.HLine(x, y + 15, x2, colour);
    screen.HLine(x, y + 14, x2, Black);
    screen.HLine(x, y + 16, x2, Black);
    OutlinedText(x, y, text, colour);
    SetZone(zone, x, y, x2, y + 15);
}

void TGRAPHICS::TextField(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& text,
                          qz7::ColorValue colour, int32_t zone)
{
    qz7::TIMAGE& screen = Screen();
    // Black and White are swapped against StoneButton, so the field looks sunken. The fill wipes
    // the previous text, which lets a screen redraw a field in place with new text.
    screen.BevelRectangle(x1, y1, x2, y2, Black, White);
    screen.FillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, FieldGrey);
    screen.TextOut(x1 + 2, y1 + 2, text, Black);
    screen.TextOut(x1 + 1, y1 + 1, text, colour);
    SetZone(zone, x1, y1, x2, y2);
}

void TGRAPHICS::ShowMessage(const std::string& text, bool animate)
{
    qz7::TIMAGE& screen = Screen();
    const TableRect& r = MessageStrip;
    // The copy has to hold the bare table with no earlier message in it, because the lettering is
    // drawn into the copy and the whole strip is then blended in.
    RestoreTable(r);
    std::unique_ptr<qz7::TIMAGE> strip = screen.CopyRegion(r.X1, r.Y1, r.X2, r.Y2);
    // Stone lettering with a black outline.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            FontLarge->DrawText(*strip, 2 + dx, 2 + dy, text, Black);
    FontLarge->DrawTextTextured(*strip, 2, 2, text, *StoneTexture, 0, 0);
    const int32_t w = strip->Width - 1;
    const int32_t h = strip->Height - 1;
    if (animate) {
        qz7::TTIMER timer;
        timer.ResetTimer();
        while (!FadeOver(timer)) {
            const int32_t alpha = FadeAlpha(timer.ElapsedSeconds());
            // Each frame starts from the table again; blending over the last frame would add up
            // and bring the text in too fast.
            RestoreTable(r);
            strip->DrawTranslucent(screen, 0, 0, w, h, r.X1, r.Y1, alpha);
            qz7::PresentVideo();
        }
    }
    // The loop can end at any level, by time or by a click, so the finished strip is drawn at full
    // strength. Without animate, presenting it is left to the caller.
    strip->Draw(screen, r.X1, r.Y1);
    if (animate)
        qz7::PresentVideo();
}

void TGRAPHICS::HideMessage()
{
    FadeOutRect(MessageStrip.X1, MessageStrip.Y1, MessageStrip.X2, MessageStrip.Y2);
}

void TGRAPHICS::FadeOutRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    qz7::TIMAGE& screen = Screen();
    std::unique_ptr<qz7::TIMAGE> picture = screen.CopyRegion(x1, y1, x2, y2);
    qz7::TTIMER timer;
    timer.ResetTimer();
    while (!FadeOver(timer)) {
        // Runs down from 245: a fade level of 85 leaves 160, and levels past 245 are held at 0.
        const int32_t alpha = std::max(0, 245 - FadeAlpha(timer.ElapsedSeconds()));
        // Presenting comes first, so the first frame shows the screen as it stood and each blended
        // frame is shown on the next turn. The restore after the loop removes what is left.
        qz7::PresentVideo();
        RestoreTable(x1, y1, x2, y2);
        picture->DrawTranslucent(screen, 0, 0, x2 - x1, y2 - y1, x1, y1, alpha);
    }
    RestoreTable(x1, y1, x2, y2);
    qz7::PresentVideo();
}

void TGRAPHICS::DrawBidStatus(const SeatBids& bids)
{
    qz7::TIMAGE& screen = Screen();
    screen.Rectangle(100, 65, 317, 126, Black);
    StoneTexture->DrawTiled(screen, 101, 66, 316, 125);
    ShadowBelow(100, 127, 317, 134);
    for (int32_t seat = 0; seat < 4; ++seat)
        screen.TextOut(103, 68 + 14 * seat, PlayerNames[seat] + " " + BidStatusText(bids[seat]), Black);
}

void TGRAPHICS::DrawScorePanel(const TableState& table, int32_t scoreUs, int32_t scoreThem)
{
    qz7::TIMAGE& screen = Screen();
    ShadowBelow(15, 471, 230, 478);
    StoneTexture->DrawTiled(screen, 16, 386, 229, 469);
    screen.Rectangle(15, 385, 230, 470, Black);
    screen.HLine(16, 404, 229, Black);
    screen.HLine(16, 437, 229, Black);

    // The same threshold as in BidStatusText: six tricks or more, or Misere, makes a contract.
    // Misere is tested first in the wording, so its trick count is never shown.
    if (table.ContractTricks > 5 || table.Misere) {
        // The mask keeps the index within the four names.
        const std::string& name = PlayerNames[table.Declarer & 3];
        const std::string line = table.Misere ? name + " bid Misere"
                                              : name + " bid " + std::to_string(table.ContractTricks) + " " +
                                                    ContractName(table.Trump);
        screen.TextOut(18, 388, line, SideOf(table.Declarer) == SideUs ? SideUsBlue : SideThemRed);
    } else {
        screen.TextOut(18, 388, "Bid not made", Black);
    }

    // The row's index also picks from TricksWon, so the order here must match that array's.
    const struct {
        int32_t Seat, Score, NameY, LineY;
        qz7::ColorValue Colour;
    } sides[2] = {{SeatPlayer, scoreUs, 407, 422, SideUsBlue}, {SeatLeft, scoreThem, 440, 455, SideThemRed}};
    for (int32_t side = 0; side < 2; ++side) {
        const auto& s = sides[side];
        const std::string names = PlayerNames[s.Seat] + " & " + PlayerNames[Partner(s.Seat)];
        // Centres the names in the panel's 215 pixels: 20 characters take 160, so they start at 15
        // + 27 = 42.
        screen.TextOut(15 + (215 - TextWidth(names)) / 2, s.NameY, names, s.Colour);
        screen.TextOut(18, s.LineY, std::to_string(table.TricksWon[side]) + " Tricks", Black);
        screen.TextOut(147, s.LineY, "Score " + std::to_string(s.Score), Black);
    }
}

} // namespace carrowby
