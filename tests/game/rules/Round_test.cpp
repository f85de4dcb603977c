/*
 * Takes a hand through its stages: bidding, settling the contract, playing tricks and scoring.
 * ResetForBidding clears the bids, BiddingOver decides when they end, and SettleContract turns
 * them into a declarer, a trump suit and a first leader. From there PlayCardToTrick moves the turn
 * on until TrickComplete, FinishTrick credits the winner, and ResetTrick must follow before the
 * next lead. All of these work on one TableState, so each test reads the table after a step to see
 * what that step left for the next.
 */
#include "game/rules/Round.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/rules/ComputerPlay.h"
#include "game/rules/Random.h"
#include "game/rules/TrickRules.h"
#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::CardCode;
using testing::CardList;
using testing::CardsIn;
using testing::HandOf;

// Builds a suit bid that is never a misere. With NoSuit and 0 tricks it stands for a seat that has
// made no bid.
Bid Contract(int32_t suit, int32_t tricks, bool passed)
{
    return Bid{suit, tricks, passed, false};
}

TEST(Round, BiddingIsOverAfterThreePassesWithABidOrFour)
{
    struct Case {
        const char* Name;
        SeatBids Bids;
        bool Over;
    };
    const Bid pass{NoSuit, 0, true, false};
    const Bid open{};
    // Three passes end the bidding only if some seat has bid, and that seat may itself be among
    // the three. In the fifth case seat 0 bid 7 hearts and passed later, so the bidding is over
    // although seat 3 has not acted.
    const Case cases[] = {
        {"nobody has acted", {open, open, open, open}, false},
        {"three passes and no bid: the fourth still bids", {pass, pass, pass, open}, false},
        {"four passes", {pass, pass, pass, pass}, true},
        {"three passes and a standing bid", {Contract(Hearts, 7, false), pass, pass, pass}, true},
        {"a passed seat's bid still stands", {Contract(Hearts, 7, true), pass, pass, open}, true},
        {"two passes", {Contract(Hearts, 7, false), pass, open, pass}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BiddingOver(c.Bids), c.Over) << c.Name;
    EXPECT_EQ(NextBidder(3), 0);
    EXPECT_EQ(NextBidder(1), 2);
}

TEST(Round, ResetForBiddingSortsClearsAndRotatesTheOpener)
{
    TableState table = testing::EmptyTable();
    table.Hands[0] = HandOf("AH 5S Jo 9D");
    SeatBids bids{};
    bids[2] = Contract(Clubs, 8, true);
    int32_t nextOpener = 3;
    // The call returns the opener for this hand and moves nextOpener on for the following one;
    // from seat 3 it wraps round to 0.
    EXPECT_EQ(ResetForBidding(table, bids, nextOpener, DisplayOrder{}), 3);
    EXPECT_EQ(nextOpener, 0);
    EXPECT_EQ(CardsIn(table.Hands[0]), CardList("5S 9D AH Jo"));
    for (const Bid& bid : bids) {
        EXPECT_EQ(bid.Suit, NoSuit);
        EXPECT_EQ(bid.Tricks, 0);
        EXPECT_FALSE(bid.Passed);
        EXPECT_FALSE(bid.Misere);
    }
}

// Gives each test the same full deal of ten cards a seat and three in the kitty, with blank bids
// for the test to fill in before it settles the contract.
class Settle : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedProgramRandom(11);
        DealCards(table, ProgramRandom());
    }
    TableState table{};
    SeatBids bids{};
};

// Seat 2 wins with 8 hearts over 7 hearts from seat 1 and 8 spades from seat 3, so at equal tricks
// the suit decides. The third argument, seat 1, has no effect here because there is a bid.
TEST_F(Settle, SuitContractGivesTheKittyToTheDeclarer)
{
    bids[1] = Contract(Hearts, 7, true);
    bids[2] = Contract(Hearts, 8, false);
    bids[3] = Contract(Spades, 8, true);
    bids[0] = Contract(NoSuit, 0, true);
    // Copied before settling, so the comparison below does not depend on what settling does to the
    // table's kitty.
    const auto kitty = table.Kitty;
    EXPECT_EQ(SettleContract(table, bids, 1), 2);
    EXPECT_EQ(table.Trump, Hearts);
    EXPECT_EQ(table.ContractTricks, 8);
    EXPECT_EQ(table.Declarer, 2);
    EXPECT_FALSE(table.Misere);
    // A jack has rank 7 only outside trumps; in the trump suit both bowers rank higher. No trump
    // can therefore have rank 7, and marking it as played keeps it from being taken for one still
    // to come.
    EXPECT_TRUE(table.TrumpRankPlayed[7]);
    EXPECT_EQ(std::count(table.TrumpRankPlayed.begin(), table.TrumpRankPlayed.end(), true), 1);
    EXPECT_EQ(table.Hands[2].Count, 13);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(table.Hands[2].Cards[10 + k], kitty[k]);
    EXPECT_EQ(table.Trick.Leader, 2);
    EXPECT_EQ(table.Trick.ToPlay, 2);
    EXPECT_EQ(table.Trick.LedSuit, NoSuit);
    EXPECT_EQ(table.Trick.Cards, (std::array<int32_t, 4>{NoCard, NoCard, NoCard, NoCard}));
}

// The bid itself carries 0 tricks, yet the contract is stored as 10. The partner's hand is emptied
// and that seat sits out, while the declarer still picks up the kitty. There are no trumps, so
// rank 7 stays unmarked.
TEST_F(Settle, MisereEmptiesThePartnersHand)
{
    bids[0] = Bid{NoSuit, 0, false, true};
    bids[1] = bids[2] = bids[3] = Contract(NoSuit, 0, true);
    EXPECT_EQ(SettleContract(table, bids, 1), 0);
    EXPECT_TRUE(table.Misere);
    EXPECT_EQ(table.Trump, NoSuit);
    EXPECT_EQ(table.ContractTricks, 10);
    EXPECT_EQ(table.Hands[2].Count, 0);
    EXPECT_EQ(table.Hands[2].Cards[0], NoCard);
    EXPECT_EQ(table.Hands[0].Count, 13);
    EXPECT_FALSE(table.TrumpRankPlayed[7]);
    EXPECT_FALSE(TakesPart(2, table));
    EXPECT_TRUE(TakesPart(1, table));
}

TEST_F(Settle, PassedOutHandHasANominalDeclarerAndThePlayerLeads)
{
    const Bid pass{NoSuit, 0, true, false};
    bids = {pass, pass, pass, pass};
    // Without a bid the third argument becomes the declarer in name only: nobody takes the kitty,
    // and seat 0 leads instead of seat 2.
    EXPECT_EQ(SettleContract(table, bids, 2), 2);
    EXPECT_TRUE(IsPassedOut(table));
    EXPECT_EQ(table.Trump, NoSuit);
    EXPECT_EQ(table.ContractTricks, 0);
    EXPECT_EQ(table.Declarer, 2);
    for (const Hand& hand : table.Hands)
        EXPECT_EQ(hand.Count, 10);
    EXPECT_EQ(table.Trick.Leader, 0);
    EXPECT_EQ(table.Trick.ToPlay, 0);
    EXPECT_FALSE(table.TrumpRankPlayed[7]);
}

TEST(Round, PlayingCardsToATrick)
{
    TableState table = testing::EmptyTable(Spades);
    table.Hands[1] = HandOf("5H JC");
    table.Hands[2] = HandOf("AH 9D");
    table.Hands[3] = HandOf("6H 7C");
    table.Hands[0] = HandOf("KH 5C");
    table.Trick.Leader = table.Trick.ToPlay = 1;

    // The arguments are seat and slot, not seat and card. Under spades the jack of clubs is the
    // left bower, so it makes spades the led suit and marks trump rank 11.
    EXPECT_EQ(PlayCardToTrick(table, 1, 1), CardCode("JC"));
    // A played card leaves a hole and Count stays as it was, so the other slots keep their
    // positions until the hand is sorted.
    EXPECT_EQ(table.Hands[1].Cards[1], NoCard);
    EXPECT_EQ(table.Hands[1].Count, 2);
    EXPECT_EQ(table.Trick.LedSuit, Spades);
    EXPECT_TRUE(table.TrumpRankPlayed[11]);
    EXPECT_EQ(table.Trick.ToPlay, 2);
    PlayCardToTrick(table, 2, 0);
    EXPECT_EQ(table.Trick.LedSuit, Spades);
    EXPECT_FALSE(TrickComplete(table));
    PlayCardToTrick(table, 3, 0);
    PlayCardToTrick(table, 0, 0);
    EXPECT_TRUE(TrickComplete(table));
    EXPECT_EQ(std::count(table.TrumpRankPlayed.begin(), table.TrumpRankPlayed.end(), true), 1);

    // FinishTrick returns the winning seat, adds the trick to its side and makes it the leader.
    // ResetTrick then clears the cards and gives that leader the turn, so it has to come second.
    EXPECT_EQ(FinishTrick(table), 1);
    EXPECT_EQ(table.TricksWon, (std::array<int32_t, 2>{0, 1}));
    EXPECT_EQ(table.Trick.Leader, 1);
    ResetTrick(table);
    EXPECT_EQ(table.Trick.ToPlay, 1);
    EXPECT_FALSE(HasPlayedToTrick(1, table));
}

TEST(Round, MisereTricksPassOverThePartner)
{
    TableState table = testing::EmptyTable(NoSuit);
    table.Misere = true;
    table.Declarer = 0;
    table.Hands[0] = HandOf("9H");
    table.Hands[1] = HandOf("5H");
    table.Hands[3] = HandOf("KH");
    table.Trick.Leader = table.Trick.ToPlay = 1;
    PlayCardToTrick(table, 1, 0);
    // Seat 2 is the declarer's partner, so the turn goes 1, 3, 0 and three cards complete the
    // trick.
    EXPECT_EQ(table.Trick.ToPlay, 3);
    PlayCardToTrick(table, 3, 0);
    EXPECT_EQ(table.Trick.ToPlay, 0);
    EXPECT_FALSE(TrickComplete(table));
    PlayCardToTrick(table, 0, 0);
    EXPECT_TRUE(TrickComplete(table));
    EXPECT_EQ(table.Trick.Cards[2], NoCard);
    EXPECT_EQ(FinishTrick(table), 3);
}

// Computers almost never pass a hand out, so the whole passed-out hand is
// played here step by step through the round rules: no trumps, no kitty, the
// player leading, and only trick points scored.
TEST(Round, PassedOutHandPlaysOutAtNoTrumps)
{
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SeedProgramRandom(seed);
        TableState table{};
        DealCards(table, ProgramRandom());
        SeatBids bids{};
        int32_t nextOpener = 1;
        const int32_t opener = ResetForBidding(table, bids, nextOpener, DisplayOrder{});
        for (Bid& bid : bids)
            bid.Passed = true;
        ASSERT_TRUE(BiddingOver(bids));
        // ResetForBidding has already moved nextOpener from 1 to 2, so the nominal declarer is the
        // seat after the opener.
        EXPECT_EQ(SettleContract(table, bids, nextOpener), NextSeat(opener));
        std::array<bool, CardCount> played{};
        for (int32_t trick = 0; trick < 10; ++trick) {
            SortHandsForTrick(table, DisplayOrder{});
            if (trick == 0) {
                EXPECT_EQ(table.Trick.ToPlay, 0);
            }
            while (!TrickComplete(table)) {
                const int32_t seat = table.Trick.ToPlay;
                const int32_t card =
                    table.Hands[seat].Cards[ChooseCard(seat, table, DisplayOrder{}, ProgramRandom())];
                ASSERT_TRUE(IsLegalPlay(seat, card, table)) << CardName(card);
                ASSERT_FALSE(played[card]);
                played[card] = true;
                // ChooseCard gives a slot, but the checks above need the card itself, so its slot
                // is looked up again for the play.
                PlayCardToTrick(table, seat, FindCard(card, table.Hands[seat]));
            }
            FinishTrick(table);
            ResetTrick(table);
        }
        // Ten tricks of four cards use 40 of the 43, and the three left over must be exactly the
        // kitty.
        for (int32_t k = 0; k < KittySize; ++k)
            EXPECT_FALSE(played[table.Kitty[k]]);
        const HandScore score = ScoreHand(table, 0, 0, 460);
        EXPECT_TRUE(score.PassedOut);
        // Each trick scores 10 for the side that won it, so a split of 4 and 6 gives 40 and 60.
        EXPECT_EQ(score.ScoreUs + score.ScoreThem, 100);
        EXPECT_EQ(score.ScoreUs, 10 * table.TricksWon[0]);
    }
}

} // namespace
} // namespace carrowby
