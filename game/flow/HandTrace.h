#pragma once
// The lines of the hand trace: one JSON object per step of a hand, in the
// schema the README describes. The simulator writes its trace with these and
// the game writes its hand records with the same ones, so the two can never
// drift apart; each writer gives the step's data, this decides the bytes.

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

// The writer of one hand's lines: every line starts with the event's name,
// the game's and the hand's number (both 1-based).
class THANDTRACE {
public:
    THANDTRACE(std::ostream& out, int64_t game, int64_t hand) : Out(out), Game(game), HandNumber(hand) {}

    void Deal(const TableState& table, int32_t opener);
    // The seat that just acted and the four bids after its turn.
    void BidTurn(int32_t seat, const SeatBids& after);
    void Mulligan(int32_t seat);
    // The contract the table holds, or the pass-out when nobody bid.
    void Settled(const TableState& table, bool passedOut);
    void Discard(int32_t seat, const std::array<int32_t, KittySize>& cards);
    // plays: (seat, card) in playing order, the leader first.
    void Trick(int32_t number, const std::vector<std::pair<int32_t, int32_t>>& plays, int32_t winner);
    // An accepted claim of the rest of the hand, in place of the trick lines
    // still to come: the claiming seat, the number of the first trick it
    // claimed, the trick in progress so far (its leader and the cards played
    // to it), the cards each seat still holds, and the side credited with
    // the tricks claimed. The table is as the claim found it.
    void Claim(const TableState& table, int32_t seat, int32_t side, int32_t tricks);
    // doubleDummy: the declarer's side's tricks with best play from the
    // first lead, written when it is 0 or more.
    void Score(const TableState& table, const HandScore& score, int32_t doubleDummy = -1);

private:
    void Head(const char* event);

    std::ostream& Out;
    int64_t Game;
    int64_t HandNumber;
};

// The game's first line; extra is written as it stands after the schema's
// keys (",\"key\":value..." or empty), for what only the records keep.
void WriteGameLine(std::ostream& out, int64_t game, uint64_t seed, int32_t limit,
                   std::string_view extra = {});
// The game's last line; result is "won", "lost" or "unfinished".
void WriteEndLine(std::ostream& out, int64_t game, int64_t hands, const char* result, int32_t scoreUs,
                  int32_t scoreThem, std::string_view extra = {});

} // namespace carrowby
