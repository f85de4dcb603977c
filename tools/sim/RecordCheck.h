#pragma once
// The simulator's checks run over a written trace or hand record: each hand
// is played again through the engine, its seats making the bids, discard,
// cards and claims the lines say, with the simulator's own plain rules listening as
// they do in a run; the lines the hand gives then must be the lines written.
// A card the seat did not hold or could not play, a bid below the highest,
// a trick credited to the wrong seat, a score the scoring rules do not give,
// a hand out of its game's order, an end line that does not follow from the
// scores: the first such hand is named, with its line.
//
// The deal is taken as written (it came from the game's generator, which the
// file does not replay); its cards must still be the pack, once each. The
// rule variations are not written, so the mulligan and misère are allowed;
// the limit comes from the game's first line, and so do the seats' levels
// (the given ones where it names none, as in the simulator's trace). Seat 0
// bids by the player's rules when it is the "player", else by the
// computers'. A computer seat named "normal" bids as the computer rules do;
// any other (an Expert, or a seat of a record written before the levels were
// told apart, "computer") may also bid no trumps.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace carrowby::sim {

struct RecordVerdict {
    int64_t Games = 0;
    // Hands played again and found sound (a mulligan counts).
    int64_t Hands = 0;
    bool Sound = true;
    // The first fault: "line N (game G, hand H): what".
    std::string Fault;
};

RecordVerdict CheckRecord(std::string_view text, const std::array<std::string, 4>& levels);

} // namespace carrowby::sim
