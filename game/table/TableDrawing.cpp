// The card table: cloth, title strip, cards, hands, the trick, the name
// labels and the card animations.

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "game/settings/Settings.h"
#include "game/table/GameSounds.h"
#include "game/table/Graphics.h"
#include "game/table/Waiting.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Timer.h"
#include "lib/platform/Video.h"

namespace carrowby {

namespace {

// A slide moves each coordinate at most this far a frame.
constexpr int32_t SlideStep = 35;
constexpr float ShuffleSeconds = 0.5f;
// The name of the seat to act, bright against the cloth and the white names.
constexpr qz7::ColorValue TurnYellow = qz7::MakeRGB(255, 255, 0);
constexpr int32_t PackCircleX = 280;
constexpr int32_t PackCircleY = 200;
constexpr double PackCircleRadius = 40.0;

// Where back j of the circling pack is drawn in frame n. The angle is in
// radians; the rounding is to the nearest pixel, ties to even.
TablePoint PackPosition(int32_t n, int32_t j)
{
    // Neighbouring backs sit one radian apart and each frame turns the pack a quarter radian.
    // Frame 4, back 0 has angle 1 and lands at (314, 222). Dividing by 4.0 keeps the fraction that
    // an integer division would drop.
    const double angle = n / 4.0 + j;
    return {PackCircleX + static_cast<int32_t>(std::nearbyint(PackCircleRadius * std::sin(angle))),
            PackCircleY + static_cast<int32_t>(std::nearbyint(PackCircleRadius * std::cos(angle)))};
}

// A quicker pace takes longer strides, a slower one shorter, so that a
// slide lasts about its usual number of frames times the pace.
int32_t StepToward(int32_t from, int32_t to)
{
    const int32_t step = std::max(1, static_cast<int32_t>(std::lround(SlideStep / PaceFactor())));
    if (to < from)
        return std::max(from - step, to);
    if (to > from)
        return std::min(from + step, to);
    return from;
}

} // namespace

void TGRAPHICS::RestoreTable(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The tile origin is the screen's corner, so pieces restored one by one
    // join without a seam.
    TableCloth->DrawTiled(Screen(), x1, y1, x2, y2);
}

void TGRAPHICS::RestoreWholeTable()
{
    // The cloth goes down first, because the title strip lays its edge shadow over cloth rows 19
    // to 26.
    RestoreTable(0, 19, 639, 479);
    DrawTitleStrip();
}

void TGRAPHICS::DrawTitleStrip()
{
    qz7::TIMAGE& screen = Screen();
    StoneTexture->DrawTiled(screen, 0, 0, 639, 17);
    screen.HLine(0, 18, 639, Black);
    screen.TextOut(2, 2, "Carrowby by Tessarin Software", Black);
    screen.FillRectAlpha(0, 19, 639, 26, *EdgeShadow, Black);
}

qz7::TIMAGE& TGRAPHICS::BackFor(int32_t seat)
{
    // The range test comes before the index. Seat 0, or a seat without a back of its own, gets the
    // common back.
    if (seat >= 1 && seat <= 3 && UniqueBacks && SeatBacks[seat])
        return *SeatBacks[seat];
    return *CardBack;
}

void TGRAPHICS::DrawCard(int32_t seat, int32_t x, int32_t y, int32_t card, int32_t flags)
{
    qz7::TIMAGE& screen = Screen();
    // A value that is neither DrawBack nor a card draws no picture, yet its shadow and dimming are
    // still applied.
    if (card == DrawBack)
        DrawBackInFrame(x, y, BackFor(seat));
    else if (IsCard(card))
        CardFaces[card]->Draw(screen, x, y);
    if ((flags & CardShadowFlag) && Shadows)
        screen.FillRectAlpha(x, y, x + CardShadow->Width - 1, y + CardShadow->Height - 1, *CardShadow, Black);
    if (flags & CardDimFlag)
        screen.FillRectTranslucent(x, y, x + CardWidth - 1, y + CardHeight - 1, Black, 127);
}

void TGRAPHICS::DrawBackInFrame(int32_t x, int32_t y, qz7::TIMAGE& back)
{
    qz7::TIMAGE& screen = Screen();
    // A 69 x 94 back leaves a one-pixel border inside the 71 x 96 card, which takes the thin
    // frame.
    if (back.Width == 69 && back.Height == 94) {
        back.Draw(screen, x + 1, y + 1);
        CardFrameThin->Draw(screen, x, y);
        return;
    }
    // The wider frame surrounds a 64 x 90 area, x + 4 to x + 67 and y + 4 to y + 93. A back of
    // another size is stretched to fill it.
    if (back.Width == 64 && back.Height == 90)
        back.Draw(screen, x + 4, y + 4);
    else
        back.DrawStretched(screen, x + 4, y + 4, x + 67, y + 93);
    CardFrame->Draw(screen, x, y);
}

void TGRAPHICS::DrawHand(int32_t seat, const Hand& hand)
{
    // The whole zone is wiped first, so cards that have left the hand disappear. Thirteen cards
    // just fit the player's zone: the last starts at x = 480 and ends at 550.
    const HandZone& zone = HandZones[seat & 3];
    RestoreTable(zone.X, zone.Y, zone.X2, zone.Y2);
    const bool faceUp = seat == SeatPlayer || ShowAllHands;
    const int32_t count = std::clamp(hand.Count, 0, HandSlots);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t card = hand.Cards[i];
        // A skipped entry leaves a gap, and later cards keep the places of their slots.
        if (!IsCard(card))
            continue;
        const TablePoint p = HandSlot(seat, i);
        DrawCard(seat, p.X, p.Y, faceUp ? card : DrawBack, 0);
    }
}

void TGRAPHICS::DrawHandLegal(const Hand& hand, const TableState& table)
{
    const HandZone& zone = HandZones[SeatPlayer];
    RestoreTable(zone.X, zone.Y, zone.X2, zone.Y2);
    const int32_t count = std::clamp(hand.Count, 0, HandSlots);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t card = hand.Cards[i];
        if (!IsCard(card))
            continue;
        const TablePoint p = HandSlot(SeatPlayer, i);
        // The dimming shows the rules' answer for the table as it stands, so the table passed in
        // must be current.
        DrawCard(SeatPlayer, p.X, p.Y, card, IsLegalPlay(SeatPlayer, card, table) ? 0 : CardDimFlag);
    }
}

void TGRAPHICS::DrawTrick(const TableState& table)
{
    RestoreTable(PlayZone);
    const int32_t winner = TrickWinner(table);
    for (int32_t i = 0; i < 4; ++i) {
        // Cards are drawn in playing order, so later ones overlap earlier ones. With leader 2 the
        // order is 2, 3, 0, 1.
        const int32_t seat = (table.Trick.Leader + i) & 3;
        if (!HasPlayedToTrick(seat, table))
            continue;
        const TablePoint p = TrickSpots[seat];
        DrawCard(seat, p.X, p.Y, table.Trick.Cards[seat],
                 seat == winner ? CardShadowFlag : CardShadowFlag | CardDimFlag);
    }
}

void TGRAPHICS::DrawSeatNames()
{
    qz7::TIMAGE& screen = Screen();
    for (int32_t seat = 0; seat < 4; ++seat) {
        const TablePoint p = NameSpots[seat];
        RestoreTable(p.X + 1, p.Y + 1, p.X + 71, p.Y + 15);
        screen.TextOut(p.X + 1, p.Y + 1, PlayerNames[seat], Black);
        screen.TextOut(p.X, p.Y, PlayerNames[seat], seat == TurnSeat ? TurnYellow : White);
    }
}

void TGRAPHICS::MarkTurn(int32_t seat)
{
    if (seat == TurnSeat)
        return;
    TurnSeat = seat;
    DrawSeatNames();
}

void TGRAPHICS::SlideCard(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t card, int32_t flags)
{
    qz7::TIMAGE& screen = Screen();
    // The saved rectangle takes in the card and the 8 pixels of its shadow.
    const int32_t w = CardFrame->Width + 8;
    const int32_t h = CardFrame->Height + 8;
    // Each coordinate moves on its own: from (240, 380) to (260, 220), x arrives in the first
    // frame and y in the fifth. Equal start and target show no frame.
    while (x != tx || y != ty) {
        x = StepToward(x, tx);
        y = StepToward(y, ty);
        std::unique_ptr<qz7::TIMAGE> under = screen.CopyRegion(x, y, x + w, y + h);
        DrawCard(SeatPlayer, x, y, card, flags);
        qz7::PresentVideo();
        // Putting the saved pixels back after the frame is shown prevents a trail. It also removes
        // the card at its target, so the caller must draw it there.
        under->Draw(screen, x, y);
    }
}

// A fresh press ends the shuffle and asks the deal that follows to show the
// dealt hands at once; a button held from before the shuffle does not.
void TGRAPHICS::ShuffleAnimation()
{
    qz7::TTIMER timer;
    timer.ResetTimer();
    TFRESHPRESS press;
    int32_t n = 0;
    do {
        ++n;
        RestoreTable(PlayZone);
        for (int32_t j = 0; j <= 9; ++j) {
            const TablePoint p = PackPosition(n, j);
            DrawCard(SeatPlayer, p.X, p.Y, DrawBack, 0);
        }
        qz7::PresentVideo();
        if (press.Take()) {
            DealToBeSkipped = true;
            break;
        }
    } while (timer.ElapsedSeconds() <= ShuffleSeconds * PaceFactor());
}

void TGRAPHICS::ShowDealtHands(std::array<Hand, 4>& hands)
{
    for (int32_t seat = 0; seat < 4; ++seat) {
        hands[seat].Count = HandSize;
        DrawHand(seat, hands[seat]);
    }
    RestoreTable(PlayZone);
    qz7::PresentVideo();
}

void TGRAPHICS::DealAnimation(std::array<Hand, 4>& hands)
{
    for (Hand& hand : hands)
        hand.Count = 0;
    if (std::exchange(DealToBeSkipped, false)) {
        ShowDealtHands(hands);
        return;
    }
    TFRESHPRESS press;
    bool skip = false;
    int32_t n = 0;
    for (int32_t k = 0; k < 4 * HandSize; ++k) {
        // A click during the deal shows the dealt hands at once.
        if (press.Take()) {
            ShowDealtHands(hands);
            return;
        }
        // A button held when the deal starts skips every slide, so the
        // button is looked at before each card leaves the pack.
        if (qz7::MouseButtons() != 0)
            skip = true;
        ++n;
        RestoreTable(PlayZone);
        // The last card leaves an empty pack behind: no back is drawn, and
        // it starts where the pack's last back lies in this frame.
        const int32_t m = std::min(9, 38 - k);
        TablePoint start = PackPosition(n, 0);
        for (int32_t j = 0; j <= m; ++j) {
            start = PackPosition(n, j);
            DrawCard(SeatPlayer, start.X, start.Y, DrawBack, 0);
        }
        const int32_t seat = k % 4;
        const int32_t slot = k / 4;
        const TablePoint to = HandSlot(seat, slot);
        if (!skip)
            SlideCard(start.X, start.Y, to.X, to.Y, DrawBack, 0);
        hands[seat].Count = slot + 1;
        DrawHand(seat, hands[seat]);
        if (skip)
            qz7::PresentVideo();
    }
    RestoreTable(PlayZone);
}

void TGRAPHICS::ShowCardToTrick(const TableState& table, int32_t seat, int32_t slot, int32_t card)
{
    const Hand& hand = table.Hands[seat & 3];
    // The hand is redrawn before the slide because SlideCard saves and puts back whatever lies
    // under the moving card.
    DrawHand(seat, hand);
    const TablePoint from = HandSlot(seat, slot);
    const TablePoint to = TrickSpots[seat & 3];
    SlideCard(from.X, from.Y, to.X, to.Y, card, 0);
    DrawTrick(table);
    DrawHand(seat, hand);
}

} // namespace carrowby
