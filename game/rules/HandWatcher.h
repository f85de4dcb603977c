#pragma once
// An observer of the steps of a hand, as the game's phases play it: the
// simulator checks every step against its own plain rules and writes its
// trace from these calls.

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
    // The player threw the hand in; it ends without a score.
    virtual void Mulligan(int32_t /*seat*/) {}
    virtual void Settled(const TableState&, const SeatBids&) {}
    virtual void Discarded(int32_t /*seat*/, const std::array<int32_t, KittySize>&, const TableState&) {}
    // Called before the chosen card is played, so that it can be checked.
    virtual void CardChosen(int32_t /*seat*/, int32_t /*slot*/, const TableState&) {}
    // The trick has been credited; its cards are still in the trick slots.
    virtual void TrickTaken(const TableState&, int32_t /*winner*/) {}
    virtual void Scored(const TableState&, const HandScore&) {}
};

} // namespace carrowby
