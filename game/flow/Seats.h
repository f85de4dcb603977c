#pragma once
// How a seat decides during a hand. The player's seat asks the table's panels
// and prompts; a computer seat asks the computer rules. The phases of a hand
// go through this interface alone, so the game and the simulator play the
// same sequence with different seats.

#include <cstdint>
#include <vector>

#include "game/rules/Cards.h"

namespace carrowby {

class TMAINGAME;

// Results of a seat's turn in the bidding.
inline constexpr int32_t BidDone = 0;      // a bid, misère or pass is in the seat's record
inline constexpr int32_t BidEscape = -1;   // the player left the hand for the menu
inline constexpr int32_t BidMulligan = 10; // the player threw the hand in

class TSEAT {
public:
    virtual ~TSEAT() = default;
    // The seat's turn in the bidding; writes into game.Bids[seat].
    virtual int32_t MakeBid(TMAINGAME& game, int32_t seat) = 0;
    // The declarer drops cards from its 11 to 13 until ten are left, adding
    // each to dropped in turn; false when the player left (the cards dropped
    // so far stay dropped).
    virtual bool Discard(TMAINGAME& game, int32_t seat, std::vector<int32_t>& dropped) = 0;
    // The hand slot of the card to play; playable holds the cards the rules
    // allow now. -1 when the player left.
    virtual int32_t ChooseCard(TMAINGAME& game, int32_t seat, const Hand& playable) = 0;
};

// The computer rules in a seat.
class TCOMPUTERSEAT : public TSEAT {
public:
    int32_t MakeBid(TMAINGAME& game, int32_t seat) override;
    bool Discard(TMAINGAME& game, int32_t seat, std::vector<int32_t>& dropped) override;
    int32_t ChooseCard(TMAINGAME& game, int32_t seat, const Hand& playable) override;
};

} // namespace carrowby
