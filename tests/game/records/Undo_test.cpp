// Undo in a practice game, seen through the hand's record: taking back a
// choice and making it again leaves the record (and the game) exactly as if
// nothing had been taken back; making another choice changes the record
// only from that choice on; the saved game follows the undo; and a game that
// does not allow undo refuses one.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/Engine.h"
#include "game/flow/ExpertSeat.h"
#include "game/records/HandRecords.h"
#include "game/records/SavedGame.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "lib/core/SafeFile.h"

namespace carrowby {
namespace {
namespace fs = std::filesystem;

class TLASTHAND : public TRECORDSINK {
public:
    std::string Lines;
    void AppendHand(std::string_view lines, bool /*newGame*/) override { Lines += lines; }
};

// One question the player's seat was asked, as it stood then.
struct TASKED {
    GAMESTATE State;
    std::string Lines;
    // A choice an undo can come back to (a lone legal card is none).
    bool Choice = false;
};

std::vector<int32_t> CardsOf(const Hand& hand)
{
    std::vector<int32_t> cards;
    for (int32_t card : hand.Cards)
        if (IsCard(card))
            cards.push_back(card);
    return cards;
}

// What a practice hand is played with.
struct TPLAN {
    // The questions of the player's seat (from 0, re-asked ones counted too)
    // answered with an undo.
    std::vector<int32_t> Undos;
    // Another choice than the rules' at the first question after the last undo.
    bool Other = false;
    // Seats 1 to 3; none: the computer rules.
    std::function<std::unique_ptr<TSEAT>(int32_t)> Seat;
    // Where the game in progress is saved, if anywhere.
    fs::path Folder;
    // Called at each question of the player's seat with its number.
    std::function<void(size_t)> OnAsk;
};

// Seat 0: the computer rules, except where the plan says otherwise.
class TPRACTISINGSEAT : public TCOMPUTERSEAT {
public:
    TPRACTISINGSEAT(const THANDRECORDER& recorder, const TPLAN& plan) : Recorder(recorder), Plan(plan) {}

    std::vector<TASKED> Asked;

    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        if (Ask(game, true))
            return BidDecision::Of(BidKind::Undo);
        const BidDecision rules = TCOMPUTERSEAT::DecideBid(game, seat);
        if (!ChoosesOtherwise())
            return rules;
        if (rules.Kind != BidKind::Pass)
            return BidDecision::Of(BidKind::Pass);
        for (int32_t tricks = 6; tricks <= 10; ++tricks)
            if (CanBidContract(game.Bids, Spades, tricks))
                return BidDecision::Contract(Spades, tricks);
        return rules;
    }
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override
    {
        if (Ask(game, true))
            return {{}, false, true};
        DiscardDecision rules = TCOMPUTERSEAT::DecideDiscard(game, seat);
        if (ChoosesOtherwise())
            // Another card kept in place of the rules' first discard.
            for (int32_t card : CardsOf(game.Table.Hands[seat]))
                if (std::find(rules.Cards.begin(), rules.Cards.end(), card) == rules.Cards.end()) {
                    rules.Cards[0] = card;
                    break;
                }
        return rules;
    }
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override
    {
        const std::vector<int32_t> legal = CardsOf(playable);
        if (Ask(game, legal.size() > 1))
            return CardDecision::TakeBack();
        const CardDecision rules = TCOMPUTERSEAT::DecideCard(game, seat, playable, random);
        if (ChoosesOtherwise())
            for (int32_t card : legal)
                if (card != rules.Card)
                    return CardDecision::Play(card);
        return rules;
    }

private:
    // Notes the question; true when it is answered with an undo.
    bool Ask(const GAMESTATE& game, bool choice)
    {
        const auto number = static_cast<int32_t>(Asked.size());
        Asked.push_back({game, Recorder.Progress().Lines, choice});
        if (Plan.OnAsk)
            Plan.OnAsk(Asked.size() - 1);
        return std::find(Plan.Undos.begin(), Plan.Undos.end(), number) != Plan.Undos.end();
    }
    bool ChoosesOtherwise() const
    {
        return Plan.Other && !Plan.Undos.empty() &&
               static_cast<int32_t>(Asked.size()) == Plan.Undos.back() + 2;
    }

    const THANDRECORDER& Recorder;
    const TPLAN& Plan;
};

struct TPRACTICE {
    std::string Record;
    GAMESTATE End;
    std::vector<TASKED> Asked;
};

TGAMEINFO PracticeInfo(uint64_t seed)
{
    TGAMEINFO info;
    info.Seed = seed;
    info.Practice = true;
    return info;
}

// Plays on until the hand is over (back at the deal).
void PlayToHandEnd(TENGINE& engine)
{
    PlayLimits oneHand;
    oneHand.Hands = 1;
    engine.PlayGame(oneHand);
}

// The first hand of a practice game from seed, played through the record.
TPRACTICE PlayHand(uint64_t seed, const TPLAN& plan = {})
{
    TLASTHAND sink;
    THANDRECORDER recorder(sink);
    recorder.StartGame(PracticeInfo(seed), 1);
    TSEATS seats;
    auto player = std::make_unique<TPRACTISINGSEAT>(recorder, plan);
    TPRACTISINGSEAT& practising = *player;
    seats[0] = std::move(player);
    for (int32_t s = 1; s < 4 && plan.Seat; ++s)
        seats[s] = plan.Seat(s);
    TENGINE engine(std::move(seats));
    engine.Random = TRANDOM(seed);
    engine.NewGame();
    engine.UndoAllowed = true;
    engine.Watcher = &recorder;
    std::optional<TGAMESAVE> save;
    std::optional<TGAMEKEEPER> keeper;
    if (!plan.Folder.empty()) {
        save.emplace(plan.Folder);
        keeper.emplace(recorder, *save);
        engine.Watcher = &*keeper;
    }
    PlayToHandEnd(engine);
    return {sink.Lines, engine.State(), practising.Asked};
}

// Undo at the questions numbered, then another choice or the same again.
TPLAN UndoAt(std::vector<size_t> numbers, bool other = false)
{
    TPLAN plan;
    for (size_t number : numbers)
        plan.Undos.push_back(static_cast<int32_t>(number));
    plan.Other = other;
    return plan;
}

// The last question before number that was a choice: where an undo there
// goes back to (the question itself when there is none).
size_t PointBefore(const std::vector<TASKED>& asked, size_t number)
{
    for (size_t k = number; k-- > 0;)
        if (asked[k].Choice)
            return k;
    return number;
}

constexpr uint64_t Seeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597};

TEST(Undo, TakingBackAnyChoiceAndMakingItAgainLeavesTheRecordAsItWas)
{
    for (const uint64_t seed : Seeds) {
        const TPRACTICE plain = PlayHand(seed);
        ASSERT_FALSE(plain.Asked.empty());
        for (size_t number = 0; number < plain.Asked.size(); ++number) {
            const TPRACTICE undone = PlayHand(seed, UndoAt({number}));
            const TASKED& point = plain.Asked[PointBefore(plain.Asked, number)];
            ASSERT_GT(undone.Asked.size(), number + 1);
            const TASKED& again = undone.Asked[number + 1];
            EXPECT_EQ(StateToJson(again.State), StateToJson(point.State))
                << "seed " << seed << ", undo at question " << number;
            EXPECT_EQ(again.Lines, point.Lines) << "seed " << seed << ", undo at question " << number;
            EXPECT_EQ(undone.Record, plain.Record) << "seed " << seed << ", undo at question " << number;
            EXPECT_TRUE(undone.End == plain.End) << "seed " << seed << ", undo at question " << number;
        }
    }
}

TEST(Undo, UndoAfterUndoGoesBackOneChoiceFurther)
{
    for (const uint64_t seed : Seeds) {
        const TPRACTICE plain = PlayHand(seed);
        for (size_t number = 1; number < plain.Asked.size(); number += 3) {
            const TPRACTICE undone = PlayHand(seed, UndoAt({number, number + 1}));
            const size_t first = PointBefore(plain.Asked, number);
            const TASKED& point = plain.Asked[PointBefore(plain.Asked, first)];
            ASSERT_GT(undone.Asked.size(), number + 2);
            EXPECT_EQ(StateToJson(undone.Asked[number + 2].State), StateToJson(point.State))
                << "seed " << seed << " at " << number;
            EXPECT_EQ(undone.Asked[number + 2].Lines, point.Lines) << "seed " << seed << " at " << number;
            EXPECT_EQ(undone.Record, plain.Record) << "seed " << seed << " at " << number;
        }
    }
}

TEST(Undo, AnotherChoiceAfterAnUndoChangesTheRecordOnlyFromThere)
{
    for (const uint64_t seed : Seeds) {
        const TPRACTICE plain = PlayHand(seed);
        for (size_t number = 1; number < plain.Asked.size(); ++number) {
            const size_t back = PointBefore(plain.Asked, number);
            if (back == number)
                continue;
            const TPRACTICE other = PlayHand(seed, UndoAt({number}, true));
            const std::string& before = plain.Asked[back].Lines;
            EXPECT_EQ(other.Record.compare(0, before.size(), before), 0)
                << "seed " << seed << " at " << number;
            EXPECT_EQ(plain.Record.compare(0, before.size(), before), 0)
                << "seed " << seed << " at " << number;
            // Another bid, discard or card is a line of its own.
            EXPECT_NE(other.Record, plain.Record) << "seed " << seed << " at " << number;
        }
    }
}

// An Expert's own generator goes back with the game, or it would sample
// other layouts and may answer otherwise after the undo.
TEST(Undo, ExpertOpponentsAnswerAgainAsBefore)
{
    ExpertSettings quick;
    quick.CardSamples = 2;
    quick.DiscardSamples = 1;
    quick.BidSamples = 1;
    quick.TableBytes = size_t(1) << 20;
    TPLAN plan;
    plan.Seat = [&](int32_t seat) -> std::unique_ptr<TSEAT> {
        if (seat == SeatPartner)
            return std::make_unique<TCOMPUTERSEAT>();
        return std::make_unique<TEXPERTSEAT>(100 + uint64_t(seat), quick);
    };
    constexpr uint64_t seed = 9;
    const TPRACTICE plain = PlayHand(seed, plan);
    const size_t last = plain.Asked.size() - 1;
    for (const size_t number : {size_t(1), last / 2, last}) {
        plan.Undos = {static_cast<int32_t>(number)};
        EXPECT_EQ(PlayHand(seed, plan).Record, plain.Record) << "undo at question " << number;
    }
}

TEST(Undo, AGameThatDoesNotAllowUndoRefusesOne)
{
    TLASTHAND sink;
    THANDRECORDER recorder(sink);
    TSEATS seats;
    const TPLAN plan = UndoAt({0});
    seats[0] = std::make_unique<TPRACTISINGSEAT>(recorder, plan);
    TENGINE engine(std::move(seats));
    engine.Random = TRANDOM(7);
    engine.NewGame();
    engine.Watcher = &recorder;
    EXPECT_THROW(PlayToHandEnd(engine), EREFUSEDDECISION);
}

class TEMPFOLDER {
public:
    TEMPFOLDER()
    {
        std::string pattern = (fs::temp_directory_path() / "undo-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TEMPFOLDER()
    {
        std::error_code error;
        fs::remove_all(Path, error);
    }
    fs::path Path;
};

// A stop right after an undo, in the middle of a trick as often as not,
// carries on from what stands: the continued hand ends with the record the
// game itself writes.
TEST(Undo, TheSavedGameFollowsTheUndo)
{
    for (const uint64_t seed : {3u, 21u, 144u}) {
        const TPRACTICE plain = PlayHand(seed);
        for (size_t number = 2; number < plain.Asked.size(); number += 3) {
            TEMPFOLDER folder;
            // What the program would find if it stopped at the question
            // after the undo, as a player might close the window there.
            std::string afterUndo;
            TPLAN plan = UndoAt({number});
            plan.Folder = folder.Path;
            plan.OnAsk = [&](size_t asked) {
                if (asked == number + 1)
                    afterUndo = qz7::ReadSmallFile((folder.Path / "game.json").string(), MaxSavedGameBytes);
            };
            EXPECT_EQ(PlayHand(seed, plan).Record, plain.Record);
            ASSERT_FALSE(afterUndo.empty()) << "seed " << seed << " at " << number;
            const TSAVEDGAME saved = SavedGameFromText(afterUndo);
            TLASTHAND sink;
            THANDRECORDER recorder(sink);
            recorder.Restore(saved.Record);
            TENGINE engine;
            engine.State() = saved.State;
            engine.Watcher = &recorder;
            PlayToHandEnd(engine);
            EXPECT_EQ(sink.Lines, plain.Record) << "seed " << seed << " at " << number;
        }
    }
}

} // namespace
} // namespace carrowby
