#pragma once
// A seat that plays like a careless but honest person at the player's place:
// any bid the bid panel would take (suits, no trumps, misère and the mulligan
// where the rules allow them, or a pass), any discard, any legal card. It
// draws from a generator of its own, so the computer seats' draws stay those
// of the program's generator.

#include <cstdint>
#include <random>
#include <vector>

#include "game/flow/Seats.h"

namespace carrowby::sim {

class TRANDOMSEAT : public TSEAT {
public:
    explicit TRANDOMSEAT(std::mt19937_64& generator) : Generator(generator) {}

    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override;
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override;
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override;
    bool PlayerBidRules() const override { return true; }

private:
    int32_t Below(int32_t n);

    std::mt19937_64& Generator;
};

// A player of fixed rules, so that a game played at the table can be played
// again headless to the same record: it bids eight hearts while that beats
// the highest bid (else it passes), discards its first cards and plays its
// first playable card, first in the order the hand is shown, from the left.
class TFIRSTSEAT : public TSEAT {
public:
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override;
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override;
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override;
    bool PlayerBidRules() const override { return true; }
};

} // namespace carrowby::sim
