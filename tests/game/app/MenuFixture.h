#pragma once
// The whole program headless, run from its main menu as a player would: the
// game object as the entry makes it, on a temporary copy of the resource
// tree, with a driver that plays the mouse and the keyboard pump by pump, a
// player's seat that answers the prompts of the table with clicks, and a
// record of what the hand showed.
//
// Between the prompts the driver clicks aside at every other pump, as an
// impatient player does, so that every pause, fade and deal ends at its
// first frames and a whole game takes a few seconds of driven time.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/app/MainGame.h"
#include "game/app/TablePresentation.h"
#include "game/rules/Cards.h"
#include "game/rules/TrickRules.h"
#include "game/table/Graphics.h"
#include "game/table/TableLayout.h"
#include "lib/platform/Keyboard.h"
#include "tests/game/app/ForwardingShow.h"
#include "tests/game/table/ScreensFixture.h"

namespace carrowby::test {

constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeyBackspace = 8;

// The centre of main-menu button k (150 x 25 at (245, 270 + 30 k)).
constexpr TablePoint MenuButton(int32_t k)
{
    return {320, 282 + 30 * k};
}
constexpr int32_t MenuNewGame = 0;
constexpr int32_t MenuContinue = 1;
constexpr int32_t MenuPreferences = 2;
constexpr int32_t MenuExit = 5;

// A place on the table where a press hits nothing.
constexpr TablePoint Aside = {600, 10};

// The bid panel's buttons: suit 0..4 (no trumps last), 6..10 tricks.
constexpr TablePoint SuitButton(int32_t suit)
{
    return {BidPanelOrigin.X + 50, BidPanelOrigin.Y + 10 + 25 * suit};
}
constexpr TablePoint TricksButton(int32_t tricks)
{
    return {BidPanelOrigin.X + 160, BidPanelOrigin.Y + 10 + 25 * (tricks - 6)};
}
constexpr TablePoint PlaceBidButton = {BidPanelOrigin.X + 60, BidPanelOrigin.Y + 142};

// A point of the player's card in the slot that no later card covers.
constexpr TablePoint CardPoint(int32_t slot)
{
    const TablePoint corner = HandSlot(SeatPlayer, slot);
    return {corner.X + 8, corner.Y + 60};
}

// The slot of a card in the player's hand as the card zones see it, or none.
inline std::optional<int32_t> SlotOf(const Hand& hand, int32_t card)
{
    for (int32_t i = 0; i < hand.Count && i < HandSlots; ++i)
        if (hand.Cards[i] == card)
            return i;
    return std::nullopt;
}

// What the mouse and the keyboard do, one pump at a time.
class TDRIVER {
public:
    // Called by the fixture's script at every pump.
    void Pump()
    {
        if (Action)
            Action(Count++);
        else
            SetMouse(Aside.X, Aside.Y, Count++ % 2 == 0);
    }
    // Clicks aside at every other pump, which ends a pause or a fade within
    // its first few frames.
    void Hurry() { Set(nullptr); }
    // Presses where the target says, one press every half second, the first
    // after the fade of the prompt's message (a press during a fade or a
    // pause only ends it); no target leaves the button up. A round of a
    // prompt's loop can take a few pumps (presenting pumps too), so the
    // button stays down and up for several.
    void Press(std::function<std::optional<TablePoint>()> target)
    {
        auto point = std::make_shared<std::optional<TablePoint>>();
        Set([target = std::move(target), point](int32_t n) {
            if (n % PressPeriod == PressAt)
                *point = target();
            const TablePoint p = point->value_or(Aside);
            const int32_t phase = n % PressPeriod;
            SetMouse(p.X, p.Y, point->has_value() && phase >= PressAt);
        });
    }
    // Presses the points in turn, round and round: a press that a fade or a
    // refusal takes for itself is made again on the next round.
    void PressInTurn(std::vector<TablePoint> points)
    {
        auto next = std::make_shared<size_t>(0);
        Press([points = std::move(points), next]() -> std::optional<TablePoint> {
            return points[(*next)++ % points.size()];
        });
    }
    // Plays the steps, timed from now.
    void Play(std::vector<TSTEP> steps)
    {
        auto play = Steps(std::move(steps));
        Set([play](int32_t) { play(Now()); });
    }
    // Pushes a key once, with the button up.
    void Key(int32_t key)
    {
        Set([key](int32_t n) {
            SetMouse(Aside.X, Aside.Y, false);
            if (n == 0)
                qz7::PushKey(key);
        });
    }

private:
    static constexpr int32_t PressPeriod = 30;
    static constexpr int32_t PressAt = 22;

    void Set(std::function<void(int32_t)> action)
    {
        Action = std::move(action);
        Count = 0;
        SetMouse(Aside.X, Aside.Y, false);
    }
    std::function<void(int32_t)> Action;
    int32_t Count = 0;
};

// Where the player leaves the hand with Escape.
enum class TPROMPT { None, Bid, Discard, Card };

// The player's seat: the table's own prompts, answered with clicks. It bids
// the one contract it is given, discards the given cards and plays the first
// card the rules allow (the joker last). Once it may leave the hand with
// Escape, and then clicks "Continue Game" in the menu; once it may press
// Backspace as a prompt opens, before answering it as ever.
class TMOUSESEAT : public TSEAT {
public:
    struct TVISIT {
        TPROMPT Prompt;
        int32_t Phase, TricksPlayed, ScoreUs, ScoreThem;
        Hand Held;
    };

    TMOUSESEAT(TGRAPHICS& table, TDRIVER& driver) : Human(table), Driver(driver) {}

    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        // The test rigs the first deal in the game object itself, before the
        // player's first look at it.
        if (StackDeal) {
            StackDeal(Rigged->Table);
            StackDeal = nullptr;
            for (int32_t s = 0; s < 4; ++s)
                Rigged->Show->DrawHand(s);
        }
        Visit(TPROMPT::Bid, game);
        PressUndoHere();
        if (!LeavesHere(TPROMPT::Bid))
            Driver.PressInTurn({SuitButton(BidSuit), TricksButton(BidTricks), PlaceBidButton});
        return Done(Human.DecideBid(game, seat));
    }
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override
    {
        Visit(TPROMPT::Discard, game);
        PressUndoHere();
        const bool leave = LeavesHere(TPROMPT::Discard);
        // The hand as the discard prompt shows it, cards dropped so far gone.
        const Hand& hand = Human.TableShown().Hands[SeatPlayer];
        auto escaped = std::make_shared<bool>(false);
        // Leaving here discards one card first, then presses Escape.
        Driver.Press([this, &hand, leave, escaped]() -> std::optional<TablePoint> {
            if (leave && hand.Count < HandSlots) {
                if (!*escaped)
                    qz7::PushKey(KeyEscape);
                *escaped = true;
                return std::nullopt;
            }
            for (int32_t card : Discards)
                if (const auto slot = SlotOf(hand, card))
                    return CardPoint(*slot);
            return std::nullopt;
        });
        return Done(Human.DecideDiscard(game, seat));
    }
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override
    {
        Visit(TPROMPT::Card, game);
        PressUndoHere();
        if (!LeavesHere(TPROMPT::Card)) {
            const int32_t card = FirstCard(playable);
            const Hand& hand = game.Table.Hands[SeatPlayer];
            Driver.Press([&hand, card]() -> std::optional<TablePoint> {
                if (const auto slot = SlotOf(hand, card))
                    return CardPoint(*slot);
                return std::nullopt;
            });
        }
        return Done(Human.DecideCard(game, seat, playable, random));
    }
    bool PlayerBidRules() const override { return true; }

    // Set up by the test: the game to rig and how to rig its first deal.
    TMAINGAME* Rigged = nullptr;
    std::function<void(TableState&)> StackDeal;
    int32_t BidSuit = NoSuit;
    int32_t BidTricks = 10;
    std::vector<int32_t> Discards;
    TPROMPT LeaveAt = TPROMPT::None;
    // The visit of that prompt (counted from 1) at which the player leaves.
    int32_t LeaveAtVisit = 1;
    // Once left, Escape in the menu ends the program instead of "Continue
    // Game".
    bool ExitAfterLeaving = false;
    // The visit (of any prompt, counted from 1) that opens with Backspace.
    int32_t UndoAtVisit = 0;

    // Every prompt the seat was asked, with the state of the game then.
    std::vector<TVISIT> Visits;
    // When the player left the hand, in visits.
    int32_t LeftAtVisit = 0;

private:
    void Visit(TPROMPT prompt, const GAMESTATE& game)
    {
        Visits.push_back({prompt, game.Phase, game.TricksPlayed, game.ScoreUs, game.ScoreThem,
                          game.Table.Hands[SeatPlayer]});
        SetMouse(Aside.X, Aside.Y, false);
    }
    void PressUndoHere()
    {
        if (static_cast<int32_t>(Visits.size()) == UndoAtVisit)
            qz7::PushKey(KeyBackspace);
    }
    int32_t VisitsOf(TPROMPT prompt) const
    {
        int32_t n = 0;
        for (const TVISIT& v : Visits)
            n += v.Prompt == prompt;
        return n;
    }
    // Whether the player leaves at this prompt; if so Escape is pressed.
    bool LeavesHere(TPROMPT prompt)
    {
        if (LeftAtVisit != 0 || prompt != LeaveAt || VisitsOf(prompt) != LeaveAtVisit)
            return false;
        LeftAtVisit = static_cast<int32_t>(Visits.size());
        if (prompt != TPROMPT::Discard)
            Driver.Key(KeyEscape);
        return true;
    }
    // After the prompt: hurry on, or after leaving, continue from the menu.
    template <typename DECISION> DECISION Done(DECISION result)
    {
        if (LeftAtVisit == static_cast<int32_t>(Visits.size())) {
            std::vector<TSTEP> steps;
            if (ExitAfterLeaving)
                Key(steps, 1.0, KeyEscape);
            else
                Click(steps, 0.5, MenuButton(MenuContinue));
            Driver.Play(steps);
        } else {
            Driver.Hurry();
        }
        return result;
    }
    static int32_t FirstCard(const Hand& playable)
    {
        for (int32_t i = 0; i < playable.Count && i < HandSlots; ++i)
            if (IsCard(playable.Cards[i]) && playable.Cards[i] != Joker)
                return playable.Cards[i];
        return Joker;
    }

    THUMANSEAT Human;
    TDRIVER& Driver;
};

// The table's presentation, with a record of the messages (and the message
// strip as it stood when each had faded in) and the celebration.
class TRECORDER : public TFORWARDINGSHOW {
public:
    TRECORDER(std::unique_ptr<TPRESENTATION> table, std::function<uint64_t()> strip)
        : TFORWARDINGSHOW(std::move(table)), Strip(std::move(strip))
    {
    }
    void ShowMessage(const std::string& text) override
    {
        Inner->ShowMessage(text);
        Messages.push_back(text);
        Strips.push_back(Strip());
        if (OnMessage)
            OnMessage(text);
    }
    void DealAnimation(const std::array<Hand, 4>& hands) override
    {
        ++Deals;
        Inner->DealAnimation(hands);
    }
    void Celebrate() override
    {
        const int32_t before = Pumps;
        Inner->Celebrate();
        CelebrationFrames.push_back(Pumps - before);
    }
    void HandSummary(const TableState& table, const HandScore& score,
                     const std::array<int32_t, 2>& before) override
    {
        const double start = Now();
        Inner->HandSummary(table, score, before);
        Summaries.push_back({score, before, Now() - start});
    }
    struct TSUMMARYCALL {
        HandScore Score;
        std::array<int32_t, 2> Before;
        double Stood;
    };

    std::vector<std::string> Messages;
    std::vector<uint64_t> Strips;
    int32_t Deals = 0;
    std::vector<int32_t> CelebrationFrames;
    std::vector<TSUMMARYCALL> Summaries;
    std::function<void(const std::string&)> OnMessage;

private:
    std::function<uint64_t()> Strip;
};

class MenuTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        Script = [this](double) { Driver.Pump(); };
    }
    void TearDown() override
    {
        Script = nullptr;
        Seat = nullptr;
        Record = nullptr;
        Game.reset();
        ScreensTest::TearDown();
    }
    // The game object as the program makes it, with the mouse seat in the
    // player's chair and the recorder in front of the table.
    void OpenGame()
    {
        Game = std::make_unique<TMAINGAME>(std::vector<std::string>{"window"});
        HookPump();
        auto seat = std::make_unique<TMOUSESEAT>(*Game->Graphics, Driver);
        Seat = seat.get();
        Seat->Rigged = Game.get();
        Game->Seats[SeatPlayer] = std::move(seat);
        auto record = std::make_unique<TRECORDER>(std::move(Game->Show), [] { return StripPrint(); });
        Record = record.get();
        Game->Show = std::move(record);
        qz7::FlushKeys();
        SetMouse(Aside.X, Aside.Y, false);
    }
    // The strip's fingerprint with the message shown in full.
    uint64_t PrintOf(const std::string& text)
    {
        Game->Graphics->HideMessage();
        Game->Graphics->ShowMessage(text, false);
        return StripPrint();
    }

    TDRIVER Driver;
    std::unique_ptr<TMAINGAME> Game;
    TMOUSESEAT* Seat = nullptr;
    TRECORDER* Record = nullptr;
};

} // namespace carrowby::test
