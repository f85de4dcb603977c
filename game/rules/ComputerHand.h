#pragma once
// One whole hand played headless by the computer rules in all four seats:
// deal, bidding, kitty, ten tricks and the score, through the round rules.
// The simulator watches every step to check it; the benchmark runs it bare.

#include <array>
#include <cstdint>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

// Told of every step of a hand; each call sees the table as it stands then.
class HandWatcher {
public:
    virtual ~HandWatcher() = default;
    virtual void Dealt(const TableState&, int32_t /*opener*/) {}
    // A seat that had not passed has just bid or passed.
    virtual void BidTurn(int32_t /*seat*/, const SeatBids& /*before*/, const SeatBids& /*after*/) {}
    virtual void Settled(const TableState&, const SeatBids&) {}
    virtual void Discarded(int32_t /*seat*/, const std::array<int32_t, KittySize>&, const TableState&) {}
    // Called before the chosen card is played, so that it can be checked.
    virtual void CardChosen(int32_t /*seat*/, int32_t /*slot*/, const TableState&) {}
    // The trick has been credited; its cards are still in the trick slots.
    virtual void TrickTaken(const TableState&, int32_t /*winner*/) {}
    virtual void Scored(const TableState&, const HandScore&) {}
};

// Plays one hand from the deal to the score; nextOpener opens the bidding and
// moves on by one seat. The watcher may be null.
HandScore PlayComputerHand(TableState& table, SeatBids& bids, int32_t& nextOpener, int32_t scoreUs,
                           int32_t scoreThem, int32_t limit, HandWatcher* watcher);

} // namespace carrowby
