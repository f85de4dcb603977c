#include "game/flow/Seats.h"

#include "game/flow/GameState.h"
#include "game/rules/ComputerBid.h"
#include "game/rules/ComputerPlay.h"

namespace carrowby {

EREFUSEDDECISION::EREFUSEDDECISION(int32_t seat, const std::string& decision, const std::string& why)
    : std::logic_error("seat " + std::to_string(seat) + " decided " + decision +
                       ", which the rules refuse: " + why),
      Seat(seat)
{
}

// The computer rules work on a copy of the bids: what they write into the
// seat's record is the decision.
BidDecision TCOMPUTERSEAT::DecideBid(const GAMESTATE& game, int32_t seat)
{
    SeatBids bids = game.Bids;
    ChooseBid(seat, bids, game.Table.Hands[seat]);
    const Bid& own = bids[seat];
    return own.Passed ? BidDecision::Of(BidKind::Pass) : BidDecision::Contract(own.Suit, own.Tricks);
}

DiscardDecision TCOMPUTERSEAT::DecideDiscard(const GAMESTATE& game, int32_t seat)
{
    TableState table = game.Table;
    const auto cards = ComputerDiscard(seat, table);
    return {{cards.begin(), cards.end()}, false};
}

CardDecision TCOMPUTERSEAT::DecideCard(const GAMESTATE& game, int32_t seat, const Hand& /*playable*/,
                                       TRANDOM& random)
{
    // The computer rules keep to the legal-play rule themselves.
    const int32_t slot = ChooseCard(seat, game.Table, game.Order, random);
    return CardDecision::Play(game.Table.Hands[seat].Cards[slot]);
}

} // namespace carrowby
