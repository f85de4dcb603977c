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
//
// In a game that allows undo, every choice of the player's seat in the hand
// keeps the state (and what each seat carries of its own) from just before
// the seat was asked. When the seat answers a later question with an undo,
// the game goes back to the last such point and asks again, so that the
// computers answer as they did unless the player chooses otherwise.

#include <any>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/GameState.h"
#include "game/flow/HandEvents.h"
#include "game/flow/Presentation.h"
#include "game/flow/Presenter.h"
#include "game/flow/Seats.h"
#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

using TSEATS = std::array<std::unique_ptr<TSEAT>, 4>;

// Where PlayGame may stop short of the end of the game. With neither set it
// plays until a side wins or a seat leaves for the menu.
struct PlayLimits {
    // The most hands that may end in this call, scored or thrown in; 0: no
    // limit. PlayGame then stops at the next deal, the scores as they stand.
    int64_t Hands = 0;
    // Asked after each step of the game loop (the deal, the bidding, the
    // discard, the play) with the state as it stands; true stops there, and
    // the next PlayGame carries on with the step after it. A call always
    // takes one step first, so the same limits given again play on.
    std::function<bool(const GAMESTATE&)> StopWhen = nullptr;
};

enum class StopReason {
    GameOver,    // a side has won; Phase is PhaseIdle
    LeftForMenu, // a seat left; Phase unchanged, so the game can be continued
    HandLimit,   // the limits' hands have ended; Phase is PhaseDeal
    StopAsked,   // the limits' StopWhen said so
    NoGame,      // Phase named no step of a game (PhaseIdle)
};

// Why PlayGame returned and, when the game is over, who won it.
struct GameStop {
    StopReason Why = StopReason::NoGame;
    // From the player's side; Outcome::None unless Why is GameOver.
    Outcome Result = Outcome::None;
};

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
    // The next deal is these cards instead of a shuffle (a deal played
    // again); the generator is left as it stands.
    void DealNext(const std::array<Hand, 4>& hands, const std::array<int32_t, KittySize>& kitty);
    // The game loop over Phase, the one way a game is played: the screen,
    // the simulator, the tools and the tests all drive the engine through it.
    // Returns when the game is over, a seat left for the menu (Phase then
    // unchanged, so the game can be continued) or a limit was reached.
    GameStop PlayGame(const PlayLimits& limits = {});

    // Sorts the hands as dealt for the bidding, clears the bids and moves
    // the opener on; a deal put on the table from outside (a recorded hand
    // played again) is readied with it as the engine's own deal is.
    void ResetForBidding();

    // The state alone, to copy, compare or put back.
    GAMESTATE& State() { return *this; }
    const GAMESTATE& State() const { return *this; }

    // Set when a seat left the hand for the menu; PlayGame clears it.
    bool QuitRequested = false;
    // How many choices of the hand in progress an undo can still take back.
    size_t UndoDepth() const { return UndoPoints.size(); }
    TSEATS Seats;
    std::unique_ptr<TPRESENTATION> Show;
    // Hears every event of the hand after the presenter when set (the
    // simulator's checks and trace, a test's record).
    THANDEVENTS* Watcher = nullptr;
    // Hears every event before the presenter when set (the game's speech):
    // what is said aloud comes as the step happens, not after the pauses
    // the presenter makes for the eye.
    THANDEVENTS* Herald = nullptr;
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
    // One step of the game loop: the phase that Phase names; false when it
    // names none. After an undo the game is back at the point, and Phase
    // names where it goes on. The steps are run by PlayGame alone.
    bool RunPhase();
    void ShuffleAndDeal();
    void BiddingRound();
    void ResetTrick();
    void KittyPhase();
    void PlayHand();
    void PlayTrick();
    void PlayCardToTrick(int32_t seat, int32_t slot);

    struct TUNDOPOINT {
        GAMESTATE State;
        std::array<std::any, 4> Seats;
    };

    // Hands the event to the herald, the presenter, then the watcher.
    template <typename EVENT> void Tell(EVENT event);
    // One seat's turn of the bidding; false when the round must stop.
    bool BidTurn(int32_t seat);
    // The seat's claim of the rest of the hand, refereed: true when it was
    // accepted and the tricks credited, false when it was refused and
    // nothing changed.
    bool Claim(int32_t seat);
    void SettleBidding();
    // Ends the game when the last hand brought a side to its end; the
    // outcome is None while the game goes on.
    Outcome AnnounceGameEnd();
    void LeaveForMenu(int32_t seat);
    // The point before the seat is asked: none unless the game allows undo
    // and the seat is the player's.
    std::optional<TUNDOPOINT> UndoPointBefore(int32_t seat) const;
    // The player has chosen: an undo may come back to where it was asked.
    void KeepUndoPoint(std::optional<TUNDOPOINT>& point);
    // The seat answered with an undo: the phase stops, and RunPhase goes back.
    void RequestUndo(int32_t seat);
    void TakeBack();
    bool Interrupted() const { return QuitRequested || UndoRequested; }

    bool UndoRequested = false;
    std::vector<TUNDOPOINT> UndoPoints;
    struct TSTACKEDDEAL {
        std::array<Hand, 4> Hands;
        std::array<int32_t, KittySize> Kitty;
    };
    std::optional<TSTACKEDDEAL> Stacked;
    THANDPRESENTER Presenter{Show, SeatNames};
};

} // namespace carrowby
