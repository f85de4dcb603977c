#pragma once
// The one object that holds a game: the scores and phase of the game in
// progress, the current hand and the four seats' bids. Nothing of it is ever
// stored on disk; an interrupted game stays here and can be continued.

#include <array>
#include <cstdint>
#include <memory>

#include "game/rules/Cards.h"

namespace carrowby {

inline constexpr int32_t PhaseIdle = 0;
inline constexpr int32_t PhaseDeal = 1;
inline constexpr int32_t PhaseBidding = 2;
inline constexpr int32_t PhaseKitty = 3;
inline constexpr int32_t PhasePlay = 4;
inline constexpr int32_t PhaseGameOver = 5;

class TMAINGAME {
public:
    // Loads the settings and starts idle. The presentation, sounds, card zones
    // and GUI root are wired in here as those parts arrive.
    TMAINGAME();
    virtual ~TMAINGAME();
    TMAINGAME(const TMAINGAME&) = delete;
    TMAINGAME& operator=(const TMAINGAME&) = delete;

    // Deal phase: a fresh shuffle and deal into Table.
    void ShuffleAndDeal();

    // The GUI root (Gui) takes the first place among the fields once the GUI
    // toolkit exists; GameStyle follows ScoreThem.
    TableState Table{};
    bool QuitRequested = false;
    int32_t Phase = PhaseIdle;
    int32_t NextOpener = 0;
    int32_t ScoreUs = 0;
    int32_t ScoreThem = 0;
    int32_t Turn = 0;
    int32_t TricksPlayed = 0;
    std::array<Bid, 4> Bids{};
};

// The program's game object; null until the entry creates it.
inline TMAINGAME* TheGame = nullptr;

// Start and stop of the game unit.
void StartGameUnit();
void StopGameUnit();

} // namespace carrowby
