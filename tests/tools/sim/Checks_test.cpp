// The simulator's checker, fed hands that break a rule on purpose: each
// broken step must be caught and named, and a sound hand must pass.

#include "tools/sim/Checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/analysis/Claim.h"
#include "game/flow/Engine.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "tests/game/flow/ClaimingSeat.h"

namespace carrowby::sim {
namespace {

// Plays one sound hand of computer seats from the seed through the engine,
// with the checker listening; the hook may break the state just before an
// event reaches the checker.
using TBREAK = std::function<void(GAMESTATE&, const char*, int32_t)>;

struct THOOKEDCHECK : THANDEVENTS {
    CheckedHand Check;
    TBREAK Break;

    explicit THOOKEDCHECK(const HandPlace& place) : Check(place, nullptr) {}
    // The checker sees a copy of the state, broken as the row asks.
    GAMESTATE Seen(const GAMESTATE& state, const char* event, int32_t seat = -1)
    {
        GAMESTATE copy = state;
        if (Break)
            Break(copy, event, seat);
        return copy;
    }
    void Dealt(const GAMESTATE& s, const std::array<Hand, 4>& d) override { Check.Dealt(Seen(s, "deal"), d); }
    void BidMade(const GAMESTATE& s, int32_t seat, const SeatBids& before) override
    {
        Check.BidMade(Seen(s, "bid", seat), seat, before);
    }
    void ContractSettled(const GAMESTATE& s) override { Check.ContractSettled(Seen(s, "contract")); }
    void Discarded(const GAMESTATE& s, int32_t seat, const std::array<int32_t, KittySize>& cards) override
    {
        Check.Discarded(Seen(s, "discard"), seat, cards);
    }
    // A card is checked against the table before it was played: that is
    // the table a row breaks.
    void CardPlayed(const GAMESTATE& s, int32_t seat, int32_t slot, int32_t card,
                    const TableState& before) override
    {
        GAMESTATE was;
        was.Table = before;
        if (Break)
            Break(was, "card", seat);
        Check.CardPlayed(s, seat, slot, card, was.Table);
    }
    void TrickWon(const GAMESTATE& s, int32_t winner) override { Check.TrickWon(Seen(s, "trick"), winner); }
    void ClaimAccepted(const GAMESTATE& s, int32_t seat, int32_t side, int32_t tricks) override
    {
        Check.ClaimAccepted(Seen(s, "claim", seat), seat, side, tricks);
    }
    void HandScored(const GAMESTATE& s, const HandScore& score) override
    {
        HandScore changed = score;
        GAMESTATE b = Seen(s, "score");
        changed.ScoreUs = b.ScoreUs;
        Check.HandScored(b, changed);
    }
};

using TREFEREE = std::function<bool(const TableState&, int32_t)>;

// Plays hands from the seed until one ends (scored or thrown in) and returns
// what the checker said, empty when it found nothing. With a referee, seat
// 0 claims as TCLAIMINGSEAT does.
std::string Verdict(uint64_t seed, const TBREAK& breakIt, const TREFEREE& referee = nullptr)
{
    HandPlace place;
    place.Game = 1;
    THOOKEDCHECK hook(place);
    hook.Break = breakIt;
    TSEATS seats;
    if (referee)
        seats[SeatPlayer] = std::make_unique<testing::TCLAIMINGSEAT<TCOMPUTERSEAT>>();
    TENGINE engine(std::move(seats));
    engine.ClaimReferee = referee;
    engine.Random.Seed(seed);
    engine.NewGame();
    engine.Watcher = &hook;
    try {
        engine.PlayGame({.Hands = 1});
    } catch (const BrokenRule& broken) {
        return broken.what();
    }
    return "";
}

TEST(SimulatorChecks, ASoundHandPasses)
{
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        EXPECT_EQ(Verdict(seed, nullptr), "") << "seed " << seed;
        EXPECT_EQ(Verdict(seed, nullptr, [](const TableState& t, int32_t s) { return ClaimHolds(t, s); }), "")
            << "seed " << seed << " with claims";
    }
}

TEST(SimulatorChecks, EachBrokenStepIsCaughtAndNamed)
{
    struct TBROKEN {
        const char* Name;
        TBREAK Break;
        const char* Says;
        // Set: seat 0 claims, refereed by it.
        TREFEREE Referee = nullptr;
    };
    const TREFEREE solver = [](const TableState& t, int32_t s) { return ClaimHolds(t, s); };
    const TREFEREE anything = [](const TableState&, int32_t) { return true; };
    const auto at = [](const char* when, std::function<void(GAMESTATE&, int32_t)> change) -> TBREAK {
        return [when = std::string(when), change](GAMESTATE& s, const char* event, int32_t seat) {
            if (when == event)
                change(s, seat);
        };
    };
    const TBROKEN cases[] = {
        // Card 0 twice, so that it is the first card the count finds wrong.
        {"a card dealt twice",
         at("deal",
            [](GAMESTATE& s, int32_t) {
                Hand& hand = s.Table.Hands[0].Cards[0] == 0 ? s.Table.Hands[1] : s.Table.Hands[0];
                hand.Cards[0] = 0;
            }),
         "card 0 is duplicated"},
        {"a hand of nine", at("deal", [](GAMESTATE& s, int32_t) { s.Table.Hands[2].Count = 9; }),
         "was dealt 9 cards"},
        {"a value that is no card", at("deal", [](GAMESTATE& s, int32_t) { s.Table.Hands[3].Cards[5] = 50; }),
         "which is no card"},
        {"a computer's misère",
         at("bid",
            [](GAMESTATE& s, int32_t seat) {
                s.Bids[seat] = Bid{NoSuit, 0, false, true};
            }),
         "a computer bid misère"},
        {"a bid not above the highest",
         at("bid",
            [](GAMESTATE& s, int32_t seat) {
                if (!s.Bids[seat].Passed)
                    s.Bids[seat].Tricks = 6, s.Bids[seat].Suit = Spades;
            }),
         "not above the highest bid"},
        {"a declarer without the kitty",
         at("contract", [](GAMESTATE& s, int32_t) { s.Table.Hands[s.Table.Declarer].Count = 10; }),
         "holds 10 cards"},
        {"a declarer without the highest bid",
         at("contract", [](GAMESTATE& s, int32_t) { s.Table.Declarer = NextSeat(s.Table.Declarer); }),
         "without the highest bid"},
        {"a declarer who keeps eleven",
         at("discard", [](GAMESTATE& s, int32_t) { s.Table.Hands[s.Table.Declarer].Count = 11; }),
         "kept 11 cards"},
        {"a card out of turn",
         at("card", [](GAMESTATE& s, int32_t) { s.Table.Trick.ToPlay = NextSeat(s.Table.Trick.ToPlay); }),
         "out of turn"},
        {"a trick credited to both sides",
         at("trick",
            [](GAMESTATE& s, int32_t) {
                ++s.Table.TricksWon[0];
                ++s.Table.TricksWon[1];
            }),
         "winner's side alone"},
        {"a wrong score", at("score", [](GAMESTATE& s, int32_t) { s.ScoreUs += 10; }),
         "where the scoring rules give"},
        {"claimed tricks credited to the other side",
         at("claim", [](GAMESTATE& s, int32_t) { std::swap(s.Table.TricksWon[0], s.Table.TricksWon[1]); }),
         "claim was not credited to side 0 alone", solver},
        {"a claim accepted that the other side could beat", nullptr, "but the other side can take a trick",
         anything},
    };
    for (const TBROKEN& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string said;
        // A row that needs a contract or a bid finds one within a few seeds.
        for (uint64_t seed = 1; seed <= 30 && said.empty(); ++seed)
            said = Verdict(seed, c.Break, c.Referee);
        EXPECT_NE(said.find(c.Says), std::string::npos) << "\"" << said << "\"";
        EXPECT_NE(said.find("(game 1, hand 1)"), std::string::npos) << said;
    }
}

} // namespace
} // namespace carrowby::sim
