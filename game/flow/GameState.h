#pragma once
// The whole state of a game as one plain value: the hand on the table, the
// bids, the scores, the phase and whose turn it is, the next opener, the
// game's own random generator and the rules it is played by. Everything the
// game engine does is a step from one such value to the next, so a copy is
// a saved game: it can be compared, written to JSON and read back, and play
// goes on from it exactly as it would have from the original.
//
// The JSON uses the simulator trace's field names where the trace has the
// same thing ("hands", "kitty", "bids", "trump", "tricks", "declarer",
// "misere", "score_us", "score_them", ...).

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/ai/SeatView.h"
#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"
#include "game/rules/Random.h"
#include "game/rules/Variations.h"

namespace carrowby {

inline constexpr int32_t PhaseIdle = 0;
inline constexpr int32_t PhaseDeal = 1;
inline constexpr int32_t PhaseBidding = 2;
inline constexpr int32_t PhaseKitty = 3;
inline constexpr int32_t PhasePlay = 4;
inline constexpr int32_t PhaseGameOver = 5;

struct GAMESTATE {
    TableState Table{};
    SeatBids Bids{};
    // What the game loop does next (PhaseIdle: no game to continue).
    int32_t Phase = PhaseIdle;
    // The seat that opens the next deal's bidding.
    int32_t NextOpener = 0;
    int32_t ScoreUs = 0;
    int32_t ScoreThem = 0;
    // The seat whose turn it is in the bidding; the declarer once settled.
    int32_t Turn = 0;
    int32_t TricksPlayed = 0;
    // The declarer's discards of this hand so far, in the order dropped.
    std::vector<int32_t> Discarded;
    // Every card played this hand in order, with its seat: what the whole
    // table has seen, from which a computer seat's view is made.
    std::vector<PlayedCard> Played;
    // The score of the last hand played out.
    HandScore LastScore{};
    // The optional rules this game is played by, and the display order that
    // the hands are sorted in (the computers' tie-breaks follow it).
    RuleVariations Variations{};
    DisplayOrder Order{};
    // The game's own generator: the shuffle and the computers' choices.
    TRANDOM Random;
    // A practice game: the player may take back its choices of the hand in
    // progress (fixed when the game starts).
    bool UndoAllowed = false;

    bool operator==(const GAMESTATE&) const = default;
};

// A malformed saved state: what was wrong and where.
class EBADSTATE : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One JSON object on one line.
std::string StateToJson(const GAMESTATE& state);
// Reads what StateToJson wrote; raises EBADSTATE for anything else (bad
// syntax, a missing or unknown key, a value out of range).
GAMESTATE StateFromJson(std::string_view json);

} // namespace carrowby
