/*
 * Checks ClaimHolds, which says whether the claiming seat's side is sure of its goal in the tricks
 * left: all of them in a contract, none for the declarer in misère. Hand-written endings become
 * tables through CaseTable and go both to the overload with a shared solver and to the one
 * without. Random endings are then compared with ReferenceSideUsTricks, an exhaustive search, so
 * the solver is not judged by itself.
 */
#include "game/analysis/Claim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "tests/game/analysis/ReferenceMinimax.h"
#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::CardCode;
using testing::HandOf;

// An ending as the claim meets it: the four hands (empty for the seat that
// sits out), the contract and its declarer, the trick under way as
// "seat:card", and the seat that claims.
struct ClaimCase {
    const char* Name;
    std::array<const char*, 4> Hands;
    int32_t Trump;
    bool Misere;
    int32_t Declarer;
    int32_t Leader;
    // Cards stand in the order played, the leader's first: CaseTable takes the led suit from the
    // first and the turn from the last.
    std::vector<std::pair<int32_t, const char*>> Trick;
    int32_t Claimer;
    bool Holds;
};

TableState CaseTable(const ClaimCase& c)
{
    TableState table = testing::EmptyTable(c.Trump);
    for (int32_t seat = 0; seat < 4; ++seat)
        table.Hands[seat] = HandOf(c.Hands[seat]);
    table.Misere = c.Misere;
    table.Declarer = c.Declarer;
    table.ContractTricks = c.Misere ? 10 : 7;
    table.Trick.Leader = c.Leader;
    table.Trick.ToPlay = c.Leader;
    for (const auto& [seat, card] : c.Trick) {
        table.Trick.Cards[seat] = CardCode(card);
        table.Trick.ToPlay = NextSeat(seat);
    }
    if (!c.Trick.empty())
        table.Trick.LedSuit = EffectiveSuit(CardCode(c.Trick.front().second), c.Trump);
    // The fullest seat, counting its card in the trick, gives the tricks left; the maximum passes
    // over the empty hand in a misère. With the joker and 4H played, seats 2 and 3 count 1 + 1 and
    // left is 2, so TricksWon is {7, 1} and the hand adds up to ten.
    int32_t left = 0;
    for (int32_t seat = 0; seat < 4; ++seat)
        left = std::max(left, table.Hands[seat].Count + (IsCard(table.Trick.Cards[seat]) ? 1 : 0));
    table.TricksWon = {9 - left, 1};
    return table;
}

TEST(Claim, TheRefereeAcceptsOnlyWhatTheSideTakesWhateverTheOthersPlay)
{
    // In the diamonds case seat 0 must follow the joker with 5D, seat 2 wins and leads 8S, and
    // seat 3's 9S beats it, so the claim fails by one trick. Three of the misères share the same
    // hands and only declarer 0's claim holds, which pins the other two refusals on the seat, not
    // the cards.
    const ClaimCase cases[] = {
        {"spades: the joker and both bowers draw every trump",
         {"Jo JS JC", "5S 6H 7H", "5H 6D 7D", "AS KS QS"},
         Spades,
         false,
         0,
         0,
         {},
         0,
         true},
        {"spades: with the right bower out against him, the opponent's joker takes one",
         {"JS JC AS", "5S 6H 7H", "5H 6D 7D", "Jo KS QS"},
         Spades,
         false,
         0,
         0,
         {},
         0,
         false},
        {"hearts: the partner's top hearts count for the player's side",
         {"5C 6C", "7C 8C", "AH KH", "9C 10C"},
         Hearts,
         false,
         0,
         2,
         {},
         0,
         true},
        {"no trumps: the ace of spades wins, but the small club loses to the ace",
         {"AS 5C", "KS AC", "6S 7H", "QS 8H"},
         NoSuit,
         false,
         0,
         0,
         {},
         0,
         false},
        {"the player claims as a defender: the joker and the right bower take the last two",
         {"Jo JH", "5S 6S", "7S 8S", "9S 10S"},
         Hearts,
         false,
         1,
         0,
         {},
         0,
         true},
        {"the partner's joker holds the trick under way, but the partner's spade lead then loses",
         {"5D 7S", "6S 8C", "8S", "9S"},
         Diamonds,
         false,
         0,
         2,
         {{2, "Jo"}, {3, "4H"}},
         0,
         false},
        {"misere: the declarer holds the lowest card of every suit led and ducks throughout",
         {"5S 4H", "7S 6H", "", "AS KH"},
         NoSuit,
         true,
         0,
         0,
         {},
         0,
         true},
        {"misere: the ace of spades must take a trick",
         {"AS 6H", "7S 4H", "", "5S KH"},
         NoSuit,
         true,
         0,
         0,
         {},
         0,
         false},
        {"misere: a defender's claim is not one the referee plays for",
         {"5S 4H", "7S 6H", "", "AS KH"},
         NoSuit,
         true,
         0,
         1,
         {},
         1,
         false},
        {"misere: the partner who sits out has nothing to claim",
         {"5S 4H", "7S 6H", "", "AS KH"},
         NoSuit,
         true,
         0,
         0,
         {},
         2,
         false},
    };
    TSOLVER solver(size_t(1) << 20);
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PlayPosition position;
        std::string error;
        // A table that is no position also makes ClaimHolds return false, so a mistyped case that
        // expects false would pass unnoticed without this check.
        ASSERT_TRUE(MakePosition(CaseTable(c), position, error)) << error;
        EXPECT_EQ(ClaimHolds(solver, CaseTable(c), c.Claimer), c.Holds);
        EXPECT_EQ(ClaimHolds(CaseTable(c), c.Claimer), c.Holds) << "with a solver of its own";
    }
}

TEST(Claim, ATableThatIsNoPositionIsRefused)
{
    TableState table = testing::EmptyTable(Spades);
    table.Hands[0] = HandOf("Jo JS");
    table.Hands[1] = HandOf("Jo 5S");
    table.Hands[2] = HandOf("6S 7S");
    table.Hands[3] = HandOf("8S 9S");
    // Eight tricks taken and two cards in each hand make ten, which leaves the second joker as the
    // fault.
    table.TricksWon = {8, 0};
    EXPECT_FALSE(ClaimHolds(table, 0)) << "the joker held twice";
    EXPECT_FALSE(ClaimHolds(table, 4)) << "no such seat";
}

// Every seat that plays claims in random endings of every trump, no trumps
// and misère, some with a trick under way; the plain minimax of the solver's
// own tests says what the side takes with best play on both sides.
TEST(Claim, AgreesWithThePlainMinimaxOnRandomEndings)
{
    std::mt19937 random(2027);
    TSOLVER solver(size_t(1) << 20);
    int32_t held = 0, refused = 0;
    for (int32_t i = 0; i < 1200; ++i) {
        const bool misere = i % 6 == 5;
        const int32_t tricks = 1 + i % 3;
        const TableState table =
            testing::RandomEnding(random, tricks, misere ? NoSuit : i % 6, misere, i % 2 == 1);
        const int32_t us = testing::ReferenceSideUsTricks(table, tricks);
        for (int32_t seat = 0; seat < 4; ++seat) {
            if (!TakesPart(seat, table))
                continue;
            const bool side0 = SideOf(seat) == SideUs;
            // One count serves both sides. With three tricks left in a contract, us = 3 upholds
            // seats 0 and 2, us = 0 upholds seats 1 and 3, and us = 2 nobody; in misère only side
            // 0 can claim, and needs us = 0.
            const bool expected = misere ? side0 && us == 0 : side0 ? us == tricks : us == 0;
            ASSERT_EQ(ClaimHolds(solver, table, seat), expected)
                << "ending " << i << ", seat " << seat << ", side 0 takes " << us << " of " << tricks;
            (expected ? held : refused) += 1;
        }
    }
    // 1000 contracts with four claimers and 200 misères with three make 4600 claims; both answers
    // must turn up often, or agreement would prove little.
    EXPECT_GT(held, 100);
    EXPECT_GT(refused, 100);
}

} // namespace
} // namespace carrowby
