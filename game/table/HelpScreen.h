#pragma once
// The help page: the game in brief, the values of the bids, the rule
// variations as they stand and the main keys; K (or its "Keys" button) turns
// to the page of every key, each action of the keys file with the key it has
// now, and back. "Continue", Escape or Enter leaves it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace carrowby {

class TGRAPHICS;

// The page's lines, panel by panel, for the variations as the settings hold
// them now. A tab in a line starts its next cell in the next column; each
// column starts past the widest cell of the one before.
struct THELPPANEL {
    std::string Title;
    std::vector<std::string> Lines;
};
std::vector<THELPPANEL> HelpPanels();
// The keys page: every action of the keys file ("keys.txt") by its name
// there, with its key as the file or the defaults give it now; then the keys
// no file changes.
std::vector<THELPPANEL> KeyPanels();

// Runs the help page until the player leaves it.
void HelpScreen(TGRAPHICS& graphics);

// The key that opens the help page wherever the player may ask for it.
inline constexpr int32_t KeyHelp = '?';

// A screen of its own opened from the table in the middle of a hand (the
// help page, a review): when it returns, the table is shown again exactly as
// it was, with the same name lit, and the press that left the screen is
// spent, so that the prompt underneath does not take it.
void ScreenOverTable(TGRAPHICS& graphics, const std::function<void()>& screen);
void HelpOverTable(TGRAPHICS& graphics);

} // namespace carrowby
