// Whole games from the main menu, played through the table's own prompts by
// a scripted player: "Start New Game", the bid panel, the discard and the
// card prompt to the end of the game and its announcement; leaving a hand
// with Escape and continuing it from the menu; the menu after a finished
// game; and the preference screen reached from the menu, whose choices hold
// on the next start.

#include <algorithm>
#include <sstream>

#include "game/review/HandReview.h"
#include "game/rules/Contracts.h"
#include "game/rules/TrickRules.h"
#include "game/settings/Settings.h"
#include "game/table/HandSummary.h"
#include "game/table/PreferenceScreens.h"
#include "lib/core/SafeFile.h"
#include "tests/game/app/MenuFixture.h"
#include "tests/game/app/RecordedHands.h"

namespace carrowby::test {
namespace {

namespace fs = std::filesystem;

// A deal laid out card by card: the player's ten, the kitty, then the rest
// of the pack to seats 1, 2 and 3 in turn, ten each.
std::function<void(TableState&)> Deal(std::vector<int32_t> player, std::vector<int32_t> kitty)
{
    return [player = std::move(player), kitty = std::move(kitty)](TableState& table) {
        std::vector<int32_t> rest;
        for (int32_t card = 0; card < CardCount; ++card)
            if (std::count(player.begin(), player.end(), card) +
                    std::count(kitty.begin(), kitty.end(), card) ==
                0)
                rest.push_back(card);
        ASSERT_EQ(player.size(), 10u);
        ASSERT_EQ(kitty.size(), 3u);
        ASSERT_EQ(rest.size(), 30u);
        for (int32_t seat = 0; seat < 4; ++seat) {
            Hand& hand = table.Hands[seat];
            ClearHand(hand);
            for (int32_t i = 0; i < HandSize; ++i)
                hand.Cards[i] = seat == SeatPlayer ? player[i] : rest[(seat - 1) * HandSize + i];
            hand.Count = HandSize;
            SortForDisplay(hand, NoSuit, CurrentDisplayOrder());
        }
        std::copy(kitty.begin(), kitty.end(), table.Kitty.begin());
    };
}

// Spades 6 to ace and the joker: ten no-trumps cannot fail, since nobody
// else holds a spade but the one in the kitty.
const std::vector<int32_t> UnbeatableHand = {1, 2, 3, 4, 5, 6, 7, 8, 9, Joker};
const std::vector<int32_t> UnbeatableKitty = {0, 20, 31};
// The lowest cards of each suit: ten no-trumps must fail, if only to the
// joker, which an opponent holds.
const std::vector<int32_t> HopelessHand = {0, 1, 2, 10, 11, 12, 20, 21, 31, 32};
const std::vector<int32_t> HopelessKitty = {3, 13, 22};

class WholeGameTest : public MenuTest {
protected:
    // The player bids ten no-trumps on the deal and discards the kitty.
    void PlayTenNoTrumps(const std::vector<int32_t>& hand, const std::vector<int32_t>& kitty)
    {
        Seat->StackDeal = Deal(hand, kitty);
        Seat->BidSuit = NoSuit;
        Seat->BidTricks = 10;
        Seat->Discards = kitty;
    }
    // From the menu: "Start New Game"; once the game's end has been
    // announced, a press (which ends a celebration), "Continue Game", and
    // Escape, which leaves the menu.
    void RunFromTheMenu()
    {
        Record->OnMessage = [this](const std::string& text) {
            if (AlsoOnMessage)
                AlsoOnMessage(text);
            if (text != "YOU HAVE WON!" && text != "YOU HAVE LOST!")
                return;
            EndAnnounced = Now();
            std::vector<TSTEP> steps = {{1.0, Aside.X, Aside.Y, true}, {1.1, Aside.X, Aside.Y, false}};
            Click(steps, 1.5, MenuButton(MenuContinue));
            Key(steps, 2.0, KeyEscape);
            Driver.Play(steps);
        };
        std::vector<TSTEP> steps;
        Click(steps, 0.2, MenuButton(MenuNewGame));
        Driver.Play(steps);
        Game->RunMainMenu();
    }
    // From the menu: "Start New Game", and whatever the test's own script
    // does from there.
    void RunFromTheMenuToo()
    {
        std::vector<TSTEP> steps;
        Click(steps, 0.2, MenuButton(MenuNewGame));
        Driver.Play(steps);
        Game->RunMainMenu();
    }
    size_t CountOf(const std::string& message) const
    {
        return static_cast<size_t>(std::count(Record->Messages.begin(), Record->Messages.end(), message));
    }
    // The message strip as it stood when the message had faded in.
    uint64_t StripWhen(const std::string& message) const
    {
        const auto at = std::find(Record->Messages.begin(), Record->Messages.end(), message);
        return at == Record->Messages.end()
                   ? 0
                   : Record->Strips[static_cast<size_t>(at - Record->Messages.begin())];
    }
    size_t VisitsOf(TPROMPT prompt) const
    {
        return static_cast<size_t>(std::count_if(Seat->Visits.begin(), Seat->Visits.end(),
                                                 [prompt](const auto& v) { return v.Prompt == prompt; }));
    }

    double EndAnnounced = -1;
    // Hears every message before RunFromTheMenu's own look at it.
    std::function<void(const std::string&)> AlsoOnMessage;
};

struct TENDCASE {
    const char* Name;
    const std::vector<int32_t>& Hand;
    const std::vector<int32_t>& Kitty;
    const char* Announcement;
    const char* HandMessage;
    int32_t ScoreUs;
    bool Celebrated;
};

TEST_F(WholeGameTest, AGameFromTheMenuEndsWithItsAnnouncementAndLeavesTheMenuIdle)
{
    const TENDCASE cases[] = {
        {"all ten tricks", UnbeatableHand, UnbeatableKitty, "YOU HAVE WON!", "You made the bid!", 520, true},
        {"ten no-trumps lost", HopelessHand, HopelessKitty, "YOU HAVE LOST!", "You lost the bid!", -520,
         false},
    };
    for (const TENDCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each game gets the whole of the script's time.
        ClockTicks = 1000;
        OpenGame();
        PlayTenNoTrumps(c.Hand, c.Kitty);
        RunFromTheMenu();

        EXPECT_EQ(Game->ScoreUs, c.ScoreUs);
        EXPECT_EQ(Game->Phase, PhaseIdle) << "a finished game cannot be continued";
        EXPECT_EQ(Record->Deals, 1) << "one hand was dealt, and Continue Game dealt none";
        // The player's prompts: one bid, the discard, then a card in each
        // trick that the player took part in.
        ASSERT_GE(Seat->Visits.size(), 3u);
        EXPECT_EQ(Seat->Visits[0].Prompt, TPROMPT::Bid);
        EXPECT_EQ(Seat->Visits[1].Prompt, TPROMPT::Discard);
        EXPECT_EQ(VisitsOf(TPROMPT::Card), 10u);
        EXPECT_EQ(Game->Table.Declarer, SeatPlayer);
        EXPECT_EQ(CountOf("You win the kitty"), 1u);
        EXPECT_EQ(CountOf(c.HandMessage), 1u);
        EXPECT_EQ(CountOf("YOU HAVE WON!") + CountOf("YOU HAVE LOST!"), 1u) << "one announcement";
        ASSERT_EQ(CountOf(c.Announcement), 1u);
        EXPECT_EQ(Record->Messages.back(), c.Announcement);
        EXPECT_EQ(StripWhen(c.Announcement), PrintOf(c.Announcement)) << "the strip showed it in full";
        if (c.Celebrated) {
            ASSERT_EQ(Record->CelebrationFrames.size(), 1u);
            // The fireworks ran until the press a second after the announcement.
            EXPECT_GE(Record->CelebrationFrames[0], 50);
        } else {
            EXPECT_TRUE(Record->CelebrationFrames.empty());
        }
        // The menu then waited for Escape: "Continue Game" had started nothing.
        EXPECT_LT(Now() - EndAnnounced, 2.5);
        Seat = nullptr;
        Record = nullptr;
        Game.reset();
    }
}

// Without the hand summaries (which offer the review themselves), the review
// key or a click on "Review" beside the score's message opens the review of
// the hand just played; closing it lets the game go on to its end. The
// player bids ten no-trumps at once (nothing outbids it) and discards and
// plays whatever comes first.
TEST_F(WholeGameTest, TheReviewKeyOrButtonAsAHandEndsOpensItsReviewAndPlayGoesOn)
{
    constexpr TablePoint ReviewButton = {334, 45};
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "the review key" : "the Review button");
        ClockTicks = 1000;
        OpenGame();
        HandSummaryOn = false;
        for (int32_t card = 0; card < CardCount; ++card)
            Seat->Discards.push_back(card);
        const uint64_t reviewStrip = PrintOf("Hand Review");
        Game->Graphics->RestoreWholeTable();
        AlsoOnMessage = [&](const std::string& text) {
            if (text != "You made the bid!" && text != "You lost the bid!")
                return;
            if (byKey) {
                Driver.Key('v');
            } else {
                std::vector<TSTEP> steps;
                Click(steps, 0.05, ReviewButton);
                Driver.Play(steps);
            }
        };
        bool reviewed = false, dealShown = false;
        int32_t offerShot = 0;
        const auto pump = Script;
        Script = [&, pump](double t) {
            pump(t);
            // The table with the offer, a few frames into the pause.
            if (!byKey && Record->Messages.size() > 0 && Record->Messages.back() == "You lost the bid!" &&
                ++offerShot == 2)
                KeepShot(ScreenImage(), "review-offer");
            if (reviewed || StripPrint() != reviewStrip)
                return;
            reviewed = true;
            // The review shows the hand's own deal: its kitty where the
            // review lays it out.
            THANDREVIEW review;
            std::string error;
            std::vector<std::string> lines;
            std::istringstream text(Game->Recorder->Progress().Lines);
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            dealShown = ReadHandReview(lines, review, error) &&
                        ShowsImage(*Game->Graphics->CardFaces[review.Kitty[2]], 140, 192);
            KeepShot(ScreenImage(), byKey ? "review-after-hand" : "review-after-hand-button");
            Driver.Key(KeyEscape);
        };
        RunFromTheMenu();
        EXPECT_TRUE(reviewed);
        EXPECT_TRUE(dealShown);
        EXPECT_EQ(CountOf("YOU HAVE WON!") + CountOf("YOU HAVE LOST!"), 1u) << "the game went on to its end";
        AlsoOnMessage = nullptr;
        Script = pump;
        Seat = nullptr;
        Record = nullptr;
        Game.reset();
    }
}

// The menu and the table keep their mouse zones apart. A zone the menu
// holds under the id of the last card slot, over the whole screen, would
// take every press of the discard for the thirteenth card if it answered at
// the table; and the card zones never answer while the menu is up, before
// the game or after it.
TEST_F(WholeGameTest, TheMenusZonesAndTheTablesNeverAnswerForEachOther)
{
    OpenGame();
    // Straight back to the menu after the game, with no final score between.
    HandSummaryOn = false;
    PlayTenNoTrumps(UnbeatableHand, UnbeatableKitty);
    const TablePoint firstCard = {245, 400};
    int32_t menuLooks = 0, cardsInMenu = 0;
    bool placed = false;
    // Looks at the card zone where the first card lies, the pointer put back.
    const auto cardAnswers = [&] {
        int32_t x = 0, y = 0, buttons = 0;
        qz7::GetMouse().GetState(x, y, buttons);
        SetMouse(firstCard.X, firstCard.Y, false);
        const bool answers = qz7::InZoneId(CardZoneFirst);
        SetMouse(x, y, (buttons & qz7::MouseLeft) != 0);
        return answers;
    };
    auto drive = Script;
    Script = [&, drive](double t) {
        if (Game->Phase == PhaseIdle) {
            if (!placed)
                qz7::AddZone(CardZoneLast, 0, 0, 639, 479);
            placed = true;
            ++menuLooks;
            cardsInMenu += cardAnswers();
        }
        drive(t);
    };
    RunFromTheMenu();
    EXPECT_GT(menuLooks, 1);
    EXPECT_EQ(cardsInMenu, 0) << "a card zone answered in the menu";
    std::vector<int32_t> discarded = Game->Discarded, kitty = UnbeatableKitty;
    std::sort(discarded.begin(), discarded.end());
    std::sort(kitty.begin(), kitty.end());
    EXPECT_EQ(discarded, kitty) << "the menu's zone took the discard's presses";
    EXPECT_EQ(Game->ScoreUs, 520);
    EXPECT_EQ(CountOf("YOU HAVE WON!"), 1u);
    SetMouse(firstCard.X, firstCard.Y, false);
    EXPECT_TRUE(qz7::InZoneId(CardZoneFirst)) << "the table lost its card zones";
    Seat = nullptr;
    Record = nullptr;
    Game.reset();
}

struct TLEAVECASE {
    const char* Name;
    TPROMPT Prompt;
    int32_t Visit;
    int32_t PhaseLeft;
    // The player's hand when the prompt is shown again.
    int32_t CardsHeld;
    int32_t TricksPlayed;
};

TEST_F(WholeGameTest, EscapeLeavesTheHandForTheMenuAndContinueGameResumesIt)
{
    const TLEAVECASE cases[] = {
        {"at the bid panel", TPROMPT::Bid, 1, PhaseBidding, 10, 0},
        {"after one card of the discard", TPROMPT::Discard, 1, PhaseKitty, 12, 0},
        {"at the lead of the fourth trick", TPROMPT::Card, 4, PhasePlay, 7, 3},
    };
    for (const TLEAVECASE& c : cases) {
        SCOPED_TRACE(c.Name);
        ClockTicks = 1000;
        OpenGame();
        PlayTenNoTrumps(UnbeatableHand, UnbeatableKitty);
        Seat->LeaveAt = c.Prompt;
        Seat->LeaveAtVisit = c.Visit;
        // The phase as it stood once the hand had been left.
        int32_t phaseInMenu = -1;
        auto drive = Script;
        Script = [&, drive](double t) {
            if (Game->QuitRequested && phaseInMenu < 0)
                phaseInMenu = Game->Phase;
            drive(t);
        };
        RunFromTheMenu();

        EXPECT_EQ(phaseInMenu, c.PhaseLeft) << "Escape left the phase as it was";
        ASSERT_GT(Seat->LeftAtVisit, 0);
        const auto left = static_cast<size_t>(Seat->LeftAtVisit - 1);
        ASSERT_GT(Seat->Visits.size(), left + 1);
        const TMOUSESEAT::TVISIT& again = Seat->Visits[left + 1];
        EXPECT_EQ(again.Prompt, c.Prompt) << "the same prompt came back";
        EXPECT_EQ(again.Phase, c.PhaseLeft);
        EXPECT_EQ(again.Held.Count, c.CardsHeld);
        EXPECT_EQ(again.TricksPlayed, c.TricksPlayed);
        // The hand played on to its end as if nothing had happened.
        EXPECT_EQ(Game->ScoreUs, 520);
        EXPECT_EQ(Record->Deals, 1);
        EXPECT_EQ(VisitsOf(TPROMPT::Card), c.Prompt == TPROMPT::Card ? 11u : 10u);
        EXPECT_EQ(CountOf("YOU HAVE WON!"), 1u);
        Seat = nullptr;
        Record = nullptr;
        Game.reset();
    }
}

// The record's first line of a game names each seat's player as the
// settings had them when the game started: the levels are read back from the
// saved game, which holds that line until the first hand reaches the record.
TEST_F(WholeGameTest, ANewGameRecordsTheLevelOfEachSeat)
{
    struct TLEVELCASE {
        int32_t Partner, Opponents;
        std::array<std::string, 4> Levels;
    };
    const TLEVELCASE cases[] = {
        {LevelNormal, LevelNormal, {"player", "normal", "normal", "normal"}},
        {LevelExpert, LevelNormal, {"player", "normal", "expert", "normal"}},
        {LevelNormal, LevelExpert, {"player", "expert", "normal", "expert"}},
    };
    for (const TLEVELCASE& c : cases) {
        SCOPED_TRACE(c.Levels[1] + "/" + c.Levels[2]);
        ClockTicks = 1000;
        OpenGame();
        PartnerLevel = c.Partner;
        OpponentsLevel = c.Opponents;
        // The player leaves at the first bid, before any computer decides;
        // the menu is then left with Escape.
        Seat->LeaveAt = TPROMPT::Bid;
        Seat->LeaveAtVisit = 1;
        auto drive = Script;
        Script = [&, drive](double t) {
            drive(t);
            // Every tenth pump, so that the menu's flush of pending keys ends.
            if (Game->QuitRequested && Pumps % 10 == 0)
                qz7::PushKey(KeyEscape);
        };
        std::vector<TSTEP> steps;
        Click(steps, 0.2, MenuButton(MenuNewGame));
        Driver.Play(steps);
        Game->RunMainMenu();
        Script = drive;

        ASSERT_EQ(Seat->LeftAtVisit, 1);
        std::string message;
        const std::optional<TSAVEDGAME> saved = Game->SavedGame->Load(message);
        ASSERT_TRUE(saved) << message;
        EXPECT_EQ(saved->Record.Info.Levels, c.Levels);
        const std::string named = "\"levels\":[\"" + c.Levels[0] + "\",\"" + c.Levels[1] + "\",\"" +
                                  c.Levels[2] + "\",\"" + c.Levels[3] + "\"]";
        EXPECT_NE(saved->Record.Lines.find(named), std::string::npos) << saved->Record.Lines.substr(0, 200);
        Seat = nullptr;
        Record = nullptr;
        Game->SavedGame->Remove();
        Game.reset();
    }
}

struct TSUMMARYCASE {
    const char* Name;
    bool SummariesOn;
    // The player's side's score when the hand of ten no-trumps (+520)
    // starts: -400 leaves the game going at 120, 0 wins it.
    int32_t ScoreUs;
    // The final score's button pressed, or 0 where the game goes on or the
    // summaries are off.
    int32_t FinalButton;
    bool SummaryWaits;
    int32_t Deals;
    int32_t PhaseAtEnd;
};

// With the score summaries on (the game's default), a hand that leaves the
// game going stands on its summary, with the totals it started from, until
// a click; the hand that ends the game is summed up on the final score
// instead, whose "New Game" starts the next game at 0 to 0 and whose "Menu"
// goes back to the menu. With them off the table goes on as it first did:
// the next deal at once, the menu after the game's end.
TEST_F(WholeGameTest, TheScoreSummariesWaitForTheirClickAndTheFinalScoreChoosesWhatFollows)
{
    const TSUMMARYCASE cases[] = {
        {"a hand's summary", true, -400, 0, true, 2, PhaseBidding},
        {"the final score, then a new game", true, 0, ZoneFinalNewGame, false, 2, PhaseBidding},
        {"the final score, then the menu", true, 0, ZoneFinalMenu, false, 1, PhaseIdle},
        {"no summary with the summaries off", false, -400, 0, false, 2, PhaseBidding},
        {"no final score with the summaries off", false, 0, 0, false, 1, PhaseIdle},
    };
    for (const TSUMMARYCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        ClockTicks = 1000;
        HandSummaryOn = c.SummariesOn;
        OpenGame();
        PlayTenNoTrumps(UnbeatableHand, UnbeatableKitty);
        const auto deal = Seat->StackDeal;
        Seat->StackDeal = [this, deal, c](TableState& table) {
            deal(table);
            Game->ScoreUs = c.ScoreUs;
        };
        // The next deal's bid panel is left for the menu, and the menu too.
        Seat->LeaveAt = TPROMPT::Bid;
        Seat->LeaveAtVisit = 2;
        Seat->ExitAfterLeaving = true;
        Record->OnMessage = [&](const std::string& text) {
            if (text == "You made the bid!") {
                // No press until four seconds after the message: a summary
                // stands until then.
                std::vector<TSTEP> steps;
                Click(steps, 4.0, Aside);
                Driver.Play(steps);
            }
            if (text != "YOU HAVE WON!")
                return;
            if (c.FinalButton == 0) {
                std::vector<TSTEP> steps = {{1.0, Aside.X, Aside.Y, true}, {1.1, Aside.X, Aside.Y, false}};
                Key(steps, 2.0, KeyEscape);
                Driver.Play(steps);
                return;
            }
            // A press aside ends the fireworks; once the final score is up,
            // its button, and once the menu is back, Escape.
            auto seen = std::make_shared<bool>(false);
            const int32_t zone = c.FinalButton;
            Driver.Press([seen, zone]() -> std::optional<TablePoint> {
                if (const std::optional<TablePoint> button = ZoneCentreOf(zone)) {
                    *seen = true;
                    return button;
                }
                if (*seen && zone == ZoneFinalMenu) {
                    qz7::PushKey(KeyEscape);
                    *seen = false;
                    return std::nullopt;
                }
                return *seen ? std::nullopt : std::optional<TablePoint>(Aside);
            });
        };
        RunFromTheMenuToo();

        ASSERT_EQ(Record->Summaries.size(), 1u) << "the hand was told to the table";
        const auto& summary = Record->Summaries[0];
        EXPECT_EQ(summary.Before, (std::array<int32_t, 2>{c.ScoreUs, 0}));
        EXPECT_EQ(summary.Score.ScoreUs, c.ScoreUs + 520);
        if (c.SummaryWaits) {
            EXPECT_GT(summary.Stood, 2.0) << "the summary waited for the click";
            EXPECT_LT(summary.Stood, 3.0);
        } else {
            EXPECT_LT(summary.Stood, 0.05);
        }
        EXPECT_EQ(Record->Deals, c.Deals);
        EXPECT_EQ(Game->Phase, c.PhaseAtEnd);
        if (c.Deals == 2) {
            ASSERT_FALSE(Seat->Visits.empty());
            EXPECT_EQ(Seat->Visits.back().ScoreUs, c.FinalButton == ZoneFinalNewGame ? 0 : c.ScoreUs + 520);
        }
        Seat = nullptr;
        Record = nullptr;
        // A game left at its bid stays saved; the next case starts afresh,
        // not over it (which would ask first).
        Game->SavedGame->Remove();
        Game.reset();
        DefaultSettings();
    }
}

struct TUNDOCASE {
    const char* Name;
    bool Allowed;
    // The visit that opens with Backspace, and the one before it that comes
    // back in its place when undo is allowed.
    int32_t Visit;
    int32_t TakenBack;
};

// With "Allow Undo" on, a new game is a practice game: Backspace at a prompt
// takes back the player's choice before it (the bid from the discard, the
// lead of the last trick from the next), the table tells it and the same
// prompt comes again as it stood; the record holds each trick once and
// says it is a practice game. With the option off the key does nothing.
TEST_F(WholeGameTest, BackspaceTakesBackTheLastChoiceOnlyInAPracticeGame)
{
    const TUNDOCASE cases[] = {
        {"the bid, from the discard", true, 2, 1},
        {"the lead of trick 2, from trick 3", true, 5, 4},
        {"nothing, undo off", false, 5, 0},
    };
    for (const TUNDOCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        ClockTicks = 1000;
        AllowUndo = c.Allowed;
        // The table's first flow: no summary to wait on after the hand.
        HandSummaryOn = false;
        OpenGame();
        Game->Records->File.Reset();
        PlayTenNoTrumps(UnbeatableHand, UnbeatableKitty);
        // The deal is rigged while it is dealt, before the bid that an undo
        // goes back to (and before its record is written).
        AlsoOnMessage = [this, rig = Seat->StackDeal](const std::string& text) {
            if (text == "Dealing...")
                rig(Game->Table);
        };
        Seat->StackDeal = nullptr;
        Seat->UndoAtVisit = c.Visit;
        RunFromTheMenu();

        EXPECT_EQ(Game->ScoreUs, 520);
        // Twelve prompts (the bid, the discard, ten cards), and again from
        // the one taken back on.
        const size_t visits = c.Allowed ? static_cast<size_t>(c.Visit + 13 - c.TakenBack) : 12u;
        ASSERT_EQ(Seat->Visits.size(), visits);
        EXPECT_EQ(CountOf("Move taken back"), c.Allowed ? 1u : 0u);
        if (c.Allowed) {
            const TMOUSESEAT::TVISIT& before = Seat->Visits[c.TakenBack - 1];
            const TMOUSESEAT::TVISIT& again = Seat->Visits[c.Visit];
            EXPECT_EQ(again.Prompt, before.Prompt);
            EXPECT_EQ(again.Phase, before.Phase);
            EXPECT_EQ(again.TricksPlayed, before.TricksPlayed);
            EXPECT_EQ(again.Held.Cards, before.Held.Cards);
        }
        const std::string record = qz7::ReadSmallFile(Game->Records->File.Path().string(), MaxRecordBytes);
        EXPECT_EQ(record.find("\"practice\":true") != std::string::npos, c.Allowed) << record;
        size_t tricks = 0;
        for (size_t at = record.find("\"event\":\"trick\""); at != std::string::npos;
             at = record.find("\"event\":\"trick\"", at + 1))
            ++tricks;
        EXPECT_EQ(tricks, 10u);
        AlsoOnMessage = nullptr;
        Seat = nullptr;
        Record = nullptr;
        Game.reset();
    }
    AllowUndo = false;
    HandSummaryOn = true;
}

} // namespace
} // namespace carrowby::test
