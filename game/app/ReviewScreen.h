#pragma once
// The review of a hand, a screen of its own: the four hands as dealt, the
// kitty, the discards and the auction first, then the ten tricks one by one
// (the hands as they stand after the trick, its cards in playing order and,
// under each, the solver's verdict: the playing side's tricks before and
// after the card, a trick-losing card framed in red with the cards that
// would have kept more). At the top, the contract and its double-dummy
// result. The verdicts are solved between the frames, a few at a time, so
// the screen never waits for the solver; a verdict not yet solved reads
// "...".
//
// Left and Right (and Page Up, Page Down, Home, End) or the buttons step;
// Tab, Up and Down move the keyboard's focus over the buttons and Enter or
// Space presses the one it is on; Escape, or Enter without a focus, closes
// the screen.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace carrowby {

class TGRAPHICS;

enum class TREVIEWEXIT { Closed, Replay };

// How the player left the review. Replay carries the hand's record lines,
// for the caller to play the same deal again.
struct TREVIEWRESULT {
    TREVIEWEXIT Exit = TREVIEWEXIT::Closed;
    std::vector<std::string> Lines;
};

struct TREVIEWOPTIONS {
    // Shows a "Replay" button, which leaves with TREVIEWEXIT::Replay.
    bool OfferReplay = false;
};

// The step a key leads to from step of count (0 the deal, k trick k), or
// -1 when the key does not step.
int32_t SteppedBy(int32_t key, int32_t step, int32_t count);

// Runs the review of the hand whose record lines are given until the player
// leaves it. Lines that are not a hand show why, and "Close".
TREVIEWRESULT ReviewScreen(TGRAPHICS& graphics, const std::vector<std::string>& lines,
                           const TREVIEWOPTIONS& options = {});

} // namespace carrowby
