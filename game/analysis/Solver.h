#pragma once
// The double-dummy solver: with every hand in view, how many of the tricks
// still to be played each side takes when all four seats play their best,
// and what each card the seat to move may play is worth.
//
// Goal. In a contract each side tries to take tricks. In misère each side
// tries to take none: the declarer to keep its promise, the defenders to
// give it tricks; so both sides try to lose them, and the count is the
// declarer's tricks when it ducks as well as it can against defenders that
// force tricks on it as well as they can. The search works on one number,
// the tricks that count for side 0 (its own tricks in a contract, side 1's in
// misère), which side 0 raises and side 1 lowers; results are turned back
// into the tricks of the side asked about.
//
// Rules. Nothing of the game's rules is written here again. When a position
// is set up, every card's effective suit and rank and its strength under each
// led suit are read from the rules' EffectiveSuit, CardRank and TrickStrength
// into small tables, and the cards are renumbered so that each effective suit
// is a run of bits in rank order (the joker alone forms the trump "suit" of a
// no-trump hand, as the rules make it). A follower's legal cards are those of
// the led effective suit, or all when it has none, which is the rules'
// IsLegalPlay on the same tables; the root's cards come from IsLegalPlay
// itself. The tests play every move of the solver's search through the
// rules' own round functions in a plain minimax and compare.
//
// Search. A fail-soft alpha-beta over single cards, driven at the root by a
// series of null-window tests (MTD(f)): each test asks "does side 0 reach at
// least t?", which prunes far harder than a wide window, and the table keeps
// the bounds each test learns so the next one repeats little work.
//  - Transposition table, consulted at trick boundaries only: the key is the
//    cards still in play by relative rank (for each effective suit, how many
//    remain and who holds each from the lowest up), the seat on lead, the
//    trump and misère. Two positions that differ only in which low cards have
//    already gone share one entry, and so do positions of different deals, so
//    a table may be kept across solves (the caller chooses; a clear is a
//    generation step, not a wipe). An entry holds a lower and an upper bound
//    and the best lead found.
//  - Bounds at trick boundaries: every trump that no other hand can top
//    (the hand holding the highest trump and the run below it) wins its
//    trick whenever it is played, for whichever goal, and when the top
//    trumps are split between partners the side takes at least as many
//    tricks as the larger share (one hand plays one card a trick, and a
//    trick where both partners' top trumps fall is still theirs); in a contract the side
//    on lead cashes its top cards of each plain suit while both opponents
//    follow or hold no trump (and, when neither holds a trump, the suit's
//    low cards once the top ones have drawn theirs), the leader's own or,
//    through a card led to the partner's top card, the partner's, with the
//    cashing hand's trump run on top. These cut before any card is tried, and the last trick is counted
//    without a search.
//  - Move ordering: the table's best lead first; then, leading, top cards of
//    suits nobody can ruff, leads to the partner's top card or for the
//    partner to ruff, and never a suit an opponent can ruff before others,
//    low leads from the suit the side holds most cards of; in misère the
//    declarer leads cards a defender can beat and the defenders lead under
//    the declarer's lowest card of the suit;
//    following, cards that take the trick cheaply when the side wants it
//    (and duck highest when it wants to lose it, as in misère), low cards
//    when the partner already holds the trick, discards from the lowest; ties
//    broken by a history of cards that caused cut-offs. The first test is at
//    the count where the declarer's side makes its contract exactly (takes
//    nothing in misère), which is where most bid hands end.
//  - Equivalent cards: cards of one effective suit in one hand with no card
//    still in play (in a hand or in the trick) between them win and lose the
//    same tricks, so only one of them is searched.
//
// Use. A TSOLVER owns its table (a fixed number of bytes, 2 MB by default:
// a whole hand's searches touch a few tens of thousands of entries, and a
// table that stays in the processor's caches is faster than a larger one
// that does not) and can be asked many times: Solve for the exact count,
// CanTake for a single test of a target (what a player sampling many deals
// needs most), SolveWithin for a count known to lie in a window, CardValues
// for every legal card. Counts are the tricks of the side to move from the current
// trick on (the trick in progress included), never the tricks already taken.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/analysis/Position.h"

namespace carrowby {

// What one legal card is worth: the tricks the mover's side takes from here
// with best play after it.
struct CardValue {
    int32_t Card = NoCard;
    int32_t Tricks = 0;
};

// Counters of the work done since the last ResetStats.
struct SolverStats {
    int64_t Nodes = 0;
    int64_t TableProbes = 0;
    int64_t TableHits = 0;
    int64_t Searches = 0;
};

class TSOLVER {
public:
    static constexpr size_t DefaultTableBytes = size_t(2) << 20;

    explicit TSOLVER(size_t tableBytes = DefaultTableBytes);
    ~TSOLVER();
    TSOLVER(const TSOLVER&) = delete;
    TSOLVER& operator=(const TSOLVER&) = delete;

    // The tricks the side to move takes from here with best play.
    int32_t Solve(const PlayPosition& position);
    // Whether the side to move takes at least target tricks from here: one
    // null-window test, cheaper than Solve.
    bool CanTake(const PlayPosition& position, int32_t target);
    // The count when it lies within low..high; otherwise low when it is below
    // low, high when it is above high (a bound the caller asked for).
    int32_t SolveWithin(const PlayPosition& position, int32_t low, int32_t high);
    // Every card the seat to move may play, in display order, with its value;
    // the best of them equals Solve (the highest value in a contract, the
    // lowest in misère).
    std::vector<CardValue> CardValues(const PlayPosition& position, const DisplayOrder& display = {});

    // A budget of work: the searches stop once they have visited this many
    // more nodes, and then Stopped says so until the budget is set again or
    // lifted; the answer of a stopped search means nothing. What the table
    // learnt before the stop stays true, so it is kept. A budget counts
    // nodes, not time, so a caller that keeps to one decides the same way on
    // every machine and under any load.
    void SetNodeBudget(int64_t nodes);
    void LiftNodeBudget();
    bool Stopped() const;

    // Forgets every stored bound (in constant time).
    void ClearTable();
    size_t TableBytes() const;
    const SolverStats& Stats() const { return Counters; }
    void ResetStats() { Counters = {}; }

private:
    struct Search;
    std::unique_ptr<Search> Engine;
    SolverStats Counters;
};

// Whether the side to move wants tricks (false in misère, where both sides
// try to lose them).
bool WantsTricks(const PlayPosition& position);

// One solve with a table of its own.
int32_t Solve(const PlayPosition& position);

namespace detail {
// The keys' owner bits by a walk over the cards instead of the processor's
// bit extraction, so that the tests run the path of processors without it.
void SolverUsePlainBitWalk(bool plain);
} // namespace detail

} // namespace carrowby
