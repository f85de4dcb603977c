#include "game/flow/Seats.h"

#include "game/flow/MainGame.h"
#include "game/rules/ComputerBid.h"
#include "game/rules/ComputerPlay.h"

namespace carrowby {

int32_t TCOMPUTERSEAT::MakeBid(TMAINGAME& game, int32_t seat)
{
    ChooseBid(seat, game.Bids, game.Table.Hands[seat]);
    return BidDone;
}

bool TCOMPUTERSEAT::Discard(TMAINGAME& game, int32_t seat, std::vector<int32_t>& dropped)
{
    const auto cards = ComputerDiscard(seat, game.Table);
    dropped.insert(dropped.end(), cards.begin(), cards.end());
    return true;
}

int32_t TCOMPUTERSEAT::ChooseCard(TMAINGAME& game, int32_t seat, const Hand& /*playable*/)
{
    // The computer rules keep to the legal-play rule themselves.
    return carrowby::ChooseCard(seat, game.Table, game.Order);
}

} // namespace carrowby
