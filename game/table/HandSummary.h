#pragma once
// What a hand came to once its score has been told, and the final score of
// a game: one stone panel in the middle of the table with the contract, the
// tricks and the points of each side, the totals and what wins. At the end
// of a hand the table waits on it for a click or a key; at the end of a game
// it offers a new game or the menu.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

class TGRAPHICS;

// The mouse zones of the panels' buttons.
inline constexpr int32_t ZoneSummaryReview = 100;
inline constexpr int32_t ZoneFinalNewGame = 101;
inline constexpr int32_t ZoneFinalMenu = 102;

// A hand just scored.
struct THANDSUMMARY {
    // As the hand ended: the contract and the tricks each side took.
    TableState Table{};
    // What it scored, and the totals after it.
    HandScore Score{};
    // The two sides' totals before it.
    std::array<int32_t, 2> Before{};
    // The non-bidding side's limit it was played under (500: none below the
    // winning score).
    int32_t Limit = 500;
};

// The summary's words and figures, with the seats' names as given.
struct TSUMMARYLINES {
    // "Marten bid 7 Hearts: made", "Marten bid Misere: lost", "No bid:
    // played at No Trumps".
    std::string Contract;
    // Each side's two names, "Marten & Runa".
    std::array<std::string, 2> Sides;
    std::array<int32_t, 2> Tricks{}, Points{}, Totals{};
    // What each side still needs to reach the winning score (0 once there).
    std::array<int32_t, 2> ToWin{};
    // "To win: 500", and the limit of the side that did not bid when it
    // stops short of that.
    std::string Target;
};
TSUMMARYLINES SummaryLines(const THANDSUMMARY& hand, const std::array<std::string, 4>& names);

// Shows the hand's summary over the middle of the table until a click or a
// key (? opens the help page and comes back to it), then gives back what it
// covered. With a review, a "Review" button or the review key runs it and
// comes back.
void ShowHandSummary(TGRAPHICS& graphics, const THANDSUMMARY& hand, const std::function<void()>& review);

// What the player chose on the final score.
enum class TAFTERGAME { NewGame, Menu };

// The final score after the game's announcement: the last hand, the totals
// and who won, until a click. "New Game" starts another game; "Menu", any
// other click, Escape or Enter go back to the menu. With a review, a
// "Review" button runs it and comes back.
TAFTERGAME ShowFinalScore(TGRAPHICS& graphics, const THANDSUMMARY& last, Outcome outcome,
                          const std::function<void()>& review);

} // namespace carrowby
