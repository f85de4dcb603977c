#pragma once
// The hand engine: the game's state (GAMESTATE, its base) and the phases that
// play a hand from the deal to its score, hand after hand to the end of the
// game. It holds no screen, sound or file: the seats decide (game/flow/
// Seats.h), and every step is an event (game/flow/HandEvents.h) that the
// presenter turns into what the presentation (game/flow/Presentation.h)
// shows and that the watcher hears next. The game on the screen (game/app) fills these with
// the player's panels and the card table, the simulator with computer seats
// and a presentation that does nothing, and both drive it through PlayGame.
//
// The phases decide nothing themselves: the rules of game/rules say what is
// legal, who wins and what a hand scores. Assigning a GAMESTATE to the base
// puts the game where that state was, and PlayGame plays on from there.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/flow/GameState.h"
#include "game/flow/HandEvents.h"
#include "game/flow/Presentation.h"
#include "game/flow/Presenter.h"
#include "game/flow/Seats.h"
#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

using TSEATS = std::array<std::unique_ptr<TSEAT>, 4>;

class TENGINE : public GAMESTATE {
public:
    // The given seats decide (a missing one follows the computer rules) and
    // the presentation (null: nothing) shows. The game's generator starts
    // where the program's generator stands.
    explicit TENGINE(TSEATS seats = {}, std::unique_ptr<TPRESENTATION> presentation = nullptr);
    virtual ~TENGINE() = default;
    TENGINE(const TENGINE&) = delete;
    TENGINE& operator=(const TENGINE&) = delete;

    // A new game: both scores 0, seat 0 to open, the first deal next.
    void NewGame();
    // The game loop over Phase: returns when the game is over or a seat left
    // for the menu (Phase then unchanged, so the game can be continued).
    void PlayGame();
    // One step of the game loop: the phase that Phase names.
    void RunPhase();

    void ShuffleAndDeal();
    void ResetForBidding();
    void BiddingRound();
    void ResetTrick();
    void KittyPhase();
    void PlayHand();
    void PlayTrick();
    void PlayCardToTrick(int32_t seat, int32_t slot);

    // The state alone, to copy, compare or put back.
    GAMESTATE& State() { return *this; }
    const GAMESTATE& State() const { return *this; }

    // Set when a seat left the hand for the menu; PlayGame clears it.
    bool QuitRequested = false;
    TSEATS Seats;
    std::unique_ptr<TPRESENTATION> Show;
    // Hears every event of the hand after the presenter when set (the
    // simulator's checks and trace, a test's record).
    THANDEVENTS* Watcher = nullptr;
    // The names the messages give the seats.
    std::array<std::string, 4> SeatNames = DefaultSeatNames;
    // Decides a claim of the rest of the hand by the seat at its turn in the
    // table as it stands: whether its side takes every trick still to be
    // played (in misère, the declarer none) whatever the other side plays.
    // The engine stands on the rules alone, so the referee, who sees every
    // hand, is given to it: the game's is the double-dummy solver. Without
    // one every claim is refused.
    std::function<bool(const TableState& table, int32_t seat)> ClaimReferee;

private:
    // Hands the event to the presenter, then to the watcher.
    template <typename EVENT> void Tell(EVENT event);
    // One seat's turn of the bidding; false when the round must stop.
    bool BidTurn(int32_t seat);
    // The seat's claim of the rest of the hand, refereed: true when it was
    // accepted and the tricks credited, false when it was refused and
    // nothing changed.
    bool Claim(int32_t seat);
    void SettleBidding();
    void AnnounceGameEnd();
    void LeaveForMenu(int32_t seat);

    THANDPRESENTER Presenter{Show, SeatNames};
};

} // namespace carrowby
