#pragma once
// The two small waiting helpers of every screen, and the rule by which the
// player's prompts take a mouse press.

#include <cstdint>

namespace carrowby {

// Shows the back buffer, then lets the pending window messages through. Every
// input loop of the game calls it once per round.
void PresentAndPump();

// Waits until more than the given time (multiplied by the pace the player
// chose) has passed, or until the left button
// goes down after having been up at some point during the wait: a press held
// from before the wait does not end it. Presents at least one frame.
void WaitOrClick(float seconds);

// A press of the left button counts once. The card prompt and the bid panel
// take a press only when the button has been up since the last one they
// took, so that a button held for a few frames discards one card or repeats
// one refusal, not several. A gate made while the button is down ignores
// that press.
class TFRESHPRESS {
public:
    TFRESHPRESS();
    // True once for each press: the button is down now and was up at the
    // last look. Call it once per round of the loop, after pumping.
    bool Take();

private:
    bool WasUp;
};

} // namespace carrowby
