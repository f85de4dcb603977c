/*
 * Checks which card the computer plays and which cards it discards, using tables built from
 * written card lists. For most plays Trick lays out the cards already down and one seat's hand,
 * then Played passes that table to ChooseCard, checks the returned slot and the card's legality,
 * and hands the card back for comparison. The helpers TopOfSequence and CheapestWinner are called
 * directly, and the discard test fills a seat of an otherwise empty table. Since some choices are
 * drawn at random, the fixture reseeds the generator and the tests of those choices accept a group
 * of cards.
 */
#include "game/rules/ComputerPlay.h"

#include <gtest/gtest.h>

#include <map>

#include "game/rules/Random.h"
#include "game/rules/TrickRules.h"
#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::CardCode;
using testing::CardList;
using testing::CardsIn;
using testing::EmptyTable;
using testing::HandOf;

class ComputerPlay : public ::testing::Test {
protected:
    // Runs before each test in the fixture, so a test's random draws don't depend on which tests
    // ran before it.
    void SetUp() override { SeedProgramRandom(2026); }

    // A table under the trump whose trick was led by leader with the cards
    // written in playing order; seat's hand is given.
    static TableState Trick(int32_t trump, int32_t leader, const char* played, int32_t seat, const char* hand)
    {
        TableState table = EmptyTable(trump);
        // Under a trump suit rank 7 counts as played from the start; a no-trump table keeps its
        // flags clear.
        if (trump != NoSuit)
            table.TrumpRankPlayed[7] = true;
        table.Trick.Leader = leader;
        int32_t at = leader;
        for (int32_t card : CardList(played)) {
            // Only the first card sets the led suit, by its effective suit, so under hearts a led
            // jack of diamonds calls for hearts. With an empty list the led suit stays NoSuit,
            // which is how a test sets up a lead.
            if (at == leader)
                table.Trick.LedSuit = EffectiveSuit(card, trump);
            table.Trick.Cards[at] = card;
            at = NextSeat(at);
        }
        // The seat after the last card is next, so seat has to match it: leader 1 with three cards
        // leaves seat 0 to play.
        table.Trick.ToPlay = at;
        table.Hands[seat] = HandOf(hand);
        return table;
    }

    static int32_t Played(int32_t seat, const TableState& table)
    {
        const int32_t slot = ChooseCard(seat, table, DisplayOrder{}, ProgramRandom());
        EXPECT_GE(slot, 0);
        EXPECT_LT(slot, table.Hands[seat].Count);
        const int32_t card = table.Hands[seat].Cards[slot];
        EXPECT_TRUE(IsLegalPlay(seat, card, table)) << CardName(card);
        return card;
    }
};

struct PlayCase {
    const char* Name;
    int32_t Trump;
    int32_t Leader;
    const char* Played;
    int32_t Seat;
    const char* Hand;
    const char* Expected;
};

TEST_F(ComputerPlay, FollowingAndDiscarding)
{
    // The strength gap to a winning partner decides some rows: over the king of diamonds the ace
    // is one step up and is kept back, over the queen it is two steps up and is played. Other rows
    // look for the cheapest winner, as when the queen of clubs beats the 10 and the ace is saved.
    const PlayCase cases[] = {
        {"last with the partner winning plays low", Spades, 1, "5H 9H 6H", 0, "KH 4H 5C", "4H"},
        {"one step above the partner's king is not enough", Spades, 0, "KD 5D", 2, "AD 7D 5C", "7D"},
        {"two steps above the partner overtake", Spades, 0, "QD 5D", 2, "AD 7D 5C", "AD"},
        {"never over the partner's ace", Spades, 0, "AD 5D", 2, "KD QD 5C", "QD"},
        {"never over the partner's trump", Spades, 0, "5S 5D", 2, "AS KS 5C", "KS"},
        {"never over the partner's trump, however high", Spades, 0, "7S 5D", 2, "9S AS 5C", "9S"},
        {"last to play takes with the cheapest winner", Hearts, 1, "QC 9C 10C", 0, "5C KC AC", "KC"},
        {"last to play ducks when it cannot win", Hearts, 1, "AC 9C 10C", 0, "KC 5C", "5C"},
        {"last to play wins below its top card", Hearts, 1, "9C 5C 10C", 0, "QC AC 5D", "QC"},
        {"top card when it beats the trick", Hearts, 1, "9C", 2, "5C KC", "KC"},
        {"lowest when the top card cannot beat the trick", Hearts, 1, "AC", 2, "5C KC", "5C"},
        {"void with no winning trump throws the lowest", Spades, 1, "AH", 2, "KD QC 5C", "5C"},
        {"void ruffs with the cheapest trump", Spades, 1, "AH", 2, "9S 5S KD 5C", "5S"},
        {"void over a ruff needs a higher trump", Spades, 1, "AH 9S", 3, "5S JC KD", "JC"},
        {"void with the partner winning throws low", Spades, 1, "KH AH", 0, "5S 9D 6C", "6C"},
        {"no trumps, void: cheapest winner is none, throw low", NoSuit, 1, "AH", 2, "KD 5C", "5C"},
        {"the left bower follows a trump lead", Hearts, 1, "5H", 2, "JD 5D AS", "JD"},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TableState table = Trick(c.Trump, c.Leader, c.Played, c.Seat, c.Hand);
        EXPECT_EQ(Played(c.Seat, table), CardCode(c.Expected));
    }
}

TEST_F(ComputerPlay, SecondHandPicksAnyCardOfItsTopRunEvenly)
{
    const TableState table = Trick(Spades, 1, "10H", 2, "5H QH KH AH 5C");
    std::map<int32_t, int> seen;
    const int runs = 3000;
    for (int i = 0; i < runs; ++i)
        ++seen[Played(2, table)];
    // Exactly three different cards means the 5 of hearts was never chosen. Stopping here also
    // keeps the lookups below from adding missing cards with a count of zero.
    ASSERT_EQ(seen.size(), 3u);
    for (const char* card : {"QH", "KH", "AH"}) {
        // An even choice gives about 1000 of 3000 draws to each card, and a count from 851 to 1149
        // passes.
        EXPECT_GT(seen[CardCode(card)], runs / 3 - 150) << card;
        EXPECT_LT(seen[CardCode(card)], runs / 3 + 150) << card;
    }
}

TEST_F(ComputerPlay, TopOfSequenceRunsByStrength)
{
    TableState table = Trick(Spades, 2, "", 2, "");
    Hand trumps = HandOf("5H 9S AS JC JS Jo");
    for (int i = 0; i < 200; ++i) {
        // The result is a slot in the hand, and slots 2 to 5 hold the ace, both bowers and the
        // joker. The 9 in slot 1 lies below the gap left by the 10, queen and king.
        const int32_t k = TopOfSequence(trumps, table, ProgramRandom());
        EXPECT_GE(k, 2);
        EXPECT_LE(k, 5);
    }
    // While leading every non-trump is worth -1: the run is the top card alone.
    Hand plain = HandOf("5H 9C KD AH");
    EXPECT_EQ(TopOfSequence(plain, table, ProgramRandom()), 3);
}

TEST_F(ComputerPlay, CheapestWinnerTakesTheFirstOfEqualStrengths)
{
    const TableState table = Trick(Spades, 1, "KH", 2, "");
    // The ace of hearts and the 5 of spades both beat the king, but the side card is the cheaper
    // winner. The result is a slot, or -1 when nothing wins.
    EXPECT_EQ(CheapestWinner(table, HandOf("4H AH 5S")), 1);
    EXPECT_EQ(CheapestWinner(table, HandOf("4H QH 5C")), -1);
    EXPECT_EQ(CheapestWinner(table, HandOf("9S 5S 6S")), 1);
}

TEST_F(ComputerPlay, LeadingTopTrumpsOrTheBestSideCard)
{
    // Holding the best trump still out: one of its top run.
    TableState joker = Trick(Spades, 3, "", 3, "Jo 5H 6D 7C");
    EXPECT_EQ(Played(3, joker), Joker);
    TableState run = Trick(Spades, 3, "", 3, "Jo JS JC AS 5H");
    for (int i = 0; i < 50; ++i) {
        const int32_t card = Played(3, run);
        // The jack of clubs is the left bower here, so it passes as a spade.
        EXPECT_EQ(EffectiveSuit(card, Spades), Spades);
        EXPECT_NE(card, CardCode("5H"));
    }

    // Not holding it: the highest side card.
    TableState side = Trick(Spades, 3, "", 3, "KS 5H AD 9C");
    EXPECT_EQ(Played(3, side), CardCode("AD"));
    // With the four ranks above the king marked as played, the king of spades becomes the best
    // trump still out and is led instead of the ace of diamonds.
    side.TrumpRankPlayed[13] = side.TrumpRankPlayed[12] = side.TrumpRankPlayed[11] =
        side.TrumpRankPlayed[10] = true;
    EXPECT_EQ(Played(3, side), CardCode("KS"));

    // Equal side ranks: the later in display order (hearts left of diamonds here).
    TableState equal = Trick(Spades, 3, "", 3, "5S AD AH");
    EXPECT_EQ(Played(3, equal), CardCode("AD"));

    // Without trumps only the joker qualifies as the best trump.
    TableState noTrumps = Trick(NoSuit, 1, "", 1, "AS KH 5D");
    EXPECT_EQ(Played(1, noTrumps), CardCode("AS"));
    // Only trumps, none of them the best still out: the first card of the rank order.
    TableState onlyTrumps = Trick(Hearts, 1, "", 1, "6H 5H");
    EXPECT_EQ(Played(1, onlyTrumps), CardCode("5H"));
}

TEST_F(ComputerPlay, MisereDefence)
{
    struct Case {
        const char* Name;
        int32_t Leader;
        const char* Played;
        int32_t Seat;
        const char* Hand;
        const char* Expected;
    };
    // Seat 0 is the misère player, so defenders try to leave its card winning: the 5 goes under a
    // 9, but jack and queen both beat it, so the higher one is thrown away. Once another seat has
    // beaten the player, the high card can go too.
    const Case cases[] = {
        {"duck under the player's card", 0, "9H", 1, "5H JH", "5H"},
        {"cannot duck: the highest", 0, "9H", 1, "JH QH", "QH"},
        {"the player already beaten: the highest", 3, "KH 9H", 1, "5H AH", "AH"},
        {"before the player plays: the lowest", 1, "KH", 3, "5H AH", "5H"},
        {"void: the highest card, the joker when held", 0, "9H", 1, "5S Jo AD", "Jo"},
        {"void without the joker", 0, "9H", 1, "5S AD 6C", "AD"},
        {"leading: the lowest, the joker last", 1, "", 1, "Jo 5S 4D", "4D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TableState table = Trick(NoSuit, c.Leader, "", c.Seat, c.Hand);
        table.Misere = true;
        table.Declarer = 0;
        table.Trick.Leader = c.Leader;
        // Seat 2 sits out: the cards go to the seats that take part.
        int32_t at = c.Leader;
        for (int32_t card : CardList(c.Played)) {
            if (at == c.Leader)
                table.Trick.LedSuit = EffectiveSuit(card, NoSuit);
            table.Trick.Cards[at] = card;
            // Trick was given no cards because it would have dealt one to seat 2. From seat 1 play
            // moves straight to seat 3.
            at = NextSeat(at) == 2 ? 3 : NextSeat(at);
        }
        EXPECT_EQ(Played(c.Seat, table), CardCode(c.Expected));
    }
}

TEST_F(ComputerPlay, DiscardDropsTheThreeLowest)
{
    TableState table = EmptyTable(Spades);
    table.Hands[1] = HandOf("5H 6C 4D AS KS QS 10S 9S AH AD JS JC Jo");
    const auto discards = ComputerDiscard(1, table);
    // The order matters in this comparison: lowest first, across the side suits, with trumps left
    // alone.
    EXPECT_EQ(std::vector<int32_t>(discards.begin(), discards.end()), CardList("4D 5H 6C"));
    EXPECT_EQ(table.Hands[1].Count, 10);
    // The seat's own hand is changed: the ten kept cards are sorted from side cards up to the
    // joker, with the left bower between the ace of spades and the right bower.
    EXPECT_EQ(CardsIn(table.Hands[1]), CardList("AH AD 9S 10S QS KS AS JC JS Jo"));
    for (int32_t slot = 10; slot < HandSlots; ++slot)
        EXPECT_EQ(table.Hands[1].Cards[slot], NoCard);

    // Fewer than three side cards: the lowest trumps go too.
    table.Hands[3] = HandOf("5H 5S 6S 7S 8S 9S 10S QS KS AS JS JC Jo");
    const auto trumps = ComputerDiscard(3, table);
    EXPECT_EQ(std::vector<int32_t>(trumps.begin(), trumps.end()), CardList("5H 5S 6S"));
}

} // namespace
} // namespace carrowby
