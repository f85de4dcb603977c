#pragma once
// The pictures around a game: the title of the main menu, the credits
// screen, and the celebration when the player's side has won.

#include <cstdint>
#include <string>

#include "game/table/Graphics.h"

namespace qz7 {
class TGUI;
}

namespace carrowby {

// The version and date the title and the credits show.
inline const std::string GameVersionText = "V1.10";
inline const std::string GameDateText = "2003/08/31";

// The mouse zone of the credits screen's link to the maker's web address.
inline constexpr int32_t ZoneMakerLink = 51;

// Draws "Carrowby" in stone over a rising stack of blue copies, "by", the
// version and the maker's logo on the screen (over the table the caller has
// restored). FontLarge is left at 21 x 21 and smooth, as it was loaded.
void DrawTitle(TGRAPHICS& graphics);

// "Congratulations!" in stone, centred near the top, with FontLarge at
// whatever size it has.
void DrawCongratulations(TGRAPHICS& graphics);

// The winning celebration: the table dimmed, the logo and
// "Congratulations!", and seven fireworks until the left button is down or
// a key is pressed. A key pressed before the celebration does not end it.
// The whole table is restored on return.
void Celebrate(TGRAPHICS& graphics);

// The credits screen, until the player clicks "Return to Menu" or the link
// or presses a key. The link opens the maker's web address in the desktop's
// browser. The button is made on gui (the game's root, whose style and font
// it takes) and freed again before the screen returns; the table is left
// under the credits for the caller to redraw.
void CreditsScreen(TGRAPHICS& graphics, qz7::TGUI& gui);

} // namespace carrowby
