// The game's state as a value: written to JSON and read back it is the same
// value, a game put back from it plays on exactly as the game it was taken
// from, and what is not a state written by the game is refused.

#include "game/flow/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "game/flow/Engine.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"

namespace carrowby {
namespace {

// Every step of the hands, written down so that two runs can be compared.
class TSTEPLOG : public THANDEVENTS {
public:
    std::ostringstream Text;
    int32_t Hands = 0;

    void Dealt(const GAMESTATE& state, const std::array<Hand, 4>&) override
    {
        Text << "deal " << state.Turn;
        for (const Hand& hand : state.Table.Hands)
            for (int32_t i = 0; i < hand.Count; ++i)
                Text << ' ' << hand.Cards[i];
        Text << '\n';
    }
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids&) override
    {
        Text << "bid " << seat;
        for (const Bid& bid : state.Bids)
            Text << ' ' << bid.Suit << '/' << bid.Tricks << '/' << bid.Passed << bid.Misere;
        Text << '\n';
    }
    void Mulligan(const GAMESTATE&, int32_t seat) override
    {
        Text << "mulligan " << seat << '\n';
        ++Hands;
    }
    void ContractSettled(const GAMESTATE& state) override
    {
        const TableState& table = state.Table;
        Text << "contract " << table.Trump << ' ' << table.ContractTricks << ' ' << table.Declarer << ' '
             << table.Misere << '\n';
    }
    void Discarded(const GAMESTATE&, int32_t seat, const std::array<int32_t, KittySize>& cards) override
    {
        Text << "discard " << seat << ' ' << cards[0] << ' ' << cards[1] << ' ' << cards[2] << '\n';
    }
    void CardPlayed(const GAMESTATE&, int32_t seat, int32_t, int32_t card, const TableState&) override
    {
        Text << "card " << seat << ' ' << card << '\n';
    }
    void TrickWon(const GAMESTATE&, int32_t winner) override { Text << "trick " << winner << '\n'; }
    void HandScored(const GAMESTATE&, const HandScore& score) override
    {
        Text << "score " << score.ScoreUs << ' ' << score.ScoreThem << '\n';
        ++Hands;
    }
};

// A player's seat that bids, discards and plays on a whim, a whim decided by
// the state alone (so that it keeps no state of its own that a saved game
// would lose): the mulligan, misère, no trumps, reopened bidding, passes and
// any discard and legal card all come up.
class TWHIMSEAT : public TSEAT {
public:
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        uint64_t whim = Whim(game);
        const SeatBids& bids = game.Bids;
        if (MulliganAllowed(game.Table.Hands[seat], bids[seat], game.Variations.MulliganRule) &&
            Draw(whim, 3) == 0)
            return BidDecision::Of(BidKind::Mulligan);
        if (CanBidMisere(bids, game.Variations.MisereAllowed) && Draw(whim, 8) == 0)
            return BidDecision::Of(BidKind::Misere);
        std::vector<BidDecision> contracts;
        for (int32_t tricks = 6; tricks <= 10; ++tricks)
            for (int32_t suit = Spades; suit <= NoSuit; ++suit)
                if (CanBidContract(bids, suit, tricks))
                    contracts.push_back(BidDecision::Contract(suit, tricks));
        if (contracts.empty() || Draw(whim, 2) == 0)
            return BidDecision::Of(BidKind::Pass);
        return contracts[Draw(whim, std::min<uint64_t>(contracts.size(), 4))];
    }
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override
    {
        uint64_t whim = Whim(game);
        Hand hand = CompactHand(game.Table.Hands[seat]);
        DiscardDecision discard;
        while (hand.Count - static_cast<int32_t>(discard.Cards.size()) > HandSize) {
            const int32_t card = hand.Cards[Draw(whim, static_cast<uint64_t>(hand.Count))];
            if (std::find(discard.Cards.begin(), discard.Cards.end(), card) == discard.Cards.end())
                discard.Cards.push_back(card);
        }
        return discard;
    }
    CardDecision DecideCard(const GAMESTATE& game, int32_t, const Hand& playable, TRANDOM&) override
    {
        uint64_t whim = Whim(game);
        return CardDecision::Play(playable.Cards[Draw(whim, static_cast<uint64_t>(playable.Count))]);
    }
    bool PlayerBidRules() const override { return true; }

private:
    // What the seat sees, without the order of the cards in the hands (a
    // game continued from the menu closes the holes that played cards left).
    static uint64_t Whim(const GAMESTATE& game)
    {
        std::vector<int64_t> seen;
        for (const Hand& hand : game.Table.Hands) {
            Hand held = CompactHand(hand);
            std::sort(held.Cards.begin(), held.Cards.begin() + held.Count);
            seen.insert(seen.end(), held.Cards.begin(), held.Cards.begin() + held.Count);
        }
        seen.insert(seen.end(), game.Table.Trick.Cards.begin(), game.Table.Trick.Cards.end());
        for (const Bid& bid : game.Bids)
            seen.insert(seen.end(), {bid.Suit, bid.Tricks, bid.Passed, bid.Misere});
        seen.insert(seen.end(), {game.ScoreUs, game.ScoreThem, game.TricksPlayed,
                                 static_cast<int64_t>(game.Random.StateWord())});
        // FNV-1a over the values.
        uint64_t hash = 0xcbf29ce484222325ULL;
        for (const int64_t value : seen)
            hash = (hash ^ static_cast<uint64_t>(value)) * 0x100000001b3ULL;
        return hash;
    }
    static uint64_t Draw(uint64_t& whim, uint64_t n)
    {
        const uint64_t value = whim % n;
        whim = whim / n ^ (whim * 0x9e3779b97f4a7c15ULL);
        return value;
    }
};

// Passes each decision to the seat inside, after first leaving for the menu
// once at every new decision when asked to: the test then saves the game and
// plays on from the saved copy.
class TLEAVINGSEAT : public TSEAT {
public:
    TLEAVINGSEAT(std::unique_ptr<TSEAT> inner, bool* leaveNext)
        : Inner(std::move(inner)), LeaveNext(leaveNext)
    {
    }
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        return Leave() ? BidDecision::Of(BidKind::LeftForMenu) : Inner->DecideBid(game, seat);
    }
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override
    {
        return Leave() ? DiscardDecision{{}, true} : Inner->DecideDiscard(game, seat);
    }
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override
    {
        return Leave() ? CardDecision::Leave() : Inner->DecideCard(game, seat, playable, random);
    }
    bool PlayerBidRules() const override { return Inner->PlayerBidRules(); }

private:
    bool Leave()
    {
        if (!LeaveNext)
            return false;
        *LeaveNext = !*LeaveNext;
        return !*LeaveNext;
    }
    std::unique_ptr<TSEAT> Inner;
    bool* LeaveNext;
};

TSEATS Seats(bool* leaveNext)
{
    TSEATS seats;
    for (int32_t seat = 0; seat < 4; ++seat) {
        std::unique_ptr<TSEAT> inner;
        if (seat == SeatPlayer)
            inner = std::make_unique<TWHIMSEAT>();
        else
            inner = std::make_unique<TCOMPUTERSEAT>();
        seats[seat] = std::make_unique<TLEAVINGSEAT>(std::move(inner), leaveNext);
    }
    return seats;
}

GAMESTATE NewGame(const TRANDOM& random)
{
    GAMESTATE state;
    state.Random = random;
    state.Phase = PhaseDeal;
    return state;
}

// A thousand hands in all, in five runs of their own seeds that CTest can
// run side by side.
constexpr int32_t HandsToPlay = 200;

class SavedGames : public ::testing::TestWithParam<uint64_t> {};

TEST_P(SavedGames, SavedAndReadBackAtEveryDecisionPlayOnAlike)
{
    // The games as they play without a break.
    TSTEPLOG straight;
    TRANDOM random(GetParam());
    while (straight.Hands < HandsToPlay) {
        TENGINE game(Seats(nullptr), nullptr);
        game.State() = NewGame(random);
        game.Watcher = &straight;
        game.PlayGame();
        ASSERT_FALSE(game.QuitRequested);
        random = game.Random;
    }

    // The same games, left at every decision, saved, read back into a new
    // game object and played on from there.
    TSTEPLOG resumed;
    bool leaveNext = true;
    int64_t saves = 0;
    GAMESTATE saved = NewGame(TRANDOM(GetParam()));
    bool inGame = true;
    while (inGame || resumed.Hands < HandsToPlay) {
        const std::string json = StateToJson(saved);
        const GAMESTATE back = StateFromJson(json);
        ASSERT_EQ(back, saved) << json;
        ++saves;
        TENGINE game(Seats(&leaveNext), nullptr);
        game.State() = back;
        game.Watcher = &resumed;
        game.PlayGame();
        inGame = game.QuitRequested;
        saved = inGame ? game.State() : NewGame(game.Random);
    }
    EXPECT_GT(saves, 20 * HandsToPlay) << "a save at every decision";
    // The first line that differs, not the whole record.
    std::istringstream one(resumed.Text.str()), other(straight.Text.str());
    std::string a, b;
    for (int64_t line = 1; std::getline(other, b); ++line) {
        ASSERT_TRUE(std::getline(one, a)) << "the resumed games end at line " << line;
        ASSERT_EQ(a, b) << "line " << line;
    }
    EXPECT_FALSE(std::getline(one, a)) << "the resumed games go on after the others end";
}

INSTANTIATE_TEST_SUITE_P(FiveSeeds, SavedGames, ::testing::Values(2027u, 2028u, 2029u, 2030u, 2031u));

TEST(GameState, CopiesCompareByEveryField)
{
    GAMESTATE a;
    a.Random.Seed(5);
    DealCards(a.Table, a.Random);
    GAMESTATE b = a;
    EXPECT_EQ(a, b);
    const std::vector<std::function<void(GAMESTATE&)>> changes = {
        [](GAMESTATE& s) { s.Table.Hands[2].Cards[4] = NoCard; },
        [](GAMESTATE& s) { s.Bids[3].Passed = true; },
        [](GAMESTATE& s) { s.Phase = PhasePlay; },
        [](GAMESTATE& s) { s.Discarded.push_back(7); },
        [](GAMESTATE& s) { s.Variations.NonBidderLimit = 500; },
        [](GAMESTATE& s) { s.Order.AlternateColours = true; },
        [](GAMESTATE& s) { s.Random.Next32(); },
        [](GAMESTATE& s) { s.LastScore.Made = true; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        GAMESTATE c = a;
        changes[i](c);
        EXPECT_NE(c, a) << "change " << i;
        EXPECT_EQ(StateFromJson(StateToJson(c)), c) << "change " << i;
    }
}

// Each row: a change to a good state's JSON text, and what the refusal says.
TEST(GameState, WhatIsNotASavedStateIsRefused)
{
    GAMESTATE state;
    state.Random.Seed(9);
    DealCards(state.Table, state.Random);
    const std::string good = StateToJson(state);
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct TBAD {
        const char* Name;
        std::string Text;
        const char* Says;
    };
    const TBAD cases[] = {
        {"empty", "", "a value expected"},
        {"a list", "[1,2]", "is not an object"},
        {"cut short", good.substr(0, good.size() / 2), "expected"},
        {"text after it", good + "x", "text after the state"},
        {"a missing key", replaced("\"phase\":0,", ""), "has no phase"},
        {"an unknown key", replaced("\"phase\":0,", "\"phase\":0,\"cheat\":1,"), "unknown cheat"},
        {"a key twice", replaced("\"phase\":0,", "\"phase\":0,\"phase\":0,"), "names phase twice"},
        {"a phase out of range", replaced("\"phase\":0,", "\"phase\":6,"), "phase is not a whole number"},
        {"a seat out of range", replaced("\"next_opener\":0", "\"next_opener\":4"), "next_opener"},
        {"a card out of range", replaced("\"kitty\":[", "\"kitty\":[43,"), "kitty is not a list of 3"},
        {"a number where a flag goes", replaced("\"misere\":false", "\"misere\":0"),
         "misere is not true or false"},
        {"a flag where a number goes", replaced("\"turn\":0", "\"turn\":true"), "turn is not a whole number"},
        {"a hand too short", replaced("\"count\":10", "\"count\":14"), "count is not a whole number"},
        {"an even increment", replaced("\"increment\":\"", "\"increment\":\"0000000000000000\",\"x\":\""),
         "increment"},
        {"a generator word not in hexadecimal", replaced("\"state\":\"", "\"state\":\"zz"), "16 hexadecimal"},
        {"an escape in a string", replaced("\"state\":\"", "\"state\":\"\\u"), "escape"},
        {"nested too deep", std::string(20, '[') + std::string(20, ']'), "nested too deep"},
        {"too long", std::string(70000, ' '), "longer than"},
        {"a number too big", replaced("\"score_us\":0", "\"score_us\":99999999999999999999"),
         "a value expected"},
        {"four discards", replaced("\"discarded\":[]", "\"discarded\":[1,2,3,4]"), "at most three"},
    };
    for (const TBAD& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            StateFromJson(c.Text);
            ADD_FAILURE() << "read as a state";
        } catch (const EBADSTATE& bad) {
            EXPECT_NE(std::string(bad.what()).find(c.Says), std::string::npos) << bad.what();
        }
    }
}

} // namespace
} // namespace carrowby
