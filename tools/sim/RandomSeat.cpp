/*
 * Two kinds of seat that play by the rules but without judgement. TRANDOMSEAT draws its decisions
 * by lot from the choices the rule checks leave open, all through Below and its own Generator;
 * TFIRSTSEAT uses no chance and takes a fixed bid and the first cards it finds. Both only read the
 * game state and return a decision.
 */
#include "tools/sim/RandomSeat.h"

#include <utility>

#include "game/flow/Engine.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"

namespace carrowby::sim {

int32_t TRANDOMSEAT::Below(int32_t n)
{
    // Both ends are included, so n = 3 gives 0, 1 or 2; n must be at least 1.
    return static_cast<int32_t>(std::uniform_int_distribution<int32_t>(0, n - 1)(Generator));
}

// The player's seat only: computers keep their own rules. A pass is as likely
// as a bid, so that passed-out hands and reopened bidding both come up.
BidDecision TRANDOMSEAT::DecideBid(const GAMESTATE& game, int32_t seat)
{
    const SeatBids& bids = game.Bids;
    // The rule check comes first, so a number is drawn only when the mulligan is open. Reordering
    // these tests shifts the draws that later decisions get.
    if (MulliganAllowed(game.Table.Hands[seat], bids[seat], game.Variations.MulliganRule) && Below(3) == 0)
        return BidDecision::Of(BidKind::Mulligan);
    if (CanBidMisere(bids, game.Variations.MisereAllowed) && Below(8) == 0)
        return BidDecision::Of(BidKind::Misere);
    std::vector<std::pair<int32_t, int32_t>> contracts;
    for (int32_t tricks = 6; tricks <= 10; ++tricks)
        for (int32_t suit = Spades; suit <= NoSuit; ++suit)
            if (CanBidContract(bids, suit, tricks))
                contracts.emplace_back(suit, tricks);
    // The list runs from 6 Spades upwards, and the draw is from its first 1 to 6 entries. With six
    // or more open, the lowest comes up about 41% of the time and the sixth 1 in 36.
    if (contracts.empty() || Below(2) == 0)
        return BidDecision::Of(BidKind::Pass);
    // Low bids are likelier, as at a real table.
    const auto [suit, tricks] = contracts[Below(std::min<int32_t>(int32_t(contracts.size()), 1 + Below(6)))];
    return BidDecision::Contract(suit, tricks);
}

DiscardDecision TRANDOMSEAT::DecideDiscard(const GAMESTATE& game, int32_t seat)
{
    // A copy, so that emptied slots keep a card from being drawn twice while the table stays as it
    // is.
    Hand hand = game.Table.Hands[seat];
    DiscardDecision discard;
    while (hand.Count > HandSize) {
        std::vector<int32_t> slots;
        for (int32_t slot = 0; slot < HandSlots; ++slot)
            if (IsCard(hand.Cards[slot]))
                slots.push_back(slot);
        const int32_t slot = slots[Below(int32_t(slots.size()))];
        discard.Cards.push_back(hand.Cards[slot]);
        hand.Cards[slot] = NoCard;
        --hand.Count;
    }
    return discard;
}

CardDecision TRANDOMSEAT::DecideCard(const GAMESTATE& /*game*/, int32_t /*seat*/, const Hand& playable,
                                     TRANDOM& /*random*/)
{
    // The playable cards may have gaps between them, so they are packed before the draw. At least
    // one is needed, as Below cannot draw from none.
    std::vector<int32_t> cards;
    for (int32_t card : playable.Cards)
        if (IsCard(card))
            cards.push_back(card);
    return CardDecision::Play(cards[Below(int32_t(cards.size()))]);
}

BidDecision TFIRSTSEAT::DecideBid(const GAMESTATE& game, int32_t /*seat*/)
{
    if (CanBidContract(game.Bids, Hearts, 8))
        return BidDecision::Contract(Hearts, 8);
    return BidDecision::Of(BidKind::Pass);
}

DiscardDecision TFIRSTSEAT::DecideDiscard(const GAMESTATE& game, int32_t seat)
{
    const Hand& hand = game.Table.Hands[seat];
    DiscardDecision discard;
    // The hand itself does not shrink here, so the cards already chosen are subtracted from its
    // count.
    for (int32_t slot = 0; slot < HandSlots && hand.Count - int32_t(discard.Cards.size()) > HandSize; ++slot)
        if (IsCard(hand.Cards[slot]))
            discard.Cards.push_back(hand.Cards[slot]);
    return discard;
}

CardDecision TFIRSTSEAT::DecideCard(const GAMESTATE& /*game*/, int32_t /*seat*/, const Hand& playable,
                                    TRANDOM& /*random*/)
{
    for (int32_t card : playable.Cards)
        if (IsCard(card))
            return CardDecision::Play(card);
    return CardDecision::Leave();
}

} // namespace carrowby::sim
