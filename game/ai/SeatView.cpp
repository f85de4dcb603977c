/*
 * Reduces the full table to what one seat can know, then deals the cards that seat cannot place
 * into complete layouts at random. MakeSeatView turns the other hands into counts and works out
 * voids from the order of play; UnseenCards takes what the view accounts for away from the pack;
 * SampleLayout deals the remainder within those counts and voids. Cards travel as 64-bit masks
 * with bit n for card code n, and OwnHand turns the seat's mask back into a Hand. Nothing is kept
 * between calls except the state of the caller's generator.
 */
#include "game/ai/SeatView.h"

#include <algorithm>

#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

uint64_t CardsOf(const Hand& hand)
{
    uint64_t cards = 0;
    // Tests every slot instead of relying on hand.Count, so an empty slot between cards does not
    // hide the ones after it.
    for (int32_t i = 0; i < HandSlots; ++i)
        if (IsCard(hand.Cards[i]))
            cards |= CardBit(hand.Cards[i]);
    return cards;
}

// A seat that plays another effective suit than the one led holds none of it.
std::array<uint32_t, 4> RevealedVoids(const std::vector<PlayedCard>& played, int32_t trump, bool misere)
{
    std::array<uint32_t, 4> voids{};
    // In misère the declarer's partner sits out, so a trick has three cards. The slicing holds
    // only if played starts with the first card of the hand and skips none.
    const size_t perTrick = misere ? 3 : 4;
    for (size_t first = 0; first < played.size(); first += perTrick) {
        const int32_t led = EffectiveSuit(played[first].Card, trump);
        // The bound covers the trick in progress: with six cards played, four to a trick, the
        // second pass starts at 4 and looks at card 5 alone.
        for (size_t k = first + 1; k < std::min(first + perTrick, played.size()); ++k)
            if (EffectiveSuit(played[k].Card, trump) != led)
                voids[played[k].Seat & 3] |= 1u << led;
    }
    return voids;
}

} // namespace

SeatView MakeSeatView(int32_t seat, const TableState& table, const SeatBids& bids, bool settled,
                      const std::vector<PlayedCard>& played, const std::vector<int32_t>& discarded,
                      int32_t scoreUs, int32_t scoreThem, const RuleVariations& variations,
                      const DisplayOrder& order)
{
    SeatView view;
    view.Seat = seat & 3;
    view.Own = CardsOf(table.Hands[view.Seat]);
    view.Bids = bids;
    view.Settled = settled;
    for (int32_t s = 0; s < 4; ++s)
        view.HandCounts[s] = CountCards(CardsOf(table.Hands[s]));
    view.ScoreUs = scoreUs;
    view.ScoreThem = scoreThem;
    view.Variations = variations;
    view.Order = order;
    // During the bidding the contract and play fields keep their defaults, whatever the table
    // holds there; no trump and no voids is also what SampleLayout then needs.
    if (!settled)
        return view;
    view.Trump = table.Trump;
    view.ContractTricks = table.ContractTricks;
    view.Declarer = table.Declarer;
    view.Misere = table.Misere;
    view.Played = played;
    view.Leader = table.Trick.Leader;
    view.ToPlay = table.Trick.ToPlay;
    for (int32_t s = 0; s < 4; ++s)
        view.TrickCards[s] = IsCard(table.Trick.Cards[s]) ? table.Trick.Cards[s] : NoCard;
    view.TricksWon = table.TricksWon;
    view.TrumpRankPlayed = table.TrumpRankPlayed;
    view.Voids = RevealedVoids(played, table.Trump, table.Misere);
    // In a passed-out hand neither condition is true, so the seat named by Declarer is not given a
    // kitty it never took.
    const bool contract = table.ContractTricks > 0 || table.Misere;
    if (contract && view.Seat == table.Declarer) {
        for (int32_t card : table.Kitty)
            if (IsCard(card))
                view.Kitty |= CardBit(card);
        for (int32_t card : discarded)
            if (IsCard(card))
                view.Discards |= CardBit(card);
    }
    return view;
}

uint64_t UnseenCards(const SeatView& view)
{
    // The sets overlap, since a kitty card that was kept is in both Kitty and Own; a union counts
    // it once where adding up counts would not.
    uint64_t seen = view.Own | view.Kitty | view.Discards;
    for (const PlayedCard& play : view.Played)
        seen |= CardBit(play.Card);
    return WholePack & ~seen;
}

bool SampleLayout(const SeatView& view, TRANDOM& random, Layout& layout)
{
    const uint64_t unseen = UnseenCards(view);
    std::array<int32_t, CardCount> cards{};
    int32_t count = 0;
    for (int32_t card = 0; card < CardCount; ++card)
        if (unseen & CardBit(card))
            cards[count++] = card;
    std::array<int32_t, 5> room{};
    int32_t placed = 0;
    for (int32_t s = 0; s < 4; ++s)
        if (s != view.Seat)
            placed += room[s] = view.HandCounts[s];
    // Slot 4 is the out-of-play pile and takes what the hands leave: 33 unseen cards against three
    // hands of ten give it 3. Below zero, the hands need more cards than are unseen.
    room[4] = count - placed;
    if (room[4] < 0)
        return false;
    // The cards with the fewest seats open to them go first, so that a seat
    // void in a suit rarely leaves a card with nowhere to go; the shuffle
    // before the sort keeps the order random among equals.
    auto open = [&](int32_t card) {
        // Starts at one for the pile, which takes any suit; as this is the same for every card, it
        // does not affect the order.
        int32_t n = 1;
        for (int32_t s = 0; s < 4; ++s)
            n += s != view.Seat && room[s] > 0 && !(view.Voids[s] & (1u << EffectiveSuit(card, view.Trump)));
        return n;
    };
    // Dealing card by card can reach a dead end although a fit exists, so each attempt starts
    // again from a new shuffle and an empty layout.
    for (int32_t attempt = 0; attempt < 64; ++attempt) {
        for (int32_t i = count - 1; i > 0; --i)
            std::swap(cards[i], cards[random.Below(i + 1)]);
        std::stable_sort(cards.begin(), cards.begin() + count,
                         [&](int32_t a, int32_t b) { return open(a) < open(b); });
        std::array<int32_t, 5> left = room;
        layout = Layout{};
        layout.Hands[view.Seat] = view.Own;
        bool stuck = false;
        for (int32_t i = 0; i < count && !stuck; ++i) {
            const int32_t card = cards[i];
            const uint32_t suit = 1u << EffectiveSuit(card, view.Trump);
            std::array<int32_t, 5> weight{};
            int32_t total = 0;
            for (int32_t s = 0; s < 5; ++s) {
                const bool allowed = s == 4 || (s != view.Seat && !(view.Voids[s] & suit));
                // Weighting by places left makes a seat with more room likelier to get the card,
                // and a full one impossible.
                weight[s] = allowed ? left[s] : 0;
                total += weight[s];
            }
            if (total == 0) {
                stuck = true;
                break;
            }
            int32_t pick = random.Below(total);
            int32_t s = 0;
            // With weights 3, 2 and 1, a pick of 4 passes the first, becomes 1 and stops at the
            // second. Zero weights are stepped over, and total above zero ensures the loop ends.
            while (pick >= weight[s])
                pick -= weight[s++];
            --left[s];
            (s == 4 ? layout.OutOfPlay : layout.Hands[s]) |= CardBit(card);
        }
        if (!stuck)
            return true;
    }
    return false;
}

Hand OwnHand(const SeatView& view)
{
    Hand hand;
    ClearHand(hand);
    int32_t n = 0;
    for (int32_t card = 0; card < CardCount && n < HandSlots; ++card)
        if (view.Own & CardBit(card))
            hand.Cards[n++] = card;
    hand.Count = n;
    // Before the contract is settled Trump is NoSuit, so the hand is sorted as for no trumps.
    SortForDisplay(hand, view.Trump, view.Order);
    return hand;
}

} // namespace carrowby
