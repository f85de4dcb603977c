/*
 * Lets the Expert play a seat of the engine. Each decision first builds a fresh SeatView from the
 * game as it stands and passes the Expert that alone. The Expert's own memory goes out through
 * Remember and comes back through Recall, which is how an undo rewinds it together with the game
 * state.
 */
#include "game/flow/ExpertSeat.h"

#include "game/flow/GameState.h"

namespace carrowby {

SeatView ViewOfSeat(const GAMESTATE& game, int32_t seat)
{
    return MakeSeatView(seat, game.Table, game.Bids, game.Phase >= PhaseKitty, game.Played, game.Discarded,
                        game.ScoreUs, game.ScoreThem, game.Variations, game.Order);
}

TEXPERTSEAT::TEXPERTSEAT(uint64_t seed, const ExpertSettings& settings, ThinkHook hook)
    : Expert(std::make_unique<TEXPERT>(seed, settings))
{
    Expert->SetThinkHook(std::move(hook));
}

BidDecision TEXPERTSEAT::DecideBid(const GAMESTATE& game, int32_t seat)
{
    return Expert->DecideBid(ViewOfSeat(game, seat));
}

DiscardDecision TEXPERTSEAT::DecideDiscard(const GAMESTATE& game, int32_t seat)
{
    return {Expert->DecideDiscard(ViewOfSeat(game, seat)), false};
}

CardDecision TEXPERTSEAT::DecideCard(const GAMESTATE& game, int32_t seat, const Hand& /*playable*/,
                                     TRANDOM& /*random*/)
{
    return CardDecision::Play(Expert->DecideCard(ViewOfSeat(game, seat)));
}

std::any TEXPERTSEAT::Remember() const
{
    return Expert->Remember();
}

void TEXPERTSEAT::Recall(const std::any& memory)
{
    // The pointer form of any_cast gives null for an empty or foreign value, and the Expert then
    // keeps the memory it has.
    if (const auto* kept = std::any_cast<TEXPERT::TMEMORY>(&memory))
        Expert->Recall(*kept);
}

} // namespace carrowby
