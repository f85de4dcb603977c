// The double-dummy solver on whole hands at the first lead, ten tricks to
// play, from the deals of simulated games: the computers' own contracts and
// discards (suit contracts, and no trumps where all passed), the same hands
// played at no trumps, and a misère of the player's on the same deal (the
// kitty taken and the three highest cards thrown). Each solve starts from a
// cleared table.
//
// No other program solves this game, so the figures stand against the aims:
// the median solve within 1 ms and the 99th percentile within 20 ms on one
// core, with at most 50 MB of table. A closing table gives the median, the
// 99th percentile and the longest solve per kind of contract, the nodes per
// solve and the table's hit rate. The Google Benchmark pairs set the solver
// beside the plain exhaustive minimax of the tests on four-trick endings
// (X/us against X/minimax), where the minimax can still finish, and the
// closing table gives the minimax's time over the solver's on each of them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "game/analysis/Solver.h"
#include "game/rules/ComputerPlay.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "tests/game/analysis/ReferenceMinimax.h"
#include "tools/solve/SeedDeal.h"

namespace {

using namespace carrowby;

constexpr int32_t DealCount = 300;
constexpr double MedianAimMs = 1.0;
constexpr double TailAimMs = 20.0;
constexpr double TableAimMB = 50.0;

PlayPosition PositionOf(const TableState& table)
{
    PlayPosition position;
    std::string error;
    if (!MakePosition(table, position, error)) {
        std::fprintf(stderr, "bench_solver: %s\n", error.c_str());
        std::exit(1);
    }
    return position;
}

// The player declares misère on the dealt hand: the rules settle it (the
// partner out, the kitty to the player, the player to lead) and the player
// throws its three highest cards.
TableState MisereOf(const TableState& dealt)
{
    TableState table = dealt;
    SeatBids bids{};
    bids[SeatPlayer].Misere = true;
    SettleContract(table, bids, 0);
    Hand& hand = table.Hands[SeatPlayer];
    SortByRank(hand, NoSuit);
    for (int32_t k = 0; k < KittySize; ++k)
        hand.Cards[HandSize + k] = NoCard;
    hand.Count = HandSize;
    return table;
}

struct Kinds {
    std::vector<PlayPosition> Contract;
    std::vector<PlayPosition> NoTrumps;
    std::vector<PlayPosition> Misere;
};

const Kinds& Positions()
{
    static const Kinds kinds = [] {
        Kinds made;
        for (int32_t seed = 1; seed <= DealCount; ++seed) {
            const SeedDeal deal = DealOfSeed(uint64_t(seed));
            made.Contract.push_back(PositionOf(deal.Play));
            TableState noTrumps = deal.Play;
            noTrumps.Trump = NoSuit;
            made.NoTrumps.push_back(PositionOf(noTrumps));
            made.Misere.push_back(PositionOf(MisereOf(deal.Dealt)));
        }
        return made;
    }();
    return kinds;
}

void SolveEach(benchmark::State& state, const std::vector<PlayPosition>& positions)
{
    TSOLVER solver;
    size_t next = 0;
    for (auto _ : state) {
        solver.ClearTable();
        benchmark::DoNotOptimize(solver.Solve(positions[next]));
        next = (next + 1) % positions.size();
    }
    const SolverStats& stats = solver.Stats();
    state.counters["probes"] = double(stats.Searches) / double(state.iterations());
    state.counters["nodes/solve"] = double(stats.Nodes) / double(state.iterations());
    state.counters["hit rate"] = stats.TableProbes ? double(stats.TableHits) / double(stats.TableProbes) : 0;
}

void BM_FullDeal_Contract(benchmark::State& state)
{
    SolveEach(state, Positions().Contract);
}
void BM_FullDeal_NoTrumps(benchmark::State& state)
{
    SolveEach(state, Positions().NoTrumps);
}
void BM_FullDeal_Misere(benchmark::State& state)
{
    SolveEach(state, Positions().Misere);
}
BENCHMARK(BM_FullDeal_Contract)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullDeal_NoTrumps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullDeal_Misere)->Unit(benchmark::kMicrosecond);

// Four-trick endings cut from the same deals after six tricks of the
// computers' own play, for the pair with the plain minimax.
const std::vector<PlayPosition>& Endings()
{
    static const std::vector<PlayPosition> endings = [] {
        std::vector<PlayPosition> made;
        for (int32_t seed = 1; seed <= 40; ++seed) {
            TableState table = DealOfSeed(uint64_t(seed)).Play;
            for (int32_t trick = 0; trick < 6; ++trick) {
                SortHandsForTrick(table, DisplayOrder{});
                while (!TrickComplete(table))
                    PlayCardToTrick(table, table.Trick.ToPlay,
                                    ChooseCard(table.Trick.ToPlay, table, DisplayOrder{}, ProgramRandom()));
                FinishTrick(table);
                ResetTrick(table);
            }
            made.push_back(PositionOf(table));
        }
        return made;
    }();
    return endings;
}

void BM_Ending4_us(benchmark::State& state)
{
    TSOLVER solver;
    size_t next = 0;
    for (auto _ : state) {
        solver.ClearTable();
        benchmark::DoNotOptimize(solver.Solve(Endings()[next]));
        next = (next + 1) % Endings().size();
    }
}
void BM_Ending4_minimax(benchmark::State& state)
{
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(testing::ReferenceSolve(Endings()[next]).Tricks);
        next = (next + 1) % Endings().size();
    }
}
BENCHMARK(BM_Ending4_us)->Name("Ending4/us")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ending4_minimax)->Name("Ending4/minimax")->Unit(benchmark::kMicrosecond);

struct Figures {
    double MedianMs = 0;
    double TailMs = 0;
    double LongestMs = 0;
    double Nodes = 0;
    double HitRate = 0;
};

// Every position once, each timed alone from a cleared table.
Figures Measure(const std::vector<PlayPosition>& positions, TSOLVER& solver)
{
    std::vector<double> times;
    solver.ResetStats();
    for (const PlayPosition& position : positions) {
        solver.ClearTable();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(solver.Solve(position));
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    Figures figures;
    figures.MedianMs = times[times.size() / 2];
    figures.TailMs = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
    figures.LongestMs = times.back();
    const SolverStats& stats = solver.Stats();
    figures.Nodes = double(stats.Nodes) / double(positions.size());
    figures.HitRate = stats.TableProbes ? double(stats.TableHits) / double(stats.TableProbes) : 0;
    return figures;
}

void PrintAims()
{
    TSOLVER solver;
    const double tableMB = double(solver.TableBytes()) / (1024.0 * 1024.0);
    std::printf("\nwhole hands at the first lead, %d deals each, one solve at a time from a cleared table\n",
                DealCount);
    std::printf("%-10s %10s %10s %10s %12s %9s   %-22s %s\n", "contract", "median ms", "p99 ms", "max ms",
                "nodes/solve", "hit rate", "aim (median, p99)", "met");
    const std::pair<const char*, const std::vector<PlayPosition>*> rows[] = {
        {"suit/pass", &Positions().Contract},
        {"no trumps", &Positions().NoTrumps},
        {"misere", &Positions().Misere}};
    for (const auto& [name, positions] : rows) {
        const Figures f = Measure(*positions, solver);
        const bool met = f.MedianMs <= MedianAimMs && f.TailMs <= TailAimMs;
        std::printf("%-10s %10.3f %10.3f %10.3f %12.0f %8.1f%%   <= %.0f ms, <= %.0f ms     %s\n", name,
                    f.MedianMs, f.TailMs, f.LongestMs, f.Nodes, 100 * f.HitRate, MedianAimMs, TailAimMs,
                    met ? "yes" : "NO");
    }
    std::printf("table: %.1f MB (aim <= %.0f MB): %s\n", tableMB, TableAimMB,
                tableMB <= TableAimMB ? "yes" : "NO");
    // The same endings through both, each timed whole: the minimax's time
    // over the solver's (from a cleared table each), with the range of the
    // per-ending ratios.
    std::vector<double> ratios;
    double ours = 0, theirs = 0;
    for (const PlayPosition& ending : Endings()) {
        solver.ClearTable();
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(solver.Solve(ending));
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(testing::ReferenceSolve(ending).Tricks);
        const double them =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ours += us;
        theirs += them;
        ratios.push_back(them / std::max(us, 1e-3));
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf(
        "four-trick endings (%zu): solver %.1f us, plain minimax %.1f us a solve: minimax / solver %.0f"
        " (per ending %.0f to %.0f)\n",
        ratios.size(), ours / double(ratios.size()), theirs / double(ratios.size()), theirs / ours,
        ratios.front(), ratios.back());
}

} // namespace

int main(int argc, char** argv)
{
    qz7bench::RunWithRatios(argc, argv);
    PrintAims();
    return 0;
}
