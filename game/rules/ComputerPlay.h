#pragma once
// The computer players' card play: the declarer's discard, the lead, and the
// card played when following, in suit and no-trump contracts and in misère.
// A computer sees only its own hand, the trick, the contract and the flags of
// trumps already played. The one random choice is among equivalent top cards,
// drawn from the generator it is given (the game's own).

#include <array>
#include <cstdint>

#include "game/rules/Cards.h"
#include "game/rules/Random.h"
#include "game/rules/Variations.h"

namespace carrowby {

// The slot, in the seat's hand, of the card the seat plays now. Among cards
// of equal worth the choice follows the display order.
int32_t ChooseCard(int32_t seat, const TableState& table, const DisplayOrder& display, TRANDOM& random);
int32_t ChooseMisereCard(int32_t seat, const TableState& table, const DisplayOrder& display);
// Index, in a hand sorted by SortByRank, of the card to lead.
int32_t ChooseLead(const Hand& sorted, const TableState& table, const DisplayOrder& display, TRANDOM& random);
// Index of a random card of the top run of an ascending hand (draws once).
int32_t TopOfSequence(const Hand& sorted, const TableState& table, TRANDOM& random);
// Index of the weakest card that beats the trick so far; -1 when none does.
int32_t CheapestWinner(const TableState& table, const Hand& hand);
// Drops the three lowest cards of the 13-card declarer's hand and returns
// them; the hand is left in rank order with ten cards.
std::array<int32_t, KittySize> ComputerDiscard(int32_t seat, TableState& table);

} // namespace carrowby
