// The 43 card faces, 71 x 96: white cards with a thin outline and rounded,
// transparent corners; the rank and a small suit sign in the top-left corner
// and, turned, in the bottom-right; pips in the usual layouts; one large pip
// on the aces; a framed, double-ended figure with its letter on the court
// cards; a jester on the joker.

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

// Suit and rank of a card code: ranks 4..14 (11 jack, 12 queen, 13 king, 14 ace).
struct TCARD {
    TSUIT Suit;
    int32_t Rank;
};

TCARD CardOf(int32_t code)
{
    if (code < 10)
        return {TSUIT::Spades, 5 + code};
    if (code < 20)
        return {TSUIT::Clubs, 5 + code - 10};
    if (code < 31)
        return {TSUIT::Diamonds, 4 + code - 20};
    return {TSUIT::Hearts, 4 + code - 31};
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

ColorValue Ink(TSUIT suit)
{
    return IsRed(suit) ? RedInk : BlackInk;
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

void DrawIndex(TPAINTER& p, const TCARD& card)
{
    const std::string text = RankText(card.Rank);
    const double height = 9.5;
    const double spacing = 0.1;
    const double w = TextWidth(text, height, spacing);
    const double x = std::max(2.2, 7.0 - w / 2);
    FillBoth(p, TextShape(text, x, 4.0, height, 0.9, spacing), Ink(card.Suit));
    FillBoth(p, Pip(card.Suit, 7.0, 20.5, 8.0), Ink(card.Suit));
}

// Pip centres of the number cards: three columns, rows from 17 to 79.
void DrawPips(TPAINTER& p, const TCARD& card)
{
    const double l = 22.5, m = MidX, r = 48.5;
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
        p.Fill(Pip(card.Suit, c.X, c.Y, 13.0, c.Y > MidY + 0.5), Ink(card.Suit));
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
    p.Fill(Pip(card.Suit, MidX, MidY, 30.0), Ink(card.Suit));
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

// The upper half of a court card inside its frame, drawn once upright and
// once turned, each clipped to its own half.
void DrawCourtHalf(TPAINTER& p, const TCARD& card, const TSHAPE& half)
{
    const TCOURTCOLOURS c = CourtColours(card.Suit);
    const double cx = MidX;
    const auto fill = [&](const TSHAPE& s, ColorValue colour) { FillBoth(p, Intersect(s, half), colour); };
    // Robe over the shoulders, with a gold trim and suit signs on it.
    fill(Polygon({{17, 49}, {19, 40}, {25, 35.5}, {46, 35.5}, {52, 40}, {54, 49}}), c.Robe);
    fill(Polygon({{29, 35.5}, {42, 35.5}, {37.5, 49}, {33.5, 49}}), c.Lining);
    fill(Stroke({{19.5, 40}, {25.5, 36}, {45.5, 36}, {51.5, 40}}, 0.9), Gold);
    fill(Stroke({{30, 36}, {35.5, 48.5}, {41, 36}}, 0.7), Gold);
    fill(Pip(card.Suit, 23.5, 44.5, 5.0), Gold);
    fill(Pip(card.Suit, 47.5, 44.5, 5.0), Gold);
    // Head.
    fill(Ellipse(cx, 28.5, 5.8, 6.6), Line);
    fill(Ellipse(cx, 28.5, 5.0, 5.8), Skin);
    fill(Circle(cx - 2.0, 28.0, 0.75), Line);
    fill(Circle(cx + 2.0, 28.0, 0.75), Line);
    fill(Capsule({cx - 1.2, 31.6}, {cx + 1.2, 31.6}, 0.5), RedInk);
    if (card.Rank == 13) {
        // King: beard, a tall crown with three points and a sword.
        fill(Polygon({{cx - 5.2, 30}, {cx + 5.2, 30}, {cx + 3.5, 36.5}, {cx, 38.5}, {cx - 3.5, 36.5}}),
             MakeRGB(120, 80, 40));
        fill(Capsule({cx - 1.2, 31.6}, {cx + 1.2, 31.6}, 0.5), RedInk);
        fill(Polygon({{cx - 6, 23},
                      {cx - 6.5, 14},
                      {cx - 3, 18.5},
                      {cx, 12.5},
                      {cx + 3, 18.5},
                      {cx + 6.5, 14},
                      {cx + 6, 23}}),
             Gold);
        fill(Box(cx - 6, 21.5, cx + 6, 23.2), DarkGold);
        fill(Circle(cx, 19.5, 1.2), c.Jewel);
        fill(Capsule({48, 16}, {48, 36}, 0.9), MakeRGB(190, 196, 206));
        fill(Capsule({45, 31}, {51, 31}, 1.0), Gold);
    } else if (card.Rank == 12) {
        // Queen: golden hair, a low crown of pearls and a flower.
        fill(Ellipse(cx - 5.3, 31, 2.3, 5.5), MakeRGB(236, 190, 60));
        fill(Ellipse(cx + 5.3, 31, 2.3, 5.5), MakeRGB(236, 190, 60));
        fill(Polygon({{cx - 5.5, 23.5},
                      {cx - 5, 18},
                      {cx - 2.5, 20.5},
                      {cx, 17},
                      {cx + 2.5, 20.5},
                      {cx + 5, 18},
                      {cx + 5.5, 23.5}}),
             Gold);
        for (double dx : {-5.0, 0.0, 5.0})
            fill(Circle(cx + dx, dx == 0 ? 17 : 18, 1.1), White);
        fill(Circle(cx, 21.5, 1.0), c.Jewel);
        fill(Capsule({22.5, 24}, {22.5, 38}, 0.6), MakeRGB(40, 120, 50));
        for (int32_t k = 0; k < 5; k++) {
            const double a = k * 72.0 * 3.14159265 / 180.0;
            fill(Circle(22.5 + 2.2 * std::sin(a), 21.0 - 2.2 * std::cos(a), 1.6), c.Jewel);
        }
        fill(Circle(22.5, 21.0, 1.2), Gold);
    } else {
        // Jack: a bob of hair, a cap with a feather and a halberd.
        fill(Ellipse(cx, 24.5, 6.2, 4.0), MakeRGB(110, 64, 30));
        fill(Ellipse(cx - 5.4, 29, 1.8, 3.8), MakeRGB(110, 64, 30));
        fill(Ellipse(cx + 5.4, 29, 1.8, 3.8), MakeRGB(110, 64, 30));
        fill(Ellipse(cx, 21.5, 7.5, 3.2), c.Robe);
        fill(Box(cx - 6.5, 21.5, cx + 6.5, 23.5), Gold);
        fill(Stroke(ArcPoints(cx + 10, 24, 6, 9, 200, 265, 12), 1.1), c.Jewel);
        fill(Capsule({48.5, 15}, {48.5, 37}, 0.8), MakeRGB(130, 84, 40));
        fill(Polygon({{48.5, 13}, {52.5, 17.5}, {48.5, 20}, {45.8, 17.5}}), MakeRGB(190, 196, 206));
    }
}

void DrawCourt(TPAINTER& p, const TCARD& card)
{
    const double x1 = 14.5, y1 = 8.5, x2 = 56.5, y2 = 87.5;
    p.Fill(Box(x1, y1, x2, y2), Line);
    p.Fill(Box(x1 + 0.8, y1 + 0.8, x2 - 0.8, y2 - 0.8), Cream);
    const TSHAPE half = Box(x1 + 0.8, y1 + 0.8, x2 - 0.8, MidY);
    DrawCourtHalf(p, card, half);
    FillBoth(p, Capsule({x1 + 1, MidY}, {x2 - 1, MidY}, 0.45), Line);
    // The letter and the suit in the frame's upper corners, turned in the lower.
    const std::string letter = RankText(card.Rank);
    FillBoth(p, TextShape(letter, x1 + 3, y1 + 2.5, 8, 0.85, 0.1), Ink(card.Suit));
    FillBoth(p, Pip(card.Suit, x2 - 5.2, y1 + 6.2, 6.5), Ink(card.Suit));
}

void DrawJoker(TPAINTER& p)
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
        p.Fill(Pip(suits[k], cx - 12 + 8 * k, 78, 6.5), Ink(suits[k]));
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

TPICTURE MakeCardFace(int32_t code)
{
    TPICTURE face = BlankCard();
    TPAINTER p(*face.Image);
    if (code == 42) {
        DrawJoker(p);
        return face;
    }
    const TCARD card = CardOf(code);
    DrawIndex(p, card);
    if (card.Rank == 14)
        DrawAce(p, card);
    else if (card.Rank >= 11)
        DrawCourt(p, card);
    else
        DrawPips(p, card);
    return face;
}

} // namespace carrowby::resources
