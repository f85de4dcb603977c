// The review of a hand, whole: the record's lines read back and every
// verdict solved (the contract's count at the first lead, then the worth of
// every legal card before each of the forty cards played), on hands played
// by the computer rules and recorded as the game records them.
//
// The anchor is what the simulator's --solve already pays per hand: one
// solve at the first lead. Review/us against Review/first-lead-solve gives
// how many first-lead solves a whole review costs; the closing table gives
// the median, 99th percentile and longest whole review over the hands, with
// the aim that a review is ready well inside a second (the screen shows the
// verdicts that are ready and solves the rest between its frames, so no
// review holds the screen, but the player should not wait to read them).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "game/analysis/Solver.h"
#include "game/flow/Engine.h"
#include "game/records/HandRecords.h"
#include "game/review/HandReview.h"

namespace {

using namespace carrowby;

constexpr int32_t HandCount = 120;
constexpr double AimMs = 1000.0;

class TLINESINK : public TRECORDSINK {
public:
    std::string All;
    void AppendHand(std::string_view lines, bool) override { All.append(lines); }
};

// The played hands of games from consecutive seeds, as records hold them.
const std::vector<std::vector<std::string>>& RecordedHands()
{
    static const std::vector<std::vector<std::string>> hands = [] {
        std::vector<std::vector<std::string>> out;
        for (uint64_t seed = 1; static_cast<int32_t>(out.size()) < HandCount; ++seed) {
            TENGINE engine;
            engine.Random = TRANDOM(seed);
            engine.NewGame();
            TLINESINK sink;
            THANDRECORDER recorder(sink);
            recorder.StartGame(TGAMEINFO{}, 1);
            engine.Watcher = &recorder;
            // The first sixty steps of the game, or all of it when shorter.
            engine.PlayGame({.StopWhen = [steps = 0](const GAMESTATE&) mutable { return ++steps == 60; }});
            for (const TRECORDEDHAND& hand : ParseRecord(sink.All).Hands)
                if (!hand.Mulligan && static_cast<int32_t>(out.size()) < HandCount)
                    out.push_back(hand.Lines);
        }
        return out;
    }();
    return hands;
}

THANDREVIEW ReadOrDie(const std::vector<std::string>& lines)
{
    THANDREVIEW review;
    std::string error;
    if (!ReadHandReview(lines, review, error)) {
        std::fprintf(stderr, "bench_review: %s\n", error.c_str());
        std::exit(1);
    }
    return review;
}

void WholeReview(const std::vector<std::string>& lines)
{
    THANDREVIEW review = ReadOrDie(lines);
    TREVIEWSOLVER solver(review);
    solver.Finish();
    benchmark::DoNotOptimize(review.Tricks.back().Plays.back().After);
}

void FirstLeadSolve(const std::vector<std::string>& lines)
{
    const THANDREVIEW review = ReadOrDie(lines);
    TSOLVER solver;
    benchmark::DoNotOptimize(solver.Solve(PositionBefore(review, 0, 0)));
}

void BM_Review_us(benchmark::State& state)
{
    size_t k = 0;
    for (auto _ : state)
        WholeReview(RecordedHands()[k++ % RecordedHands().size()]);
}
BENCHMARK(BM_Review_us)->Name("Review/us")->Unit(benchmark::kMillisecond);

void BM_Review_anchor(benchmark::State& state)
{
    size_t k = 0;
    for (auto _ : state)
        FirstLeadSolve(RecordedHands()[k++ % RecordedHands().size()]);
}
BENCHMARK(BM_Review_anchor)->Name("Review/first-lead-solve")->Unit(benchmark::kMillisecond);

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Each hand's whole review once, from a fresh solver, as the screen makes
// it, and the longest single verdict (the screen solves between frames one
// verdict at a time, so that is the longest a frame can be held).
void ClosingTable()
{
    std::vector<double> times;
    double longestStep = 0;
    for (const std::vector<std::string>& lines : RecordedHands()) {
        const auto start = std::chrono::steady_clock::now();
        THANDREVIEW review = ReadOrDie(lines);
        TREVIEWSOLVER solver(review);
        while (!solver.Done()) {
            const auto before = std::chrono::steady_clock::now();
            solver.Step();
            longestStep = std::max(longestStep, Milliseconds(std::chrono::steady_clock::now() - before));
        }
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    std::printf(
        "\nwhole review of %zu recorded hands: median %.1f ms, 99th percentile %.1f ms, longest %.1f ms"
        " (aim %.0f ms: %s)\n",
        times.size(), median, p99, times.back(), AimMs, times.back() <= AimMs ? "met" : "not met");
    std::printf("longest single verdict (one frame's solving at most): %.1f ms\n", longestStep);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = qz7bench::WithRepetitions(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    qz7bench::TRATIOREPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ClosingTable();
    benchmark::Shutdown();
    return 0;
}
