// The 43 card faces, 71 x 96: white cards with a thin outline and rounded,
// transparent corners; the rank and a small suit sign in the top-left corner
// and, turned, in the bottom-right; pips in the usual layouts; one large pip
// on the aces; a framed, double-ended figure with its letter on the court
// cards; a jester on the joker. The four-colour deck draws the same with an
// ink of its own for each suit; the large-index deck puts a big rank and
// suit sign in the corners and stands its pips closer together.

#include <cmath>
#include <string>

#include "tools/resources/Raster.h"
#include "tools/resources/StrokeFont.h"
#include "tools/resources/Suits.h"
#include "tools/resources/Tree.h"

namespace carrowby::resources {
namespace {

using qz7::ColorValue;
using qz7::MakeRGB;

constexpr int32_t CardW = 71;
constexpr int32_t CardH = 96;
constexpr double MidX = CardW / 2.0;
constexpr double MidY = CardH / 2.0;
constexpr double Corner = 5.0;

const ColorValue White = MakeRGB(255, 255, 255);
const ColorValue Edge = MakeRGB(72, 72, 80);
const ColorValue RedInk = MakeRGB(206, 22, 38);
const ColorValue BlackInk = MakeRGB(24, 24, 30);
const ColorValue Gold = MakeRGB(226, 178, 48);
const ColorValue DarkGold = MakeRGB(150, 104, 20);
const ColorValue Skin = MakeRGB(250, 214, 176);
const ColorValue Cream = MakeRGB(253, 247, 228);
const ColorValue Line = MakeRGB(40, 40, 60);

// The four-colour deck's inks. Red and green are set apart in lightness and
// the green leans to blue, so that the pair a red-green colour blindness
// confuses stays apart under both of its kinds (the card-face tests measure
// it).
const ColorValue FourRed = MakeRGB(190, 0, 20);
const ColorValue FourBlue = MakeRGB(20, 80, 220);
const ColorValue FourGreen = MakeRGB(30, 130, 110);

// Suit and rank of a card code: ranks 4..14 (11 jack, 12 queen, 13 king,
// 14 ace), and the deck it is drawn for.
struct TCARD {
    TSUIT Suit;
    int32_t Rank;
    TDECK Deck = TDECK::Classic;
};

TCARD CardOf(int32_t code, TDECK deck)
{
    if (code < 10)
        return {TSUIT::Spades, 5 + code, deck};
    if (code < 20)
        return {TSUIT::Clubs, 5 + code - 10, deck};
    if (code < 31)
        return {TSUIT::Diamonds, 4 + code - 20, deck};
    return {TSUIT::Hearts, 4 + code - 31, deck};
}

std::string RankText(int32_t rank)
{
    switch (rank) {
    case 11:
        return "J";
    case 12:
        return "Q";
    case 13:
        return "K";
    case 14:
        return "A";
    default:
        return std::to_string(rank);
    }
}

ColorValue Ink(TSUIT suit, TDECK deck)
{
    if (deck == TDECK::FourColour)
        switch (suit) {
        case TSUIT::Spades:
            return BlackInk;
        case TSUIT::Hearts:
            return FourRed;
        case TSUIT::Diamonds:
            return FourBlue;
        case TSUIT::Clubs:
            return FourGreen;
        }
    return IsRed(suit) ? RedInk : BlackInk;
}

ColorValue Ink(const TCARD& card)
{
    return Ink(card.Suit, card.Deck);
}

// Fills a shape and its turned copy about the card's centre.
void FillBoth(TPAINTER& p, const TSHAPE& s, ColorValue c)
{
    p.Fill(s, c);
    p.Fill(TurnAbout(s, MidX, MidY), c);
}

// The blank card: outline colour everywhere, the white face inside it, and
// every pixel less than half inside the rounded outline transparent.
TPICTURE BlankCard()
{
    TPICTURE card = NewPicture(CardW, CardH, Edge);
    TPAINTER p(*card.Image);
    p.Fill(RoundBox(1, 1, CardW - 1, CardH - 1, Corner - 1), White);
    const TCOVERAGE outer = Cover(RoundBox(0, 0, CardW, CardH, Corner), CardW, CardH);
    card.Transparent.assign(size_t(CardW * CardH), 0);
    for (int32_t y = 0; y < CardH; y++)
        for (int32_t x = 0; x < CardW; x++)
            card.Transparent[size_t(y * CardW + x)] = outer.Get(x, y) < 0.5f ? 1 : 0;
    return card;
}

// The large index: a rank and a suit sign filling the 20 pixels of a card's
// left edge that the next card of a hand leaves in sight, on white, and the
// same turned in the lower right corner. A two-digit rank is set narrower.
void DrawLargeIndex(TPAINTER& p, const TCARD& card)
{
    FillBoth(p, Box(1, 1, 20, 40), White);
    const std::string text = RankText(card.Rank);
    const double height = text.size() > 1 ? 13.0 : 15.0;
    const double spacing = 0.06;
    const double w = TextWidth(text, height, spacing);
    const double x = std::max(2.0, 10.5 - w / 2);
    FillBoth(p, TextShape(text, x, 3.0, height, 1.3, spacing), Ink(card));
    FillBoth(p, Pip(card.Suit, 10.5, 29.5, 14.0), Ink(card));
}

void DrawIndex(TPAINTER& p, const TCARD& card)
{
    if (card.Deck == TDECK::LargeIndex) {
        DrawLargeIndex(p, card);
        return;
    }
    const std::string text = RankText(card.Rank);
    const double height = 9.5;
    const double spacing = 0.1;
    const double w = TextWidth(text, height, spacing);
    const double x = std::max(2.2, 7.0 - w / 2);
    FillBoth(p, TextShape(text, x, 4.0, height, 0.9, spacing), Ink(card));
    FillBoth(p, Pip(card.Suit, 7.0, 20.5, 8.0), Ink(card));
}

// Pip centres of the number cards: three columns, rows from 17 to 79.
void DrawPips(TPAINTER& p, const TCARD& card)
{
    // The large index takes the corners, so its pips stand closer together
    // and smaller, clear of both.
    const bool large = card.Deck == TDECK::LargeIndex;
    const double l = large ? 27 : 22, m = MidX, r = large ? 44 : 49;
    const double size = large ? 12.0 : 14.0;
    const double top = 17, bottom = 79, third = (bottom - top) / 3;
    std::vector<TPOINT> at;
    const auto sides = [&](double y) {
        at.push_back({l, y});
        at.push_back({r, y});
    };
    switch (card.Rank) {
    case 4:
        sides(top), sides(bottom);
        break;
    case 5:
        sides(top), sides(bottom), at.push_back({m, MidY});
        break;
    case 6:
        sides(top), sides(MidY), sides(bottom);
        break;
    case 7:
        sides(top), sides(MidY), sides(bottom), at.push_back({m, (top + MidY) / 2});
        break;
    case 8:
        sides(top), sides(MidY), sides(bottom), at.push_back({m, (top + MidY) / 2}),
            at.push_back({m, (MidY + bottom) / 2});
        break;
    case 9:
        sides(top), sides(top + third), sides(bottom - third), sides(bottom), at.push_back({m, MidY});
        break;
    default:
        sides(top), sides(top + third), sides(bottom - third), sides(bottom),
            at.push_back({m, top + third / 2}), at.push_back({m, bottom - third / 2});
        break;
    }
    for (const TPOINT& c : at)
        p.Fill(Pip(card.Suit, c.X, c.Y, size, c.Y > MidY + 0.5), Ink(card));
}

void DrawAce(TPAINTER& p, const TCARD& card)
{
    if (card.Suit == TSUIT::Spades) {
        // The ace of spades carries the maker's flourish: a gold ring behind a larger spade.
        p.Fill(Minus(Circle(MidX, MidY, 22), Circle(MidX, MidY, 20.6)), Gold);
        p.Fill(Minus(Circle(MidX, MidY, 19.6), Circle(MidX, MidY, 19.0)), DarkGold);
        p.Fill(Pip(card.Suit, MidX, MidY, 30.0), BlackInk);
        return;
    }
    p.Fill(Pip(card.Suit, MidX, MidY, 30.0), Ink(card));
}

// Colours of a suit's court figures: robe, lining and the jewel.
struct TCOURTCOLOURS {
    ColorValue Robe, Lining, Jewel;
};

TCOURTCOLOURS CourtColours(TSUIT suit)
{
    switch (suit) {
    case TSUIT::Spades:
        return {MakeRGB(36, 56, 150), MakeRGB(20, 20, 30), MakeRGB(200, 30, 40)};
    case TSUIT::Clubs:
        return {MakeRGB(28, 112, 62), MakeRGB(20, 20, 30), MakeRGB(40, 80, 190)};
    case TSUIT::Diamonds:
        return {MakeRGB(222, 104, 24), MakeRGB(120, 20, 30), MakeRGB(40, 80, 190)};
    case TSUIT::Hearts:
        break;
    }
    return {MakeRGB(196, 24, 46), MakeRGB(40, 50, 140), MakeRGB(40, 150, 80)};
}

// The parts of a court figure, in the upper half of the frame; DrawCourt
// draws each part upright and turned, clipped to its own half.
class TCOURTHALF {
public:
    TCOURTHALF(TPAINTER& p, const TSHAPE& half) : P(p), Half(half) {}
    void operator()(const TSHAPE& s, ColorValue colour) { FillBoth(P, Intersect(s, Half), colour); }

private:
    TPAINTER& P;
    const TSHAPE& Half;
};

const ColorValue Silver = MakeRGB(196, 202, 212);
const ColorValue Wood = MakeRGB(128, 80, 36);

void DrawRobe(TCOURTHALF& fill, const TCARD& card, const TCOURTCOLOURS& c)
{
    fill(Polygon({{16, 49}, {17.5, 40}, {23, 35}, {30, 33.2}, {41, 33.2}, {48, 35}, {53.5, 40}, {55, 49}}),
         c.Robe);
    fill(Stroke({{17.6, 41}, {23, 36}, {29, 34.4}}, 0.8), Gold);
    fill(Stroke({{42, 34.4}, {48, 36}, {53.4, 41}}, 0.8), Gold);
    fill(Box(31, 35, 40, 49), c.Lining);
    fill(Box(30.2, 35, 31, 49), Gold);
    fill(Box(40, 35, 40.8, 49), Gold);
    fill(Pip(card.Suit, 35.5, 42.5, 5.5), Gold);
    // Diagonal trim across the sleeves.
    for (double x : {20.0, 24.5})
        fill(Capsule({x, 49}, {x + 4.5, 38}, 0.5), Gold);
    for (double x : {51.0, 46.5})
        fill(Capsule({x, 49}, {x - 4.5, 38}, 0.5), Gold);
}

void DrawHead(TCOURTHALF& fill, const TCARD& card)
{
    const double cx = MidX;
    const ColorValue hair = card.Rank == 12 ? MakeRGB(232, 186, 56) : MakeRGB(118, 70, 32);
    if (card.Rank == 12) {
        // Long hair that frames the face and falls to the shoulders.
        fill(Ellipse(cx, 24.5, 8.2, 8.6), hair);
        fill(Ellipse(cx - 6.6, 31, 2.4, 4.8), hair);
        fill(Ellipse(cx + 6.6, 31, 2.4, 4.8), hair);
    } else if (card.Rank == 11) {
        fill(Ellipse(cx, 23, 7.2, 5.8), hair);
        fill(Ellipse(cx - 6.2, 27.5, 1.9, 4.2), hair);
        fill(Ellipse(cx + 6.2, 27.5, 1.9, 4.2), hair);
    }
    fill(Ellipse(cx, 25.5, 6.4, 7.2), Line);
    fill(Ellipse(cx, 25.5, 5.6, 6.4), Skin);
    fill(Circle(cx - 2.2, 24.6, 0.8), Line);
    fill(Circle(cx + 2.2, 24.6, 0.8), Line);
    fill(Capsule({cx, 25.4}, {cx + 0.4, 27.2}, 0.45), MakeRGB(214, 160, 120));
    if (card.Rank == 13) {
        // The king's beard and moustache.
        fill(Polygon({{cx - 5.7, 26.5}, {cx + 5.7, 26.5}, {cx + 4.5, 32.5}, {cx, 36.5}, {cx - 4.5, 32.5}}),
             hair);
        fill(Capsule({cx - 2.6, 28.2}, {cx + 2.6, 28.2}, 0.7), MakeRGB(90, 52, 24));
        fill(Ellipse(cx - 5.6, 23.5, 1.3, 3.2), hair);
        fill(Ellipse(cx + 5.6, 23.5, 1.3, 3.2), hair);
    }
    fill(Capsule({cx - 1.2, 29.6}, {cx + 1.2, 29.6}, 0.55), RedInk);
    if (card.Rank == 12) {
        fill(Circle(cx - 5.8, 28.5, 0.8), Gold);
        fill(Circle(cx + 5.8, 28.5, 0.8), Gold);
        fill(Ellipse(cx, 33.6, 6.5, 1.5), White);
    } else {
        fill(Ellipse(cx, 34.2, 7.5, 2.2), Gold);
    }
}

void DrawHeadwear(TCOURTHALF& fill, const TCARD& card, const TCOURTCOLOURS& c)
{
    const double cx = MidX;
    if (card.Rank == 13) {
        fill(Polygon({{cx - 7, 19.5},
                      {cx - 8, 10.5},
                      {cx - 4, 14.5},
                      {cx, 9},
                      {cx + 4, 14.5},
                      {cx + 8, 10.5},
                      {cx + 7, 19.5}}),
             Gold);
        fill(Box(cx - 7, 17.4, cx + 7, 19.8), DarkGold);
        for (double dx : {-8.0, 8.0})
            fill(Circle(cx + dx, 10.5, 0.9), Gold);
        fill(Circle(cx, 9.6, 1.0), Gold);
        fill(Circle(cx, 15.2, 1.3), c.Jewel);
        fill(Circle(cx - 4, 18.6, 0.7), White);
        fill(Circle(cx + 4, 18.6, 0.7), White);
    } else if (card.Rank == 12) {
        fill(Polygon({{cx - 6, 18.8},
                      {cx - 6, 14},
                      {cx - 3, 16.2},
                      {cx, 12.6},
                      {cx + 3, 16.2},
                      {cx + 6, 14},
                      {cx + 6, 18.8}}),
             Gold);
        for (double dx : {-6.0, 0.0, 6.0})
            fill(Circle(cx + dx, dx == 0 ? 12.6 : 14, 1.0), White);
        fill(Circle(cx, 16.8, 1.0), c.Jewel);
    } else {
        // The jack's cap with its feather.
        fill(Ellipse(cx, 18.2, 8.6, 3.4), c.Robe);
        fill(Box(cx - 7.2, 18.6, cx + 7.2, 20.6), Gold);
        fill(Stroke(ArcPoints(cx + 12, 19, 7.5, 9, 195, 262, 12), 1.2), c.Jewel);
    }
}

void DrawHeld(TCOURTHALF& fill, const TCARD& card, const TCOURTCOLOURS& c)
{
    if (card.Rank == 13) {
        // A sword held upright at the right.
        fill(Polygon({{46.6, 38}, {46.6, 12.8}, {48.3, 9.4}, {50, 12.8}, {50, 38}}), Line);
        fill(Polygon({{47.3, 38}, {47.3, 13}, {48.3, 10.5}, {49.3, 13}, {49.3, 38}}), Silver);
        fill(Capsule({45, 38}, {51.6, 38}, 0.9), Gold);
        fill(Capsule({48.3, 38.5}, {48.3, 42}, 0.8), Wood);
        fill(Circle(48.3, 42.8, 1.2), Gold);
    } else if (card.Rank == 12) {
        // A flower at the left.
        fill(Capsule({22, 26}, {22.6, 40}, 0.55), MakeRGB(40, 120, 50));
        fill(Ellipse(24.2, 31, 1.8, 0.9), MakeRGB(40, 120, 50));
        for (int32_t k = 0; k < 5; k++) {
            const double a = k * 72.0 * 3.14159265358979 / 180.0;
            fill(Circle(22 + 2.1 * std::sin(a), 24 - 2.1 * std::cos(a), 1.5), c.Jewel);
        }
        fill(Circle(22, 24, 1.1), Gold);
    } else {
        // A halberd at the right.
        fill(Capsule({49, 13}, {49, 44}, 0.75), Wood);
        fill(Polygon({{48.5, 13.3}, {53.9, 15.5}, {53.9, 21.8}, {48.5, 20.2}}), Line);
        fill(Polygon({{49, 14}, {53.2, 16}, {53.2, 21}, {49, 19.5}}), Silver);
        fill(Polygon({{49, 9.8}, {50, 13.5}, {48, 13.5}}), Silver);
    }
}

// Frame backgrounds: one tint for each rank, so kings, queens and jacks
// differ at a glance.
ColorValue CourtTint(int32_t rank)
{
    return rank == 13 ? MakeRGB(252, 244, 220) : rank == 12 ? MakeRGB(252, 236, 238) : MakeRGB(232, 244, 234);
}

void DrawCourt(TPAINTER& p, const TCARD& card)
{
    // A crisp double frame: a dark line on whole pixels and a gold one inside it.
    p.Fill(Box(14, 8, 57, 88), Line);
    p.Fill(Box(15, 9, 56, 87), CourtTint(card.Rank));
    p.Fill(Minus(Box(16, 10, 55, 86), Box(17, 11, 54, 85)), Gold);
    const TSHAPE half = Box(17, 11, 54, MidY);
    TCOURTHALF fill(p, half);
    const TCOURTCOLOURS c = CourtColours(card.Suit);
    DrawRobe(fill, card, c);
    DrawHead(fill, card);
    DrawHeadwear(fill, card, c);
    DrawHeld(fill, card, c);
    p.Fill(Box(17, 47, 54, 49), DarkGold);
    // The letter in the frame's upper corner, turned in the lower; the
    // large index, which lies over that corner, says it already.
    if (card.Deck != TDECK::LargeIndex)
        FillBoth(p, TextShape(RankText(card.Rank), 19, 13, 7, 0.8, 0.1), Ink(card));
}

void DrawJoker(TPAINTER& p, TDECK deck)
{
    // The name stacked down the corners.
    const std::string name = "JOKER";
    for (size_t i = 0; i < name.size(); i++) {
        const std::string letter(1, name[i]);
        const double w = TextWidth(letter, 6.5, 0.1);
        FillBoth(p, TextShape(letter, 7 - w / 2, 4 + 8.5 * double(i), 6.5, 0.75, 0.1), RedInk);
    }
    const double cx = MidX;
    const ColorValue hatColours[] = {MakeRGB(206, 22, 38), MakeRGB(30, 120, 64), MakeRGB(40, 60, 170)};
    // A three-pointed cap with bells on its tips.
    const TPOINT tips[] = {{16, 24}, {cx, 12}, {55, 24}};
    for (int32_t k = 0; k < 3; k++) {
        const TPOINT t = tips[k];
        p.Fill(Polygon({{cx - 11 + 7.5 * k, 42}, {t.X, t.Y}, {cx - 3.5 + 7.5 * k, 42}}), hatColours[k]);
    }
    p.Fill(Polygon({{cx - 12, 41}, {cx + 12, 41}, {cx + 12, 44.5}, {cx - 12, 44.5}}), Gold);
    for (const TPOINT& t : tips) {
        p.Fill(Circle(t.X, t.Y, 2.6), DarkGold);
        p.Fill(Circle(t.X, t.Y, 2.0), Gold);
    }
    // Face with a wide grin and red cheeks.
    p.Fill(Ellipse(cx, 53, 8.8, 9.8), Line);
    p.Fill(Ellipse(cx, 53, 8.0, 9.0), Skin);
    p.Fill(Circle(cx - 3.2, 51, 1.1), Line);
    p.Fill(Circle(cx + 3.2, 51, 1.1), Line);
    p.Fill(Circle(cx - 5.2, 55, 1.6), MakeRGB(240, 150, 150));
    p.Fill(Circle(cx + 5.2, 55, 1.6), MakeRGB(240, 150, 150));
    p.Fill(Stroke(ArcPoints(cx, 54.5, 4.2, 3.6, 15, 165, 12), 0.7), RedInk);
    // A ruff of alternating colours.
    for (int32_t k = 0; k < 6; k++) {
        const double x = cx - 13.5 + 4.5 * k;
        p.Fill(Polygon({{x, 63}, {x + 4.5, 63}, {x + 2.25, 71}}), hatColours[k % 3]);
    }
    p.Fill(Box(cx - 13.5, 62, cx + 13.5, 64), Gold);
    // Four small suit signs under the ruff.
    const TSUIT suits[] = {TSUIT::Spades, TSUIT::Hearts, TSUIT::Clubs, TSUIT::Diamonds};
    for (int32_t k = 0; k < 4; k++)
        p.Fill(Pip(suits[k], cx - 12 + 8 * k, 78, 6.5), Ink(suits[k], deck));
}

} // namespace

std::string FaceEntryName(int32_t card)
{
    if (card < 10)
        return "spade" + std::to_string(card) + ".gif";
    if (card < 20)
        return "club" + std::to_string(card - 10) + ".gif";
    if (card < 31)
        return "diamon" + std::to_string(card - 20) + ".gif";
    if (card < 42)
        return "heart" + std::to_string(card - 31) + ".gif";
    return "joker4.gif";
}

const char* DeckPackage(TDECK deck)
{
    switch (deck) {
    case TDECK::FourColour:
        return "cardface-fourcolour.qz7";
    case TDECK::LargeIndex:
        return "cardface-largeindex.qz7";
    case TDECK::Classic:
        break;
    }
    return "cardface.qz7";
}

TPICTURE MakeCardFace(int32_t code, TDECK deck)
{
    TPICTURE face = BlankCard();
    TPAINTER p(*face.Image);
    if (code == 42) {
        DrawJoker(p, deck);
        return face;
    }
    const TCARD card = CardOf(code, deck);
    if (card.Rank == 14)
        DrawAce(p, card);
    else if (card.Rank >= 11)
        DrawCourt(p, card);
    else
        DrawPips(p, card);
    // The index last: the large one lies over the corner of a court's frame.
    DrawIndex(p, card);
    return face;
}

} // namespace carrowby::resources
