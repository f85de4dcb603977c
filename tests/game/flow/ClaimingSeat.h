#pragma once
// A seat that claims the rest of the hand at its first turn of every trick
// from the sixth on, and otherwise decides as its base seat does; one claim
// a trick, so that a refused claim is followed by a card. With the solver as
// the referee, a game of such a seat holds claims accepted and refused, in
// contracts and (for a base that bids misère) in misère.

#include <cstdint>
#include <utility>

#include "game/flow/Seats.h"

namespace carrowby::testing {

template <class BASE> class TCLAIMINGSEAT : public BASE {
public:
    static constexpr int32_t FirstClaimTrick = 5;

    template <class... ARGS> explicit TCLAIMINGSEAT(ARGS&&... args) : BASE(std::forward<ARGS>(args)...) {}

    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override
    {
        if (game.TricksPlayed >= FirstClaimTrick && game.TricksPlayed != LastClaim) {
            LastClaim = game.TricksPlayed;
            return CardDecision::ClaimRest();
        }
        return BASE::DecideCard(game, seat, playable, random);
    }

private:
    int32_t LastClaim = -1;
};

} // namespace carrowby::testing
