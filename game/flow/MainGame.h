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

inline constexpr int32_t PhaseIdle = 0;
inline constexpr int32_t PhaseDeal = 1;
inline constexpr int32_t PhaseBidding = 2;
inline constexpr int32_t PhaseKitty = 3;
inline constexpr int32_t PhasePlay = 4;
inline constexpr int32_t PhaseGameOver = 5;

using TSEATS = std::array<std::unique_ptr<TSEAT>, 4>;

class TMAINGAME {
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

    std::unique_ptr<qz7::TGUI> Gui;
    TableState Table{};
    bool QuitRequested = false;
    int32_t Phase = PhaseIdle;
    int32_t NextOpener = 0;
    int32_t ScoreUs = 0;
    int32_t ScoreThem = 0;
    qz7::GuiStyle GameStyle{};
    int32_t Turn = 0;
    int32_t TricksPlayed = 0;
    SeatBids Bids{};
    // The declarer's discards of this hand so far, in the order dropped.
    std::vector<int32_t> Discarded;
    // The optional rules this game is played by, and the display order that
    // the hands are sorted in (the computers' tie-breaks follow it). The game
    // on the screen takes both from the settings whenever play resumes.
    RuleVariations Variations{};
    DisplayOrder Order{};

    // The card table; null in a game without a screen.
    std::unique_ptr<TGRAPHICS> Graphics;
    TSEATS Seats;
    std::unique_ptr<TPRESENTATION> Show;
    // Told of every step of a hand when set (the simulator checks them).
    HandWatcher* Watcher = nullptr;
    // The score of the last hand played out.
    HandScore LastScore{};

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
