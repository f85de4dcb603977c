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
// as the computer rules drop them), the layouts drawn to fit what the other
// seats' bids show (their trumps and trump points); a trump stops being
// solved once too many layouts fail the lowest contract the auction leaves
// open in it. The seat bids the contract with the best expected score among
// those made often enough, against passing, which keeps a partner's
// contract; near the end of the game it weighs the game itself: the surest
// contract that wins it, a surer one when going down would lose it, a
// riskier one to stop opponents whose contract would win it for them.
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
    // Layouts solved for a card, a discard and a bid at most: more is
    // stronger and slower.
    int32_t CardSamples = 20;
    int32_t DiscardSamples = 8;
    int32_t BidSamples = 16;
    // A contract is bid only when it is made in at least this share of
    // layouts (one made with no trick to spare counting half, since the
    // solver sees every hand and the table does not); in at least SureShare when going down would lose the
    // game, and in RescueShare when the opponents hold a bid that wins them the game if they make it. A
    // partner's contract is taken to be made PartnerMakes of the time, which passing keeps.
    double MinMakeShare = 0.75;
    double SureShare = 0.9;
    double RescueShare = 0.6;
    double PartnerMakes = 0.7;
    // Work limits in solver nodes, which bound a decision's time while it
    // still follows from the seed alone and never from the clock: once its
    // searches have visited the first number of nodes a decision draws no
    // further layout (after the first MinSamples), and at the second its
    // search stops and the layout it was on is left out.
    int64_t CardNodes = 1'000'000;
    int64_t CardNodeCap = 2'500'000;
    int64_t DiscardNodes = 4'000'000;
    int64_t DiscardNodeCap = 8'000'000;
    int64_t BidNodes = 4'000'000;
    int64_t BidNodeCap = 8'000'000;
    int32_t MinSamples = 3;
    // A bid chooses among many contracts, so the few layouts that would do
    // for a card would let a lucky draw decide; it solves at least these.
    int32_t MinBidSamples = 6;
    // Draws of a bid's layout, at most, until the other seats' hands fit
    // what their bids show (trumps and trump points; the last draw is taken
    // when none fits).
    int32_t FitAttempts = 1000;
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

    // What one decision leaves behind for the next: the generator and the
    // estimate of the hand last bid on (a copy, since the estimate grows as
    // the auction goes on). Putting it back makes the player draw the same
    // layouts again from there.
    struct BidEstimate;
    struct TMEMORY {
        TRANDOM Random;
        std::shared_ptr<const BidEstimate> Estimate;
    };
    TMEMORY Remember() const;
    void Recall(const TMEMORY& memory);

    BidDecision DecideBid(const SeatView& view);
    // The declarer's view with the kitty in its hand: the cards to drop.
    std::vector<int32_t> DecideDiscard(const SeatView& view);
    // The seat to play's card; the view's ToPlay is the seat.
    int32_t DecideCard(const SeatView& view);

private:
    void Think() const;
    // Whether a decision that began at startNodes and has solved this many
    // layouts has used up its budget of nodes.
    bool Spent(int64_t startNodes, int32_t samples, int64_t budget) const;
    const BidEstimate& EstimateTricks(const SeatView& view);
    // The declarer's tricks in one layout with the kitty taken under the
    // trump; below low (the lowest level open) only as low - 1.
    int32_t BidTricks(const SeatView& view, const Layout& layout, int32_t trump, int32_t low);
    // The share of layouts a contract worth value must be made in (value 0:
    // the least share any contract may need in this auction).
    double MinShare(const SeatView& view, int32_t value) const;
    // What passing is worth to the seat's side: the partner's contract, when
    // it holds the highest bid, as often made as a partner's contract is.
    double PassWorth(const SeatView& view) const;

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
