/*
 * Chooses a computer seat's bid by weighing a few contracts just above the highest bid. For each
 * one, the strength of the hand in that suit is compared with a requirement that depends on the
 * number of tricks and on what the other seats have bid. The contract that exceeds its requirement
 * by the most points wins; if none qualifies, the seat passes.
 */
#include "game/rules/ComputerBid.h"

#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

constexpr int32_t CandidatesPerTurn = 5;
// Added to every table requirement.
constexpr int32_t PointsSafety = 4;
constexpr int32_t AcePoints = 4;

struct Candidate {
    int32_t Suit;
    int32_t Tricks;
};

// The lowest suit contract worth more than the highest bid so far.
Candidate FirstCandidate(const Bid& highest)
{
    // Misère is ranked just above eight spades, so the next suit bid is eight clubs.
    if (highest.Tricks < 6)
        return highest.Misere ? Candidate{Clubs, 8} : Candidate{Spades, 6};
    // Hearts and no trumps both lead to spades one level up: after 7 hearts comes 8 spades, after
    // 7 clubs 7 diamonds.
    if (highest.Suit >= Hearts)
        return {Spades, highest.Tricks + 1};
    return {highest.Suit + 1, highest.Tricks};
}

bool HasBidIn(const Bid& bid, int32_t suit)
{
    return bid.Tricks >= 6 && bid.Suit == suit;
}

} // namespace

BidStrength TrumpStrength(const Hand& hand, int32_t suit)
{
    constexpr int32_t rankPoints[14] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 14, 19, 22, 25, 30};
    BidStrength strength;
    for (int32_t i = 0; i < hand.Count && i < HandSlots; ++i) {
        const int32_t card = hand.Cards[i];
        if (!IsCard(card))
            continue;
        if (EffectiveSuit(card, suit) == suit) {
            ++strength.Trumps;
            strength.Points += rankPoints[CardRank(card, suit)];
        }
        // An ace in the trump suit earns these points on top of its rank points.
        if (IsAce(card))
            strength.Points += AcePoints;
    }
    return strength;
}

int32_t BidSituation(int32_t seat, const SeatBids& bids, int32_t suit)
{
    // Opponents are checked first, so 3 wins even when the partner has bid the same suit.
    if (HasBidIn(bids[(seat + 1) & 3], suit) || HasBidIn(bids[(seat + 3) & 3], suit))
        return 3;
    const Bid& partner = bids[Partner(seat)];
    if (HasBidIn(partner, suit))
        return 1;
    return partner.Tricks >= 6 ? 2 : 0;
}

BidStrength BidRequirement(int32_t situation, int32_t tricks)
{
    // Rows are 6 to 10 tricks, columns the situations 0 to 3. Eleven trumps cannot be held in ten
    // cards, so those entries rule the bid out; ten tricks need the partner's bid in the suit.
    constexpr BidStrength table[5][4] = {
        {{3, 25}, {0, 0}, {3, 30}, {0, 0}},   {{4, 58}, {3, 45}, {4, 60}, {4, 60}},
        {{5, 86}, {4, 77}, {6, 97}, {5, 96}}, {{6, 110}, {5, 80}, {6, 110}, {6, 110}},
        {{11, 0}, {6, 80}, {11, 0}, {11, 0}},
    };
    if (tricks < 6 || tricks > 10 || situation < 0 || situation > 3)
        return {11, 0};
    return table[tricks - 6][situation];
}

void ChooseBid(int32_t seat, SeatBids& bids, const Hand& hand)
{
    Candidate candidate = FirstCandidate(bids[HighestBid(bids)]);
    Bid& own = bids[seat & 3];
    // Passed also means that no candidate has been accepted yet, which lets the first one in with
    // a margin of 0.
    own.Passed = true;
    own.Misere = false;
    int32_t bestMargin = 0;
    for (int32_t examined = 0; examined < CandidatesPerTurn && candidate.Tricks <= 10; ++examined) {
        const BidStrength held = TrumpStrength(hand, candidate.Suit);
        BidStrength needed = BidRequirement(BidSituation(seat, bids, candidate.Suit), candidate.Tricks);
        needed.Points += PointsSafety;
        if (held.Trumps >= needed.Trumps && held.Points >= needed.Points) {
            const int32_t margin = held.Points - needed.Points;
            // With 4 spades and 70 points and no bids yet, 6 spades has a margin of 70 - 29 = 41
            // and 7 spades 70 - 62 = 8, so 6 stays. Ties keep the lower bid.
            if (own.Passed || margin > bestMargin) {
                own.Suit = candidate.Suit;
                own.Tricks = candidate.Tricks;
                own.Passed = false;
                bestMargin = margin;
            }
        }
        if (candidate.Suit == Hearts)
            candidate = {Spades, candidate.Tricks + 1};
        else
            ++candidate.Suit;
    }
}

} // namespace carrowby
