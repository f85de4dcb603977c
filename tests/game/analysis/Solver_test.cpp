#include "game/analysis/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "tests/game/analysis/ReferenceMinimax.h"
#include "tests/game/rules/CardText.h"

namespace carrowby {
namespace {

using testing::CardCode;
using testing::HandOf;
using testing::RandomEnding;

// A hand-made ending: four hands (empty for the seat that sits out), the
// contract, the leader and the cards already in the trick as "seat:card".
struct Ending {
    const char* Name;
    std::array<const char*, 4> Hands;
    int32_t Trump;
    bool Misere;
    int32_t Leader;
    std::vector<std::pair<int32_t, const char*>> Trick;
    int32_t Tricks;
    // The value of each legal card of the seat to move, as "card:tricks".
    std::vector<std::pair<const char*, int32_t>> Values;
};

TableState EndingTable(const Ending& ending)
{
    TableState table = testing::EmptyTable(ending.Trump);
    for (int32_t seat = 0; seat < 4; ++seat)
        table.Hands[seat] = HandOf(ending.Hands[seat]);
    table.Misere = ending.Misere;
    table.Declarer = 0;
    table.Trick.Leader = ending.Leader;
    for (const auto& [seat, card] : ending.Trick)
        table.Trick.Cards[seat] = CardCode(card);
    return table;
}

PlayPosition MustMake(const TableState& table)
{
    PlayPosition position;
    std::string error;
    EXPECT_TRUE(MakePosition(table, position, error)) << error;
    return position;
}

TEST(Solver, HandMadeEndingsCountAndValueEveryCardAsWorkedOut)
{
    const Ending endings[] = {
        {"spades: the left bower sits before the right bower and ace, so the finesse takes both",
         {"5S 7S", "JC 8S", "JS AS", "9H 10H"},
         Spades,
         false,
         0,
         {},
         2,
         {{"5S", 2}, {"7S", 2}}},
        {"spades: the left bower sits after them, so one trick is lost whatever is played",
         {"5S 7S", "9H 10H", "JS AS", "JC 8S"},
         Spades,
         false,
         0,
         {},
         1,
         {{"5S", 1}, {"7S", 1}}},
        {"spades: the finesse and then the top heart",
         {"5S 7S AH", "JC 8S 4H", "JS AS 5H", "9H 10H 6H"},
         Spades,
         false,
         0,
         {},
         3,
         {{"5S", 3}, {"7S", 3}, {"AH", 3}}},
        {"no trumps: a seat holding the joker and a heart must follow the king with the heart",
         {"7H 7S", "KH 5S", "5H Jo", "6H 6S"},
         NoSuit,
         false,
         1,
         {},
         1,
         {{"5S", 0}, {"KH", 1}}},
        {"no trumps: the joker led wins and every other seat may throw anything",
         {"Jo 5S", "AS 4H", "6S 7H", "KS 8H"},
         NoSuit,
         false,
         0,
         {},
         1,
         {{"5S", 1}, {"Jo", 1}}},
        {"no trumps: the partner's only heart is the king, which takes the lead, so the hearts do not run",
         {"6H 9H", "6S QD", "QS KH", "AS 9C"},
         NoSuit,
         false,
         0,
         {},
         1,
         {{"6H", 1}, {"9H", 1}}},
        {"misere with the partner out: the declarer ducks both tricks",
         {"5S 6H", "7S 4H", "", "AS KH"},
         NoSuit,
         true,
         0,
         {},
         0,
         {{"5S", 0}, {"6H", 0}}},
        {"misere with the partner out: the ace of spades must take a trick",
         {"AS 6H", "7S 4H", "", "5S KH"},
         NoSuit,
         true,
         0,
         {},
         1,
         {{"AS", 1}, {"6H", 1}}},
        {"spades: a trump coup, the partner's lead forces the king and ten in front of ace and queen",
         {"AS QS", "7H 8H", "5H 6H", "KS 10S"},
         Spades,
         false,
         2,
         {},
         2,
         {{"5H", 2}, {"6H", 2}}},
        {"spades: led from the ace and queen themselves, the king takes one",
         {"AS QS", "7H 8H", "5H 6H", "KS 10S"},
         Spades,
         false,
         0,
         {},
         1,
         {{"QS", 1}, {"AS", 1}}},
        {"hearts: void in clubs, the player ruffs both club leads",
         {"4H 5H", "AC KC", "5C 6C", "7C 8C"},
         Hearts,
         false,
         1,
         {},
         0,
         {{"KC", 0}, {"AC", 0}}},
        {"hearts: holding a club the player must follow once before ruffing",
         {"4H 9C", "AC KC", "5C 6C", "7C 8C"},
         Hearts,
         false,
         1,
         {},
         1,
         {{"KC", 1}, {"AC", 1}}},
        {"hearts: the jack of diamonds is a trump, so the ace of diamonds is ruffed",
         {"JD 5C", "AD KD", "5D 6D", "7D 6C"},
         Hearts,
         false,
         1,
         {},
         1,
         {{"KD", 1}, {"AD", 1}}},
        {"hearts: the same with the trick under way, the right opponent must follow with the 7",
         {"JD 5C", "KD", "6D", "7D 6C"},
         Hearts,
         false,
         1,
         {{1, "AD"}, {2, "5D"}},
         1,
         {{"7D", 1}}},
    };
    TSOLVER solver(size_t(1) << 20);
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.Name);
        const PlayPosition position = MustMake(EndingTable(ending));
        EXPECT_EQ(solver.Solve(position), ending.Tricks);
        // The legal cards come in display order, which the settings decide; compare them by code.
        std::vector<std::pair<int32_t, int32_t>> expected, found;
        for (const auto& [card, tricks] : ending.Values)
            expected.push_back({CardCode(card), tricks});
        for (const CardValue& value : solver.CardValues(position))
            found.push_back({value.Card, value.Tricks});
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
    }
}

std::string Describe(const PlayPosition& position)
{
    std::string text = "trump " + std::to_string(position.Trump) + (position.Misere ? " misere" : "") +
                       " leader " + std::to_string(position.Leader) + " to play " +
                       std::to_string(position.ToPlay) + "; hands";
    for (uint64_t hand : position.Hands) {
        text += " [";
        for (int32_t card = 0; card < CardCount; ++card)
            if (hand >> card & 1)
                text += " " + CardName(card);
        text += " ]";
    }
    text += " trick";
    for (int32_t card : position.TrickCards)
        text += " " + std::to_string(card);
    return text;
}

// The solver against the plain minimax on random endings, in every trump, no
// trumps and misère, many with a trick under way: the same count and the same
// value for every legal card. Each size of ending is a case of its own, with as
// many endings as the plain minimax can search in a few seconds under the
// sanitizers; five-trick endings always have a card or more in the trick.
struct EndingBatch {
    int32_t Tricks;
    int32_t Count;
    bool TrickUnderWay;
};

class SolverAgainstMinimax : public ::testing::TestWithParam<EndingBatch> {};

TEST_P(SolverAgainstMinimax, SameCountAndCardValues)
{
    const EndingBatch batch = GetParam();
    std::mt19937 random(uint32_t(25 + batch.Tricks));
    // The table is kept across positions, as a caller sampling many deals keeps it.
    TSOLVER solver(size_t(4) << 20);
    for (int32_t i = 0; i < batch.Count; ++i) {
        const int32_t kind = i % 6;
        const bool misere = kind == 5;
        const int32_t trump = misere ? NoSuit : kind;
        const PlayPosition position =
            MustMake(RandomEnding(random, batch.Tricks, trump, misere, batch.TrickUnderWay));
        const testing::ReferenceAnswer reference = testing::ReferenceSolve(position);
        ASSERT_EQ(solver.Solve(position), reference.Tricks) << Describe(position);
        std::vector<std::pair<int32_t, int32_t>> values;
        for (const CardValue& value : solver.CardValues(position))
            values.push_back({value.Card, value.Tricks});
        std::vector<std::pair<int32_t, int32_t>> expected = reference.Cards;
        std::sort(values.begin(), values.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(values, expected) << Describe(position);
    }
}

// Processors without bit extraction make the table's keys by a walk over the
// cards; the same endings must come out the same that way.
TEST(Solver, PlainBitWalkAgreesWithThePlainMinimax)
{
    detail::SolverUsePlainBitWalk(true);
    std::mt19937 random(99);
    TSOLVER solver(size_t(1) << 20);
    for (int32_t i = 0; i < 300; ++i) {
        const bool misere = i % 6 == 5;
        const PlayPosition position =
            MustMake(RandomEnding(random, 1 + i % 4, misere ? NoSuit : i % 6, misere, false));
        EXPECT_EQ(solver.Solve(position), testing::ReferenceSolve(position).Tricks) << Describe(position);
    }
    detail::SolverUsePlainBitWalk(false);
}

INSTANTIATE_TEST_SUITE_P(Endings, SolverAgainstMinimax,
                         ::testing::Values(EndingBatch{1, 400, false}, EndingBatch{2, 2000, false},
                                           EndingBatch{3, 3000, false}, EndingBatch{4, 250, false},
                                           EndingBatch{5, 12, true}),
                         [](const auto& info) { return std::to_string(info.param.Tricks) + "Tricks"; });

// Longer positions, beyond the plain minimax: the answers must agree with
// each other. The best card is worth the position; playing it and solving on
// gives the same count; a second solve, a fresh table, the single test and
// the window all say the same.
TEST(Solver, AnswersAgreeWithEachOtherOnLongerPositions)
{
    std::mt19937 random(2025);
    TSOLVER kept;
    for (int32_t i = 0; i < 36; ++i) {
        const int32_t kind = i % 6;
        const bool misere = kind == 5;
        const int32_t tricks = 6 + i % 5;
        const PlayPosition position =
            MustMake(RandomEnding(random, tricks, misere ? NoSuit : kind, misere, i % 2 == 1));
        SCOPED_TRACE(Describe(position));
        const int32_t value = kept.Solve(position);
        EXPECT_EQ(kept.Solve(position), value);
        TSOLVER fresh(size_t(1) << 20);
        EXPECT_EQ(fresh.Solve(position), value);
        EXPECT_TRUE(kept.CanTake(position, value));
        EXPECT_FALSE(kept.CanTake(position, value + 1));
        EXPECT_EQ(kept.SolveWithin(position, value - 1, value + 1), value);
        EXPECT_EQ(kept.SolveWithin(position, value + 1, value + 3),
                  std::min(value + 1, TricksLeft(position)));
        EXPECT_EQ(kept.SolveWithin(position, 0, value - 1), std::max(value - 1, 0));

        const std::vector<CardValue> values = kept.CardValues(position);
        ASSERT_FALSE(values.empty());
        const auto best = WantsTricks(position)
                              ? std::max_element(values.begin(), values.end(),
                                                 [](auto a, auto b) { return a.Tricks < b.Tricks; })
                              : std::min_element(values.begin(), values.end(),
                                                 [](auto a, auto b) { return a.Tricks < b.Tricks; });
        EXPECT_EQ(best->Tricks, value);
        const PlayPosition next = AfterPlay(position, best->Card);
        const int32_t side = SideOf(position.ToPlay);
        const int32_t taken = next.TricksWon[side] - position.TricksWon[side];
        const int32_t nextValue = kept.Solve(next);
        const int32_t ours = SideOf(next.ToPlay) == side ? nextValue : TricksLeft(next) - nextValue;
        EXPECT_EQ(taken + ours, value);
    }
}

// The table is a table of bounds, never of answers that outlive a clear: a
// cleared table and a tiny one (constant replacement) give the same counts.
TEST(Solver, ClearedAndTinyTablesGiveTheSameCounts)
{
    std::mt19937 random(7);
    TSOLVER large;
    TSOLVER tiny(256);
    EXPECT_LE(tiny.TableBytes(), 256u);
    for (int32_t i = 0; i < 12; ++i) {
        const PlayPosition position = MustMake(RandomEnding(random, 7, i % 5, false, false));
        const int32_t value = large.Solve(position);
        large.ClearTable();
        EXPECT_EQ(large.Solve(position), value);
        EXPECT_EQ(tiny.Solve(position), value);
    }
    EXPECT_GT(large.Stats().Nodes, 0);
    EXPECT_GT(large.Stats().TableHits, 0);
    EXPECT_LE(large.Stats().TableHits, large.Stats().TableProbes);
}

// A budget of nodes stops a search part way, and what the table learnt
// before the stop stays true: the searches after it, with the budget lifted,
// count as a fresh solver does, and the stopped solver works no harder on a
// position it already half searched.
TEST(Solver, ASearchStoppedByItsBudgetLeavesTheTableSound)
{
    std::mt19937 random(11);
    for (int32_t i = 0; i < 10; ++i) {
        const PlayPosition position = MustMake(RandomEnding(random, 10, i % 5, false, i % 2 == 1));
        SCOPED_TRACE(Describe(position));
        TSOLVER fresh(size_t(1) << 20);
        const int32_t value = fresh.Solve(position);
        const int64_t nodes = fresh.Stats().Nodes;
        if (nodes < 100)
            continue;
        TSOLVER stopped(size_t(1) << 20);
        stopped.SetNodeBudget(nodes / 3);
        stopped.CardValues(position);
        EXPECT_TRUE(stopped.Stopped());
        EXPECT_LE(stopped.Stats().Nodes, nodes / 3 + 1);
        stopped.LiftNodeBudget();
        EXPECT_FALSE(stopped.Stopped());
        EXPECT_EQ(stopped.Solve(position), value);
        for (const CardValue& card : stopped.CardValues(position)) {
            const PlayPosition next = AfterPlay(position, card.Card);
            const int32_t side = SideOf(position.ToPlay);
            const int32_t taken = next.TricksWon[side] - position.TricksWon[side];
            const int32_t nextValue = fresh.Solve(next);
            EXPECT_EQ(card.Tricks,
                      taken + (SideOf(next.ToPlay) == side ? nextValue : TricksLeft(next) - nextValue))
                << CardName(card.Card);
        }
        // A budget that the search never reaches changes nothing.
        TSOLVER roomy(size_t(1) << 20);
        roomy.SetNodeBudget(nodes * 100);
        EXPECT_EQ(roomy.Solve(position), value);
        EXPECT_FALSE(roomy.Stopped());
    }
}

} // namespace
} // namespace carrowby
