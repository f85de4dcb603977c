// A whole headless hand (deal, bidding, kitty, ten tricks, score) against the
// deal alone, whose 11,352 draws are the floor of a hand's cost.

#include <benchmark/benchmark.h>

#include "game/rules/Cards.h"
#include "game/rules/ComputerHand.h"
#include "game/rules/Random.h"

namespace {

using namespace carrowby;

void BM_DealAlone(benchmark::State& state)
{
    SeedProgramRandom(1);
    TableState table{};
    for (auto _ : state) {
        DealCards(table);
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DealAlone);

void BM_WholeHand(benchmark::State& state)
{
    SeedProgramRandom(1);
    TableState table{};
    SeatBids bids{};
    int32_t nextOpener = 0;
    for (auto _ : state) {
        const HandScore score = PlayComputerHand(table, bids, nextOpener, 0, 0, 460, nullptr);
        benchmark::DoNotOptimize(score);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeHand);

} // namespace

BENCHMARK_MAIN();
