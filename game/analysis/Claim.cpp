#include "game/analysis/Claim.h"

#include <string>

#include "game/rules/Round.h"

namespace carrowby {

namespace {

// A table for one claim is plenty at a quarter of the default: the search
// from any point of a hand touches far fewer entries.
constexpr size_t ClaimTableBytes = TSOLVER::DefaultTableBytes / 4;

} // namespace

bool ClaimHolds(TSOLVER& solver, const TableState& table, int32_t seat)
{
    PlayPosition position;
    std::string error;
    if (seat < 0 || seat > 3 || !MakePosition(table, position, error) || !PlaysIn(position, seat))
        return false;
    if (table.Misere && SideOf(seat) != SideOf(table.Declarer))
        return false;
    // Every trick left goes to the claimed side: the side to move takes all
    // of them, or none. The solver's count is the game's value with both
    // sides playing for their goals, so one null-window test settles it.
    const int32_t left = TricksLeft(position);
    const bool moverTakes = SideOf(position.ToPlay) == ClaimedSide(table, seat);
    return moverTakes ? solver.CanTake(position, left) : !solver.CanTake(position, 1);
}

bool ClaimHolds(const TableState& table, int32_t seat)
{
    TSOLVER solver(ClaimTableBytes);
    return ClaimHolds(solver, table, seat);
}

} // namespace carrowby
