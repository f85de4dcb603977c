// A whole headless hand (deal, bidding, kitty, ten tricks, score) against the
// deal alone, whose 11,352 draws are the floor of a hand's cost.

#include <benchmark/benchmark.h>

#include "game/flow/Engine.h"
#include "game/rules/Cards.h"
#include "game/rules/Random.h"

namespace {

using namespace carrowby;

void BM_DealAlone(benchmark::State& state)
{
    SeedProgramRandom(1);
    TableState table{};
    for (auto _ : state) {
        DealCards(table, ProgramRandom());
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DealAlone);

void BM_WholeHand(benchmark::State& state)
{
    SeedProgramRandom(1);
    // The game's own phases with four computer seats and nothing shown.
    TENGINE game(TSEATS{}, nullptr);
    game.Phase = PhaseDeal;
    for (auto _ : state) {
        game.PlayGame({.Hands = 1});
        // From 0-0 again, with a deal next even after a hand that won at once.
        game.ScoreUs = game.ScoreThem = 0;
        game.Phase = PhaseDeal;
        benchmark::DoNotOptimize(game.LastScore);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeHand);

} // namespace

BENCHMARK_MAIN();
