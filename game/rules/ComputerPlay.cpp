/*
 * Picks the cards a computer seat discards, leads and follows with. ChooseCard sends misère hands
 * to ChooseMisereCard and otherwise splits into leading, following suit and being void, with
 * separate rules for supporting a winning partner and contesting the trick. The choices are made
 * on sorted or filtered copies of the hand, so an index found there is turned back into a card and
 * looked up with FindCard to get the real slot. Only ComputerDiscard changes the table.
 */
#include "game/rules/ComputerPlay.h"

#include "game/rules/Random.h"
#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

Hand RankSorted(const Hand& hand, int32_t trump)
{
    Hand sorted = CompactHand(hand);
    SortByRank(sorted, trump);
    return sorted;
}

int32_t Lowest(const Hand&)
{
    return 0;
}

int32_t Highest(const Hand& hand)
{
    return hand.Count - 1;
}

// Following while the partner holds the trick: overtake only with a card at
// least two strength steps above, and never an ace or a trump of the partner.
int32_t SupportPartner(int32_t seat, const Hand& follow, const TableState& table, TRANDOM& random)
{
    if (TrickPosition(seat, table) == 3)
        return Lowest(follow);
    const int32_t partnerCard = table.Trick.Cards[Partner(seat)];
    int32_t k = 0;
    // Against an ace or a trump from the partner k stays 0, and no random number is drawn.
    if (!IsAce(partnerCard) && EffectiveSuit(partnerCard, table.Trump) != table.Trump)
        k = TopOfSequence(follow, table, random);
    // With a winning strength of 10, a card of 11 is held back for the lowest one, while a card of
    // 12 is played.
    if (TrickStrength(follow.Cards[k], table) < WinningStrength(table) + 2)
        k = 0;
    return k;
}

int32_t ContestTrick(int32_t seat, const Hand& follow, const TableState& table, TRANDOM& random)
{
    if (TrickPosition(seat, table) == 3) {
        const int32_t k = CheapestWinner(table, follow);
        return k < 0 ? 0 : k;
    }
    // Index 0 serves as the lowest card when the top run cannot win, so follow has to be in
    // ascending order.
    const int32_t k = TopOfSequence(follow, table, random);
    return TrickStrength(follow.Cards[k], table) > WinningStrength(table) ? k : 0;
}

int32_t ChooseWhenVoid(int32_t seat, const Hand& hand, const TableState& table)
{
    const Hand sorted = RankSorted(hand, table.Trump);
    if (PartnerWinning(seat, table))
        return FindCard(sorted.Cards[0], hand);
    // Works on the sorted copy, so that with no winner the fallback at index 0 is the weakest card
    // of the hand.
    const int32_t k = CheapestWinner(table, sorted);
    return FindCard(sorted.Cards[k < 0 ? 0 : k], hand);
}

} // namespace

// Walks down from the last card while each strength is exactly one less than the one above.
// Strengths 3, 7, 8, 9 stop at index 1, and the result is 1 + Below(3), one of the indices 1 to 3.
int32_t TopOfSequence(const Hand& sorted, const TableState& table, TRANDOM& random)
{
    if (sorted.Count <= 0)
        return 0;
    int32_t i = sorted.Count - 1;
    int32_t best = i;
    int32_t strength = TrickStrength(sorted.Cards[i], table);
    while (i > 0) {
        --i;
        if (TrickStrength(sorted.Cards[i], table) != strength - 1)
            break;
        best = i;
        --strength;
    }
    // A run of one card still uses up a draw; skipping it would shift all later random choices of
    // the game.
    return best + random.Below(sorted.Count - best);
}

int32_t CheapestWinner(const TableState& table, const Hand& hand)
{
    const int32_t toBeat = WinningStrength(table);
    // Starting bound for the search: a strength of 1000 or more would never be picked.
    int32_t bound = 1000;
    int32_t found = -1;
    for (int32_t i = 0; i < hand.Count && i < HandSlots; ++i) {
        const int32_t strength = TrickStrength(hand.Cards[i], table);
        // Both comparisons are strict, so a card that only equals the trick does not count, and
        // the first slot wins among equal strengths. To beat 8 with strengths 5, 12 and 9, index 2
        // is returned.
        if (strength > toBeat && strength < bound) {
            bound = strength;
            found = i;
        }
    }
    return found;
}

int32_t ChooseLead(const Hand& sorted, const TableState& table, const DisplayOrder& display, TRANDOM& random)
{
    if (sorted.Count <= 0)
        return 0;
    const int32_t best = CardRank(sorted.Cards[Highest(sorted)], table.Trump);
    // Leads from the top once no unplayed trump ranks above the hand's best card; otherwise it
    // tries the cards outside trumps, and falls back to its lowest card when it holds nothing but
    // trumps.
    if (HighestUnplayedTrumpRank(table) <= best)
        return TopOfSequence(sorted, table, random);
    Hand others = CardsNotOfSuit(sorted, table.Trump, table.Trump, display);
    if (others.Count == 0)
        return 0;
    SortByRank(others, NoSuit);
    // The index found in others means nothing to the caller, so the card is looked up again in
    // sorted.
    return FindCard(others.Cards[TopOfSequence(others, table, random)], sorted);
}

int32_t ChooseCard(int32_t seat, const TableState& table, const DisplayOrder& display, TRANDOM& random)
{
    if (table.Misere)
        return ChooseMisereCard(seat, table, display);
    const Hand& hand = table.Hands[seat & 3];
    if (seat == table.Trick.Leader) {
        const Hand sorted = RankSorted(hand, table.Trump);
        return FindCard(sorted.Cards[ChooseLead(sorted, table, display, random)], hand);
    }
    const Hand follow = CardsOfSuit(hand, table.Trick.LedSuit, table.Trump, display);
    if (follow.Count == 0)
        return ChooseWhenVoid(seat, hand, table);
    const int32_t k = PartnerWinning(seat, table) ? SupportPartner(seat, follow, table, random)
                                                  : ContestTrick(seat, follow, table, random);
    return FindCard(follow.Cards[k], hand);
}

int32_t ChooseMisereCard(int32_t seat, const TableState& table, const DisplayOrder& display)
{
    const Hand& hand = table.Hands[seat & 3];
    // Misère has no trumps, so NoSuit is used for ranking and for following suit alike.
    const Hand all = RankSorted(hand, NoSuit);
    if (seat == table.Trick.Leader)
        return FindCard(all.Cards[Lowest(all)], hand);
    Hand follow = CardsOfSuit(hand, table.Trick.LedSuit, NoSuit, display);
    if (follow.Count == 0)
        return FindCard(all.Cards[Highest(all)], hand);
    SortByRank(follow, NoSuit);
    // The declarer is the seat that must lose every trick: duck under its card
    // when it can, otherwise get rid of the highest card of the suit.
    const int32_t declarer = table.Declarer;
    // Holds for every seat that plays before the declarer, and for the declarer's own turn.
    int32_t k = Lowest(follow);
    if (HasPlayedToTrick(declarer, table)) {
        k = Highest(follow);
        // With the declarer winning at strength 9, a holding of 6 and 12 plays the 6 and leaves
        // the trick with the declarer; a holding of 10 and 12 must overtake, so it plays the 12.
        if (TrickWinner(table) == declarer &&
            TrickStrength(follow.Cards[0], table) < TrickStrength(table.Trick.Cards[declarer], table))
            k = Lowest(follow);
    }
    return FindCard(follow.Cards[k], hand);
}

std::array<int32_t, KittySize> ComputerDiscard(int32_t seat, TableState& table)
{
    Hand& hand = table.Hands[seat & 3];
    const Hand sorted = RankSorted(hand, table.Trump);
    std::array<int32_t, KittySize> discards;
    for (int32_t i = 0; i < KittySize; ++i)
        discards[i] = sorted.Cards[i];
    // Clearing is possible here because sorted is a separate copy. It also sets Count to 0, which
    // the loop below then uses as its write position.
    ClearHand(hand);
    for (int32_t i = KittySize; i < sorted.Count; ++i)
        hand.Cards[hand.Count++] = sorted.Cards[i];
    return discards;
}

} // namespace carrowby
