#pragma once
// The first hand of a seed as the simulator plays it: the game's own phases
// with four computer seats and nothing shown, from the deal through the
// bidding and the declarer's discard, stopped at the first lead. The solving
// tool and the solver's benchmark both take their deals from here, so that
// a seed names the same hand in the simulator's trace and in their output.

#include <cstdint>

#include "game/flow/Engine.h"
#include "game/rules/Random.h"

namespace carrowby {

struct SeedDeal {
    // The table as dealt, before the bidding: every seat's ten cards and the kitty.
    TableState Dealt{};
    // The table at the first lead: the contract (or the pass-out's no trumps),
    // the declarer's hand after its discard, the declarer or the opener to lead.
    TableState Play{};
};

inline SeedDeal DealOfSeed(uint64_t seed)
{
    SeedProgramRandom(seed);
    TENGINE flow;
    SeedDeal deal;
    flow.Phase = PhaseDeal;
    flow.PlayGame({.StopWhen = [](const GAMESTATE& state) { return state.Phase == PhaseBidding; }});
    deal.Dealt = flow.Table;
    // The computers never throw a hand in, so the phases run on to the play.
    flow.PlayGame({.StopWhen = [](const GAMESTATE& state) { return state.Phase == PhasePlay; }});
    deal.Play = flow.Table;
    return deal;
}

} // namespace carrowby
