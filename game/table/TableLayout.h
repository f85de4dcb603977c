#pragma once
// Where everything sits on the 640 x 480 card table: the four hands, the
// trick, the name labels, the middle of the table, the message strip, the
// bidding status, the score panel and the bid panel. All rectangles are
// screen pixels, inclusive at both corners.

#include <array>
#include <cstddef>
#include <cstdint>

namespace carrowby {

struct TablePoint {
    int32_t X, Y;
    bool operator==(const TablePoint&) const = default;
};

struct TableRect {
    int32_t X1, Y1, X2, Y2;
};

// A seat's hand: its rectangle, and the step from one card to the next.
struct HandZone {
    int32_t X, Y, X2, Y2, DX, DY;
};

// A card on the table is always this size, face or framed back.
inline constexpr int32_t CardWidth = 71;
inline constexpr int32_t CardHeight = 96;

inline constexpr std::array<HandZone, 4> HandZones = {{
    {240, 380, 550, 475, 20, 0}, // the player, bottom
    {20, 100, 90, 375, 0, 20},   // left opponent
    {387, 40, 637, 135, 20, 0},  // partner, top right
    {560, 160, 630, 435, 0, 20}, // right opponent
}};

// Top-left corner of the card each seat plays to the trick.
inline constexpr std::array<TablePoint, 4> TrickSpots = {{{260, 220}, {200, 200}, {240, 160}, {280, 180}}};
// Top-left corner of each seat's name label.
inline constexpr std::array<TablePoint, 4> NameSpots = {{{240, 364}, {20, 84}, {387, 24}, {560, 144}}};

// The middle of the table: the trick, the shuffle and the bid panel.
inline constexpr TableRect PlayZone = {100, 137, 520, 350};
inline constexpr TableRect MessageStrip = {0, 30, 382, 60};
inline constexpr TableRect BidStatusBox = {100, 65, 317, 134};
inline constexpr TableRect ScoreBox = {15, 385, 230, 470};
inline constexpr TablePoint BidPanelOrigin = {200, 190};

// Mouse zones of the player's panels. Zone 1 + i is the player's card slot i.
inline constexpr int32_t CardZoneFirst = 1;
inline constexpr int32_t CardZoneLast = 13;
inline constexpr int32_t ZoneBidSuit = 50;   // 50-54: spades .. no trumps
inline constexpr int32_t ZoneBidTricks = 55; // 55-59: 6 .. 10 tricks
inline constexpr int32_t ZonePlaceBid = 60;
inline constexpr int32_t ZonePass = 61;
inline constexpr int32_t ZoneMulligan = 62;
inline constexpr int32_t ZoneMisere = 63;
inline constexpr int32_t ZoneClaim = 64;

// The "Claim" button of the card prompt in the play, under the right
// opponent's hand and right of the player's: a corner where nothing else is
// drawn while the cards are played.
inline constexpr TableRect ClaimButton = {560, 445, 630, 470};

// In a practice game, the player's prompts show an "Undo" button below the
// middle of the table, left of the player's name, where nothing else is drawn.
inline constexpr int32_t ZoneUndo = 65;
inline constexpr TableRect UndoButton = {140, 354, 220, 378};

// Each screen keeps its mouse zones in a zone set of its own (a
// qz7::TZONESCOPE while it runs), so the screens number their zones freely:
// zone 51 is the bid panel's clubs at the table, the maker's link in the
// credits and "mulligan off" among the variations, and none answers on
// another's screen. The table's set is the mouse's first, the one in use
// when the game object registers the card zones at start-up.
inline constexpr int32_t ZoneSetTable = 0;
inline constexpr int32_t ZoneSetMenu = 1;
inline constexpr int32_t ZoneSetPreferences = 2;
inline constexpr int32_t ZoneSetVariations = 3;
inline constexpr int32_t ZoneSetCredits = 4;
inline constexpr int32_t ZoneSetOptions = 5;
inline constexpr int32_t ZoneSetHelp = 6;
inline constexpr int32_t ZoneSetHistory = 7;
inline constexpr int32_t ZoneSetReview = 8;
inline constexpr int32_t ZoneSetStatistics = 9;

// Top-left corner of card i (from 0) of a seat's hand.
constexpr TablePoint HandSlot(int32_t seat, int32_t i)
{
    const HandZone& zone = HandZones[static_cast<size_t>(seat & 3)];
    return {zone.X + i * zone.DX, zone.Y + i * zone.DY};
}

// Registers the thirteen card zones of the player's hand with the mouse.
// The game object does this once at start-up.
void RegisterCardZones();

} // namespace carrowby
