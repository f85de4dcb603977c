/*
 * Checks how a table becomes a PlayPosition and how play moves on from there. MakePosition turns a
 * TableState into a position or returns false with a reason; AfterPlay then gives a new position
 * for each card played. TwoTricksUnderWay supplies a valid table, and each refusal case spoils a
 * fresh copy of it. A misère built by hand covers the trick of three cards.
 */
#include "game/analysis/Position.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/rules/TrickRules.h"
#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::CardCode;
using testing::HandOf;

// Two tricks to play at spades: seat 1 has led the ace of hearts and seat 2
// followed with the 5; seat 3 is to play.
TableState TwoTricksUnderWay()
{
    TableState table = testing::EmptyTable(Spades);
    table.Hands[0] = HandOf("5S 9C");
    table.Hands[1] = HandOf("KD");
    table.Hands[2] = HandOf("6D");
    table.Hands[3] = HandOf("7H 6C");
    // Trick.ToPlay and LedSuit are not filled in here; MakePosition has to work out seat 3's turn
    // from the leader and the cards lying.
    table.Trick.Leader = 1;
    table.Trick.Cards[1] = CardCode("AH");
    table.Trick.Cards[2] = CardCode("5H");
    // 5 + 3 taken and two to play make ten, the most a hand may have, so one more trick on either
    // side is refused.
    table.TricksWon = {5, 3};
    return table;
}

TEST(Position, ReadsHandsTrickAndTurnFromTheTable)
{
    PlayPosition position;
    std::string error;
    ASSERT_TRUE(MakePosition(TwoTricksUnderWay(), position, error)) << error;
    EXPECT_EQ(position.ToPlay, 3);
    EXPECT_EQ(TricksLeft(position), 2);
    // A position holds each hand as a bit mask, with the card's code as its bit number.
    EXPECT_EQ(position.Hands[3], uint64_t(1) << CardCode("7H") | uint64_t(1) << CardCode("6C"));
    const Hand legal = LegalCards(position);
    ASSERT_EQ(legal.Count, 1);
    EXPECT_EQ(legal.Cards[0], CardCode("7H"));
    // Seat 3 follows; seat 0 is void in hearts and trumps, which takes the trick.
    const PlayPosition afterThree = AfterPlay(position, CardCode("7H"));
    EXPECT_EQ(afterThree.ToPlay, 0);
    const PlayPosition afterTrick = AfterPlay(afterThree, CardCode("5S"));
    EXPECT_EQ(afterTrick.Leader, 0);
    EXPECT_EQ(afterTrick.ToPlay, 0);
    EXPECT_EQ(afterTrick.TricksWon, (std::array<int32_t, 2>{6, 3}));
    EXPECT_EQ(TricksLeft(afterTrick), 1);
    EXPECT_EQ(afterTrick.TrickCards, (std::array<int32_t, 4>{NoCard, NoCard, NoCard, NoCard}));
}

TEST(Position, RefusesTablesThatAreNotAPositionWithAReason)
{
    struct Case {
        const char* Name;
        std::function<void(TableState&)> Break;
        // Compared as a whole, card numbers included: KD is 29, AH 41 and 6D 22, so renumbering
        // the cards or rewording MakePosition's reasons means changing these texts.
        const char* Error;
    };
    const Case cases[] = {
        {"a card code out of range", [](TableState& t) { t.Hands[0].Cards[1] = 43; },
         "seat 0 holds 43, not a card"},
        {"a card in two hands", [](TableState& t) { t.Hands[0].Cards[1] = CardCode("KD"); },
         "card 29 is held twice"},
        {"a card in a hand and in the trick", [](TableState& t) { t.Hands[3].Cards[1] = CardCode("AH"); },
         "card 41 is held twice"},
        {"a hand one card short", [](TableState& t) { t.Hands[0] = HandOf("5S"); },
         "seat 0 holds 1 cards, not 2"},
        {"a count beyond the slots", [](TableState& t) { t.Hands[2].Count = 14; },
         "seat 2 has a card count outside 0-13"},
        {"a seat played out of turn",
         [](TableState& t) {
             // The card goes from hand to trick, so seat 0 still accounts for two cards and only
             // the order is wrong: seat 3 has not played yet.
             t.Trick.Cards[0] = CardCode("9C");
             t.Hands[0] = HandOf("5S");
         },
         "seat 0 has played to the trick out of turn"},
        {"a follower that did not follow suit",
         [](TableState& t) {
             t.Trick.Cards[2] = CardCode("6D");
             t.Hands[2] = HandOf("5H");
         },
         "seat 2 played 22 but could follow suit"},
        {"a complete trick",
         [](TableState& t) {
             t.Trick.Cards[3] = CardCode("7H");
             t.Trick.Cards[0] = CardCode("5S");
             t.Hands[3] = HandOf("6C");
             t.Hands[0] = HandOf("9C");
         },
         "the trick in progress is already complete"},
        {"a trump that is no suit", [](TableState& t) { t.Trump = 5; }, "trump 5 is not a suit 0-4"},
        {"misère with a trump", [](TableState& t) { t.Misere = true; },
         "a misere contract is played without trumps"},
        {"a misère whose sitting-out partner holds cards",
         [](TableState& t) {
             // The trump goes too, or the table would break a second rule. With declarer 0, seat 2
             // sits out, yet its 5H lies in the trick.
             t.Trump = NoSuit;
             t.Misere = true;
             t.Declarer = 0;
         },
         "seat 2 has played to the trick out of turn"},
        {"a leader who is no seat", [](TableState& t) { t.Trick.Leader = 4; }, "leader 4 is not a seat 0-3"},
        {"more than ten tricks",
         [](TableState& t) {
             t.TricksWon = {6, 3};
         },
         "more than ten tricks in the hand"},
        {"a negative trick count",
         [](TableState& t) {
             // -1 + 3 + 2 stays under ten, so the negative count is what gets refused.
             t.TricksWon = {-1, 3};
         },
         "a side has taken fewer than no tricks"},
    };
    for (const Case& c : cases) {
        TableState table = TwoTricksUnderWay();
        c.Break(table);
        PlayPosition position;
        std::string error;
        EXPECT_FALSE(MakePosition(table, position, error)) << c.Name;
        EXPECT_EQ(error, c.Error) << c.Name;
    }
}

TEST(Position, MisereLeavesTheDeclarersPartnerOut)
{
    TableState table = testing::EmptyTable(NoSuit);
    table.Misere = true;
    table.Declarer = 0;
    table.Hands[0] = HandOf("5S 6H");
    table.Hands[1] = HandOf("7S 4H");
    table.Hands[3] = HandOf("AS KH");
    table.Trick.Leader = 3;
    table.Trick.Cards[3] = CardCode("AS");
    // The ace now lies in the trick; left in the hand as well, it would count as held twice.
    table.Hands[3] = HandOf("KH");
    PlayPosition position;
    std::string error;
    ASSERT_TRUE(MakePosition(table, position, error)) << error;
    EXPECT_FALSE(PlaysIn(position, 2));
    EXPECT_EQ(position.ToPlay, 0);
    // Seat 0 plays 5S and seat 1 plays 7S; seat 2 is passed over, so the trick ends there instead
    // of waiting for a fourth card.
    const PlayPosition next = AfterPlay(AfterPlay(position, CardCode("5S")), CardCode("7S"));
    // Three cards complete the trick; the ace wins it for side 1.
    EXPECT_EQ(next.Leader, 3);
    EXPECT_EQ(next.TricksWon, (std::array<int32_t, 2>{0, 1}));
}

} // namespace
} // namespace carrowby
