#pragma once
// A computer seat at the Expert level. The seat makes its view of the hand
// from the game (game/ai/SeatView.h) and hands only that to the Expert, so
// the player it holds never sees another seat's cards.

#include <cstdint>
#include <memory>

#include "game/ai/Expert.h"
#include "game/flow/Seats.h"

namespace carrowby {

// The seat's view of the game as it stands.
SeatView ViewOfSeat(const GAMESTATE& game, int32_t seat);

class TEXPERTSEAT : public TSEAT {
public:
    explicit TEXPERTSEAT(uint64_t seed, const ExpertSettings& settings = {}, ThinkHook hook = {});

    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override;
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override;
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override;
    std::any Remember() const override;
    void Recall(const std::any& memory) override;

private:
    std::unique_ptr<TEXPERT> Expert;
};

} // namespace carrowby
