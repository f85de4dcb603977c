#pragma once
// A position of the card play as the solver reads it: who holds which of the
// cards still to be played, the contract that decides their worth, the trick
// in progress and the tricks already taken. It is made from the rules' own
// TableState, and checked on the way, so that a position read from a file or
// a command line is refused with a reason rather than searched wrongly.

#include <array>
#include <cstdint>
#include <string>

#include "game/rules/Cards.h"
#include "game/rules/Variations.h"

namespace carrowby {

struct PlayPosition {
    // The cards each seat still holds, one bit per card code (bit c is card c).
    // The misère declarer's partner holds nothing and never plays.
    std::array<uint64_t, 4> Hands{};
    int32_t Trump = NoSuit;
    bool Misere = false;
    int32_t Declarer = 0;
    int32_t ContractTricks = 0;
    // The trick in progress: its leader, the cards played to it so far
    // (NoCard for a seat that has not played) and the seat to play next.
    int32_t Leader = 0;
    std::array<int32_t, 4> TrickCards{NoCard, NoCard, NoCard, NoCard};
    int32_t ToPlay = 0;
    std::array<int32_t, 2> TricksWon{};
};

// The position of a table, or an empty text and a one-line reason in error:
// a card out of range or held twice, hands whose sizes do not make whole
// tricks, a trick in progress that does not follow from its leader in turn or
// whose cards break the legal-play rule, a trick already complete, or more
// than ten tricks in all.
bool MakePosition(const TableState& table, PlayPosition& position, std::string& error);

// The table that a position stands for: hands in display order, the trick in
// progress and its led suit, the contract. The trump-rank flags and the kitty
// are not part of a position and are left clear.
TableState PositionTable(const PlayPosition& position, const DisplayOrder& display = {});

// Whether the seat plays in this position (the misère declarer's partner does not).
bool PlaysIn(const PlayPosition& position, int32_t seat);
// The tricks still to be played, the one in progress included.
int32_t TricksLeft(const PlayPosition& position);
// The cards the seat to move may play now, in display order, by the rules' own legal-play test.
Hand LegalCards(const PlayPosition& position, const DisplayOrder& display = {});
// The position after the seat to move plays the card (which must be legal);
// a completed trick is credited to its winner and the winner leads.
PlayPosition AfterPlay(const PlayPosition& position, int32_t card);

} // namespace carrowby
