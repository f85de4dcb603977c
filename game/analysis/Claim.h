#pragma once
// The referee of a claim. A seat at its turn in the play may claim the rest
// of the hand for its side: every trick still to be played, the one in
// progress included; in misère, where the declarer wants no trick, its claim
// is that it takes none of them. The claim holds when the side reaches that
// whatever the other side plays, which the double-dummy solver decides: the
// referee sees every hand, as a referee at a real table would once the
// claimer shows its cards. A computer seat never asks it for its own play.

#include <cstdint>

#include "game/analysis/Solver.h"
#include "game/rules/Cards.h"

namespace carrowby {

// Whether the claim of the seat (a seat that plays in the hand) holds in the
// table as it stands; false as well for a table that is no position of the
// play, and for a claim by a misère declarer's opponents, whose goal the
// solver does not play for.
bool ClaimHolds(TSOLVER& solver, const TableState& table, int32_t seat);
// The same with a solver of its own.
bool ClaimHolds(const TableState& table, int32_t seat);

} // namespace carrowby
