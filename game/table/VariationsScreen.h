#pragma once
// The variations screen: the three optional rules of the game (the mulligan,
// how the non-bidding side may win, misère), each in a titled panel with an
// explanation and radio markers. A "Continue" button or any key leaves it,
// and the settings files are then written.

namespace qz7 {
class TGUI;
}

namespace carrowby {

class TGRAPHICS;

// Runs the variations screen until the player leaves it; the settings are
// then saved. The "Continue" button stands on a panel made over the given
// GUI root for the screen's time, and takes the root's style and font.
void VariationsScreen(TGRAPHICS& graphics, qz7::TGUI& gui);

} // namespace carrowby
