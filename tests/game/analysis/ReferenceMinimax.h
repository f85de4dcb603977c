#pragma once
// The plain exhaustive minimax the solver is measured against: every legal
// card at every turn, through the rules' own round functions on whole
// tables, with no pruning and no table. Each side plays for its goal
// directly (its own tricks in a contract, none in misère), so the solver's
// trick of turning misère into one count is checked too.

#include <vector>

#include "game/analysis/Position.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"

namespace carrowby::testing {

// Tricks side 0 takes from this table's trick on, with best play by both sides.
inline int32_t ReferenceSideUsTricks(const TableState& table, int32_t tricksLeft,
                                     std::vector<std::pair<int32_t, int32_t>>* cardValues = nullptr)
{
    if (tricksLeft == 0)
        return 0;
    const int32_t seat = table.Trick.ToPlay;
    const Hand& hand = table.Hands[seat];
    // Side 0 wants more of its tricks in a contract and fewer in misère; side 1 the opposite.
    const bool wantsMore = (SideOf(seat) == SideUs) != table.Misere;
    int32_t best = wantsMore ? -1 : tricksLeft + 1;
    for (int32_t slot = 0; slot < hand.Count; ++slot) {
        const int32_t card = hand.Cards[slot];
        if (!IsCard(card) || !IsLegalPlay(seat, card, table))
            continue;
        TableState next = table;
        PlayCardToTrick(next, seat, slot);
        int32_t value = 0;
        if (TrickComplete(next)) {
            const int32_t winner = FinishTrick(next);
            ResetTrick(next);
            value = (SideOf(winner) == SideUs) + ReferenceSideUsTricks(next, tricksLeft - 1);
        } else {
            value = ReferenceSideUsTricks(next, tricksLeft);
        }
        if (cardValues)
            cardValues->push_back({card, value});
        best = wantsMore ? std::max(best, value) : std::min(best, value);
    }
    return best;
}

// The tricks the side to move takes, and each legal card's value, as the solver reports them.
struct ReferenceAnswer {
    int32_t Tricks = 0;
    std::vector<std::pair<int32_t, int32_t>> Cards;
};

inline ReferenceAnswer ReferenceSolve(const PlayPosition& position)
{
    const TableState table = PositionTable(position);
    const int32_t left = TricksLeft(position);
    ReferenceAnswer answer;
    const int32_t us = ReferenceSideUsTricks(table, left, &answer.Cards);
    const bool mover = SideOf(position.ToPlay) == SideUs;
    answer.Tricks = mover ? us : left - us;
    for (auto& [card, value] : answer.Cards)
        value = mover ? value : left - value;
    return answer;
}

} // namespace carrowby::testing
