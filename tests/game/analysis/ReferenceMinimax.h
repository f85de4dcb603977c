#pragma once
// The plain exhaustive minimax the solver is measured against: every legal
// card at every turn, through the rules' own round functions on whole
// tables, with no pruning and no table. Each side plays for its goal
// directly (its own tricks in a contract, none in misère), so the solver's
// trick of turning misère into one count is checked too.

#include <algorithm>
#include <array>
#include <random>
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

// A random ending: every seat that plays holds `tricks` cards, a random
// number of them already played to the trick by random legal cards through
// the rules, and the rest of the ten tricks already taken by either side.
inline TableState RandomEnding(std::mt19937& random, int32_t tricks, int32_t trump, bool misere,
                               bool underWay)
{
    std::array<int32_t, CardCount> pack;
    for (int32_t card = 0; card < CardCount; ++card)
        pack[card] = card;
    std::shuffle(pack.begin(), pack.end(), random);
    TableState table{};
    for (Hand& hand : table.Hands)
        ClearHand(hand);
    table.Kitty.fill(NoCard);
    table.Trump = trump;
    table.Misere = misere;
    table.Declarer = misere ? SeatPlayer : int32_t(random() % 4);
    table.ContractTricks = misere ? 10 : 6 + int32_t(random() % 5);
    int32_t next = 0;
    for (int32_t seat = 0; seat < 4; ++seat)
        if (TakesPart(seat, table))
            for (int32_t k = 0; k < tricks; ++k)
                table.Hands[seat].Cards[table.Hands[seat].Count++] = pack[next++];
    do
        table.Trick.Leader = int32_t(random() % 4);
    while (!TakesPart(table.Trick.Leader, table));
    ResetTrick(table);
    const int32_t players = misere ? 3 : 4;
    const int32_t played = underWay ? 1 + int32_t(random() % (players - 1)) : int32_t(random() % players);
    for (int32_t k = 0; k < played; ++k) {
        const int32_t seat = table.Trick.ToPlay;
        const Hand legal = PlayableCards(seat, table, DisplayOrder{});
        const int32_t card = legal.Cards[random() % legal.Count];
        PlayCardToTrick(table, seat, FindCard(card, table.Hands[seat]));
    }
    const int32_t taken = 10 - tricks;
    table.TricksWon[0] = int32_t(random() % (taken + 1));
    table.TricksWon[1] = taken - table.TricksWon[0];
    return table;
}

} // namespace carrowby::testing
