#pragma once
// The statistics screen, reached from the main menu: the games played, won
// and lost and the hands played, then for the player's side and for the
// opponents each contract (tricks by suit, and misère) as often as the side
// made it and declared it, and the points the side scored a hand. Every
// figure is counted from the hand records, so that it can always be counted
// again; "Reset" empties the records once the player has confirmed it.
// "Continue", Escape or Enter leaves; Tab and the arrows move a key focus
// over the two buttons.

#include <array>
#include <functional>
#include <string>

#include "game/records/HandRecords.h"

namespace carrowby {

class TGRAPHICS;

// What the screen writes, as text.
struct TSTATISTICSPAGE {
    // Games played, won and lost; hands played and passed out.
    std::string Games;
    std::string Hands;
    struct TSIDE {
        std::string Title;
        // [tricks - 6][suit]: "made/declared", or "-" for a contract the
        // side never declared.
        std::array<std::array<std::string, 5>, 5> Contracts;
        std::string Misere;
        std::string Declared;
        // The points the side's score changed by, on average over the hands.
        std::string PointsAHand;
    };
    // Index = side: the player's, then the opponents'.
    std::array<TSIDE, 2> Sides;
};

TSTATISTICSPAGE StatisticsPage(const TSTATISTICS& statistics);

// How the screen reaches the records and the player.
struct TSTATISTICSHOOKS {
    // The statistics as the records count them now.
    std::function<TSTATISTICS()> Count;
    // Asks the player; true for OK.
    std::function<bool(const std::string& caption, const std::string& text)> Confirm;
    // Empties the records; none where the game keeps no records.
    std::function<void()> Reset;
};

void StatisticsScreen(TGRAPHICS& graphics, const TSTATISTICSHOOKS& hooks);

} // namespace carrowby
