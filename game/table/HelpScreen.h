#pragma once
// The help page: the game in brief, the values of the bids, the rule
// variations as they stand and every key. "Continue", Escape or Enter
// leaves it.

#include <cstdint>
#include <string>
#include <vector>

namespace carrowby {

class TGRAPHICS;

// The page's lines, panel by panel, for the variations as the settings hold
// them now. A tab in a line starts its next cell at the next of Columns
// (pixels from the panel's text margin).
struct THELPPANEL {
    std::string Title;
    std::vector<std::string> Lines;
    std::vector<int32_t> Columns;
};
std::vector<THELPPANEL> HelpPanels();

// Runs the help page until the player leaves it.
void HelpScreen(TGRAPHICS& graphics);

} // namespace carrowby
