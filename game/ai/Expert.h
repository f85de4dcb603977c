#pragma once
// The Expert computer player. It decides from its seat's view alone: it draws
// layouts of the cards it cannot see that fit the view, solves each with the
// double-dummy solver, and takes the choice that scores best over all of them
// (perfect-information sampling). For a card, every legal card is valued in
// every layout and the best total wins, the computer rules' own choice
// winning a tie, so that equal cards are played as the Normal level plays
// them. For the discard, a handful of candidate discards are compared over
// the same layouts. For a bid, each trump is solved in each layout with the
// kitty taken and a quick discard (the three lowest cards under that trump,
// as the computer rules drop them), and the contract with the best expected
// score that the auction allows is bid, or the seat passes.
//
// The player draws from its own seeded generator, so a game is reproducible
// from its seeds and the program's generator is left alone; between layouts it
// calls the think hook, through which a table keeps its window alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/ai/SeatView.h"
#include "game/analysis/Solver.h"
#include "game/rules/Decisions.h"

namespace carrowby {

struct ExpertSettings {
    // Layouts solved for a card, a discard and a bid: more is stronger and slower.
    int32_t CardSamples = 20;
    int32_t DiscardSamples = 8;
    int32_t BidSamples = 10;
    // A contract is bid only when it is made in at least this share of layouts.
    double MinMakeShare = 0.8;
    size_t TableBytes = size_t(8) << 20;
};

using ThinkHook = std::function<void()>;

class TEXPERT {
public:
    explicit TEXPERT(uint64_t seed, const ExpertSettings& settings = {});
    ~TEXPERT();
    TEXPERT(const TEXPERT&) = delete;
    TEXPERT& operator=(const TEXPERT&) = delete;

    void SetThinkHook(ThinkHook hook) { Hook = std::move(hook); }

    BidDecision DecideBid(const SeatView& view);
    // The declarer's view with the kitty in its hand: the cards to drop.
    std::vector<int32_t> DecideDiscard(const SeatView& view);
    // The seat to play's card; the view's ToPlay is the seat.
    int32_t DecideCard(const SeatView& view);

private:
    struct BidEstimate;
    void Think() const;
    const BidEstimate& EstimateTricks(const SeatView& view);

    TRANDOM Random;
    ExpertSettings Settings;
    ThinkHook Hook;
    std::unique_ptr<TSOLVER> Solver;
    std::unique_ptr<BidEstimate> Estimate;
};

// What a finished hand is worth to the side against the other side: the
// declarer's contract points won or lost against the defenders' ten a trick
// (a passed-out hand: ten a trick each). declarerTricks: the declaring side's
// tricks in all.
int32_t HandWorth(const SeatView& view, int32_t side, int32_t declarerTricks);

// The card the computer rules would play in the view, from the view alone.
int32_t NormalChoice(const SeatView& view);

} // namespace carrowby
