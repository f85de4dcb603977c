/*
 * Checks the scoring arithmetic of the rules, from the value of a single bid to the result of a
 * game. Bid values decide which seat stands highest and whether a new contract or misère may
 * follow, and the same values are won or lost when a hand is scored. Hands are scored from a table
 * holding declarer, contract and tricks won, together with both sides' earlier scores and a limit
 * on what the side that did not bid can reach. The resulting scores then decide whether the game
 * is over and who won it.
 */
#include "game/rules/Contracts.h"

#include <gtest/gtest.h>

#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::EmptyTable;

TEST(Contracts, ContractScoreAndTheTenTrickMinimum)
{
    struct Case {
        int32_t Suit, Bid, Taken, Score;
    };
    // Six spades is worth 40; each step through clubs, diamonds, hearts and no trumps adds 20, and
    // each further trick adds 100. Taking all ten raises a smaller value to 250, so 7 hearts at
    // 200 becomes 250 while 8 diamonds stays at 280. Falling short leaves the value as it is,
    // since ScoreHand applies the sign.
    const Case cases[] = {
        {Spades, 6, 9, 40},    {Spades, 6, 10, 250},  {Clubs, 8, 10, 260},  {NoSuit, 10, 9, 520},
        {Hearts, 7, 10, 250},  {NoSuit, 7, 10, 250},  {Spades, 8, 10, 250}, {Diamonds, 8, 10, 280},
        {Hearts, 10, 10, 500}, {Diamonds, 9, 4, 380},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContractScore(c.Suit, c.Bid, c.Taken), c.Score) << c.Suit << " " << c.Bid << " " << c.Taken;
}

TEST(Contracts, BidValueAndHighestBid)
{
    EXPECT_EQ(BidValue(Bid{NoSuit, 8, false, false}), 320);
    EXPECT_EQ(BidValue(Bid{Spades, 5, false, false}), 0);
    EXPECT_EQ(BidValue(Bid{NoSuit, 0, false, true}), 250);
    // Suit 5 lies outside the range of suits and is worth nothing, whatever the tricks.
    EXPECT_EQ(BidValue(Bid{5, 7, false, false}), 0);
    EXPECT_EQ(BidValue(Bid{}), 0);
    // A passed seat's bid still stands.
    EXPECT_EQ(BidValue(Bid{Hearts, 7, true, false}), 200);

    SeatBids bids{};
    EXPECT_EQ(HighestBid(bids), 0);
    bids[1] = {Hearts, 7, false, false};
    bids[3] = {Hearts, 7, false, false};
    // Seats 1 and 3 both stand at 200, and the lower seat is kept on a tie.
    EXPECT_EQ(HighestBid(bids), 1);
    bids[2] = {Spades, 8, true, false};
    bids[0] = {NoSuit, 0, false, true};
    // The misère's 250 beats the 240 of 8 spades, which still counts although seat 2 has passed.
    EXPECT_EQ(HighestBid(bids), 0);
    EXPECT_EQ(CountPasses(bids), 1);
}

TEST(Contracts, WhatANewBidMustBeat)
{
    SeatBids bids{};
    bids[1] = {Clubs, 8, false, false};
    // A misère is worth 250, so it cannot follow 8 clubs at 260 but can follow 8 spades at 240.
    EXPECT_FALSE(CanBidMisere(bids, true));
    bids[1] = {Spades, 8, false, false};
    EXPECT_TRUE(CanBidMisere(bids, true));
    // The value would be enough here; the false second argument alone refuses the bid.
    EXPECT_FALSE(CanBidMisere(bids, false));

    bids[0] = {NoSuit, 0, false, true};
    // A misère stands at 250 itself, so no second one can follow it.
    EXPECT_FALSE(CanBidMisere(bids, true));
    // Against the misère's 250, 8 clubs at 260 is enough and 8 spades at 240 is not.
    EXPECT_TRUE(CanBidContract(bids, Clubs, 8));
    EXPECT_FALSE(CanBidContract(bids, Spades, 8));
    EXPECT_FALSE(CanBidContract(bids, Spades, 11));
    EXPECT_FALSE(CanBidContract(bids, 5, 9));
    EXPECT_TRUE(CanBidContract(SeatBids{}, Spades, 6));
    EXPECT_FALSE(CanBidContract(SeatBids{}, Spades, 5));
}

// The second line under "Cannot place bid": what is missing, or the bid to
// beat.
TEST(Contracts, WhyABidIsRefused)
{
    struct TCASE {
        const char* Name;
        Bid Highest;
        int32_t Suit, Tricks;
        const char* Reason;
    };
    // A missing suit or trick count gets its own message. Otherwise the new value must be strictly
    // higher, so 7 clubs cannot follow 7 clubs.
    const TCASE cases[] = {
        {"a bid that beats the highest", {Clubs, 7, false, false}, Diamonds, 7, ""},
        {"no suit chosen", {}, 5, 7, "Choose a suit and a number of tricks"},
        {"no tricks chosen", {}, Hearts, 0, "Choose a suit and a number of tricks"},
        {"equal to the highest", {Clubs, 7, false, false}, Clubs, 7, "Bid more than 7 Clubs"},
        {"below the highest", {Hearts, 8, false, false}, Spades, 8, "Bid more than 8 Hearts"},
        {"below no trumps", {NoSuit, 6, false, false}, Hearts, 6, "Bid more than 6 No Trumps"},
        {"below a misere", {NoSuit, 0, false, true}, Spades, 8, "Bid more than Misere"},
        {"above a misere", {NoSuit, 0, false, true}, Clubs, 8, ""},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        SeatBids bids{};
        // The other three seats hold empty bids worth 0, so a real bid in seat 3 is the one to
        // beat.
        bids[3] = c.Highest;
        EXPECT_EQ(RefusedBidReason(bids, c.Suit, c.Tricks), c.Reason);
        // The two functions have to agree: a reason is given exactly when the contract is refused.
        EXPECT_EQ(CanBidContract(bids, c.Suit, c.Tricks), *c.Reason == 0);
    }
}

// Us and Them are the scores before the hand, NewUs and NewThem those after it.
struct ScoreCase {
    const char* Name;
    int32_t Limit;
    int32_t Declarer;
    int32_t Trump;
    int32_t Tricks; // 0: passed out
    bool Misere;
    int32_t WonUs, WonThem;
    int32_t Us, Them;
    int32_t NewUs, NewThem;
    bool Made;
};

TEST(Contracts, ScoreHandEveryBranch)
{
    // The side that did not bid gets 10 a trick up to the limit: 450 plus three tricks is 480, cut
    // to 460, and a score already at 480 drops to 460 as well. A misère scores 250 either way
    // although its row names ten tricks, and when it is made the opponents get nothing for theirs.
    // A passed out hand pays 10 a trick to both sides, so ten tricks give 100, not 250.
    const ScoreCase cases[] = {
        {"opponents make 7 hearts", 460, 1, Hearts, 7, false, 3, 7, 100, 0, 130, 200, true},
        {"opponents lose 7 hearts", 460, 3, Hearts, 7, false, 4, 6, 100, 0, 140, -200, false},
        {"non-bidders capped at 460", 460, 1, Spades, 6, false, 3, 7, 450, 0, 460, 40, true},
        {"non-bidders above 460 fall to it", 460, 1, Spades, 6, false, 2, 8, 480, 0, 460, 40, true},
        {"non-bidders capped at 490", 490, 1, Spades, 6, false, 3, 7, 470, 0, 490, 40, true},
        {"non-bidders reach 500 under 500", 500, 1, Spades, 6, false, 4, 6, 470, 0, 500, 40, true},
        {"6 spades with all ten tricks", 460, 0, Spades, 6, false, 10, 0, 0, 0, 250, 0, true},
        {"6 spades with nine tricks", 460, 2, Spades, 6, false, 9, 1, 0, 0, 40, 10, true},
        {"8 clubs with all ten tricks", 490, 2, Clubs, 8, false, 10, 0, 0, 0, 260, 0, true},
        {"10 no trumps lost by one", 460, 0, NoSuit, 10, false, 9, 1, 0, 0, -520, 10, false},
        {"player side's non-bidders capped", 460, 0, Hearts, 9, false, 5, 5, 0, 455, -400, 460, false},
        {"misère made", 460, 0, NoSuit, 10, true, 0, 10, 100, 100, 350, 100, true},
        {"misère lost", 460, 0, NoSuit, 10, true, 1, 9, 100, 400, -150, 460, false},
        {"misère lost under 500", 500, 0, NoSuit, 10, true, 2, 8, 0, 0, -250, 80, false},
        {"passed out: tricks only", 460, 1, NoSuit, 0, false, 4, 6, 0, 0, 40, 60, false},
        {"passed out: ten tricks are 100", 460, 2, NoSuit, 0, false, 10, 0, 0, 0, 100, 0, false},
        {"passed out: both capped", 460, 1, NoSuit, 0, false, 5, 5, 430, 420, 460, 460, false},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TableState table = EmptyTable(c.Trump);
        table.Declarer = c.Declarer;
        table.ContractTricks = c.Tricks;
        table.Misere = c.Misere;
        table.TricksWon = {c.WonUs, c.WonThem};
        const HandScore score = ScoreHand(table, c.Us, c.Them, c.Limit);
        EXPECT_EQ(score.ScoreUs, c.NewUs);
        EXPECT_EQ(score.ScoreThem, c.NewThem);
        EXPECT_EQ(score.Made, c.Made);
        EXPECT_EQ(score.PassedOut, c.Tricks == 0);
        // Even seats belong to the player's side and odd seats to the opponents, so the low bit of
        // the seat gives the side.
        EXPECT_EQ(score.DeclarerSide, c.Declarer & 1);
    }
}

TEST(Contracts, NonBiddingPointsUnderEachLimit)
{
    struct Case {
        const char* Name;
        int32_t Declarer;
        int32_t Tricks; // 0: passed out
        bool Misere;
        int32_t WonUs, WonThem;
        int32_t Us, Them;
        // The entries follow the order of the limits array below. Four tricks on top of 470 make
        // 510, which is cut to 460, 490 or 500.
        int32_t Capped[3]; // the non-bidding (or, passed out, the other) side's score under 460, 490, 500
    };
    const Case cases[] = {
        {"opponents declare, player side below every limit", 1, 7, false, 3, 7, 450, 0, {460, 480, 480}},
        {"opponents declare, player side above the limit", 3, 7, false, 2, 8, 480, 0, {460, 490, 500}},
        {"player declares, opponents capped", 0, 6, false, 6, 4, 0, 470, {460, 490, 500}},
        {"misère lost, opponents capped", 0, 10, true, 1, 9, 0, 400, {460, 490, 490}},
        {"passed out, opponents capped", 0, 0, false, 5, 5, 0, 440, {460, 490, 490}},
    };
    const int32_t limits[3] = {460, 490, 500};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(c.Name) + " under " + std::to_string(limits[i]));
            TableState table = EmptyTable(c.Tricks ? Hearts : NoSuit);
            // A misère row has a trick count, so the line above gave it hearts; it has to be
            // played without trumps.
            if (c.Misere)
                table.Trump = NoSuit;
            table.Declarer = c.Declarer;
            table.ContractTricks = c.Tricks;
            table.Misere = c.Misere;
            table.TricksWon = {c.WonUs, c.WonThem};
            const HandScore score = ScoreHand(table, c.Us, c.Them, limits[i]);
            EXPECT_EQ(SideOf(c.Declarer) == SideUs ? score.ScoreThem : score.ScoreUs, c.Capped[i]);
        }
    }
    // Only the 500 limit lets non-bidding points end a game.
    TableState table = EmptyTable(Hearts);
    table.Declarer = 1;
    table.ContractTricks = 7;
    table.TricksWon = {4, 6};
    for (int32_t limit : {460, 490, 500}) {
        // Four tricks bring 470 to 510, which the limits cut to 460, 490 and 500. A win needs 500,
        // so only the last one gives it.
        const HandScore score = ScoreHand(table, 470, 0, limit);
        EXPECT_EQ(PlayerSideWon(score.ScoreUs, score.ScoreThem), limit == 500) << limit;
    }
}

TEST(Contracts, GameOutcome)
{
    struct Case {
        int32_t Us, Them, Declarer;
        bool PassedOut;
        Outcome Result;
    };
    // A side wins at 500 or when the other falls to -500, and 499 either way decides nothing. If
    // both reach 500, the declaring side wins even with less, as with 520 to 500 and declarer 1.
    // After a passed out hand the declarer no longer counts: the higher score wins, and a tie goes
    // to the player's side.
    const Case cases[] = {
        {499, 499, 0, false, Outcome::None}, {-499, -499, 1, false, Outcome::None},
        {500, 200, 1, false, Outcome::Won},  {100, -500, 0, false, Outcome::Won},
        {200, 500, 0, false, Outcome::Lost}, {-500, 100, 1, false, Outcome::Lost},
        {520, 500, 1, false, Outcome::Lost}, {500, 540, 2, false, Outcome::Won},
        {500, 510, 1, true, Outcome::Lost},  {500, 500, 3, true, Outcome::Won},
        {520, 500, 1, true, Outcome::Won},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameOutcome(c.Us, c.Them, c.Declarer, c.PassedOut), c.Result)
            << c.Us << "/" << c.Them << " declarer " << c.Declarer << (c.PassedOut ? " passed out" : "");
}

} // namespace
} // namespace carrowby
