#pragma once
// The one stream of what happens in a hand, as the engine plays it: dealt,
// bidding opened, bid made, mulligan, contract settled, kitty taken, discard
// opened, discarded, play and trick opened, card played, trick won, hand
// scored, left for the menu, game over; a claim of the rest of the hand,
// accepted or refused; and in a practice game the points an undo may go
// back to and the undo itself. Every listener hears the same
// events in the same order: the card table draws and paces the hand from
// them (through THANDPRESENTER), the simulator writes its trace and checks
// every step from them, and whatever records or reviews a game listens to
// them too. Each event sees the game's state as it stands after the step.

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/flow/GameState.h"
#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

class THANDEVENTS {
public:
    virtual ~THANDEVENTS() = default;

    // A new hand: asDealt holds the four hands as the pack gave them; in the
    // state they are sorted for the bidding and Turn is the opener.
    virtual void Dealt(const GAMESTATE& /*state*/, const std::array<Hand, 4>& /*asDealt*/) {}
    // The bidding starts, or resumes after the player left it; Turn bids next.
    virtual void BiddingOpened(const GAMESTATE& /*state*/) {}
    // A seat that had not passed has just bid or passed; before holds the
    // bids as they were before its turn.
    virtual void BidMade(const GAMESTATE& /*state*/, int32_t /*seat*/, const SeatBids& /*before*/) {}
    // The player threw the hand in; it ends without a score.
    virtual void Mulligan(const GAMESTATE& /*state*/, int32_t /*seat*/) {}
    // The bidding is over: the contract is in the table, or everybody passed.
    virtual void ContractSettled(const GAMESTATE& /*state*/) {}
    // The declarer of a contract holds the kitty now.
    virtual void KittyTaken(const GAMESTATE& /*state*/, int32_t /*declarer*/) {}
    // The declarer is asked for the discards (again after leaving them).
    virtual void DiscardOpened(const GAMESTATE& /*state*/) {}
    virtual void Discarded(const GAMESTATE& /*state*/, int32_t /*seat*/,
                           const std::array<int32_t, KittySize>& /*cards*/)
    {
    }
    // The play of the hand starts or resumes.
    virtual void PlayOpened(const GAMESTATE& /*state*/) {}
    // A trick starts or resumes (with the cards already played in it).
    virtual void TrickOpened(const GAMESTATE& /*state*/) {}
    // The card went from the seat's hand slot to the trick; before is the
    // table just before, to check the card against.
    virtual void CardPlayed(const GAMESTATE& /*state*/, int32_t /*seat*/, int32_t /*slot*/, int32_t /*card*/,
                            const TableState& /*before*/)
    {
    }
    // The trick has been credited; its cards are still in the trick slots.
    virtual void TrickWon(const GAMESTATE& /*state*/, int32_t /*winner*/) {}
    // The seat at its turn claimed the rest of the hand and the referee
    // accepted: the tricks still to be played (the one in progress
    // included) are credited to side, TricksPlayed is 10, and the cards
    // nobody played stay where they were, in the hands and in the trick in
    // progress, so that the claim can be read and checked. The score follows.
    virtual void ClaimAccepted(const GAMESTATE& /*state*/, int32_t /*seat*/, int32_t /*side*/,
                               int32_t /*tricks*/)
    {
    }
    // The referee refused the seat's claim; nothing changed and the seat is
    // asked for its card again.
    virtual void ClaimRefused(const GAMESTATE& /*state*/, int32_t /*seat*/) {}
    virtual void HandScored(const GAMESTATE& /*state*/, const HandScore& /*score*/) {}
    // A seat left the hand for the menu at one of its decisions.
    virtual void LeftForMenu(const GAMESTATE& /*state*/, int32_t /*seat*/) {}
    // A side has won; the outcome is from the player's side.
    virtual void GameOver(const GAMESTATE& /*state*/, Outcome /*outcome*/) {}
    // The game may come back to this state: the player has just made a
    // choice (not yet applied) in a game that allows undo. A listener with a
    // state of its own keeps it as the point's, the depth-th of the hand
    // (from 0); a point of that depth or deeper kept before is gone.
    virtual void UndoPointKept(const GAMESTATE& /*state*/, size_t /*depth*/) {}
    // The game went back to the depth-th point: the state is that point's
    // again, and the listener puts back what it kept there. The point is
    // gone (the player's choice there is asked again).
    virtual void Undone(const GAMESTATE& /*state*/, size_t /*depth*/) {}
};

} // namespace carrowby
