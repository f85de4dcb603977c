#pragma once
// A recorded hand's deal, to be played again: the four hands and the kitty
// as its deal line holds them, and the seat that opened the bidding.
// Played again from another seat, every seat moves round the table by the
// same step, so that the chosen seat's cards come to the player's chair
// (the partner's cards from across the table, an opponent's from beside it)
// and the others keep their places relative to it; the opener moves with
// them. Only the deal is taken: nothing of the recorded bidding or play
// reaches the seats that play it again.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/HandRecords.h"
#include "game/rules/Cards.h"

namespace carrowby {

struct TRECORDEDDEAL {
    // Index = seat, ten cards each.
    std::array<Hand, 4> Hands{};
    std::array<int32_t, KittySize> Kitty{};
    int32_t Opener = 0;
    bool operator==(const TRECORDEDDEAL&) const = default;
};

// Reads the hand's deal line (its first); false with the reason when it is
// not one whole deal of the pack (ten different cards a seat and three in
// the kitty, 43 in all, and an opener 0-3).
bool ReadRecordedDeal(const std::vector<std::string>& lines, TRECORDEDDEAL& deal, std::string& error);

// The deal with the given seat's cards in seat 0.
TRECORDEDDEAL RotatedDeal(const TRECORDEDDEAL& deal, int32_t seat);

} // namespace carrowby
