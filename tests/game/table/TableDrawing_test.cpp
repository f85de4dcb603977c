// Drawing the table: the cloth, single cards with their flags, the hands,
// the trick, and the slide, shuffle and deal animations.

#include <algorithm>

#include "game/rules/Random.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "game/settings/Settings.h"
#include "tests/game/table/TableFixture.h"

namespace carrowby::test {
namespace {

class DrawingTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        OpenTable();
        Graphics->RestoreWholeTable();
    }
    TGRAPHICS& G() { return *Graphics; }
    qz7::TIMAGE& Face(int32_t card) { return *G().CardFaces[card]; }
    // Whether the screen shows the table cloth at every point of a grid
    // over the rectangle.
    bool ShowsCloth(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        for (int32_t y = y1; y <= y2; y += 5)
            for (int32_t x = x1; x <= x2; x += 5)
                if (At(x, y) != ClothAt(x, y))
                    return false;
        return true;
    }
    static Hand TenCards(int32_t first)
    {
        Hand hand;
        ClearHand(hand);
        for (int32_t i = 0; i < 10; ++i)
            hand.Cards[i] = first + i;
        hand.Count = 10;
        return hand;
    }
};

TEST_F(DrawingTest, RestoringTilesTheClothFromTheScreenCorner)
{
    // Pieces restored one by one join into the same picture as one restore.
    G().DrawCard(0, 100, 100, 3, 0);
    G().DrawCard(0, 150, 120, 4, CardShadowFlag);
    G().RestoreTable(90, 90, 160, 160);
    G().RestoreTable(161, 90, 250, 250);
    G().RestoreTable(90, 161, 160, 250);
    for (int32_t y = 88; y <= 252; ++y)
        for (int32_t x = 88; x <= 252; ++x)
            ASSERT_EQ(At(x, y), ClothAt(x, y)) << x << "," << y;
    // The whole table below the title strip and its shadow.
    EXPECT_TRUE(ShowsCloth(0, 30, 639, 479));
}

TEST_F(DrawingTest, TheTitleStripIsStoneWithALineAndAShadow)
{
    qz7::TIMAGE& stones = *G().StoneTexture;
    // Stone texture tiled from the corner, away from the lettering.
    for (int32_t x : {300, 400, 639})
        for (int32_t y : {0, 8, 17})
            EXPECT_EQ(At(x, y), stones.GetPixel(x % stones.Width, y % stones.Height)) << x << "," << y;
    const uint32_t black = ScreenImage().ToTaggedNative(Black);
    for (int32_t x : {0, 320, 639})
        EXPECT_EQ(At(x, 18), black);
    // The shadow darkens the cloth below the strip and fades out by y = 27.
    int32_t darker = 0;
    for (int32_t x = 0; x < 640; x += 16)
        darker += At(x, 19) != ClothAt(x, 19);
    EXPECT_GT(darker, 30);
    EXPECT_TRUE(ShowsCloth(0, 27, 639, 60));
}

TEST_F(DrawingTest, AFaceIsCopiedAsItIs)
{
    for (int32_t card : {0, 19, 30, 41, Joker}) {
        G().DrawCard(0, 300, 200, card, 0);
        EXPECT_TRUE(ShowsImage(Face(card), 300, 200)) << card;
    }
    // No card and the back code draw no face.
    G().RestoreWholeTable();
    G().DrawCard(0, 300, 200, DrawNothing, 0);
    EXPECT_TRUE(ShowsCloth(300, 200, 380, 305));
}

TEST_F(DrawingTest, AShadowOnlyWithShadowsOnAndDimmingAlways)
{
    // Where the shadow map is strong, right of and below the card.
    const qz7::TALPHAMAP& shadow = *G().CardShadow;
    int32_t sx = -1, sy = -1;
    for (int32_t y = 0; y < shadow.Height && sx < 0; ++y)
        for (int32_t x = CardWidth; x < shadow.Width; ++x)
            if (shadow.GetAlpha(x, y) > 60) {
                sx = x;
                sy = y;
                break;
            }
    ASSERT_GE(sx, 0) << "the shadow map casts nothing right of the card";

    // The dimmed face is the face under black at alpha 127.
    qz7::TIMAGE dimmed(CardWidth, CardHeight);
    Face(7).Draw(dimmed, 0, 0);
    dimmed.FillRectTranslucent(0, 0, CardWidth - 1, CardHeight - 1, Black, 127);

    struct {
        bool shadows;
        int32_t flags;
        bool shadowed, dim;
    } cases[] = {
        {true, 0, false, false},
        {true, CardShadowFlag, true, false},
        {false, CardShadowFlag, false, false},
        {true, CardDimFlag, false, true},
        {false, CardShadowFlag | CardDimFlag, false, true},
        {true, CardShadowFlag | CardDimFlag, true, true},
    };
    const int32_t x = 200, y = 200;
    for (const auto& c : cases) {
        Shadows = c.shadows;
        G().RestoreWholeTable();
        G().DrawCard(0, x, y, 7, c.flags);
        EXPECT_EQ(At(x + sx, y + sy) != ClothAt(x + sx, y + sy), c.shadowed) << c.flags << " " << c.shadows;
        EXPECT_EQ(ShowsImage(dimmed, x, y), c.dim) << c.flags << " " << c.shadows;
        if (!c.dim && !c.shadowed) {
            EXPECT_TRUE(ShowsImage(Face(7), x, y));
        }
    }
}

TEST_F(DrawingTest, BacksOfEachSizeSitInTheirFrame)
{
    struct {
        int32_t width, height;
        int32_t inset;
    } cases[] = {{64, 90, 4}, {69, 94, 1}, {50, 70, 4}};
    for (const auto& c : cases) {
        qz7::TIMAGE back(c.width, c.height);
        back.Clear(qz7::MakeRGB(10, 200, 30));
        back.FillRect(0, 0, c.width / 2 - 1, c.height - 1, qz7::MakeRGB(200, 10, 150));
        G().RestoreWholeTable();
        G().DrawBackInFrame(300, 200, back);
        const uint32_t left = ScreenImage().ToTaggedNative(qz7::MakeRGB(200, 10, 150));
        const uint32_t right = ScreenImage().ToTaggedNative(qz7::MakeRGB(10, 200, 30));
        // The back fills the frame's opening at its inset, a smaller one stretched.
        const int32_t w = c.inset == 1 ? 69 : 64;
        const int32_t h = c.inset == 1 ? 94 : 90;
        EXPECT_EQ(At(300 + c.inset + 6, 200 + c.inset + h / 2), left) << c.width;
        EXPECT_EQ(At(300 + c.inset + w - 7, 200 + c.inset + h / 2), right) << c.width;
        // The frame of that size is drawn over it.
        qz7::TIMAGE& frame = c.inset == 1 ? *G().CardFrameThin : *G().CardFrame;
        int32_t framePixels = 0;
        for (int32_t fy = 0; fy < frame.Height; ++fy)
            for (int32_t fx = 0; fx < frame.Width; fx += 3) {
                if (frame.HasColorKey() && frame.GetPixel(fx, fy) == frame.ColorKey)
                    continue;
                ++framePixels;
                ASSERT_EQ(At(300 + fx, 200 + fy), PixelOf(frame, fx, fy))
                    << c.width << " " << fx << "," << fy;
            }
        EXPECT_GT(framePixels, 50);
    }
}

TEST_F(DrawingTest, HandsStepFromTheirCornerFaceUpOnlyForThePlayer)
{
    const Hand hand = TenCards(20);
    struct {
        int32_t seat;
        bool showAll;
        bool faces;
    } cases[] = {{1, false, false}, {1, true, true}, {0, false, true}, {2, false, false}, {3, true, true}};
    qz7::TIMAGE framedBack(CardWidth, CardHeight);
    for (const auto& c : cases) {
        ShowAllHands = c.showAll;
        G().RestoreWholeTable();
        // What a back looks like at the first slot, to compare the others with.
        G().DrawBackInFrame(HandSlot(c.seat, 0).X, HandSlot(c.seat, 0).Y, *G().CardBack);
        const TablePoint first = HandSlot(c.seat, 0);
        ScreenImage().DrawRegion(framedBack, first.X, first.Y, first.X + CardWidth - 1,
                                 first.Y + CardHeight - 1, 0, 0);
        G().DrawHand(c.seat, hand);
        for (int32_t i = 0; i < 10; ++i) {
            const TablePoint p = HandSlot(c.seat, i);
            const HandZone& z = HandZones[c.seat];
            EXPECT_EQ(p.X, z.X + i * z.DX);
            EXPECT_EQ(p.Y, z.Y + i * z.DY);
            // Each card shows its uncovered strip; the last shows whole.
            const int32_t stripW = z.DX ? z.DX : CardWidth;
            const int32_t stripH = z.DY ? z.DY : CardHeight;
            qz7::TIMAGE& expected = c.faces ? Face(hand.Cards[i]) : framedBack;
            const int32_t w = i == 9 ? CardWidth : stripW;
            const int32_t h = i == 9 ? CardHeight : stripH;
            // A back's frame lets the cloth through at its corners, so only
            // the back's own picture is compared.
            const int32_t from = c.faces ? 1 : 5;
            const int32_t right = c.faces ? w : std::min(w, CardWidth - 6);
            qz7::TIMAGE& back = *G().CardBack;
            const int32_t inset = G().BackInset;
            for (int32_t y = from; y < h; y += 4)
                for (int32_t x = from; x < right; x += 4)
                    if (c.faces ? !Keyed(expected, x, y) : !Keyed(back, x - inset, y - inset)) {
                        ASSERT_EQ(At(p.X + x, p.Y + y), PixelOf(expected, x, y))
                            << "seat " << c.seat << " card " << i << " at " << x << "," << y;
                    }
        }
    }
    // Seat 1's ten backs reach from (20, 100) down to (20, 280).
    EXPECT_EQ(HandSlot(1, 9).Y, 280);
}

TEST_F(DrawingTest, AHandLeavesItsEmptySlotsUndrawn)
{
    Hand hand = TenCards(0);
    G().DrawHand(0, hand);
    hand.Cards[9] = NoCard;
    hand.Cards[4] = NoCard;
    hand.Count = 10;
    G().DrawHand(0, hand);
    // The last slot is gone: the cloth shows where it lay.
    EXPECT_TRUE(ShowsCloth(HandSlot(0, 8).X + CardWidth, 380, 550, 475));
    // Slot 4's strip shows slot 3 underneath.
    EXPECT_EQ(At(HandSlot(0, 4).X + 10, 420), PixelOf(Face(3), 30, 40));
}

TEST_F(DrawingTest, DimmedCardsAreTheOnesThatMayNotBePlayed)
{
    TableState table{};
    DealCards(table, ProgramRandom());
    table.Trump = Hearts;
    ResetTrick(table);
    table.Trick.Leader = 1;
    table.Trick.LedSuit = Spades;
    table.Hands[0] = TenCards(5); // five spades 10..A, then clubs 5..9
    G().DrawHandLegal(table.Hands[0], table);
    for (int32_t i = 0; i < 10; ++i) {
        const TablePoint p = HandSlot(0, i);
        const bool legal = IsLegalPlay(0, table.Hands[0].Cards[i], table);
        EXPECT_EQ(legal, i < 5);
        const uint32_t plain = PixelOf(Face(table.Hands[0].Cards[i]), 8, 50);
        EXPECT_EQ(At(p.X + 8, p.Y + 50) == plain, legal) << i;
    }
}

TEST_F(DrawingTest, TheTrickShadowsItsWinnerAndDimsTheRest)
{
    Shadows = true;
    TableState table{};
    DealCards(table, ProgramRandom());
    table.Trump = NoSuit;
    ResetTrick(table);
    table.Trick.Leader = 3;
    table.Trick.LedSuit = Clubs;
    table.Trick.Cards = {NoCard, NoCard, NoCard, NoCard};
    table.Trick.Cards[3] = 12; // clubs 7, led
    table.Trick.Cards[0] = 18; // clubs K, winning
    table.Trick.Cards[1] = 2;  // spades 7
    ASSERT_EQ(TrickWinner(table), 0);
    G().DrawTrick(table);
    // The winner, drawn last, is plain; the seat that has not played shows nothing.
    const TablePoint w = TrickSpots[0];
    EXPECT_EQ(At(w.X + 30, w.Y + 60), PixelOf(Face(18), 30, 60));
    const TablePoint p2 = TrickSpots[2];
    EXPECT_EQ(At(p2.X + 10, p2.Y + 10), ClothAt(p2.X + 10, p2.Y + 10));
    // Seat 1's card, not covered by later ones at its left edge, is dimmed.
    const TablePoint p1 = TrickSpots[1];
    qz7::TIMAGE dimmed(CardWidth, CardHeight);
    Face(2).Draw(dimmed, 0, 0);
    dimmed.FillRectTranslucent(0, 0, CardWidth - 1, CardHeight - 1, Black, 127);
    EXPECT_EQ(At(p1.X + 10, p1.Y + 50), dimmed.GetPixel(10, 50));
    EXPECT_NE(At(p1.X + 10, p1.Y + 50), PixelOf(Face(2), 10, 50));
}

TEST_F(DrawingTest, ASlideMovesEachCoordinateAtMost35AFrame)
{
    struct {
        TablePoint from, to;
        std::vector<TablePoint> frames;
    } cases[] = {
        {{240, 380}, {260, 220}, {{260, 345}, {260, 310}, {260, 275}, {260, 240}, {260, 220}}},
        {{20, 100}, {200, 200}, {{55, 135}, {90, 170}, {125, 200}, {160, 200}, {195, 200}, {200, 200}}},
        {{300, 200}, {300, 200}, {}},
        {{300, 200}, {301, 199}, {{301, 199}}},
    };
    const int32_t card = 25;
    for (const auto& c : cases) {
        G().RestoreWholeTable();
        std::vector<TablePoint> seen;
        Pumps = 0;
        // At every frame, where the face is on the screen along the expected path.
        Script = [&](double) {
            TablePoint found{-1, -1};
            for (const TablePoint& p : c.frames)
                if (ShowsImage(Face(card), p.X, p.Y))
                    found = p;
            seen.push_back(found);
        };
        G().SlideCard(c.from.X, c.from.Y, c.to.X, c.to.Y, card, 0);
        Script = nullptr;
        EXPECT_EQ(seen, c.frames);
        EXPECT_EQ(Pumps, static_cast<int32_t>(c.frames.size()));
        // Nothing is left behind.
        EXPECT_TRUE(ShowsCloth(100, 137, 520, 479));
    }
}

TEST_F(DrawingTest, TheShuffleCirclesTenBacksForHalfASecond)
{
    Pumps = 0;
    const double start = Now();
    G().ShuffleAnimation();
    // One present a frame, until the first frame after 0.5 s.
    EXPECT_GT(Now() - start, 0.5);
    EXPECT_LT(Now() - start, 0.5 + 2.0 / 60);
    EXPECT_EQ(Pumps, 31);
    // The last frame stays: the backs lie on a circle of radius 40 around (280, 200).
    EXPECT_FALSE(ShowsCloth(280 + 35 - 40, 200 + 48 - 40, 280 + 35 + 40, 200 + 48 + 40));
    EXPECT_TRUE(ShowsCloth(100, 137, 200, 350));
}

TEST_F(DrawingTest, TheDealFillsTheHandsOneCardAtATime)
{
    for (bool held : {false, true}) {
        TableState table{};
        DealCards(table, ProgramRandom());
        G().RestoreWholeTable();
        Pumps = 0;
        std::vector<int32_t> countsAtFrames;
        SetMouse(600, 10, held);
        G().DealAnimation(table.Hands);
        SetMouse(600, 10, false);
        for (int32_t seat = 0; seat < 4; ++seat)
            EXPECT_EQ(table.Hands[seat].Count, 10) << held;
        // A held button skips every slide: one present a card. Without it
        // each card slides several frames.
        if (held)
            EXPECT_EQ(Pumps, 40);
        else
            EXPECT_GT(Pumps, 40 * 4);
        // The player's hand is face up, seat 1 shows backs, the middle is clear.
        const TablePoint last = HandSlot(0, 9);
        EXPECT_TRUE(ShowsImage(Face(table.Hands[0].Cards[9]), last.X, last.Y)) << held;
        EXPECT_FALSE(ShowsImage(Face(table.Hands[1].Cards[9]), HandSlot(1, 9).X, HandSlot(1, 9).Y));
        EXPECT_TRUE(ShowsCloth(100, 137, 520, 350)) << held;
    }
}

TEST_F(DrawingTest, EveryDealtCardLeavesFromThePack)
{
    TableState table{};
    DealCards(table, ProgramRandom());
    // The pack circles (280, 200) and every hand lies right of it or from
    // y = 100 down, so no slide of a card from the pack crosses the table's
    // top-left corner; the last card, dealt from an empty pack, must not
    // start from the screen's corner either.
    int32_t frames = 0, crossings = 0;
    Script = [&](double) {
        ++frames;
        crossings += !ShowsCloth(0, 27, 199, 99);
    };
    G().DealAnimation(table.Hands);
    Script = nullptr;
    EXPECT_GT(frames, 40 * 4);
    EXPECT_EQ(crossings, 0);
    EXPECT_EQ(table.Hands[3].Count, 10);
}

TEST_F(DrawingTest, AHeldButtonSkipsTheRestOfTheDealFromThatCard)
{
    TableState table{};
    DealCards(table, ProgramRandom());
    Pumps = 0;
    // The button goes down part way and is let go again: the skip stays on.
    Script = [](double t) { SetMouse(600, 10, t > 0.3 && t < 0.4); };
    G().DealAnimation(table.Hands);
    Script = nullptr;
    for (int32_t seat = 0; seat < 4; ++seat)
        EXPECT_EQ(table.Hands[seat].Count, 10);
    EXPECT_LT(Now(), 0.3 + 40.0 / 60 + 0.2);
}

// A fresh click during the shuffle or the deal shows the dealt hands at
// once; a button held from before the shuffle keeps the usual deal without
// slides, one card a frame.
TEST_F(DrawingTest, AClickDuringTheShuffleOrTheDealShowsTheDealtHandsAtOnce)
{
    struct TCASE {
        const char* Name;
        bool HeldBefore;
        double PressShuffle; // from the shuffle's start; < 0: no press
        double PressDeal;    // from the deal's start; < 0: no press
        double ShuffleAtLeast, ShuffleAtMost;
        int32_t DealPumpsAtLeast, DealPumpsAtMost;
    };
    const TCASE cases[] = {
        {"a click during the shuffle", false, 0.2, -1, 0.2, 0.3, 1, 1},
        {"a click during the deal", false, -1, 0.2, 0.5, 0.55, 12, 18},
        {"a button held from before", true, -1, -1, 0.5, 0.55, 40, 40},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        TableState table{};
        DealCards(table, ProgramRandom());
        G().RestoreWholeTable();
        SetMouse(600, 10, c.HeldBefore);
        const auto pressAt = [&c](double from, double at) {
            return [&c, from, at](double t) {
                if (at >= 0)
                    SetMouse(600, 10, t - from >= at && t - from < at + 0.1);
                else
                    SetMouse(600, 10, c.HeldBefore);
            };
        };
        Script = pressAt(Now(), c.PressShuffle);
        const double start = Now();
        G().ShuffleAnimation();
        const double shuffled = Now() - start;
        Script = pressAt(Now(), c.PressDeal);
        Pumps = 0;
        G().DealAnimation(table.Hands);
        Script = nullptr;
        SetMouse(600, 10, false);
        EXPECT_GE(shuffled, c.ShuffleAtLeast);
        EXPECT_LE(shuffled, c.ShuffleAtMost);
        EXPECT_GE(Pumps, c.DealPumpsAtLeast);
        EXPECT_LE(Pumps, c.DealPumpsAtMost);
        for (int32_t seat = 0; seat < 4; ++seat)
            EXPECT_EQ(table.Hands[seat].Count, 10);
        const TablePoint last = HandSlot(0, 9);
        EXPECT_TRUE(ShowsImage(Face(table.Hands[0].Cards[9]), last.X, last.Y));
        EXPECT_TRUE(ShowsCloth(100, 137, 520, 350)) << "the pack is gone";
    }
}

TEST_F(DrawingTest, APlayedCardSlidesToTheTrick)
{
    TableState table{};
    DealCards(table, ProgramRandom());
    table.Trump = Spades;
    table.Declarer = 1;
    ResetTrick(table);
    table.Trick.Leader = 1;
    table.Trick.ToPlay = 1;
    SortForDisplay(table.Hands[1], table.Trump, CurrentDisplayOrder());
    const int32_t card = table.Hands[1].Cards[4];
    G().DrawHand(1, table.Hands[1]);
    Pumps = 0;
    const double start = Now();
    // The round's rules play the card; the table shows it going.
    EXPECT_EQ(PlayCardToTrick(table, 1, 4), card);
    G().ShowCardToTrick(table, 1, 4, card);
    // On the screen the card lies at its trick spot, and the hand has a gap.
    const TablePoint spot = TrickSpots[1];
    EXPECT_TRUE(ShowsImage(Face(card), spot.X, spot.Y));
    // From (20, 180) to (200, 200): 6 frames; the pause after it is the
    // hand's, not the table's.
    EXPECT_LT(Now() - start, 10.0 / 60);
}

// The seat to act has its name in yellow, the others in white; NoTurn
// lights none.
TEST_F(DrawingTest, MarkTurnLightsTheNameOfTheSeatToAct)
{
    const uint32_t yellow = ScreenImage().ToTaggedNative(qz7::MakeRGB(255, 255, 0));
    const uint32_t white = ScreenImage().ToTaggedNative(qz7::MakeRGB(255, 255, 255));
    const auto shows = [&](int32_t seat, uint32_t colour) {
        const TablePoint p = NameSpots[seat];
        for (int32_t y = p.Y; y < p.Y + 14; ++y)
            for (int32_t x = p.X; x < p.X + 70; ++x)
                if (At(x, y) == colour)
                    return true;
        return false;
    };
    Graphics->RestoreWholeTable();
    Graphics->DrawSeatNames();
    for (int32_t turn : {2, 0, 3, 1, NoTurn}) {
        SCOPED_TRACE(turn);
        Graphics->MarkTurn(turn);
        for (int32_t seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(shows(seat, yellow), seat == turn) << seat;
            EXPECT_EQ(shows(seat, white), seat != turn) << seat;
        }
    }
}

} // namespace
} // namespace carrowby::test
