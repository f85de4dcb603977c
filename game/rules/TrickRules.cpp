/*
 * Ranks cards, finds who is winning a trick, decides which plays are legal and sorts hands. The
 * play rules rest on an effective suit and rank, read from a compile-time table by trump and card,
 * so that the joker and the left bower count as trumps. TrickStrength turns these into one number
 * for TrickWinner to compare, and IsLegalPlay sets the card's suit against the one led. Filters
 * and counts look only at the slots within Count, while SortForDisplay reads all of them and
 * recounts, so it is the step that repairs a hand with holes.
 */
#include "game/rules/TrickRules.h"

#include <array>

namespace carrowby {

namespace {

// Lies below OffSuitStrength, so that even a worthless discard beats an empty slot.
constexpr int32_t EmptySlotStrength = -2;
constexpr int32_t OffSuitStrength = -1;
// Cards outside trumps rank at most 10, so the lowest trump at 20 beats them all; the joker
// reaches 33.
constexpr int32_t TrumpStrengthBase = 20;
constexpr int32_t JokerRank = 13;

using SuitOrder = std::array<int32_t, 4>;

SuitOrder UnsortedOrder(const Hand& hand, int32_t trump, const DisplayOrder& display)
{
    if (!display.AlternateColours)
        return {Spades, Clubs, Diamonds, Hearts};
    // With one suit missing, the two colours still alternate whichever it is.
    if (CountSuitsHeld(hand, trump) == 3) {
        // Without spades this order shows diamonds, clubs, hearts, and without clubs diamonds,
        // spades, hearts. With a red suit missing the other order gives spades, hearts, clubs or
        // spades, diamonds, clubs.
        if (CountSuit(hand, trump, Spades) == 0 || CountSuit(hand, trump, Clubs) == 0)
            return {Diamonds, Clubs, Spades, Hearts};
        return {Spades, Diamonds, Hearts, Clubs};
    }
    return {Spades, Diamonds, Clubs, Hearts};
}

// With spades as trumps on the left, alternating gives spades, a red suit, clubs, the other red
// suit; without it spades and clubs stand together. Trumps on the right put spades last in the
// same way.
SuitOrder SuitsLeftToRight(const Hand& hand, int32_t trump, const DisplayOrder& display)
{
    if (trump < 0 || trump > 3 || display.TrumpPosition == TrumpsUnsorted)
        return UnsortedOrder(hand, trump, display);
    const int32_t same = SameColourSuit(trump);
    const int32_t other = OtherColourSuit(trump);
    const int32_t otherSame = SameColourSuit(other);
    if (display.TrumpPosition == TrumpsLeft)
        return display.AlternateColours ? SuitOrder{trump, other, same, otherSame}
                                        : SuitOrder{trump, same, other, otherSame};
    return display.AlternateColours ? SuitOrder{otherSame, same, other, trump}
                                    : SuitOrder{otherSame, other, same, trump};
}

// Stable insertion sort of the first n slots by a key per slot; thirteen slots
// at most, so this beats any library sort and keeps equal keys in order.
void SortSlotsByKey(Hand& hand, std::array<int32_t, HandSlots>& keys, int32_t n)
{
    for (int32_t i = 1; i < n; ++i) {
        const int32_t card = hand.Cards[i];
        const int32_t key = keys[i];
        int32_t j = i;
        // Strictly greater, so that equal keys do not pass each other; each key has to move with
        // its card.
        for (; j > 0 && keys[j - 1] > key; --j) {
            hand.Cards[j] = hand.Cards[j - 1];
            keys[j] = keys[j - 1];
        }
        hand.Cards[j] = card;
        keys[j] = key;
    }
}

int32_t HeldCount(const Hand& hand)
{
    return hand.Count < 0 ? 0 : (hand.Count > HandSlots ? HandSlots : hand.Count);
}

// Copies the kept cards to the front of a cleared hand, so the result has no holes and a Count of
// its own; cards beyond the source's Count are not looked at.
template <typename Keep> Hand FilterHand(const Hand& hand, Keep keep)
{
    Hand result;
    ClearHand(result);
    for (int32_t i = 0; i < HeldCount(hand); ++i) {
        const int32_t card = hand.Cards[i];
        if (IsCard(card) && keep(card))
            result.Cards[result.Count++] = card;
    }
    return result;
}

} // namespace

int32_t NaturalSuit(int32_t card)
{
    if (card < 0 || card >= Joker)
        return NoSuit;
    if (card < 10)
        return Spades;
    if (card < 20)
        return Clubs;
    return card < 31 ? Diamonds : Hearts;
}

namespace detail {

namespace {

// Indexed by trump. Entry 4, no trumps, is -1 and matches no card, so all four jacks then keep
// their printed rank.
constexpr int32_t RightJacks[5] = {6, 16, 27, 38, -1};
constexpr int32_t LeftJacks[5] = {16, 6, 38, 27, -1};

constexpr int32_t PrintedSuit(int32_t card)
{
    return card < 10 ? Spades : card < 20 ? Clubs : card < 31 ? Diamonds : Hearts;
}

// Only the red suits have a four, so black ranks start at 1: the fives of spades (card 0) and
// diamonds (card 21) both give 1, the jacks 7 and the aces 10.
constexpr int32_t PrintedRank(int32_t card)
{
    return card < 10 ? card + 1 : card < 20 ? card - 9 : card < 31 ? card - 20 : card - 31;
}

// The joker and the left bower join the trump; the right bower keeps its own suit.
constexpr int32_t RuleSuit(int32_t card, int32_t trump)
{
    // Under no trumps the joker gets suit 4, the same value as the trump, so a comparison with the
    // trump still picks it out.
    if (card == Joker || card == LeftJacks[trump])
        return trump;
    return PrintedSuit(card);
}

constexpr int32_t RuleRank(int32_t card, int32_t trump)
{
    if (card == Joker)
        return 13;
    if (card == RightJacks[trump])
        return 12;
    if (card == LeftJacks[trump])
        return 11;
    return PrintedRank(card);
}

constexpr CardValues MakeCardValues()
{
    CardValues values{};
    for (int32_t trump = 0; trump <= NoSuit; ++trump)
        for (int32_t card = 0; card < CardCount; ++card) {
            values.Suit[trump][card] = static_cast<int8_t>(RuleSuit(card, trump));
            values.Rank[trump][card] = static_cast<int8_t>(RuleRank(card, trump));
        }
    return values;
}

} // namespace

// Built at compile time, so that it is ready before any other unit starts.
constinit const CardValues CardValueTable = MakeCardValues();

} // namespace detail

int32_t TrickStrength(int32_t card, const TableState& table)
{
    // Any value that is not a card counts as an empty slot, so that a stray
    // value can never win a trick.
    if (!IsCard(card))
        return EmptySlotStrength;
    const int32_t suit = EffectiveSuit(card, table.Trump);
    if (suit == table.Trump)
        return CardRank(card, table.Trump) + TrumpStrengthBase;
    if (table.Trick.LedSuit != NoSuit && suit == table.Trick.LedSuit)
        return CardRank(card, table.Trump);
    return OffSuitStrength;
}

int32_t TrickWinner(const TableState& table)
{
    int32_t best = 0;
    int32_t bestStrength = TrickStrength(table.Trick.Cards[0], table);
    for (int32_t seat = 1; seat < 4; ++seat) {
        const int32_t strength = TrickStrength(table.Trick.Cards[seat], table);
        // Only off-suit cards or empty slots can tie, and then the lower seat is kept. With
        // nothing played the answer is seat 0, so it means something only once a card is down.
        if (strength > bestStrength) {
            best = seat;
            bestStrength = strength;
        }
    }
    return best;
}

int32_t WinningStrength(const TableState& table)
{
    return TrickStrength(table.Trick.Cards[TrickWinner(table)], table);
}

int32_t TrickPosition(int32_t seat, const TableState& table)
{
    // The mask wraps negative differences: for seat 0 and leader 3, -3 & 3 is 1, the second to
    // play.
    return (seat - table.Trick.Leader) & 3;
}

bool HasPlayedToTrick(int32_t seat, const TableState& table)
{
    return IsCard(table.Trick.Cards[seat & 3]);
}

bool PartnerWinning(int32_t seat, const TableState& table)
{
    return TrickWinner(table) == Partner(seat);
}

// Relies on SettleBidContract marking rank 7 as played, or the scan could stop at a trump that
// does not exist. With the joker and the right bower gone it gives 11; 0 is also the answer when
// none is left.
int32_t HighestUnplayedTrumpRank(const TableState& table)
{
    for (int32_t rank = JokerRank; rank >= 0; --rank)
        if (!table.TrumpRankPlayed[rank])
            return rank;
    return 0;
}

Hand CardsOfSuit(const Hand& hand, int32_t suit, int32_t trump, const DisplayOrder& display)
{
    Hand result = FilterHand(hand, [&](int32_t card) { return EffectiveSuit(card, trump) == suit; });
    SortForDisplay(result, trump, display);
    return result;
}

Hand CardsNotOfSuit(const Hand& hand, int32_t suit, int32_t trump, const DisplayOrder& display)
{
    Hand result = FilterHand(hand, [&](int32_t card) { return EffectiveSuit(card, trump) != suit; });
    SortForDisplay(result, trump, display);
    return result;
}

int32_t CountSuit(const Hand& hand, int32_t trump, int32_t suit)
{
    int32_t count = 0;
    for (int32_t i = 0; i < HeldCount(hand); ++i)
        count += IsCard(hand.Cards[i]) && EffectiveSuit(hand.Cards[i], trump) == suit;
    return count;
}

int32_t CountSuitsHeld(const Hand& hand, int32_t trump)
{
    std::array<bool, 5> held{};
    for (int32_t i = 0; i < HeldCount(hand); ++i)
        if (IsCard(hand.Cards[i]))
            held[EffectiveSuit(hand.Cards[i], trump)] = true;
    // Index 4 takes the joker under no trumps and is left out, so the result is 0 to 4.
    return held[0] + held[1] + held[2] + held[3];
}

void SortForDisplay(Hand& hand, int32_t trump, const DisplayOrder& display)
{
    const SuitOrder order = SuitsLeftToRight(hand, trump, display);
    // NoSuit keeps position 4, which puts the joker of a no-trump hand to the right of the four
    // suits.
    std::array<int32_t, 5> position = {4, 4, 4, 4, 4};
    for (int32_t i = 0; i < 4; ++i)
        position[order[i]] = i;
    // Key: suit position, then rank; empty slots after every card.
    std::array<int32_t, HandSlots> keys;
    int32_t count = 0;
    for (int32_t i = 0; i < HandSlots; ++i) {
        const int32_t card = hand.Cards[i];
        if (IsCard(card)) {
            // Ranks stay below 16, so suits cannot mix. With hearts as trumps on the right, the
            // jack of diamonds gets 3 * 16 + 11 = 59, just above the ace of hearts at 58.
            keys[i] = position[EffectiveSuit(card, trump)] * 16 + CardRank(card, trump);
            ++count;
        } else {
            keys[i] = 1000;
        }
    }
    SortSlotsByKey(hand, keys, HandSlots);
    hand.Count = count;
}

void SortByRank(Hand& hand, int32_t trump)
{
    std::array<int32_t, HandSlots> keys;
    const int32_t n = HeldCount(hand);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t card = hand.Cards[i];
        // An empty slot inside the count goes after the trumps, so that the
        // lowest and highest cards are always real ones.
        if (!IsCard(card))
            keys[i] = 1000;
        else
            keys[i] = (EffectiveSuit(card, trump) == trump ? 100 : 0) + CardRank(card, trump);
    }
    SortSlotsByKey(hand, keys, n);
}

Hand CompactHand(const Hand& hand)
{
    return FilterHand(hand, [](int32_t) { return true; });
}

bool IsLegalPlay(int32_t seat, int32_t card, const TableState& table)
{
    const Hand& hand = table.Hands[seat & 3];
    if (!IsCard(card) || FindCard(card, hand) < 0)
        return false;
    if (seat == table.Trick.Leader)
        return true;
    const int32_t led = table.Trick.LedSuit;
    // With hearts as trumps, a hand whose only diamond is the jack may play anything to a diamond
    // lead, since that jack counts as a heart.
    return EffectiveSuit(card, table.Trump) == led || CountSuit(hand, table.Trump, led) == 0;
}

// An empty result is not permission to play, since a card that is not held gives the same;
// IsLegalPlay decides that.
std::string RefusedPlayReason(int32_t seat, int32_t card, const TableState& table)
{
    const Hand& hand = table.Hands[seat & 3];
    if (!IsCard(card) || FindCard(card, hand) < 0 || IsLegalPlay(seat, card, table))
        return "";
    // A refused card always leaves a card of the led suit in the hand, so
    // the led suit is one of the four.
    return "You must follow " + ContractName(table.Trick.LedSuit);
}

Hand PlayableCards(int32_t seat, const TableState& table, const DisplayOrder& display)
{
    Hand playable =
        FilterHand(table.Hands[seat & 3], [&](int32_t card) { return IsLegalPlay(seat, card, table); });
    SortForDisplay(playable, table.Trump, display);
    return playable;
}

} // namespace carrowby
