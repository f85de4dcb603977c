#pragma once
// The simulator's watch over a hand: it hears the hand's events, checks every
// step against the rules with its own plain versions of them, and writes the
// trace when asked.

#include <array>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/flow/HandEvents.h"
#include "game/flow/HandTrace.h"

namespace carrowby::sim {

// A step that broke a rule; the simulator reports it and stops with status 2.
class BrokenRule : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the hand stands in the run, for the trace and for error messages.
struct HandPlace {
    int64_t Game = 0;
    // The hands dealt so far in this game, the one being played included.
    int64_t Hand = 0;
    int32_t ScoreUs = 0;
    int32_t ScoreThem = 0;
    int32_t Limit = 460;
    // Seat 0 bids by the player's rules (no trumps, misère, reopening, the
    // mulligan) instead of the computers'.
    bool PlayerRules = false;
    // The trace's score line adds the declarer's side's double-dummy tricks
    // from the first lead.
    bool Solve = false;
    // Seats whose computer players may also bid no trumps (the Expert's).
    std::array<bool, 4> NoTrumpBidders{};
};

// Watches the hands of one game: each deal starts a new hand (its number one
// more than the last), and each score becomes the scores the next hand is
// checked from.
class CheckedHand : public THANDEVENTS {
public:
    // place holds the hands before the first one heard and the scores they
    // left; trace may be null: nothing is written then.
    CheckedHand(const HandPlace& place, std::ostream* trace) : Place(place), Trace(trace) {}

    void Dealt(const GAMESTATE& state, const std::array<Hand, 4>& asDealt) override;
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before) override;
    void Mulligan(const GAMESTATE& state, int32_t seat) override;
    void ContractSettled(const GAMESTATE& state) override;
    void Discarded(const GAMESTATE& state, int32_t seat,
                   const std::array<int32_t, KittySize>& cards) override;
    void CardPlayed(const GAMESTATE& state, int32_t seat, int32_t slot, int32_t card,
                    const TableState& before) override;
    void TrickWon(const GAMESTATE& state, int32_t winner) override;
    void ClaimAccepted(const GAMESTATE& state, int32_t seat, int32_t side, int32_t tricks) override;
    void HandScored(const GAMESTATE& state, const HandScore& score) override;

    // The hand heard last (or being heard) and the scores before it.
    const HandPlace& Where() const { return Place; }

private:
    void CheckComputerBid(int32_t seat, const SeatBids& before, const SeatBids& after) const;
    void CheckPlayerBid(const SeatBids& before, const SeatBids& after) const;
    [[noreturn]] void Broken(const std::string& what) const;
    int32_t DeclarerSideTricks(const TableState& table) const;
    void CheckCardsAccounted(const TableState& table) const;
    // The trace lines of this hand; only while Trace is set.
    THANDTRACE Lines() const;

    HandPlace Place;
    std::ostream* Trace;
    // Cards out of play: the unused kitty or the declarer's discards, and
    // every card played to a finished or current trick.
    std::vector<int32_t> OutOfPlay;
    std::vector<std::pair<int32_t, int32_t>> TrickPlays;
    std::array<Hand, 4> DealtHands{};
    std::array<int32_t, 2> TricksBefore{};
    int32_t TricksDone = 0;
    // The tricks an accepted claim credited, in place of the last trick lines.
    int32_t Claimed = 0;
    int32_t DoubleDummy = -1;
};

} // namespace carrowby::sim
