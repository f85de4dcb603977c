#pragma once
// The options screen: the choices about how the table looks and plays that
// are not rules of the game (the frame's scaling, the deck, the pace, the
// auto-play of a lone legal card, whether a new game allows undo), one stone
// panel a row with radio markers. Every choice takes effect at once;
// "Continue", Escape or Enter leaves, and the settings files are then written.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qz7 {
class TGUI;
}

namespace carrowby {

class TGRAPHICS;

// One row of the screen: its title, the labels of its choices (two to four)
// and how the settings hold it. A new option is one more row.
struct TOPTIONROW {
    std::string Title;
    std::vector<std::string> Labels;
    std::function<int32_t()> Get;
    std::function<void(TGRAPHICS&, int32_t)> Set;
};

// The rows in the order the screen shows them.
const std::vector<TOPTIONROW>& OptionRows();

// Runs the options screen until the player leaves it; the settings are then
// saved.
void OptionsScreen(TGRAPHICS& graphics);

} // namespace carrowby
