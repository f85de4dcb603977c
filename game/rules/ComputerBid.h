#pragma once
// The computer players' bidding: suit contracts only, judged from the seat's
// own ten cards and the other seats' bids. Computers never bid no trumps or
// misère and never call a mulligan.

#include <cstdint>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

struct BidStrength {
    int32_t Trumps = 0;
    int32_t Points = 0;
};

// How the hand would fare with the suit as trump: its trumps and their points,
// plus 4 points for every ace of the hand.
BidStrength TrumpStrength(const Hand& hand, int32_t suit);
// 3 an opponent bid this suit, 1 the partner did, 2 the partner bid another
// suit, 0 otherwise; misère bids count as no bid.
int32_t BidSituation(int32_t seat, const SeatBids& bids, int32_t suit);
// The trumps and table points a bid of that many tricks needs in the situation.
BidStrength BidRequirement(int32_t situation, int32_t tricks);
// Writes the seat's new bid into its record, or marks it passed (keeping any
// earlier bid); hand is the seat's own hand.
void ChooseBid(int32_t seat, SeatBids& bids, const Hand& hand);

} // namespace carrowby
