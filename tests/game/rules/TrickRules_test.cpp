/*
 * Pins the card rules that the rest of the game builds on: which suit a card counts as, how strong
 * it is, who wins a trick, what may be played and how a hand is sorted. The effective suit comes
 * first, because the jack of the trump's sister suit and the joker change suit with the trump, and
 * strength, legality, filters and sorting all follow that suit and not the printed one. Most tests
 * are tables of written cards, turned into numbers by CardCode and HandOf, with a TableState
 * holding trump, led suit and played cards. The sorting tests compare whole hands as lists, so
 * order matters in them.
 */
#include "game/rules/TrickRules.h"

#include <gtest/gtest.h>

#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::CardCode;
using testing::CardList;
using testing::CardsIn;
using testing::EmptyTable;
using testing::HandOf;

// One row: a card, the trump it is looked at under, and the suit and rank it must then have.
struct SuitAndRank {
    const char* Card;
    int32_t Trump;
    int32_t Suit;
    int32_t Rank;
};

// Plain ranks run from 0 for a four to 10 for an ace, with 7 for a jack. In trumps the left bower
// is 11, the right bower 12 and the joker 13. The jack of clubs is thus 12 under clubs, 11 under
// spades and 7 in its own suit under hearts.
TEST(TrickRules, BowersAndJokerTakeTheTrumpSuit)
{
    const SuitAndRank cases[] = {
        {"JS", Spades, Spades, 12},     {"JC", Spades, Spades, 11},  {"Jo", Spades, Spades, 13},
        {"JD", Spades, Diamonds, 7},    {"JH", Spades, Hearts, 7},   {"JC", Clubs, Clubs, 12},
        {"JS", Clubs, Clubs, 11},       {"Jo", Clubs, Clubs, 13},    {"JD", Diamonds, Diamonds, 12},
        {"JH", Diamonds, Diamonds, 11}, {"JS", Diamonds, Spades, 7}, {"Jo", Diamonds, Diamonds, 13},
        {"JH", Hearts, Hearts, 12},     {"JD", Hearts, Hearts, 11},  {"JC", Hearts, Clubs, 7},
        {"Jo", Hearts, Hearts, 13},     {"JS", NoSuit, Spades, 7},   {"JH", NoSuit, Hearts, 7},
        {"Jo", NoSuit, NoSuit, 13},     {"4D", Spades, Diamonds, 0}, {"5S", Hearts, Spades, 1},
        {"10H", Clubs, Hearts, 6},      {"QC", Clubs, Clubs, 8},     {"AS", NoSuit, Spades, 10},
    };
    for (const SuitAndRank& c : cases) {
        SCOPED_TRACE(std::string(c.Card) + " under trump " + std::to_string(c.Trump));
        EXPECT_EQ(EffectiveSuit(CardCode(c.Card), c.Trump), c.Suit);
        EXPECT_EQ(CardRank(CardCode(c.Card), c.Trump), c.Rank);
    }
    // Numbers that are not cards give NoSuit and rank 0 instead of failing, so callers may pass an
    // empty slot.
    for (int32_t notACard : {NoCard, -1, 43, 1000}) {
        EXPECT_EQ(EffectiveSuit(notACard, Spades), NoSuit);
        EXPECT_EQ(CardRank(notACard, Spades), 0);
    }
    EXPECT_EQ(RightBower(NoSuit), -1);
    EXPECT_EQ(LeftBower(NoSuit), -1);
}

// A trump is worth 20 plus its rank: 20 + 13 for the joker, 20 + 11 for the left bower, 20 + 1 for
// the five. A card of the led suit is worth its rank alone, another real card -1, and anything
// that is not a card -2. Even the lowest trump listed here beats the ace of the led suit.
TEST(TrickRules, StrengthFollowsTrumpAndLedSuit)
{
    TableState table = EmptyTable(Spades);
    table.Trick.LedSuit = Diamonds;
    EXPECT_EQ(TrickStrength(CardCode("Jo"), table), 33);
    EXPECT_EQ(TrickStrength(CardCode("JC"), table), 31);
    EXPECT_EQ(TrickStrength(CardCode("5S"), table), 21);
    EXPECT_EQ(TrickStrength(CardCode("AD"), table), 10);
    EXPECT_EQ(TrickStrength(CardCode("AH"), table), -1);
    EXPECT_EQ(TrickStrength(NoCard, table), -2);
    EXPECT_EQ(TrickStrength(-1, table), -2);
    EXPECT_EQ(TrickStrength(77, table), -2);

    // Nothing led yet: every non-trump is equally worthless.
    table.Trick.LedSuit = NoSuit;
    EXPECT_EQ(TrickStrength(CardCode("AD"), table), -1);

    table.Trump = NoSuit;
    // The joker keeps 33 without trumps, although it then belongs to no suit.
    EXPECT_EQ(TrickStrength(CardCode("Jo"), table), 33);
}

TEST(TrickRules, WinnerIsTheStrictlyStrongestFromSeatZero)
{
    TableState table = EmptyTable(Hearts);
    // With no card played all seats tie at -2, and a later seat must be strictly stronger to
    // replace seat 0. The answer means nothing until somebody has played.
    EXPECT_EQ(TrickWinner(table), 0);

    table.Trick.Leader = 1;
    table.Trick.LedSuit = Clubs;
    // The cards are indexed by seat, not by order of play. Under hearts their strengths are 10, 6,
    // 21 and -1, so the five of hearts wins for seat 2, the partner of seat 0.
    table.Trick.Cards = {CardCode("AC"), CardCode("10C"), CardCode("5H"), CardCode("AS")};
    EXPECT_EQ(TrickWinner(table), 2);
    EXPECT_EQ(WinningStrength(table), 21);
    EXPECT_TRUE(PartnerWinning(0, table));
    EXPECT_FALSE(PartnerWinning(1, table));

    // The joker led without trumps: nothing else can count.
    TableState noTrumps = EmptyTable(NoSuit);
    noTrumps.Trick.Leader = 3;
    noTrumps.Trick.LedSuit = NoSuit;
    // With NoSuit as the led suit there is nothing to follow, so even aces are worth -1 and the
    // joker takes the trick from the last seat.
    noTrumps.Trick.Cards = {CardCode("AS"), CardCode("AH"), CardCode("KD"), CardCode("Jo")};
    EXPECT_EQ(TrickWinner(noTrumps), 3);
    for (int32_t seat = 0; seat < 3; ++seat)
        EXPECT_EQ(TrickStrength(noTrumps.Trick.Cards[seat], noTrumps), -1);
}

// The position is the distance from the leader round the table: with seat 3 leading, seat 0 is 1
// place on and seat 2 is 3.
TEST(TrickRules, TrickPositionCountsFromTheLeader)
{
    TableState table = EmptyTable(Spades);
    table.Trick.Leader = 3;
    EXPECT_EQ(TrickPosition(3, table), 0);
    EXPECT_EQ(TrickPosition(0, table), 1);
    EXPECT_EQ(TrickPosition(2, table), 3);
    EXPECT_FALSE(HasPlayedToTrick(3, table));
    table.Trick.Cards[3] = CardCode("5S");
    EXPECT_TRUE(HasPlayedToTrick(3, table));
}

// One question about seat 2: may it play Card from Hand after Led? Reason defaults to no text,
// which suits the legal rows and the card that is not held.
struct LegalCase {
    const char* Name;
    int32_t Trump;
    const char* Led; // played by seat 1, the leader; empty when seat 2 leads
    const char* Hand;
    const char* Card;
    bool Legal;
    // What the player is told when the card is refused.
    const char* Reason = "";
};

// Three functions answer the same question and must agree: IsLegalPlay, RefusedPlayReason and the
// list from PlayableCards. Take the jack of diamonds and five of spades under hearts: on a diamond
// lead the hand is void, because its jack is a heart, so the spade is legal; on a heart lead that
// jack has to be played.
TEST(TrickRules, LegalPlayFollowsTheEffectiveLedSuit)
{
    const LegalCase cases[] = {
        {"the leader plays anything", Spades, "", "5H AS", "5H", true},
        {"a held card of the led suit must be played", Spades, "10D", "5H AD", "5H", false,
         "You must follow Diamonds"},
        {"following suit", Spades, "10D", "5H AD", "AD", true},
        {"void may play anything", Spades, "10D", "5H AS", "5H", true},
        {"the only diamond is the left bower under hearts", Hearts, "10D", "JD 5S", "5S", true},
        {"the left bower follows a trump lead", Hearts, "5H", "JD 5S", "5S", false, "You must follow Hearts"},
        {"the left bower does not follow its printed suit", Spades, "10C", "JC AC", "JC", false,
         "You must follow Clubs"},
        {"the joker is a trump in a suit contract", Spades, "5S", "Jo 5H", "5H", false,
         "You must follow Spades"},
        {"no trumps: the joker may not replace the led suit", NoSuit, "5H", "Jo 9H", "Jo", false,
         "You must follow Hearts"},
        {"no trumps: the joker when void", NoSuit, "5H", "Jo 9S", "Jo", true},
        {"no trumps: the joker led frees everybody", NoSuit, "Jo", "9H 9S", "9S", true},
        {"a card that is not held", Spades, "10D", "5H AD", "KD", false},
    };
    for (const LegalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TableState table = EmptyTable(c.Trump);
        table.Hands[2] = HandOf(c.Hand);
        table.Trick.Leader = 2;
        if (*c.Led) {
            table.Trick.Leader = 1;
            table.Trick.Cards[1] = CardCode(c.Led);
            // The card is put on the table by hand, so the led suit must be set too. It is the
            // effective suit, which is NoSuit for a joker led without trumps.
            table.Trick.LedSuit = EffectiveSuit(CardCode(c.Led), c.Trump);
        }
        EXPECT_EQ(IsLegalPlay(2, CardCode(c.Card), table), c.Legal);
        EXPECT_EQ(RefusedPlayReason(2, CardCode(c.Card), table), c.Reason);
        const Hand playable = PlayableCards(2, table, DisplayOrder{});
        const bool offered = FindCard(CardCode(c.Card), playable) >= 0;
        EXPECT_EQ(offered, c.Legal);
    }
}

// One display setting with the trump in force, and the order four nines must end up in.
struct OrderCase {
    int32_t Position;
    bool Alternate;
    int32_t Trump;
    const char* Order;
};

// The plain order is spades, clubs, diamonds, hearts; alternating swaps the middle two so that
// colours take turns. TrumpsLeft starts with the trump suit, and TrumpsRight is its mirror image:
// under clubs, C S H D becomes D H S C. Without trumps the position has no effect, and the unknown
// position 7 gives the same row as TrumpsUnsorted.
TEST(DisplaySort, SuitOrderForEverySetting)
{
    const OrderCase cases[] = {
        {TrumpsUnsorted, false, Hearts, "9S 9C 9D 9H"},
        {TrumpsUnsorted, true, Hearts, "9S 9D 9C 9H"},
        {TrumpsLeft, false, NoSuit, "9S 9C 9D 9H"},
        {TrumpsRight, true, NoSuit, "9S 9D 9C 9H"},
        {TrumpsLeft, false, Spades, "9S 9C 9D 9H"},
        {TrumpsLeft, false, Clubs, "9C 9S 9H 9D"},
        {TrumpsLeft, false, Diamonds, "9D 9H 9S 9C"},
        {TrumpsLeft, false, Hearts, "9H 9D 9C 9S"},
        {TrumpsLeft, true, Spades, "9S 9D 9C 9H"},
        {TrumpsLeft, true, Clubs, "9C 9H 9S 9D"},
        {TrumpsLeft, true, Diamonds, "9D 9S 9H 9C"},
        {TrumpsLeft, true, Hearts, "9H 9C 9D 9S"},
        {TrumpsRight, false, Spades, "9H 9D 9C 9S"},
        {TrumpsRight, false, Clubs, "9D 9H 9S 9C"},
        {TrumpsRight, false, Diamonds, "9C 9S 9H 9D"},
        {TrumpsRight, false, Hearts, "9S 9C 9D 9H"},
        {TrumpsRight, true, Spades, "9H 9C 9D 9S"},
        {TrumpsRight, true, Clubs, "9D 9S 9H 9C"},
        {TrumpsRight, true, Diamonds, "9C 9H 9S 9D"},
        {TrumpsRight, true, Hearts, "9S 9D 9C 9H"},
        {7, true, Hearts, "9S 9D 9C 9H"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.Position) + (c.Alternate ? " alternated" : "") +
                     " trump " + std::to_string(c.Trump));
        Hand hand = HandOf("9H 9D 9C 9S");
        SortForDisplay(hand, c.Trump, DisplayOrder{c.Position, c.Alternate});
        EXPECT_EQ(CardsIn(hand), CardList(c.Order));
    }
}

// With one suit missing, the usual alternating order can put two suits of one colour together.
// Without clubs it would give spades, diamonds, hearts, so the lone black suit has to move between
// the red ones.
TEST(DisplaySort, ThreeSuitsStillAlternate)
{
    const OrderCase cases[] = {
        {TrumpsUnsorted, true, NoSuit, "9D 9C 9H"},  {TrumpsUnsorted, true, NoSuit, "9S 9D 9C"},
        {TrumpsUnsorted, true, NoSuit, "9D 9S 9H"},  {TrumpsUnsorted, true, NoSuit, "9S 9H 9C"},
        {TrumpsUnsorted, false, NoSuit, "9S 9C 9H"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.Order);
        std::vector<int32_t> reversed = CardList(c.Order);
        Hand hand;
        ClearHand(hand);
        // Dealt in reverse, so that a sort which does nothing cannot pass.
        for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
            hand.Cards[hand.Count++] = *it;
        SortForDisplay(hand, c.Trump, DisplayOrder{c.Position, c.Alternate});
        EXPECT_EQ(CardsIn(hand), CardList(c.Order));
    }
}

// Bowers are sorted by their trump rank: under spades the jack of clubs stands between the ace and
// the jack of spades.
TEST(DisplaySort, RanksAscendWithinSuitsAndHolesGoLast)
{
    Hand trumps = HandOf("AH Jo JC 5S JS AS");
    SortForDisplay(trumps, Spades, DisplayOrder{TrumpsLeft});
    EXPECT_EQ(CardsIn(trumps), CardList("5S AS JC JS Jo AH"));

    // Without trumps the joker belongs to no suit and goes right of them all.
    Hand noTrumps = HandOf("Jo 9H 9S");
    SortForDisplay(noTrumps, NoSuit, DisplayOrder{TrumpsRight});
    EXPECT_EQ(CardsIn(noTrumps), CardList("9S 9H Jo"));

    Hand played = HandOf("5S 6S 7S 8S 9S 10S JS QS KS AS");
    // A hole as left by a played card: sorting closes it, lowers Count from 10 to 9 and leaves
    // NoCard in each slot behind the cards.
    played.Cards[3] = NoCard;
    SortForDisplay(played, Hearts, DisplayOrder{});
    EXPECT_EQ(played.Count, 9);
    EXPECT_EQ(CardsIn(played), CardList("5S 6S 7S 9S 10S JS QS KS AS"));
    for (int32_t slot = 9; slot < HandSlots; ++slot)
        EXPECT_EQ(played.Cards[slot], NoCard);
}

// Orders by rank across suits, unlike the display sort. The two nines tie under diamonds and keep
// their given order, clubs first. Under spades the ranks 0, 1, 10 and 11 put the left bower behind
// the ace.
TEST(TrickRules, SortByRankPutsTrumpsLastAndKeepsTies)
{
    Hand ties = HandOf("9C 5H 9S");
    SortByRank(ties, Diamonds);
    EXPECT_EQ(CardsIn(ties), CardList("5H 9C 9S"));

    Hand trumps = HandOf("JC AS 4D 5H");
    SortByRank(trumps, Spades);
    EXPECT_EQ(CardsIn(trumps), CardList("4D 5H AS JC"));

    Hand joker = HandOf("Jo AS 5H");
    SortByRank(joker, NoSuit);
    EXPECT_EQ(CardsIn(joker), CardList("5H AS Jo"));
}

TEST(TrickRules, FiltersAndCountsUseTheEffectiveSuit)
{
    const Hand hand = HandOf("10D JD 5D JH 5S Jo");
    // The jack of diamonds is missing here because it is the left bower under hearts. Together
    // with the jack of hearts and the joker it makes up the three hearts counted below.
    EXPECT_EQ(CardsIn(CardsOfSuit(hand, Diamonds, Hearts, DisplayOrder{})), CardList("5D 10D"));
    EXPECT_EQ(CountSuit(hand, Hearts, Hearts), 3);
    EXPECT_EQ(CardsOfSuit(hand, Hearts, Hearts, DisplayOrder{}).Count, 3);
    EXPECT_EQ(CardsNotOfSuit(hand, Hearts, Hearts, DisplayOrder{}).Count, 3);
    EXPECT_EQ(CountSuitsHeld(hand, Hearts), 3);
    // The jack of diamonds is a heart under hearts: two suits, not three.
    EXPECT_EQ(CountSuitsHeld(HandOf("JD 5H 5S"), Hearts), 2);
    // Without trumps the joker is of no suit.
    EXPECT_EQ(CountSuitsHeld(HandOf("Jo 5S"), NoSuit), 1);
    // Asking for NoSuit itself does find the joker, although it adds nothing to the number of
    // suits held.
    EXPECT_EQ(CountSuit(HandOf("Jo 5S"), NoSuit, NoSuit), 1);
}

TEST(TrickRules, HighestUnplayedTrumpRank)
{
    TableState table = EmptyTable(Spades);
    // Rank 7 is marked as it is after settling a suit contract, since no trump has it. With 13, 12
    // and 11 gone the answer falls to 10, the ace; once all are marked it is 0.
    table.TrumpRankPlayed[7] = true;
    EXPECT_EQ(HighestUnplayedTrumpRank(table), 13);
    table.TrumpRankPlayed[13] = table.TrumpRankPlayed[12] = table.TrumpRankPlayed[11] = true;
    EXPECT_EQ(HighestUnplayedTrumpRank(table), 10);
    table.TrumpRankPlayed.fill(true);
    EXPECT_EQ(HighestUnplayedTrumpRank(table), 0);
}

} // namespace
} // namespace carrowby
