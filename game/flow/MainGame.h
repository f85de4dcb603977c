#pragma once
// The one object that holds a game: the scores and phase of the game in
// progress, the current hand and the four seats' bids, and the phases that
// play a hand from the deal to its score. Nothing of it is ever stored on
// disk; an interrupted game stays here and can be continued.
//
// The phases decide nothing themselves: the rules of game/rules say what is
// legal, who wins and what a hand scores; each seat decides through its TSEAT;
// everything shown or heard goes through the TPRESENTATION. The game fills
// these with the player's panels and the card table, the simulator with four
// computer seats and a presentation that does nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/GameState.h"
#include "game/flow/Presentation.h"
#include "game/flow/Seats.h"
#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"
#include "game/rules/Variations.h"
#include "lib/gui/GuiPaint.h"

namespace qz7 {
class TGUI;
}
#include "game/rules/HandWatcher.h"

namespace carrowby {

class TGRAPHICS;

using TSEATS = std::array<std::unique_ptr<TSEAT>, 4>;

// The game's state (GAMESTATE, its base) with the seats that decide, the
// presentation that shows and the watcher that is told of every step. The
// state alone is what a saved game holds: assigning a GAMESTATE to the base
// puts the game where it was, and the phases play on from there.
class TMAINGAME : public GAMESTATE {
public:
    // The game as the program runs it: the settings, the card table opened
    // as the arguments (without the program's name) say, the sounds, the
    // player's card zones and the GUI root; the player in seat 0.
    explicit TMAINGAME(const std::vector<std::string>& arguments);
    // A game without settings files or a screen: the given seats decide and
    // the presentation (null: nothing) shows. The simulator and tests use it.
    TMAINGAME(TSEATS seats, std::unique_ptr<TPRESENTATION> presentation);
    virtual ~TMAINGAME();
    TMAINGAME(const TMAINGAME&) = delete;
    TMAINGAME& operator=(const TMAINGAME&) = delete;

    // The game loop over Phase: returns when the game is over or the player
    // left with Escape (Phase then unchanged, so the game can be continued).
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

    // The main menu loop; returns when "Exit Game" is chosen.
    void RunMainMenu();

    // The state alone, to copy, compare or put back.
    GAMESTATE& State() { return *this; }
    const GAMESTATE& State() const { return *this; }

    std::unique_ptr<qz7::TGUI> Gui;
    bool QuitRequested = false;
    qz7::GuiStyle GameStyle{};

    // The card table; null in a game without a screen.
    std::unique_ptr<TGRAPHICS> Graphics;
    TSEATS Seats;
    std::unique_ptr<TPRESENTATION> Show;
    // Told of every step of a hand when set (the simulator checks them).
    HandWatcher* Watcher = nullptr;

private:
    void BuildGameStyle();
    void StartNewGame();
    void TakeSettings();
    void DrawMenuTitle();
    void OpenPreferences();
    void OpenVariations();
    void OpenCredits();
    void UseSeatsAndPresentation(TSEATS seats, std::unique_ptr<TPRESENTATION> presentation);
    // One seat's turn of the bidding; false when the round must stop.
    bool BidTurn(int32_t seat);
    void AnnounceBid(int32_t seat);
    void SettleBidding();
    void AnnounceScore(const HandScore& score);
    void AnnounceGameEnd();

    HandWatcher SilentWatcher;
};

// The program's game object; null until the entry creates it.
inline TMAINGAME* TheGame = nullptr;

// Start and stop of the game unit.
void StartGameUnit();
void StopGameUnit();

} // namespace carrowby
