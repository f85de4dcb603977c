// Whole hands played on the card table as a person plays them. A test player
// looks at the game object at every frame and, when one of the player's
// prompts is open, clicks what it wants with the platform's mouse (a button
// of the bid panel, a card to discard, a card to play) or presses Escape; the
// game runs through PlayGame on SDL's headless driver with the build's
// resource tree and a driven clock. What the game showed is recorded from the
// presentation it was given, and the panels' own prompts are read from the
// message strip.
//
// Every hand is also played headless from the same seed with a seat that
// makes the same decisions without the table: the two must end alike, which
// holds the bid panel, the discard and the card prompt to what the rules
// would have done with the same choices.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "game/analysis/Claim.h"
#include "game/app/ErrorGuard.h"
#include "game/app/MainGame.h"
#include "game/app/TablePresentation.h"
#include "game/rules/Random.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "game/settings/KeyMap.h"
#include "game/settings/Maker.h"
#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/TableLayout.h"
#include "lib/core/Errors.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Program.h"
#include "lib/platform/WinShell.h"
#include "tests/game/app/ForwardingShow.h"
#include "tests/game/table/TableFixture.h"

namespace carrowby {
namespace {

constexpr int32_t KeyEscape = 27;
// The plan's card that stands for a claim of the rest of the hand.
constexpr int32_t ClaimMove = -3;

// ---- what the player decides ----

using TBIDMOVE = BidDecision;

// The player's decisions, each from the game's state alone, so that the
// table and the headless seat decide alike.
struct TPLAN {
    std::function<TBIDMOVE(const GAMESTATE&)> Bid;
    // The card to discard next from the hand as it stands, and the card to
    // play, by their codes.
    std::function<int32_t(const Hand&)> Drop;
    std::function<int32_t(const GAMESTATE&)> Card;
};

TBIDMOVE PassAlways(const GAMESTATE&)
{
    return {BidKind::Pass};
}

// Six no trumps at the player's first turn when that beats the bids so far;
// a lost six no trumps (-120) does not end the game.
TBIDMOVE SixNoTrumpsOnce(const GAMESTATE& game)
{
    const Bid& own = game.Bids[SeatPlayer];
    if (own.Tricks == 0 && !own.Misere && CanBidContract(game.Bids, NoSuit, 6))
        return {BidKind::Contract, NoSuit, 6};
    return {BidKind::Pass};
}

TBIDMOVE MisereOnce(const GAMESTATE& game)
{
    if (!game.Bids[SeatPlayer].Misere && CanBidMisere(game.Bids, MisereAllowed))
        return {BidKind::Misere};
    return {BidKind::Pass};
}

TBIDMOVE MulliganWhenAllowed(const GAMESTATE& game)
{
    if (MulliganAllowed(game.Table.Hands[SeatPlayer], game.Bids[SeatPlayer], MulliganRule))
        return {BidKind::Mulligan};
    return {BidKind::Pass};
}

// The card drawn furthest right.
int32_t LastCard(const Hand& hand)
{
    for (int32_t slot = hand.Count - 1; slot >= 0; --slot)
        if (IsCard(hand.Cards[slot]))
            return hand.Cards[slot];
    return NoCard;
}

// The leftmost card the rules allow now.
int32_t FirstLegal(const GAMESTATE& game)
{
    const Hand& hand = game.Table.Hands[SeatPlayer];
    for (int32_t slot = 0; slot < hand.Count; ++slot)
        if (IsCard(hand.Cards[slot]) && IsLegalPlay(SeatPlayer, hand.Cards[slot], game.Table))
            return hand.Cards[slot];
    return NoCard;
}

TPLAN Plan(std::function<TBIDMOVE(const GAMESTATE&)> bid)
{
    return {std::move(bid), LastCard, FirstLegal};
}

// The plan carried out without the table, as the bid panel, the discard and
// the card prompt would write it.
class TPLANSEAT : public TSEAT {
public:
    explicit TPLANSEAT(TPLAN plan) : Decide(std::move(plan)) {}
    BidDecision DecideBid(const GAMESTATE& game, int32_t) override { return Decide.Bid(game); }
    // One card at a time from the hand sorted as the discard prompt shows it.
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override
    {
        Hand hand = game.Table.Hands[seat];
        DiscardDecision discard;
        while (hand.Count > HandSize) {
            SortForDisplay(hand, game.Table.Trump, game.Order);
            const int32_t card = Decide.Drop(hand);
            discard.Cards.push_back(card);
            hand.Cards[FindCard(card, hand)] = NoCard;
            --hand.Count;
        }
        return discard;
    }
    CardDecision DecideCard(const GAMESTATE& game, int32_t, const Hand&, TRANDOM&) override
    {
        const int32_t card = Decide.Card(game);
        return card == ClaimMove ? CardDecision::ClaimRest() : CardDecision::Play(card);
    }
    bool PlayerBidRules() const override { return true; }

private:
    TPLAN Decide;
};

// A computer that never bids and plays by the computer rules.
class TPASSINGCOMPUTER : public TCOMPUTERSEAT {
public:
    BidDecision DecideBid(const GAMESTATE&, int32_t) override { return BidDecision::Of(BidKind::Pass); }
};

// The seats 1-3 of a game in which every computer passes.
TSEATS PassingComputers()
{
    TSEATS seats;
    for (int32_t seat = 1; seat < 4; ++seat)
        seats[seat] = std::make_unique<TPASSINGCOMPUTER>();
    return seats;
}

// ---- checks after every hand ----

// The hand's end as both runs can compare it.
struct THANDEND {
    int32_t Declarer, Trump, ContractTricks;
    bool Misere;
    std::array<int32_t, 2> TricksWon;
    int32_t ScoreUs, ScoreThem;
    bool operator==(const THANDEND&) const = default;
};

std::ostream& operator<<(std::ostream& out, const THANDEND& e)
{
    return out << "declarer " << e.Declarer << " trump " << e.Trump << " tricks " << e.ContractTricks
               << (e.Misere ? " misere" : "") << " took " << e.TricksWon[0] << "/" << e.TricksWon[1]
               << " scores " << e.ScoreUs << "/" << e.ScoreThem;
}

// Checks every scored hand against the scoring rules from the scores it
// started with, and keeps how each hand ended.
class TSCORECHECK : public THANDEVENTS {
public:
    explicit TSCORECHECK(const GAMESTATE& game) : Game(game) {}
    void Dealt(const GAMESTATE&, const std::array<Hand, 4>&) override
    {
        Before = {Game.ScoreUs, Game.ScoreThem};
        ++Deals;
    }
    void HandScored(const GAMESTATE& state, const HandScore& score) override
    {
        const TableState& table = state.Table;
        EXPECT_EQ(table.TricksWon[0] + table.TricksWon[1], 10) << "hand " << Ends.size() + 1;
        const HandScore expected = ScoreHand(table, Before[0], Before[1], NonBidderLimit);
        EXPECT_EQ(score.ScoreUs, expected.ScoreUs);
        EXPECT_EQ(score.ScoreThem, expected.ScoreThem);
        EXPECT_EQ(score.Made, expected.Made);
        Ends.push_back({table.Declarer, table.Trump, table.ContractTricks, table.Misere, table.TricksWon,
                        score.ScoreUs, score.ScoreThem});
        Scores.push_back(score);
    }
    void Mulligan(const GAMESTATE&, int32_t) override { ++Mulligans; }
    void ClaimAccepted(const GAMESTATE&, int32_t, int32_t, int32_t tricks) override
    {
        Claimed.push_back(tricks);
    }
    void ClaimRefused(const GAMESTATE&, int32_t) override { ++ClaimsRefused; }

    const GAMESTATE& Game;
    // The tricks of each accepted claim, and how many claims were refused.
    std::vector<int32_t> Claimed;
    int32_t ClaimsRefused = 0;
    std::array<int32_t, 2> Before{};
    int32_t Deals = 0;
    int32_t Mulligans = 0;
    std::vector<THANDEND> Ends;
    std::vector<HandScore> Scores;
};

// The first hand of a new game from the seed, played headless with the plan
// for the player and the computers (or the given seats) for the others.
// Stops after the first hand that was scored or thrown in.
struct THEADLESS {
    std::unique_ptr<TENGINE> Game;
    std::unique_ptr<TSCORECHECK> Check;
    GameStop Stop;
};

THEADLESS PlayHeadless(uint64_t seed, const TPLAN& plan, TSEATS seats = {}, bool biddingOnly = false)
{
    SeedProgramRandom(seed);
    seats[SeatPlayer] = std::make_unique<TPLANSEAT>(plan);
    THEADLESS run;
    run.Game = std::make_unique<TENGINE>(std::move(seats), nullptr);
    // The game's own referee, as TMAINGAME has it.
    run.Game->ClaimReferee = [](const TableState& table, int32_t seat) { return ClaimHolds(table, seat); };
    run.Check = std::make_unique<TSCORECHECK>(*run.Game);
    run.Game->Watcher = run.Check.get();
    run.Game->Phase = PhaseDeal;
    PlayLimits limits{.Hands = 1};
    // The deal and the bidding, and no step after them.
    if (biddingOnly)
        limits.StopWhen = [](const GAMESTATE& state) { return state.Phase != PhaseBidding; };
    run.Stop = run.Game->PlayGame(limits);
    EXPECT_NE(run.Stop.Why, StopReason::LeftForMenu) << "a headless seat found no card to play";
    return run;
}

// A whole game from the seed, played headless as PlayHeadless plays a hand.
THEADLESS PlayGameHeadless(uint64_t seed, const TPLAN& plan)
{
    SeedProgramRandom(seed);
    TSEATS seats;
    seats[SeatPlayer] = std::make_unique<TPLANSEAT>(plan);
    THEADLESS run;
    run.Game = std::make_unique<TENGINE>(std::move(seats), nullptr);
    run.Check = std::make_unique<TSCORECHECK>(*run.Game);
    run.Game->Watcher = run.Check.get();
    run.Game->Phase = PhaseDeal;
    run.Stop = run.Game->PlayGame();
    return run;
}

// The first seed whose first deal and bidding, with the plan, give what the
// test needs; the computers bid from their hands alone, so the bidding of a
// seed is the same with or without the table.
uint64_t SeedWhere(
    const TPLAN& plan, const std::function<bool(const GAMESTATE&)>& wanted,
    const std::function<TSEATS()>& seats = [] { return TSEATS{}; })
{
    for (uint64_t seed = 1; seed < 2000; ++seed)
        if (wanted(*PlayHeadless(seed, plan, seats(), true).Game))
            return seed;
    ADD_FAILURE() << "no seed below 2000 gives the hand the test needs";
    return 1;
}

// ---- what the table showed ----

enum class Shown { Message, Hide, Pause, Sound, CardToTrick, KittySlide, TrickRedrawn, Celebration };

struct TSHOWN {
    Shown What;
    double At;
    std::string Text;   // the message
    double Seconds = 0; // the pause asked for, or its seat for a card
    double Lasted = 0;  // the pause as it ran on the driven clock
};

// The game's presentation, passing every call on and keeping a record.
class TRECORDINGSHOW : public test::TFORWARDINGSHOW {
public:
    TRECORDINGSHOW(std::unique_ptr<TPRESENTATION> inner, std::vector<TSHOWN>& log)
        : TFORWARDINGSHOW(std::move(inner)), Log(log)
    {
    }
    void ShowMessage(const std::string& text) override
    {
        Log.push_back({Shown::Message, test::Now(), text});
        Inner->ShowMessage(text);
    }
    void HideMessage() override
    {
        Log.push_back({Shown::Hide, test::Now(), ""});
        Inner->HideMessage();
    }
    void WaitOrClick(double seconds) override
    {
        const double start = test::Now();
        Inner->WaitOrClick(seconds);
        Log.push_back({Shown::Pause, start, "", seconds, test::Now() - start});
    }
    void PlayGameSound(int32_t number) override
    {
        Log.push_back({Shown::Sound, test::Now(), "", static_cast<double>(number)});
        Inner->PlayGameSound(number);
    }
    void DrawTrick() override
    {
        Log.push_back({Shown::TrickRedrawn, test::Now(), ""});
        Inner->DrawTrick();
    }
    void KittyCardToHand(int32_t card, int32_t slot) override
    {
        Log.push_back({Shown::KittySlide, test::Now(), CardName(card)});
        Inner->KittyCardToHand(card, slot);
    }
    void CardToTrick(int32_t seat, int32_t slot, int32_t card) override
    {
        Log.push_back({Shown::CardToTrick, test::Now(), CardName(card), static_cast<double>(seat)});
        Inner->CardToTrick(seat, slot, card);
    }
    void Celebrate() override
    {
        Log.push_back({Shown::Celebration, test::Now(), ""});
        Inner->Celebrate();
    }

private:
    std::vector<TSHOWN>& Log;
};

// ---- the test player ----

enum class Prompt { None, Bid, Discard, Card };

struct TOPENING {
    Prompt Kind;
    double At;
    Hand Cards; // the player's hand when it opened
    // The time the game itself had taken when it opened: At less the time
    // that earlier prompts stood open.
    double GameAt = 0;
};

// One card the player's seat was asked for: how many cards were legal and
// how long the seat took to answer.
struct TCARDTURN {
    int32_t Legal;
    double Seconds;
};

enum class MenuStep { NewGame, Continue, Exit };

// Plays seat 0 with the mouse and keyboard at every frame. Between the
// player's prompts it does nothing (a pause runs its full time, as the
// record can then show); in a prompt it waits a moment as a person would,
// then presses and releases a moment later, so that every click is a fresh
// press.
class TPLAYER {
public:
    static constexpr double ThinkSeconds = 0.5;
    static constexpr double MenuSeconds = 1.0;
    // A click holds the button this long, as a hand does: a loop that
    // presents and pumps takes more than one frame a round.
    static constexpr double HoldSeconds = 0.1;

    TPLAYER(TMAINGAME& game, TPLAN plan) : Game(game), Decide(std::move(plan)) {}

    // The player's own seat, whose prompts show the table (the discard in
    // progress included).
    const THUMANSEAT* Human = nullptr;
    const TableState& Shown() const { return Human ? Human->TableShown() : Game.Table; }

    // Whether to press Escape now, in the prompt opened as the n-th of its
    // kind (from 1); asked before each click.
    std::function<bool(const GAMESTATE&, Prompt, int32_t)> EscapeWhen;
    // What to do in the main menu after each Escape, in turn.
    std::vector<MenuStep> Menu;
    // Click one card the rules refuse before the first card played where
    // there is one.
    bool MisplayOnce = false;
    // Clicks once when no prompt has opened for this long (the celebration
    // of a won game waits for a click); 0: never.
    double DismissAfter = 0;
    // Starts in the main menu (its first step is then taken at once).
    void StartInMenu() { AtMenu = true; }
    // Looks at the table before each click in a prompt.
    std::function<void(const GAMESTATE&, Prompt)> BeforeClick;

    void Open(Prompt kind)
    {
        Current = kind;
        Openings.push_back({kind, test::Now(), Game.Table.Hands[SeatPlayer], test::Now() - PromptSeconds});
        ++Count[kind];
        OpenedAt = test::Now();
        Queued.clear();
        Planned = false;
    }
    bool InPrompt() const { return Current != Prompt::None; }
    void Close()
    {
        Current = Prompt::None;
        PromptSeconds += test::Now() - OpenedAt;
    }
    int32_t Opened(Prompt kind) const
    {
        auto it = Count.find(kind);
        return it == Count.end() ? 0 : it->second;
    }

    void Pump(double t)
    {
        if (Down) {
            if (t - PressedAt < HoldSeconds)
                return;
            test::SetMouse(X, Y, false);
            Down = false;
            LastAct = t;
            return;
        }
        if (Current == Prompt::None) {
            if (AtMenu && t - LastAct > MenuSeconds)
                MenuChoice(t);
            else if (DismissAfter > 0 && t - std::max(OpenedAt, LastAct) > DismissAfter)
                Press(600, 10);
            return;
        }
        if (t - std::max(OpenedAt, LastAct) < ThinkSeconds)
            return;
        if (EscapeWhen && EscapeWhen(Game, Current, Opened(Current))) {
            qz7::PushKey(KeyEscape);
            Escapes.push_back(Current);
            Current = Prompt::None;
            AtMenu = true;
            LastAct = t;
            return;
        }
        if (BeforeClick)
            BeforeClick(Game, Current);
        switch (Current) {
        case Prompt::Bid:
            ClickBidPanel();
            break;
        case Prompt::Discard:
            ClickCard(Decide.Drop(Shown().Hands[SeatPlayer]));
            break;
        case Prompt::Card:
            if (const int32_t card = CardToClick(); card == ClaimMove)
                Claim(t);
            else
                ClickCard(card);
            break;
        case Prompt::None:
            break;
        }
    }

    std::vector<TOPENING> Openings;
    std::vector<TCARDTURN> CardTurns;
    std::vector<Prompt> Escapes;
    // The game's phase each time the menu was back after an Escape.
    std::vector<int32_t> PhasesAtMenu;
    int32_t Misplayed = NoCard;
    // Claims made by the key and by the button.
    int32_t ClaimKeys = 0;
    int32_t ClaimClicks = 0;

private:
    void Press(int32_t x, int32_t y)
    {
        X = x;
        Y = y;
        Down = true;
        PressedAt = test::Now();
        test::SetMouse(x, y, true);
    }
    static TablePoint ZoneCentre(int32_t zone)
    {
        const TablePoint p = BidPanelOrigin;
        if (zone >= ZoneBidSuit && zone < ZoneBidSuit + 5)
            return {p.X + 50, p.Y + 25 * (zone - ZoneBidSuit) + 10};
        if (zone >= ZoneBidTricks && zone < ZoneBidTricks + 5)
            return {p.X + 160, p.Y + 25 * (zone - ZoneBidTricks) + 10};
        switch (zone) {
        case ZonePlaceBid:
            return {p.X + 60, p.Y + 142};
        case ZonePass:
            return {p.X + 150, p.Y + 142};
        case ZoneMulligan:
            return {p.X + 245, p.Y + 142};
        default:
            return {p.X + 270, p.Y + 92};
        }
    }
    void ClickBidPanel()
    {
        if (!Planned) {
            Planned = true;
            const TBIDMOVE move = Decide.Bid(Game);
            switch (move.Kind) {
            case BidKind::Contract:
                Queued = {ZoneBidSuit + move.Suit, ZoneBidTricks + move.Tricks - 6, ZonePlaceBid};
                break;
            case BidKind::Pass:
                Queued = {ZonePass};
                break;
            case BidKind::Misere:
                Queued = {ZoneMisere};
                break;
            case BidKind::Mulligan:
                Queued = {ZoneMulligan};
                break;
            case BidKind::LeftForMenu:
            case BidKind::Undo:
                break;
            }
        }
        if (Queued.empty())
            return;
        const TablePoint p = ZoneCentre(Queued.front());
        Queued.erase(Queued.begin());
        Press(p.X, p.Y);
    }
    int32_t CardToClick()
    {
        if (!MisplayOnce || Misplayed != NoCard)
            return Decide.Card(Game);
        const Hand& hand = Game.Table.Hands[SeatPlayer];
        for (int32_t slot = 0; slot < hand.Count; ++slot)
            if (IsCard(hand.Cards[slot]) && !IsLegalPlay(SeatPlayer, hand.Cards[slot], Game.Table))
                return Misplayed = hand.Cards[slot];
        return Decide.Card(Game);
    }
    // A card's own strip of the hand: the part that the next card does not
    // cover, or the whole card at the right end.
    void ClickCard(int32_t card)
    {
        const Hand& hand = Shown().Hands[SeatPlayer];
        const int32_t slot = FindCard(card, hand);
        if (slot < 0)
            return;
        const TablePoint p = HandSlot(SeatPlayer, slot);
        Press(p.X + 10, p.Y + 40);
    }
    // The claim key and the button in turn, the key first.
    void Claim(double t)
    {
        if (ClaimKeys <= ClaimClicks) {
            ++ClaimKeys;
            qz7::PushKey(PlayerKeys().KeyOf(KeyAction::Claim));
            LastAct = t;
            return;
        }
        ++ClaimClicks;
        Press((ClaimButton.X1 + ClaimButton.X2) / 2, (ClaimButton.Y1 + ClaimButton.Y2) / 2);
    }
    void MenuChoice(double t)
    {
        AtMenu = false;
        LastAct = t;
        if (Menu.empty())
            return;
        if (!Escapes.empty())
            PhasesAtMenu.push_back(Game.Phase);
        const MenuStep step = Menu.front();
        Menu.erase(Menu.begin());
        // The menu's buttons are 30 pixels apart from "Start New Game" down.
        if (step == MenuStep::Exit)
            qz7::PushKey(KeyEscape);
        else
            Press(320, step == MenuStep::NewGame ? 282 : 312);
    }

    TMAINGAME& Game;
    TPLAN Decide;
    Prompt Current = Prompt::None;
    std::map<Prompt, int32_t> Count;
    double OpenedAt = 0;
    double PromptSeconds = 0;
    double LastAct = 0;
    double PressedAt = 0;
    std::vector<int32_t> Queued;
    bool Planned = false;
    bool AtMenu = false;
    bool Down = false;
    int32_t X = 0, Y = 0;
};

// The player's seat as the game made it, telling the test player which of
// its prompts is open.
class TWATCHEDSEAT : public TSEAT {
public:
    TWATCHEDSEAT(std::unique_ptr<TSEAT> inner, TPLAYER& player) : Inner(std::move(inner)), Player(player) {}
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        Player.Open(Prompt::Bid);
        const BidDecision decision = Inner->DecideBid(game, seat);
        Player.Close();
        return decision;
    }
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override
    {
        Player.Open(Prompt::Discard);
        DiscardDecision decision = Inner->DecideDiscard(game, seat);
        Player.Close();
        return decision;
    }
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override
    {
        Player.Open(Prompt::Card);
        const double start = test::Now();
        const CardDecision decision = Inner->DecideCard(game, seat, playable, random);
        int32_t legal = 0;
        for (int32_t slot = 0; slot < playable.Count; ++slot)
            legal += IsCard(playable.Cards[slot]) ? 1 : 0;
        Player.CardTurns.push_back({legal, test::Now() - start});
        Player.Close();
        return decision;
    }
    bool PlayerBidRules() const override { return Inner->PlayerBidRules(); }

private:
    std::unique_ptr<TSEAT> Inner;
    TPLAYER& Player;
};

// ---- the fixture ----

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += "\n  " + text;
    return all;
}

// A hand takes about a minute of driven time; a test plays a few.
constexpr double PlayTimeLimit = 900.0;

std::function<void(double)> FramePlayer;

void PlayerPump()
{
    if (test::VideoPump)
        test::VideoPump();
    test::ClockTicks += test::TicksPerPump;
    ++test::Pumps;
    if (test::Now() > PlayTimeLimit)
        throw std::runtime_error("the game waited past the test's time limit");
    if (FramePlayer)
        FramePlayer(test::Now());
}

class PlayedHands : public test::TableTest {
protected:
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << Timeline();
        FramePlayer = nullptr;
        Player.reset();
        Game.reset();
        TableTest::TearDown();
    }

    // The game as the program makes it, its player's seat watched and its
    // presentation recorded; extra seats replace the computers.
    void Open(TPLAN plan, TSEATS seats = {})
    {
        // These hands are paced as the table first paced them, which is
        // the game with the score summaries off: the test player makes no
        // click between prompts, and a summary would wait for one.
        HandSummaryOn = false;
        Game = std::make_unique<TMAINGAME>(std::vector<std::string>{"window"});
        HookPump();
        qz7::OnPump = PlayerPump;
        test::SetMouse(600, 10, false);
        Player = std::make_unique<TPLAYER>(*Game, std::move(plan));
        Player->Human = dynamic_cast<const THUMANSEAT*>(Game->Seats[SeatPlayer].get());
        Game->Seats[SeatPlayer] = std::make_unique<TWATCHEDSEAT>(std::move(Game->Seats[SeatPlayer]), *Player);
        for (int32_t seat = 1; seat < 4; ++seat)
            if (seats[seat])
                Game->Seats[seat] = std::move(seats[seat]);
        Game->Show = std::make_unique<TRECORDINGSHOW>(std::move(Game->Show), Log);
        Check = std::make_unique<TSCORECHECK>(*Game);
        Game->Watcher = Check.get();
        LearnStripTexts();
        FramePlayer = [this](double t) {
            ReadStrip();
            Player->Pump(t);
        };
    }

    // A new game from the seed, played until the player leaves it.
    void PlayFromSeed(uint64_t seed)
    {
        Game->Random.Seed(seed);
        Game->Phase = PhaseDeal;
        Game->PlayGame();
    }

    // The messages of the record, in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const TSHOWN& s : Log)
            if (s.What == Shown::Message)
                texts.push_back(s.Text);
        return texts;
    }
    int32_t CountShown(Shown what) const
    {
        return static_cast<int32_t>(
            std::count_if(Log.begin(), Log.end(), [what](const TSHOWN& s) { return s.What == what; }));
    }
    std::vector<int32_t> Sounds() const
    {
        std::vector<int32_t> sounds;
        for (const TSHOWN& s : Log)
            if (s.What == Shown::Sound)
                sounds.push_back(static_cast<int32_t>(s.Seconds));
        return sounds;
    }
    // The pause that follows the first showing of the text.
    const TSHOWN* PauseAfter(const std::string& text) const
    {
        auto it = std::find_if(Log.begin(), Log.end(),
                               [&](const TSHOWN& s) { return s.What == Shown::Message && s.Text == text; });
        for (; it != Log.end(); ++it)
            if (it->What == Shown::Pause)
                return &*it;
        return nullptr;
    }
    // The record as a person would have seen it, for a failing test.
    std::string Timeline() const
    {
        std::ostringstream out;
        out << std::fixed << std::setprecision(2);
        for (const TSHOWN& s : Log) {
            out << s.At << "  ";
            switch (s.What) {
            case Shown::Message:
                out << "message \"" << s.Text << "\"";
                break;
            case Shown::Hide:
                out << "message fades";
                break;
            case Shown::Pause:
                out << "pause " << s.Seconds << " (" << s.Lasted << ")";
                break;
            case Shown::Sound:
                out << "sound " << s.Seconds;
                break;
            case Shown::CardToTrick:
                out << "seat " << s.Seconds << " plays " << s.Text;
                break;
            case Shown::KittySlide:
                out << "kitty card " << s.Text;
                break;
            case Shown::TrickRedrawn:
                out << "trick redrawn";
                break;
            case Shown::Celebration:
                out << "fireworks";
                break;
            }
            out << "\n";
        }
        out << "strip:" << Joined(StripTexts) << "\nprompts:";
        for (const TOPENING& o : Player->Openings)
            out << " " << static_cast<int>(o.Kind) << "@" << o.At << "(" << o.Cards.Count << ")";
        out << "\n";
        return out.str();
    }
    // Every message of the game is followed by the pause its occasion asks
    // for (none where the next message follows at once), and every pause
    // runs its whole time, since the player never clicks between prompts.
    void ExpectPacing() const
    {
        for (auto it = Log.begin(); it != Log.end(); ++it) {
            if (it->What == Shown::Pause) {
                EXPECT_GE(it->Lasted, it->Seconds) << "at " << it->At;
                EXPECT_LT(it->Lasted, it->Seconds + 0.1) << "at " << it->At;
            }
            if (it->What != Shown::Message)
                continue;
            double paused = 0;
            for (auto next = it + 1; next != Log.end() && next->What != Shown::Message; ++next)
                if (next->What == Shown::Pause) {
                    paused = next->Seconds;
                    break;
                }
            EXPECT_DOUBLE_EQ(paused, PauseFor(it->Text)) << "after \"" << it->Text << "\" at " << it->At;
        }
    }
    static double PauseFor(const std::string& text)
    {
        const auto ends = [&](const std::string& end) {
            return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
        };
        if (text == "No winner - No Trumps." || text == "You win the kitty" || ends(" won the bid") ||
            ends(" trick"))
            return text == PlayerNames[SeatPlayer] + " won the bid" ? 0 : 0.9;
        if (ends(" to open"))
            return 0.3;
        if (text == "Claim accepted")
            return 0.9;
        if (text == "Claim refused")
            return 0.6;
        if (ends(" to lead"))
            return 0.4;
        if (ends(" passes") || text.find(" - ") != std::string::npos || text == "Player Calls Mulligan")
            return 1.5;
        if (ends(" bid") || ends(" bid!"))
            return 1.2;
        return 0; // the shuffle, the deal and the end of the game
    }
    // The cards played to each trick, by seat, in the order played.
    std::vector<std::vector<int32_t>> TrickSeats() const
    {
        std::vector<std::vector<int32_t>> tricks(1);
        for (const TSHOWN& s : Log) {
            if (s.What == Shown::CardToTrick)
                tricks.back().push_back(static_cast<int32_t>(s.Seconds));
            else if (s.What == Shown::Message && s.Text.size() > 6 &&
                     s.Text.compare(s.Text.size() - 6, 6, " trick") == 0)
                tricks.emplace_back();
        }
        tricks.pop_back();
        return tricks;
    }
    bool StripShowed(const std::string& text) const
    {
        return std::find(StripTexts.begin(), StripTexts.end(), text) != StripTexts.end();
    }

    // The strip's picture of every text the hand may show, learnt on the
    // table as it is before the game starts; a frame whose strip matches one
    // shows that text in full.
    void LearnStripTexts()
    {
        std::vector<std::string> texts = {"Place a bid",    "Cannot place bid", "Cannot play this",
                                          "Play A Card",    "Discard 1 card",   "Discard 2 cards",
                                          "Discard 3 cards"};
        for (const std::string& name : PlayerNames)
            for (const char* end : {" to open", " passes", " won the bid", " to lead", " - Misere"})
                texts.push_back(name + end);
        for (const char* text :
             {"Shuffling...", "Dealing...", "You win the kitty", "No winner - No Trumps.",
              "You win the trick", "Partner won trick", "Opponent won trick", "You made the bid!",
              "You lost the bid!", "Opponent made bid", "Opponent lost bid", "Player Calls Mulligan",
              "Claim accepted", "Claim refused"})
            texts.push_back(text);
        for (const std::string& text : texts) {
            TheGraphics->ShowMessage(text, false);
            StripPrints[StripPrint()] = text;
        }
        TheGraphics->RestoreTable(MessageStrip);
    }
    // A text is noted each time the strip comes to show it.
    void ReadStrip()
    {
        const uint64_t print = StripPrint();
        if (print == LastStrip)
            return;
        LastStrip = print;
        if (auto it = StripPrints.find(print); it != StripPrints.end())
            StripTexts.push_back(it->second);
    }

    std::unique_ptr<TMAINGAME> Game;
    std::unique_ptr<TPLAYER> Player;
    std::unique_ptr<TSCORECHECK> Check;
    std::vector<TSHOWN> Log;
    std::unordered_map<uint64_t, std::string> StripPrints;
    std::vector<std::string> StripTexts;
    uint64_t LastStrip = 0;
};

// Whether the texts appear in the record in this order (others between).
bool InOrder(const std::vector<std::string>& shown, const std::vector<std::string>& wanted)
{
    size_t next = 0;
    for (const std::string& text : shown)
        if (next < wanted.size() && text == wanted[next])
            ++next;
    return next == wanted.size();
}

// Leave at the bid panel of the next hand, once the hand under test is over.
auto LeaveAtTheNextDeal(const TSCORECHECK& check)
{
    return
        [&check](const GAMESTATE&, Prompt kind, int32_t) { return kind == Prompt::Bid && check.Deals > 1; };
}

TEST_F(PlayedHands, PlayerWinsTheBidTakesTheKittyAndDiscardsThree)
{
    const TPLAN plan = Plan(SixNoTrumpsOnce);
    const uint64_t seed = SeedWhere(plan, [](const GAMESTATE& g) { return g.Table.Declarer == SeatPlayer; });
    const THEADLESS alone = PlayHeadless(seed, plan);
    Open(plan);
    Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
    Player->MisplayOnce = true;
    PlayFromSeed(seed);

    ASSERT_EQ(Check->Ends.size(), 1u);
    EXPECT_EQ(Check->Ends[0], alone.Check->Ends.at(0)) << "the table's clicks played another hand";
    const std::vector<std::string> shown = Messages();
    const bool made = Check->Scores[0].Made;
    EXPECT_TRUE(InOrder(shown, {"Shuffling...", "Dealing...", "Marten to open", "Marten - 6 NoTrumps",
                                "Marten won the bid", "You win the kitty",
                                made ? "You made the bid!" : "You lost the bid!", "Shuffling..."}))
        << Joined(shown);
    EXPECT_EQ(CountShown(Shown::KittySlide), 3);
    EXPECT_EQ(CountShown(Shown::CardToTrick), 40);
    // The discard opened once with 13 cards and asked three times.
    ASSERT_EQ(std::count_if(Player->Openings.begin(), Player->Openings.end(),
                            [](const TOPENING& o) { return o.Kind == Prompt::Discard; }),
              1);
    for (const TOPENING& o : Player->Openings) {
        if (o.Kind == Prompt::Discard) {
            EXPECT_EQ(o.Cards.Count, 13);
        }
    }
    EXPECT_TRUE(InOrder(
        StripTexts, {"Place a bid", "Discard 3 cards", "Discard 2 cards", "Discard 1 card", "Play A Card"}))
        << Joined(StripTexts);
    // The first trick is the player's to lead with all ten cards; a refused
    // card shows why and the prompt waits for another.
    ASSERT_NE(Player->Misplayed, NoCard) << "no trick of the hand offered a card the rules refuse";
    EXPECT_TRUE(StripShowed("Cannot play this")) << Joined(StripTexts);
    const std::vector<int32_t> sounds = Sounds();
    ASSERT_EQ(sounds.size(), 41u);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 1), 40);
    EXPECT_EQ(sounds.back(), made ? 4 : 3);
    EXPECT_EQ(Game->Phase, PhaseBidding) << "left at the next hand's bid panel";
    ExpectPacing();
}

TEST_F(PlayedHands, ComputerContractIsPlayedOutWithComputerLeadersAnnounced)
{
    const TPLAN plan = Plan(PassAlways);
    const uint64_t seed = SeedWhere(plan, [](const GAMESTATE& g) {
        return SideOf(g.Table.Declarer) == SideThem && g.Table.ContractTricks >= 6;
    });
    const THEADLESS alone = PlayHeadless(seed, plan);
    Open(plan);
    Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
    PlayFromSeed(seed);

    ASSERT_EQ(Check->Ends.size(), 1u);
    EXPECT_EQ(Check->Ends[0], alone.Check->Ends.at(0));
    const int32_t declarer = Check->Ends[0].Declarer;
    const bool made = Check->Scores[0].Made;
    const std::vector<std::string> shown = Messages();
    EXPECT_TRUE(InOrder(shown, {"Marten to open", "Marten passes", PlayerNames[declarer] + " won the bid",
                                made ? "Opponent made bid" : "Opponent lost bid"}))
        << Joined(shown);
    EXPECT_FALSE(std::count(shown.begin(), shown.end(), "You win the kitty"));
    EXPECT_EQ(CountShown(Shown::KittySlide), 0);
    EXPECT_EQ(Sounds().back(), made ? 3 : 4);
    // The declarer leads the first trick, the winner each next one; a
    // computer leader is announced, the player never.
    const std::vector<std::vector<int32_t>> tricks = TrickSeats();
    ASSERT_EQ(tricks.size(), 10u);
    EXPECT_EQ(tricks[0].front(), declarer);
    int32_t computerLeads = 0;
    for (const auto& trick : tricks) {
        ASSERT_EQ(trick.size(), 4u);
        computerLeads += trick.front() != SeatPlayer;
    }
    const int32_t announced =
        static_cast<int32_t>(std::count_if(shown.begin(), shown.end(), [](const std::string& t) {
            return t.find(" to lead") != std::string::npos;
        }));
    EXPECT_EQ(announced, computerLeads);
    EXPECT_FALSE(std::count(shown.begin(), shown.end(), "Marten to lead"));
    ExpectPacing();
}

TEST_F(PlayedHands, MisereLeavesThePartnerOutAndScoresTwoHundredAndFifty)
{
    Open(Plan(MisereOnce));
    MisereAllowed = true;
    const TPLAN plan = Plan(MisereOnce);
    const uint64_t seed = SeedWhere(plan, [](const GAMESTATE& g) { return g.Table.Misere; });
    const THEADLESS alone = PlayHeadless(seed, plan);
    Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
    // The partner's place on the table stays bare cloth through the hand.
    int32_t looked = 0;
    Player->BeforeClick = [&](const GAMESTATE&, Prompt kind) {
        if (kind != Prompt::Card || Check->Deals > 1)
            return;
        ++looked;
        const HandZone& zone = HandZones[SeatPartner];
        qz7::TIMAGE& cloth = *TheGraphics->TableCloth;
        for (int32_t x = zone.X + 5; x < zone.X2; x += 40) {
            const int32_t y = zone.Y + 50;
            EXPECT_EQ(At(x, y), cloth.GetPixel(x % cloth.Width, y % cloth.Height))
                << "partner's place at x " << x;
        }
    };
    PlayFromSeed(seed);

    ASSERT_EQ(Check->Ends.size(), 1u);
    EXPECT_EQ(Check->Ends[0], alone.Check->Ends.at(0));
    EXPECT_TRUE(Check->Ends[0].Misere);
    EXPECT_GT(looked, 0);
    const bool made = Check->Ends[0].TricksWon[SideUs] == 0;
    EXPECT_EQ(Check->Ends[0].ScoreUs, made ? 250 : -250);
    const std::vector<std::string> shown = Messages();
    EXPECT_TRUE(InOrder(shown, {"Marten - Misere", "Marten won the bid", "You win the kitty",
                                made ? "You made the bid!" : "You lost the bid!"}))
        << Joined(shown);
    EXPECT_TRUE(InOrder(StripTexts, {"Discard 3 cards", "Discard 2 cards", "Discard 1 card"}))
        << Joined(StripTexts);
    const std::vector<std::vector<int32_t>> tricks = TrickSeats();
    ASSERT_EQ(tricks.size(), 10u);
    for (const auto& trick : tricks) {
        EXPECT_EQ(trick.size(), 3u);
        EXPECT_FALSE(std::count(trick.begin(), trick.end(), SeatPartner));
    }
    EXPECT_EQ(CountShown(Shown::CardToTrick), 30);
    ExpectPacing();
}

TEST_F(PlayedHands, MulliganThrowsTheHandInAndTheNextSeatOpensANewDeal)
{
    Open(Plan(MulliganWhenAllowed));
    MulliganRule = true;
    const TPLAN plan = Plan(MulliganWhenAllowed);
    const uint64_t seed = SeedWhere(plan, [](const GAMESTATE& g) { return g.Phase == PhaseDeal; });
    Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
    PlayFromSeed(seed);

    EXPECT_EQ(Check->Mulligans, 1);
    EXPECT_TRUE(Check->Ends.empty());
    EXPECT_EQ(Game->ScoreUs, 0);
    EXPECT_EQ(Game->ScoreThem, 0);
    const std::vector<std::string> shown = Messages();
    EXPECT_TRUE(InOrder(
        shown, {"Marten to open", "Player Calls Mulligan", "Shuffling...", "Dealing...", "Odile to open"}))
        << Joined(shown);
    EXPECT_FALSE(std::count(shown.begin(), shown.end(), "Marten passes"));
    // Two bid panels: the hand without honours that was thrown in, and the
    // player's turn in the new deal, which is another hand.
    ASSERT_EQ(Player->Openings.size(), 2u);
    const Hand first = Player->Openings[0].Cards;
    const Hand second = Player->Openings[1].Cards;
    EXPECT_EQ(CountHonours(first), 0);
    EXPECT_NE(first.Cards, second.Cards);
    EXPECT_EQ(Game->NextOpener, 2) << "seat 1 opened the new deal";
    ExpectPacing();
}

TEST_F(PlayedHands, FourPassesPlayAtNoTrumpsWithThePlayerLeading)
{
    const TPLAN plan = Plan(PassAlways);
    const THEADLESS alone = PlayHeadless(1, plan, PassingComputers());
    Open(plan, PassingComputers());
    Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
    PlayFromSeed(1);

    ASSERT_EQ(Check->Ends.size(), 1u);
    const THANDEND& end = Check->Ends[0];
    EXPECT_EQ(end, alone.Check->Ends.at(0));
    EXPECT_EQ(end.Trump, NoSuit);
    EXPECT_EQ(end.ContractTricks, 0);
    EXPECT_EQ(end.Declarer, 1) << "the seat after the opener";
    EXPECT_EQ(end.ScoreUs, 10 * end.TricksWon[SideUs]);
    EXPECT_EQ(end.ScoreThem, 10 * end.TricksWon[SideThem]);
    const std::vector<std::string> shown = Messages();
    EXPECT_TRUE(InOrder(
        shown, {"Marten passes", "Odile passes", "Runa passes", "Tobin passes", "No winner - No Trumps."}))
        << Joined(shown);
    for (const char* text :
         {"You made the bid!", "You lost the bid!", "Opponent made bid", "Opponent lost bid"})
        EXPECT_FALSE(std::count(shown.begin(), shown.end(), text)) << text;
    const std::vector<int32_t> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 1), static_cast<long>(sounds.size()))
        << "card sounds only";
    EXPECT_EQ(CountShown(Shown::KittySlide), 0);
    // No discard; the player leads the first trick with ten cards.
    const std::vector<std::vector<int32_t>> tricks = TrickSeats();
    ASSERT_FALSE(tricks.empty());
    EXPECT_EQ(tricks[0].front(), SeatPlayer);
    ASSERT_GE(Player->Openings.size(), 2u);
    EXPECT_EQ(Player->Openings[1].Kind, Prompt::Card);
    EXPECT_EQ(Player->Openings[1].Cards.Count, 10);
    ExpectPacing();
}

// A game to its end: every hand as the headless game plays it, and one
// announcement of the outcome after the last. The seed is the first that
// gives a game the player's side wins, so the fireworks run until the
// player clicks.
TEST_F(PlayedHands, WholeGameEndsWithOneAnnouncementAndNoGameToContinue)
{
    const TPLAN plan = Plan(SixNoTrumpsOnce);
    uint64_t seed = 1;
    THEADLESS alone = PlayGameHeadless(seed, plan);
    while (alone.Stop.Result != Outcome::Won && seed < 200)
        alone = PlayGameHeadless(++seed, plan);
    Open(plan);
    Player->DismissAfter = 10;
    PlayFromSeed(seed);

    EXPECT_EQ(Check->Ends, alone.Check->Ends);
    ASSERT_GE(Check->Ends.size(), 2u);
    EXPECT_EQ(Game->Phase, PhaseIdle);
    const bool won = GameOutcome(Game->ScoreUs, Game->ScoreThem, Check->Ends.back().Declarer,
                                 Check->Scores.back().PassedOut) == Outcome::Won;
    ASSERT_TRUE(won) << Game->ScoreUs << "/" << Game->ScoreThem;
    EXPECT_EQ(CountShown(Shown::Celebration), 1);
    EXPECT_EQ(Log.back().What, Shown::Celebration);
    // The fireworks drew nothing from the deals' generator: the next game
    // deals the same cards as the headless game, without any celebration,
    // would deal after the same game.
    EXPECT_EQ(Game->Random, alone.Game->Random);
    TableState next{}, nextAlone{};
    DealCards(next, Game->Random);
    DealCards(nextAlone, alone.Game->Random);
    EXPECT_EQ(next, nextAlone);
    const std::vector<std::string> shown = Messages();
    EXPECT_EQ(shown.back(), "YOU HAVE WON!");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "YOU HAVE WON!") +
                  std::count(shown.begin(), shown.end(), "YOU HAVE LOST!"),
              1);
    EXPECT_EQ(Check->Deals, static_cast<int32_t>(Check->Ends.size()));
    ExpectPacing();
}

// Escape at the bid panel, at the discard with one card gone and in the
// middle of a trick, each time back to the menu and on with "Continue Game";
// the hand then ends as the same hand played without a break.
TEST_F(PlayedHands, EscapeAtEachPromptAndContinueFromTheMenuPlaysTheSameHand)
{
    const TPLAN plan = Plan(SixNoTrumpsOnce);
    const uint64_t seed = SeedWhere(plan, [](const GAMESTATE& g) { return g.Table.Declarer == SeatPlayer; });
    const THEADLESS alone = PlayHeadless(seed, plan);
    Open(plan);
    Player->StartInMenu();
    Player->Menu = {MenuStep::NewGame, MenuStep::Continue, MenuStep::Continue, MenuStep::Continue,
                    MenuStep::Exit};
    size_t cardsBeforeEscape = 0;
    Player->EscapeWhen = [&](const GAMESTATE& g, Prompt kind, int32_t opened) {
        const auto escaped = [&](Prompt p) {
            return std::count(Player->Escapes.begin(), Player->Escapes.end(), p);
        };
        if (kind == Prompt::Bid)
            return opened == 1 || Check->Deals > 1;
        if (kind == Prompt::Discard)
            return Player->Shown().Hands[SeatPlayer].Count == 12 && escaped(Prompt::Discard) == 0;
        if (g.Table.Trick.Leader != SeatPlayer && escaped(Prompt::Card) == 0) {
            cardsBeforeEscape = static_cast<size_t>(CountShown(Shown::CardToTrick));
            return true;
        }
        return false;
    };
    Game->Random.Seed(seed);
    Game->RunMainMenu();

    EXPECT_EQ(Player->Escapes,
              (std::vector<Prompt>{Prompt::Bid, Prompt::Discard, Prompt::Card, Prompt::Bid}));
    EXPECT_EQ(Player->PhasesAtMenu, (std::vector<int32_t>{PhaseBidding, PhaseKitty, PhasePlay, PhaseBidding}))
        << "each Escape leaves the phase for \"Continue Game\"";
    ASSERT_EQ(Check->Ends.size(), 1u);
    EXPECT_EQ(Check->Ends[0], alone.Check->Ends.at(0)) << "the interrupted hand ended otherwise";
    const std::vector<std::string> shown = Messages();
    // The bidding is announced again from the player's turn, with nothing
    // said for the turn that was left.
    EXPECT_TRUE(InOrder(shown, {"Marten to open", "Marten to open", "Marten - 6 NoTrumps"})) << Joined(shown);
    EXPECT_FALSE(std::count(shown.begin(), shown.end(), "Marten passes"));
    // The discard asks only for the two cards still missing.
    std::vector<int32_t> discardCounts;
    for (const TOPENING& o : Player->Openings) {
        if (o.Kind == Prompt::Discard)
            discardCounts.push_back(o.Cards.Count);
    }
    EXPECT_EQ(discardCounts, (std::vector<int32_t>{13, 12}));
    EXPECT_TRUE(
        InOrder(StripTexts, {"Discard 3 cards", "Discard 2 cards", "Discard 2 cards", "Discard 1 card"}))
        << Joined(StripTexts);
    // The trick left in the middle is drawn again with its cards, and only
    // the seats still to play add theirs.
    EXPECT_EQ(CountShown(Shown::TrickRedrawn), 1);
    EXPECT_EQ(CountShown(Shown::CardToTrick), 40);
    for (const auto& trick : TrickSeats()) {
        std::vector<int32_t> seats = trick;
        std::sort(seats.begin(), seats.end());
        EXPECT_EQ(seats, (std::vector<int32_t>{0, 1, 2, 3}));
    }
    EXPECT_GT(cardsBeforeEscape, 0u);
    ExpectPacing();
}

// The pace multiplies every pause and animation: the same hand (seed 1,
// four passes) takes a quarter of the usual time at x0.25, counted outside the player's prompts, within the
// whole frames that the slides move in.
// Claims the rest of the hand at the player's turn in every trick from the
// given one on (one claim a trick, so that a refused one is followed by a
// card), and plays the leftmost legal card otherwise.
TPLAN ClaimingPlan(int32_t fromTrick)
{
    TPLAN plan = Plan(SixNoTrumpsOnce);
    plan.Card = [fromTrick, last = -1](const GAMESTATE& game) mutable {
        if (game.TricksPlayed >= fromTrick && game.TricksPlayed != last) {
            last = game.TricksPlayed;
            return ClaimMove;
        }
        return FirstLegal(game);
    };
    return plan;
}

// The player claims by the key and by the button at the card prompt: the
// solver refuses a claim the other side could beat, the prompt comes back
// and the play goes on; it accepts one the side takes whatever is played,
// and the hand ends there with the claimed tricks, as the same claims end
// it without the table.
TEST_F(PlayedHands, ClaimsByKeyAndButtonAreRefereedAndAnAcceptedOneEndsTheHand)
{
    uint64_t seed = 0;
    THEADLESS alone;
    for (uint64_t s = 1; s < 200 && !seed; ++s) {
        alone = PlayHeadless(s, ClaimingPlan(4));
        if (alone.Check->ClaimsRefused >= 1 && alone.Check->Claimed.size() == 1 &&
            alone.Check->Claimed[0] >= 2)
            seed = s;
    }
    ASSERT_NE(seed, 0u) << "no seed below 200 gives a refused and then an accepted claim";
    Open(ClaimingPlan(4));
    Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
    PlayFromSeed(seed);

    ASSERT_EQ(Check->Ends.size(), 1u);
    EXPECT_EQ(Check->Ends[0], alone.Check->Ends.at(0)) << "the table's claims ended the hand otherwise";
    EXPECT_EQ(Check->ClaimsRefused, alone.Check->ClaimsRefused);
    EXPECT_EQ(Check->Claimed, alone.Check->Claimed);
    EXPECT_GE(Player->ClaimKeys, 1);
    EXPECT_GE(Player->ClaimClicks, 1);
    const int32_t claimed = Check->Claimed.at(0);
    // The claim came at the player's turn: no card after it, and none of the
    // player's in its trick.
    const int32_t players = Check->Ends[0].Misere ? 3 : 4;
    const int32_t played = CountShown(Shown::CardToTrick);
    EXPECT_GE(played, players * (10 - claimed));
    EXPECT_LT(played, players * (11 - claimed));
    const std::vector<std::string> shown = Messages();
    EXPECT_TRUE(InOrder(shown, {"Claim refused", "Claim accepted", "Shuffling..."})) << Joined(shown);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Claim refused"), Check->ClaimsRefused);
    EXPECT_TRUE(InOrder(StripTexts, {"Claim refused", "Play A Card", "Claim accepted"}))
        << Joined(StripTexts);
    ExpectPacing();
}

TEST_F(PlayedHands, ThePaceScalesTheTimeAHandTakes)
{
    struct TPACEGUARD {
        ~TPACEGUARD() { GamePace = PaceNormal; }
    } guard;
    std::map<int32_t, double> took;
    for (int32_t pace : {PaceNormal, PaceQuarter}) {
        SCOPED_TRACE(pace);
        Player.reset();
        Game.reset();
        Log.clear();
        GamePace = pace;
        Open(Plan(PassAlways), PassingComputers());
        Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
        const double start = test::Now();
        PlayFromSeed(1);
        ASSERT_EQ(Check->Ends.size(), 1u);
        took[pace] = Player->Openings.back().GameAt - start;
        for (const TSHOWN& s : Log)
            if (s.What == Shown::Pause) {
                EXPECT_GE(s.Lasted, s.Seconds * PaceFactor()) << "at " << s.At;
                EXPECT_LT(s.Lasted, s.Seconds * PaceFactor() + 0.1) << "at " << s.At;
            }
    }
    EXPECT_GT(took[PaceNormal], 5.0);
    EXPECT_NEAR(took[PaceQuarter] / took[PaceNormal], 0.25, 0.05);
    RecordProperty("quarter_over_normal", std::to_string(took[PaceQuarter] / took[PaceNormal]));
}

// The player's name is lit at each of the player's prompts, and the bid
// panel is the player's alone: once the player has bid, the computers bid
// on the bare table.
TEST_F(PlayedHands, TheSeatToActIsLitAndTheBidPanelShowsOnlyForThePlayer)
{
    Open(Plan(PassAlways), PassingComputers());
    Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
    const TablePoint name = NameSpots[SeatPlayer];
    const uint32_t yellow = ScreenImage().ToTaggedNative(qz7::MakeRGB(255, 255, 0));
    const auto lit = [&] {
        for (int32_t y = name.Y; y < name.Y + 14; ++y)
            for (int32_t x = name.X; x < name.X + 60; ++x)
                if (At(x, y) == yellow)
                    return true;
        return false;
    };
    int32_t prompts = 0, unlit = 0;
    Player->BeforeClick = [&](const GAMESTATE&, Prompt) {
        ++prompts;
        unlit += lit() ? 0 : 1;
    };
    int32_t bareLooks = 0, panelLooks = 0;
    const auto inner = FramePlayer;
    FramePlayer = [&, inner](double t) {
        inner(t);
        // The first hand's bidding after the player's bid; the next deal's
        // shuffle runs in the middle before its bidding.
        if (Game->Phase != PhaseBidding || Player->InPrompt() || Player->Opened(Prompt::Bid) == 0 ||
            Player->Opened(Prompt::Card) > 0)
            return;
        qz7::TIMAGE& cloth = *TheGraphics->TableCloth;
        bool bare = true;
        for (int32_t y = PlayZone.Y1 + 2; y < PlayZone.Y2 && bare; y += 9)
            for (int32_t x = PlayZone.X1 + 2; x < PlayZone.X2 && bare; x += 9)
                bare = At(x, y) == cloth.GetPixel(x % cloth.Width, y % cloth.Height);
        ++(bare ? bareLooks : panelLooks);
    };
    PlayFromSeed(1);
    EXPECT_GT(prompts, 10);
    EXPECT_EQ(unlit, 0);
    EXPECT_GT(bareLooks, 0);
    EXPECT_EQ(panelLooks, 0);
}

// With auto-play, a card the player cannot choose plays itself at once,
// and every card with a choice waits for the player's click.
TEST_F(PlayedHands, AutoPlayPlaysALoneLegalCardAndNoOther)
{
    struct TAUTOGUARD {
        ~TAUTOGUARD() { AutoPlay = false; }
    } guard;
    for (bool autoPlay : {false, true}) {
        SCOPED_TRACE(autoPlay);
        Player.reset();
        Game.reset();
        Log.clear();
        AutoPlay = autoPlay;
        const TPLAN plan = Plan(PassAlways);
        const THEADLESS alone = PlayHeadless(1, plan, PassingComputers());
        Open(plan, PassingComputers());
        Player->EscapeWhen = LeaveAtTheNextDeal(*Check);
        PlayFromSeed(1);
        ASSERT_EQ(Check->Ends.size(), 1u);
        EXPECT_EQ(Check->Ends[0], alone.Check->Ends.at(0));
        int32_t lone = 0, chosen = 0;
        for (const TCARDTURN& turn : Player->CardTurns) {
            if (turn.Legal == 1 && autoPlay) {
                ++lone;
                EXPECT_LT(turn.Seconds, 0.05);
            } else {
                ++chosen;
                EXPECT_GE(turn.Seconds, TPLAYER::ThinkSeconds) << turn.Legal << " legal";
            }
        }
        EXPECT_EQ(lone + chosen, 10);
        if (autoPlay) {
            EXPECT_GT(lone, 0) << "the last trick leaves one card";
        }
    }
}

// The guard of the program's entry around the main menu: what the menu lets
// escape is raised again as a library error that says where it came from.
TEST_F(PlayedHands, ErrorInsideTheMenuIsRaisedWithItsCodeAndTheGuardsLines)
{
    Open(Plan(PassAlways));
    const std::string lines = "There has been an error within the Carrowby program.\nPlease contact " +
                              SupportEmail + " with the above details.";
    struct Case {
        const char* Name;
        std::function<void()> Raise;
        int32_t Code;
        std::string Message;
    };
    const Case cases[] = {
        {"library error", [] { qz7::RaiseLibraryError("resource/misc/stones.jpg", qz7::errFileNotFound); },
         qz7::errFileNotFound, "resource/misc/stones.jpg\n\n" + lines},
        {"library error without a table text",
         [] { qz7::RaiseLibraryError("Illegal FilePack header: x", qz7::errUnknown); }, qz7::errUnknown,
         "Illegal FilePack header: x\n\n" + lines},
        {"other error", [] { throw std::logic_error("vector::at"); }, qz7::errUnknown,
         "vector::at\n\n" + lines},
        {"a settings file that cannot be saved",
         [] {
             throw std::filesystem::filesystem_error("cannot write", "resource/settings/players.txt",
                                                     std::make_error_code(std::errc::read_only_file_system));
         },
         qz7::errUnknown,
         std::filesystem::filesystem_error("cannot write", "resource/settings/players.txt",
                                           std::make_error_code(std::errc::read_only_file_system))
                 .what() +
             std::string("\n\n") + lines},
        {"not a standard error", [] { throw 42; }, qz7::errUnknown, lines},
    };
    for (const Case& c : cases) {
        const double start = test::Now();
        FramePlayer = [&](double t) {
            if (t - start > 0.5)
                c.Raise();
        };
        try {
            RunGuarded([&] { Game->RunMainMenu(); });
            ADD_FAILURE() << c.Name << ": the menu ended without an error";
        } catch (const qz7::EQZ7EXCEPTION& e) {
            EXPECT_EQ(e.ErrorCode, c.Code) << c.Name;
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Name;
        }
    }
    // The program's own exit (the window closed, the report done) passes.
    FramePlayer = [](double) { throw qz7::EPROGRAMEXIT(0); };
    EXPECT_THROW(RunGuarded([&] { Game->RunMainMenu(); }), qz7::EPROGRAMEXIT);
}

} // namespace
} // namespace carrowby
