/*
 * Checks dealing, the seeded generator beneath it, and the small card and seat helpers. The deal
 * tests seed the shared generator, let DealCards fill a TableState from it and read the cards back
 * seat by seat. That generator keeps its state between calls, so a test that compares two runs has
 * to seed it again before each one. The remaining tests work on plain card numbers and on hands
 * built by MakeHand.
 */
#include "game/rules/Cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/rules/Random.h"

namespace carrowby {
namespace {

// Joins the hands in seat order and then the kitty, so the result also records who got which card.
// Just the first Count slots of a hand are read, which keeps empty slots out of the list.
std::vector<int32_t> AllDealt(const TableState& table)
{
    std::vector<int32_t> cards;
    for (const Hand& hand : table.Hands)
        cards.insert(cards.end(), hand.Cards.begin(), hand.Cards.begin() + hand.Count);
    cards.insert(cards.end(), table.Kitty.begin(), table.Kitty.end());
    return cards;
}

TEST(Deal, GivesEveryCardOnceAndResetsTheHand)
{
    SeedProgramRandom(7);
    TableState table{};
    // The table starts out looking used, so the cleared values checked at the end must come from
    // DealCards.
    table.TricksWon = {3, 4};
    table.Misere = true;
    table.TrumpRankPlayed.fill(true);
    for (int round = 0; round < 50; ++round) {
        DealCards(table, ProgramRandom());
        std::vector<int32_t> cards = AllDealt(table);
        std::sort(cards.begin(), cards.end());
        ASSERT_EQ(cards.size(), 43u);
        // Once sorted, 43 cards with value i at index i leave no room for a duplicate or a missing
        // card.
        for (int32_t i = 0; i < 43; ++i)
            ASSERT_EQ(cards[i], i);
    }
    for (const Hand& hand : table.Hands) {
        EXPECT_EQ(hand.Count, 10);
        for (int slot = 10; slot < 13; ++slot)
            EXPECT_EQ(hand.Cards[slot], NoCard);
    }
    EXPECT_EQ(table.TricksWon, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(table.Trump, NoSuit);
    EXPECT_EQ(table.ContractTricks, 0);
    EXPECT_FALSE(table.Misere);
    EXPECT_EQ(table.Trick.LedSuit, NoSuit);
    EXPECT_EQ(table.Trick.ToPlay, table.Trick.Leader);
    EXPECT_EQ(table.Trick.Cards, (std::array<int32_t, 4>{-1, -1, -1, -1}));
    EXPECT_TRUE(
        std::none_of(table.TrumpRankPlayed.begin(), table.TrumpRankPlayed.end(), [](bool b) { return b; }));
}

TEST(Deal, DealsThePackInBlocksOfTen)
{
    SeedProgramRandom(99);
    const auto pack = ShuffledPack(ProgramRandom());
    SeedProgramRandom(99);
    TableState table{};
    DealCards(table, ProgramRandom());
    // Pack position 23, for instance, goes to seat 2, slot 3.
    for (int p = 0; p < 40; ++p)
        EXPECT_EQ(table.Hands[p / 10].Cards[p % 10], pack[p]);
    EXPECT_EQ(table.Kitty, (std::array<int32_t, 3>{pack[40], pack[41], pack[42]}));
}

// Counts the draws indirectly: a second generator with the same seed makes 11352 draws, and the
// next raw number of both must agree. One draw more or less in the shuffle would shift its
// sequence and change each deal pinned to a seed.
TEST(Deal, ShuffleMakesExactly11352Draws)
{
    SeedProgramRandom(5);
    ShuffledPack(ProgramRandom());
    const uint32_t afterShuffle = ProgramRandom().Next32();
    TRANDOM reference(5);
    for (int i = 0; i < 11352; ++i)
        reference.Below(43);
    EXPECT_EQ(afterShuffle, reference.Next32());
}

// A fixed seed must give the same deal on every platform and library, so the
// first hand of seed 1 is pinned here.
TEST(Deal, FixedSeedGivesAFixedDeal)
{
    SeedProgramRandom(1);
    TableState first{};
    DealCards(first, ProgramRandom());
    SeedProgramRandom(1);
    TableState second{};
    DealCards(second, ProgramRandom());
    EXPECT_EQ(AllDealt(first), AllDealt(second));
    const std::vector<int32_t> pinned = {4,  14, 2,  19, 29, 18, 42, 1,  34, 5,  35, 32, 30, 24, 6,
                                         28, 27, 20, 13, 22, 0,  26, 37, 7,  15, 39, 41, 23, 16, 11,
                                         40, 33, 21, 9,  3,  31, 12, 17, 36, 8,  25, 10, 38};
    EXPECT_EQ(AllDealt(first), pinned);
    // Pinning the raw generator output as well tells a changed generator from a changed shuffle
    // when the pinned deal fails.
    TRANDOM generator(1);
    EXPECT_EQ(generator.Next32(), 4033076299u);
    EXPECT_EQ(generator.Next32(), 2971934609u);
}

TEST(Random, BelowStaysInRangeAndCoversIt)
{
    TRANDOM random(123);
    std::array<int, 43> seen{};
    for (int i = 0; i < 43000; ++i) {
        const int32_t r = random.Below(43);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 43);
        ++seen[r];
    }
    // 43000 draws over 43 values average 1000 each, so the bounds allow about a fifth either way.
    for (int count : seen) {
        EXPECT_GT(count, 800);
        EXPECT_LT(count, 1200);
    }
    EXPECT_EQ(random.Below(1), 0);
}

TEST(Cards, Names)
{
    struct Case {
        int32_t card;
        const char* name;
    };
    // Card numbers run suit by suit: spades from 0 and clubs from 10 start at the five, diamonds
    // from 20 and hearts from 31 start at the four, and 42 is the joker. So 30 is 20 + 10, the ace
    // of diamonds.
    const Case cases[] = {{42, "Joker"},    {6, "11 Spades"},  {0, "5 Spades"},  {9, "14 Spades"},
                          {10, "5 Clubs"},  {19, "14 Clubs"},  {20, "4 Diamon"}, {30, "14 Diamon"},
                          {31, "4 Hearts"}, {41, "14 Hearts"}, {43, "Unknown"},  {-2, "Unknown"},
                          {-1, "Unknown"}};
    for (const Case& c : cases)
        EXPECT_EQ(CardName(c.card), c.name) << c.card;
    EXPECT_EQ(ContractName(0), "Spades");
    EXPECT_EQ(ContractName(2), "Diamonds");
    EXPECT_EQ(ContractName(4), "NoTrumps");
    EXPECT_EQ(ContractName(5), "");
    EXPECT_EQ(ContractName(-1), "");
}

TEST(Cards, SuitPairsAndSeats)
{
    EXPECT_EQ(SameColourSuit(Spades), Clubs);
    EXPECT_EQ(SameColourSuit(Hearts), Diamonds);
    EXPECT_EQ(SameColourSuit(NoSuit), NoSuit);
    EXPECT_EQ(OtherColourSuit(Clubs), Hearts);
    EXPECT_EQ(OtherColourSuit(Diamonds), Spades);
    EXPECT_EQ(OtherColourSuit(NoSuit), NoSuit);
    EXPECT_EQ(Partner(0), 2);
    EXPECT_EQ(Partner(3), 1);
    EXPECT_EQ(NextSeat(3), 0);
    EXPECT_EQ(SideOf(2), SideUs);
    EXPECT_EQ(SideOf(3), SideThem);
}

// Fills slots from 0 and counts each entry, NoCard included, so a hand can be given holes inside
// its Count. The list must fit the hand's slots.
Hand MakeHand(std::initializer_list<int32_t> cards)
{
    Hand hand;
    ClearHand(hand);
    for (int32_t card : cards)
        hand.Cards[hand.Count++] = card;
    return hand;
}

TEST(Cards, CountHonoursAndFindCard)
{
    EXPECT_EQ(CountHonours(MakeHand({0, 1, 2, 3, 4, 5, 10, 20, 31, 36})), 0);
    // Four jacks, three aces and the joker make the 8; the fives and sixes add nothing.
    EXPECT_EQ(CountHonours(MakeHand({6, 9, 16, 27, 30, 38, 41, 42, 0, 1})), 8);
    Hand holes = MakeHand({6, NoCard, 42});
    EXPECT_EQ(CountHonours(holes), 2);
    Hand beyond = MakeHand({1, 2});
    // Written past Count, which stays 2, so neither counting nor searching may see this joker.
    beyond.Cards[5] = 42;
    EXPECT_EQ(CountHonours(beyond), 0);
    EXPECT_EQ(FindCard(42, beyond), -1); // beyond Count
    EXPECT_EQ(FindCard(2, beyond), 1);
    EXPECT_EQ(FindCard(3, beyond), -1);
}

} // namespace
} // namespace carrowby
