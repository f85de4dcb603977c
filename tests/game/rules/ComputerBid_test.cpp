#include "game/rules/ComputerBid.h"

#include <gtest/gtest.h>

#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::HandOf;

// Both bowers, ace, king and 7 of spades, no other ace: 5 trumps, 84 + 4 points.
const char* const StrongSpades = "JS JC AS KS 7S 5H 6H 5D 6D 7D";

Bid Contract(int32_t suit, int32_t tricks, bool passed = false)
{
    return Bid{suit, tricks, passed, false};
}

void ExpectBid(const Bid& bid, int32_t suit, int32_t tricks)
{
    EXPECT_FALSE(bid.Passed);
    EXPECT_FALSE(bid.Misere);
    EXPECT_EQ(bid.Suit, suit);
    EXPECT_EQ(bid.Tricks, tricks);
}

TEST(ComputerBid, TrumpStrengthCountsBowersJokerAndAces)
{
    const BidStrength spades = TrumpStrength(HandOf(StrongSpades), Spades);
    EXPECT_EQ(spades.Trumps, 5);
    EXPECT_EQ(spades.Points, 88);
    // Under clubs the same hand holds two trumps; the ace of spades still adds 4.
    const BidStrength clubs = TrumpStrength(HandOf(StrongSpades), Clubs);
    EXPECT_EQ(clubs.Trumps, 2);
    EXPECT_EQ(clubs.Points, 25 + 22 + 4);
    const BidStrength none = TrumpStrength(HandOf("Jo 4H AD"), Hearts);
    EXPECT_EQ(none.Trumps, 2);
    EXPECT_EQ(none.Points, 30 + 1 + 4);
}

TEST(ComputerBid, RequirementTable)
{
    struct Case {
        int32_t Situation, Tricks, Trumps, Points;
    };
    const Case cases[] = {{0, 6, 3, 25},  {1, 6, 0, 0},  {2, 6, 3, 30},  {3, 7, 4, 60},  {0, 8, 5, 86},
                          {2, 8, 6, 97},  {3, 8, 5, 96}, {1, 9, 5, 80},  {1, 10, 6, 80}, {0, 10, 11, 0},
                          {0, 11, 11, 0}, {0, 5, 11, 0}, {3, 6, 0, 0},   {0, 7, 4, 58},  {1, 7, 3, 45},
                          {2, 7, 4, 60},  {1, 8, 4, 77}, {0, 9, 6, 110}, {2, 9, 6, 110}, {3, 9, 6, 110},
                          {2, 10, 11, 0}, {3, 10, 11, 0}};
    for (const Case& c : cases) {
        const BidStrength needed = BidRequirement(c.Situation, c.Tricks);
        EXPECT_EQ(needed.Trumps, c.Trumps) << c.Situation << "/" << c.Tricks;
        EXPECT_EQ(needed.Points, c.Points) << c.Situation << "/" << c.Tricks;
    }
}

TEST(ComputerBid, SituationFromTheOtherSeatsBids)
{
    SeatBids bids{};
    EXPECT_EQ(BidSituation(0, bids, Spades), 0);
    bids[2] = Contract(Hearts, 7);
    EXPECT_EQ(BidSituation(0, bids, Hearts), 1);
    EXPECT_EQ(BidSituation(0, bids, Spades), 2);
    // An opponent's bid counts even after it has passed.
    bids[3] = Contract(Spades, 6, true);
    EXPECT_EQ(BidSituation(0, bids, Spades), 3);
    // A misère is no bid here.
    SeatBids misere{};
    misere[2] = Bid{NoSuit, 0, false, true};
    EXPECT_EQ(BidSituation(0, misere, Spades), 0);
}

TEST(ComputerBid, OpensWithTheLargestMargin)
{
    SeatBids bids{};
    ChooseBid(1, bids, HandOf(StrongSpades));
    // 6 spades: 88 - 29 = 59 beats 7 spades at 88 - 62 = 26.
    ExpectBid(bids[1], Spades, 6);
}

TEST(ComputerBid, EqualMarginsKeepTheLowerContract)
{
    // Both black bowers and both black aces: spades and clubs each give three
    // trumps and 66 + 8 = 74 points, a margin of 45 at six tricks either way.
    SeatBids bids{};
    ChooseBid(1, bids, HandOf("JS JC AS AC 5H 6H 5D 6D 7D 8D"));
    ExpectBid(bids[1], Spades, 6);
}

TEST(ComputerBid, OpponentsSuitNeedsMore)
{
    SeatBids bids{};
    bids[0] = Contract(Spades, 6, true);
    ChooseBid(1, bids, HandOf(StrongSpades));
    // Situation 3 for spades: 7 spades needs 4 trumps and 64 points.
    ExpectBid(bids[1], Spades, 7);
}

TEST(ComputerBid, PartnerInAnotherSuitNeedsMoreThanAnOpponent)
{
    const char* const hand = "JC AS KS 6S 5D 6D 7D 5H 6H 8C"; // 4 spades, 62 points
    SeatBids opponent{};
    opponent[1] = Contract(Hearts, 6);
    ChooseBid(0, opponent, HandOf(hand));
    ExpectBid(opponent[0], Spades, 7);

    SeatBids partner{};
    partner[2] = Contract(Hearts, 6);
    ChooseBid(0, partner, HandOf(hand));
    EXPECT_TRUE(partner[0].Passed);
}

TEST(ComputerBid, TenTricksOnlyInThePartnersSuit)
{
    SeatBids bids{};
    bids[3] = Contract(Hearts, 9);
    ChooseBid(1, bids, HandOf("JH JD AH KH QH 10H 5S 6S 5C 6C"));
    ExpectBid(bids[1], Hearts, 10);

    SeatBids opponent{};
    opponent[2] = Contract(Hearts, 9);
    ChooseBid(1, opponent, HandOf("JS JC Jo AS KS QS 10S 9S 8S 7S"));
    EXPECT_TRUE(opponent[1].Passed);
}

TEST(ComputerBid, PassesAtOnceAboveTenHearts)
{
    for (int32_t suit : {Hearts, NoSuit}) {
        SeatBids bids{};
        bids[0] = Contract(suit, 10);
        ChooseBid(2, bids, HandOf("JH JD Jo AH KH QH 10H 9H 8H 7H"));
        EXPECT_TRUE(bids[2].Passed);
        EXPECT_EQ(bids[2].Tricks, 0);
    }
}

TEST(ComputerBid, AfterMisereStartsAtEightClubs)
{
    SeatBids bids{};
    bids[0] = Bid{NoSuit, 0, false, true};
    ChooseBid(1, bids, HandOf("JC JS Jo AC KC QC 10C 9C AH AD"));
    ExpectBid(bids[1], Clubs, 8);

    // Strong spades would bid 8 spades, which is below the misère: 9 spades it is.
    SeatBids spades{};
    spades[0] = Bid{NoSuit, 0, false, true};
    ChooseBid(3, spades, HandOf("JS JC Jo AS KS QS 10S 9S AH AD"));
    ExpectBid(spades[3], Spades, 9);
}

TEST(ComputerBid, PassingKeepsTheEarlierBid)
{
    SeatBids bids{};
    bids[1] = Contract(Spades, 6);
    bids[2] = Contract(Hearts, 8);
    ChooseBid(1, bids, HandOf(StrongSpades));
    EXPECT_TRUE(bids[1].Passed);
    EXPECT_EQ(bids[1].Suit, Spades);
    EXPECT_EQ(bids[1].Tricks, 6);
    EXPECT_FALSE(bids[1].Misere);
}

} // namespace
} // namespace carrowby
