// The phases of a hand played headless through the game object: seats that
// follow a script, and a presentation that records what would be shown and
// heard.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/Engine.h"
#include "game/rules/Random.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"

namespace carrowby {
namespace {

// Plays single hands and whole games through the engine without a screen and checks what it says,
// sounds, scores and where it stops. The fixture builds an engine from four scripted seats and
// this recorder, hands both over, and keeps plain pointers to them so a test can change a script
// or read the record between calls. A typical test deals by running one phase, bends the state or
// the scripts, then plays on and compares the outcome with the scoring rules. Watchers hear the
// events of a hand where order or legality matters. Every deal comes from the program's random
// generator, so the seed must be set before the engine plays.
struct TRECORDER : TPRESENTATION {
    std::vector<std::string> Messages;
    // In order of playing: the tests read the last entry for the result of a hand and count the
    // entries equal to 1 for the cards laid.
    std::vector<int32_t> Sounds;
    std::vector<double> Waits;
    int32_t TrickCardsMoved = 0;
    int32_t KittySlides = 0;
    int32_t Celebrations = 0;
    int32_t TricksRedrawn = 0;
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void PlayGameSound(int32_t number) override { Sounds.push_back(number); }
    void WaitOrClick(double seconds) override { Waits.push_back(seconds); }
    void CardToTrick(int32_t, int32_t, int32_t) override { ++TrickCardsMoved; }
    void KittyCardToHand(int32_t, int32_t) override { ++KittySlides; }
    void Celebrate() override { ++Celebrations; }
    void DrawTrick() override { ++TricksRedrawn; }
    // Matches a whole message, not a part of one, so a changed full stop or capital makes it
    // false. It searches everything since the last clear of Messages, whichever phase said it.
    bool Said(const std::string& text) const
    {
        return std::find(Messages.begin(), Messages.end(), text) != Messages.end();
    }
};

// Follows the computer rules unless a step of the script says otherwise; bids
// by the player's rules in seat 0.
struct TSCRIPTEDSEAT : TCOMPUTERSEAT {
    // An empty function means no script. Each is looked up at the moment of the decision, so a
    // test may set or replace it between two phases of the same hand.
    std::function<BidDecision(const GAMESTATE&, int32_t)> Bid;
    std::function<DiscardDecision(const GAMESTATE&, int32_t)> Drop;
    std::function<CardDecision(const GAMESTATE&, int32_t, const Hand&)> Card;
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        return Bid ? Bid(game, seat) : TCOMPUTERSEAT::DecideBid(game, seat);
    }
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override
    {
        return Drop ? Drop(game, seat) : TCOMPUTERSEAT::DecideDiscard(game, seat);
    }
    // The script is not handed the random generator, while the computer rules are. A scripted card
    // therefore leaves the random sequence alone unless the script draws from the program's
    // generator itself.
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override
    {
        return Card ? Card(game, seat, playable) : TCOMPUTERSEAT::DecideCard(game, seat, playable, random);
    }
    // True for every scripted seat, wherever it sits. It does not open all bids to seats 1 to 3:
    // misère from seat 1 is still refused.
    bool PlayerBidRules() const override { return true; }
};

BidDecision PassAlways(const GAMESTATE&, int32_t)
{
    return BidDecision::Of(BidKind::Pass);
}

// The first playable card.
CardDecision FirstPlayable(const GAMESTATE&, int32_t, const Hand& playable)
{
    // Hands are fixed arrays with gaps, so the empty slots have to be passed over before a card is
    // chosen.
    for (int32_t card : playable.Cards)
        if (IsCard(card))
            return CardDecision::Play(card);
    // Reached when no slot holds a card. Leaving stops the game, so an empty set of playable cards
    // shows up as a hand that does not finish.
    return CardDecision::Leave();
}

// The cards of the first slots, as many as must go.
DiscardDecision DropFirstCards(const GAMESTATE& game, int32_t seat)
{
    const Hand& hand = game.Table.Hands[seat];
    DiscardDecision discard;
    // Counts down from the cards still held, so it fits a discard begun earlier: with 13 cards it
    // picks three, with 12 two, with 10 none. An empty slot moves the loop on without counting as
    // a card. The loop has no bound of its own and relies on Count matching the cards really in
    // the slots.
    for (int32_t slot = 0; hand.Count - static_cast<int32_t>(discard.Cards.size()) > HandSize; ++slot)
        if (IsCard(hand.Cards[slot]))
            discard.Cards.push_back(hand.Cards[slot]);
    return discard;
}

class HandFlow : public ::testing::Test {
protected:
    // Gives each test the same deals whatever ran before it. Tests that loop over cases seed again
    // themselves, since one case uses up random numbers that the next would otherwise miss.
    void SetUp() override { SeedProgramRandom(12345); }

    // seats[i] null: that seat follows the computer rules unscripted.
    void Make(std::array<TSCRIPTEDSEAT*, 4> scripted = {})
    {
        TSEATS seats;
        for (int32_t i = 0; i < 4; ++i) {
            auto seat = std::make_unique<TSCRIPTEDSEAT>();
            scripted[i] ? (void)(Script[i] = scripted[i]) : (void)(Script[i] = seat.get());
            // The script is copied into a seat the engine will own. Later changes to the caller's
            // object have no effect; they have to go through Seat.
            if (scripted[i])
                *seat = *scripted[i];
            // Taken before the move below, which leaves the local pointer null. The seat itself
            // stays where it is, so this address holds for as long as the engine keeps it.
            Script[i] = seat.get();
            seats[i] = std::move(seat);
        }
        auto recorder = std::make_unique<TRECORDER>();
        // Same pattern as for the seats: the engine owns the recorder and the fixture only looks
        // at it.
        Shown = recorder.get();
        Game = std::make_unique<TENGINE>(std::move(seats), std::move(recorder));
        // A new engine is idle and PlayGame would return at once with NoGame. Setting the phase by
        // hand starts at the deal with the score at 0-0.
        Game->Phase = PhaseDeal;
    }
    TSCRIPTEDSEAT& Seat(int32_t i) { return *Script[i]; }
    // Plays on until the hand is back at the deal or the player left.
    GameStop PlayOneHand() { return Game->PlayGame({.Hands = 1}); }
    // The one phase that Phase names, as the game loop runs it.
    void RunOnePhase()
    {
        // The condition is true the first time it is asked, and it is asked between phases, so
        // exactly one phase runs before the return.
        Game->PlayGame({.StopWhen = [](const GAMESTATE&) { return true; }});
    }

    std::unique_ptr<TENGINE> Game;
    TRECORDER* Shown = nullptr;
    std::array<TSCRIPTEDSEAT*, 4> Script{};
};

TEST_F(HandFlow, PlayerContractTakesTheKittyDiscardsThreeAndScoresByTheRules)
{
    Make();
    Seat(0).Bid = [](const GAMESTATE& game, int32_t) {
        // Bids once: after the contract stands, Tricks is 10 and the next turn passes, otherwise
        // the player would try to bid over himself. If the contract can no longer be bid, he
        // passes as well, and the ASSERT on the declarer reports it.
        if (game.Bids[0].Tricks == 0 && CanBidContract(game.Bids, NoSuit, 10))
            return BidDecision::Contract(NoSuit, 10);
        return BidDecision::Of(BidKind::Pass);
    };
    int32_t heldAtDiscard = 0;
    Seat(0).Drop = [&](const GAMESTATE& game, int32_t seat) {
        heldAtDiscard = game.Table.Hands[seat].Count;
        return DropFirstCards(game, seat);
    };
    Seat(0).Card = FirstPlayable;
    RunOnePhase(); // the deal
    // Read between the deal and the bidding, because the score the hand adds to is gone once the
    // hand has been scored.
    const int32_t before[2] = {Game->ScoreUs, Game->ScoreThem};
    const GameStop stop = PlayOneHand();
    ASSERT_EQ(Game->Table.Declarer, 0);
    // Ten cards dealt and three from the kitty, seen at the moment the discard is asked for.
    EXPECT_EQ(heldAtDiscard, 13);
    EXPECT_TRUE(Shown->Said("Marten - 10 NoTrumps"));
    EXPECT_TRUE(Shown->Said("Marten won the bid"));
    EXPECT_TRUE(Shown->Said("You win the kitty"));
    EXPECT_EQ(Shown->KittySlides, 3);
    EXPECT_EQ(Game->Table.TricksWon[0] + Game->Table.TricksWon[1], 10);
    // Worked out again from the final table, so the expectations hold for a contract made or lost
    // and do not depend on how the computer seats play.
    const HandScore expected = ScoreHand(Game->Table, before[0], before[1], Game->Variations.NonBidderLimit);
    EXPECT_EQ(Game->ScoreUs, expected.ScoreUs);
    EXPECT_EQ(Game->ScoreThem, expected.ScoreThem);
    EXPECT_TRUE(Shown->Said(expected.Made ? "You made the bid!" : "You lost the bid!"));
    EXPECT_EQ(Shown->Sounds.back(), expected.Made ? 4 : 3);
    // Ten tricks of four cards give 40. The deal was recorded by the same recorder, so this also
    // shows that dealing does not use sound 1.
    EXPECT_EQ(std::count(Shown->Sounds.begin(), Shown->Sounds.end(), 1), 40) << "one card sound a card";
    // Ten no trumps is worth 520 made or lost, so from 0-0 it ends the game.
    EXPECT_EQ(stop.Why, StopReason::GameOver);
    EXPECT_EQ(stop.Result, expected.Made ? Outcome::Won : Outcome::Lost);
    EXPECT_EQ(Game->Phase, PhaseIdle);
    EXPECT_TRUE(Shown->Said(expected.Made ? "YOU HAVE WON!" : "YOU HAVE LOST!"));
}

TEST_F(HandFlow, FourPassesPlayTheHandAtNoTrumpsWithThePlayerLeading)
{
    Make();
    for (int32_t seat = 0; seat < 4; ++seat)
        Seat(seat).Bid = PassAlways;
    Seat(0).Card = FirstPlayable;
    RunOnePhase(); // the deal
    // Must be read before the bidding moves the turn on; the declarer is checked against it below.
    const int32_t opener = Game->Turn;
    std::vector<int32_t> leaders;
    Seat(0).Card = [&](const GAMESTATE& game, int32_t seat, const Hand& playable) {
        // Notes the first trick only if seat 0 is its leader when asked for a card. An empty list
        // at the end would mean that another seat led.
        if (game.TricksPlayed == 0 && game.Table.Trick.Leader == 0 && leaders.empty())
            leaders.push_back(0);
        return FirstPlayable(game, seat, playable);
    };
    RunOnePhase(); // bidding
    EXPECT_TRUE(Shown->Said("No winner - No Trumps."));
    EXPECT_EQ(Game->Phase, PhasePlay);
    EXPECT_EQ(Game->Table.Trump, NoSuit);
    // With no bid made, the seat after the opener is entered as declarer. It is only a place in
    // the table: the lead still goes to seat 0 and the declarer keeps ten cards.
    EXPECT_EQ(Game->Table.Declarer, NextSeat(opener));
    EXPECT_EQ(Game->Table.Hands[Game->Table.Declarer].Count, 10) << "the kitty is not used";
    EXPECT_EQ(Game->Table.Trick.Leader, 0);
    // Drops the sounds of the deal and the bidding, so the count at the end covers the play and
    // the scoring alone.
    Shown->Sounds.clear();
    RunOnePhase(); // ten tricks
    EXPECT_EQ(leaders, std::vector<int32_t>{0});
    // Ten points a trick for each side, held at 460. From 0-0 the limit cannot bite, since even
    // ten tricks give 100; a side with 7 tricks stands at 70 and the other at 30.
    EXPECT_EQ(Game->ScoreUs, std::min(10 * Game->Table.TricksWon[0], 460));
    EXPECT_EQ(Game->ScoreThem, std::min(10 * Game->Table.TricksWon[1], 460));
    EXPECT_FALSE(Shown->Said("You made the bid!") || Shown->Said("You lost the bid!") ||
                 Shown->Said("Opponent made bid") || Shown->Said("Opponent lost bid"));
    EXPECT_EQ(std::count_if(Shown->Sounds.begin(), Shown->Sounds.end(), [](int32_t s) { return s != 1; }), 0)
        << "no sound after a passed-out hand";
}

TEST_F(HandFlow, MisereLeavesThePartnerOutWithThreeCardsATrick)
{
    Make();
    Seat(0).Bid = [](const GAMESTATE& game, int32_t) {
        // Same one-time bid as with a contract, but the mark is the Misere flag of the player's
        // bid instead of its number of tricks.
        if (!game.Bids[0].Misere && CanBidMisere(game.Bids, true))
            return BidDecision::Of(BidKind::Misere);
        return BidDecision::Of(BidKind::Pass);
    };
    for (int32_t seat = 1; seat < 4; ++seat)
        Seat(seat).Bid = PassAlways;
    Seat(0).Drop = DropFirstCards;
    int32_t partnerTurns = 0;
    // Counts the times the partner is asked at all. A partner who was asked but whose card was
    // thrown away would still fail the test.
    Seat(2).Card = [&](const GAMESTATE& game, int32_t seat, const Hand& playable) {
        ++partnerTurns;
        return FirstPlayable(game, seat, playable);
    };
    Seat(0).Card = FirstPlayable;
    RunOnePhase(); // the deal
    PlayOneHand();
    EXPECT_TRUE(Game->Table.Misere);
    EXPECT_TRUE(Shown->Said("Marten - Misere"));
    EXPECT_EQ(partnerTurns, 0);
    // Three seats over ten tricks make 30 cards; with the partner playing it would be 40.
    EXPECT_EQ(Shown->TrickCardsMoved, 30);
    EXPECT_EQ(Game->Table.TricksWon[0] + Game->Table.TricksWon[1], 10);
    // The partner is out, so every trick of side 0 was taken by the declarer. One is enough to
    // turn 250 into -250.
    EXPECT_EQ(Game->ScoreUs, Game->Table.TricksWon[0] == 0 ? 250 : -250);
}

TEST_F(HandFlow, MulliganDealsAgainWithTheNextOpenerAndNoScore)
{
    Make();
    Seat(0).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Of(BidKind::Mulligan); };
    RunOnePhase(); // the deal
    // The deal is over but the turn is forced to seat 0 below, so his bid is set to blank: a
    // mulligan after a bid of his own is refused.
    Game->Bids[0] = Bid{};
    // A hand without a jack, queen, king, ace or the joker may be thrown in.
    Game->Table.Hands[0] = Hand{{0, 1, 2, 3, 4, 10, 11, 12, 20, 21, NoCard, NoCard, NoCard}, 10};
    // Has to be read before the turn is overwritten, as the next opener is reckoned from the real
    // one.
    const int32_t opener = Game->Turn;
    Game->Turn = 0; // the player's turn comes first
    EXPECT_EQ(PlayOneHand().Why, StopReason::HandLimit) << "a hand thrown in counts as a hand";
    EXPECT_TRUE(Shown->Said("Player Calls Mulligan"));
    EXPECT_EQ(Shown->Waits.back(), 1.5);
    EXPECT_EQ(Game->Phase, PhaseDeal);
    EXPECT_EQ(Game->ScoreUs, 0);
    EXPECT_EQ(Game->ScoreThem, 0);
    // A mulligan is announced in its own words and must not also come out as a pass or a bid.
    EXPECT_FALSE(Shown->Said("Marten - Misere") || Shown->Said("Marten passes"));
    Seat(0).Bid = PassAlways;
    RunOnePhase();
    // The opener moves on one seat from the one who was to open the hand thrown in. The turn
    // forced to 0 above must not affect it.
    EXPECT_EQ(Game->Turn, NextSeat(opener));
}

TEST_F(HandFlow, EscapeAtEachPromptResumesWhereThePlayerLeft)
{
    Make();
    for (int32_t seat = 1; seat < 4; ++seat)
        Seat(seat).Bid = PassAlways;
    // The exchange in the script returns the old value and clears it, so the first question is
    // answered by leaving and each later one by six spades.
    bool leave = true;
    Seat(0).Bid = [&](const GAMESTATE&, int32_t) {
        if (std::exchange(leave, false))
            return BidDecision::Of(BidKind::LeftForMenu);
        return BidDecision::Contract(Spades, 6);
    };
    RunOnePhase(); // the deal
    Game->Turn = 0;
    // No limits are given, so the return can come only from the player leaving. The phase stays at
    // the bidding, which is where the next call picks up.
    Game->PlayGame();
    EXPECT_TRUE(Game->QuitRequested);
    EXPECT_EQ(Game->Phase, PhaseBidding);
    EXPECT_EQ(Shown->Messages.back(), "Marten to open") << "no announcement for the turn left";
    // The next expectations read the first message of the resumed run, so the old ones have to go.
    Shown->Messages.clear();

    // The discard asks only for what is missing after the player left it.
    int32_t discardCalls = 0;
    Seat(0).Drop = [&](const GAMESTATE& game, int32_t seat) {
        const Hand& hand = game.Table.Hands[seat];
        // The first answer gives one card and leaves. That card is gone from the hand, 13 - 1 =
        // 12, and the second question is left with two to drop to reach ten.
        if (++discardCalls == 1)
            return DiscardDecision{{hand.Cards[0]}, true};
        if (discardCalls == 2) {
            EXPECT_EQ(hand.Count, 12);
        }
        return DropFirstCards(game, seat);
    };
    // Mid-trick: the player leaves at the first turn to follow a computer lead.
    bool leftMidTrick = false;
    // A copy of the trick as the player left it, needed later because the engine's own trick is
    // played on and replaced.
    Trick stopped{};
    Seat(0).Card = [&](const GAMESTATE& game, int32_t seat, const Hand& playable) {
        // Waiting for another seat's lead makes sure that at least one card is already on the
        // table when the player leaves.
        if (!leftMidTrick && game.Table.Trick.Leader != 0) {
            leftMidTrick = true;
            stopped = game.Table.Trick;
            return CardDecision::Leave();
        }
        return FirstPlayable(game, seat, playable);
    };
    // Runs through the rest of the bidding, where six spades wins against three passes, and stops
    // at the first discard. The next call finishes the discard and runs into the play.
    Game->PlayGame();
    EXPECT_EQ(Shown->Messages.front(), "Marten to open") << "the round is announced again";
    ASSERT_EQ(Game->Table.Declarer, 0);
    EXPECT_EQ(Game->Phase, PhaseKitty);
    Game->PlayGame();
    EXPECT_EQ(discardCalls, 2);
    ASSERT_TRUE(leftMidTrick);
    EXPECT_EQ(Game->Phase, PhasePlay);
    // Counts finished tricks, so the interrupted one is not among them and belongs to the tricks
    // still to come.
    const int32_t tricksBefore = Game->TricksPlayed;
    const int32_t moved = Shown->TrickCardsMoved;
    Shown->TricksRedrawn = 0;
    Shown->Messages.clear();
    RunOnePhase(); // "Continue Game" re-enters the hand's play
    EXPECT_GE(Shown->TricksRedrawn, 1) << "a resumed trick shows the cards already played";
    EXPECT_NE(Shown->Messages.front(), Game->SeatNames[stopped.Leader] + " to lead") << "not announced again";
    int32_t playedBefore = 0;
    for (int32_t card : stopped.Cards)
        playedBefore += IsCard(card);
    EXPECT_GT(playedBefore, 0);
    const int32_t tricksAfter = 10 - tricksBefore;
    // For example, left in the third trick with two cards down: 10 - 2 = 8 tricks to come, 4 * 8 -
    // 2 = 30 cards moved. Moving the two old cards again would give 32.
    EXPECT_EQ(Shown->TrickCardsMoved - moved, 4 * tricksAfter - playedBefore)
        << "only the seats still to play get a turn in the resumed trick";
    EXPECT_EQ(Game->Table.TricksWon[0] + Game->Table.TricksWon[1], 10);
}

TEST_F(HandFlow, ComputerLeaderIsAnnouncedAndThePlayerIsNot)
{
    Make();
    Seat(0).Bid = PassAlways;
    Seat(0).Card = FirstPlayable;
    RunOnePhase(); // the deal
    PlayOneHand();
    const int32_t toLead =
        std::count_if(Shown->Messages.begin(), Shown->Messages.end(), [](const std::string& m) {
            // The ending is eight characters long with its leading space. The size test comes
            // first because compare throws when its start lies past the end, and it also asks for
            // a name before the words.
            return m.size() > 8 && m.compare(m.size() - 8, 8, " to lead") == 0;
        });
    EXPECT_GT(toLead, 0);
    EXPECT_FALSE(Shown->Said("Marten to lead"));
    EXPECT_EQ(Game->Table.TricksWon[0] + Game->Table.TricksWon[1], 10);
}

// A decision the rules refuse stops the game with an error that names the
// seat and what it decided; nothing of it reaches the table.
TEST_F(HandFlow, RefusedDecisionsNameTheSeatAndTheDecision)
{
    const Hand noHonours{{0, 1, 2, 3, 4, 10, 11, 12, 20, 21, NoCard, NoCard, NoCard}, 10};
    // Script runs on a freshly dealt table and sets up the decision to be refused. Says holds
    // parts of the error text, each of which must occur in it.
    struct TREFUSAL {
        const char* Name;
        std::function<void()> Script;
        std::vector<std::string> Says;
    };
    const TREFUSAL cases[] = {
        {"a bid below the highest",
         [this] {
             // The turn is set to seat 0 before the hand goes on, so hearts at 8 stands when seat
             // 1 offers spades at 6.
             Seat(0).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Contract(Hearts, 8); };
             Seat(1).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Contract(Spades, 6); };
         },
         {"seat 1", "6 Spades", "not above the highest bid"}},
        {"a mulligan with an honour",
         [this] {
             Seat(0).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Of(BidKind::Mulligan); };
             // Puts an honour in the hand whatever was dealt, so the refusal does not depend on
             // the seed.
             Game->Table.Hands[0].Cards[0] = Joker;
         },
         {"seat 0", "a mulligan", "holds an honour"}},
        {"a mulligan after the player's own bid",
         [this, &noHonours] {
             bool first = true;
             // The flag is captured by value because the local is gone by the time the bid is
             // asked for. The lambda must be mutable to change its own copy, which lasts from one
             // question to the next.
             Seat(0).Bid = [first](const GAMESTATE&, int32_t) mutable {
                 return std::exchange(first, false) ? BidDecision::Of(BidKind::Misere)
                                                    : BidDecision::Of(BidKind::Mulligan);
             };
             // Bids over the misère, so that the bidding comes round to seat 0 again for the
             // mulligan.
             Seat(1).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Contract(Clubs, 8); };
             // Without this the deal could hold an honour, and the error would name that instead
             // of the earlier bid.
             Game->Table.Hands[0] = noHonours;
         },
         {"seat 0", "a mulligan", "has bid already"}},
        {"misère from a computer's seat",
         [this] {
             Seat(0).Bid = PassAlways;
             Seat(1).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Of(BidKind::Misere); };
         },
         {"seat 1", "misère", "only the player"}},
        {"no such contract",
         [this] { Seat(0).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Contract(5, 6); }; },
         {"seat 0", "no such contract"}},
        {"a discard of a card not held",
         [this] {
             Seat(0).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Contract(NoSuit, 10); };
             Seat(0).Drop = [](const GAMESTATE& game, int32_t) {
                 // Each card is dealt once, so nothing in seat 1's hand can be in seat 0's.
                 const Hand& other = game.Table.Hands[1];
                 return DiscardDecision{{other.Cards[0], other.Cards[1], other.Cards[2]}, false};
             };
         },
         {"seat 0", "a discard", "is not in the hand"}},
        {"two discards where three must go",
         [this] {
             Seat(0).Bid = [](const GAMESTATE&, int32_t) { return BidDecision::Contract(NoSuit, 10); };
             Seat(0).Drop = [](const GAMESTATE& game, int32_t seat) {
                 DiscardDecision discard = DropFirstCards(game, seat);
                 // From 13 cards DropFirstCards picks three; taking one off gives the two that the
                 // message must count.
                 discard.Cards.pop_back();
                 return discard;
             };
         },
         {"seat 0", "a discard", "2 cards where 3 must go"}},
        {"a card that does not follow suit",
         [this] {
             Seat(0).Bid = PassAlways;
             Seat(0).Card = [](const GAMESTATE& game, int32_t seat, const Hand& playable) {
                 // Looks for a card that is held but not among the playable ones. When the player
                 // leads or cannot follow suit there is none, so he plays properly and another
                 // turn or another seed brings the case up.
                 for (int32_t card : game.Table.Hands[seat].Cards)
                     if (IsCard(card) && FindCard(card, playable) < 0)
                         return CardDecision::Play(card);
                 return FirstPlayable(game, seat, playable);
             };
         },
         {"seat 0", "to play", "must follow suit"}},
        {"a card the seat does not hold",
         [this] {
             Seat(0).Bid = PassAlways;
             Seat(0).Card = [](const GAMESTATE& game, int32_t, const Hand&) {
                 return CardDecision::Play(game.Table.Hands[2].Cards[0]);
             };
         },
         {"seat 0", "does not hold it"}},
    };
    for (const TREFUSAL& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string said;
        // A refusal that depends on the cards comes up within a few hands.
        for (uint64_t seed = 1; seed <= 20 && said.empty(); ++seed) {
            // A new seed gives other cards. The loop ends at the first refusal, or after 20 deals
            // without one.
            SeedProgramRandom(seed);
            Make();
            RunOnePhase(); // the deal
            Game->Turn = 0;
            // Must come after Make, which creates the seats, and after the deal, which fills the
            // hands that some scripts alter.
            c.Script();
            try {
                PlayOneHand();
            } catch (const EREFUSEDDECISION& refused) {
                said = refused.what();
            }
        }
        // If nothing was refused, the text is still empty and every part is reported missing, so a
        // decision wrongly accepted fails here.
        for (const std::string& part : c.Says)
            EXPECT_NE(said.find(part), std::string::npos) << "\"" << said << "\" does not say " << part;
    }
}

// ---- claims ----

// Hears the events of a hand by name, in order.
struct TEVENTNAMES : THANDEVENTS {
    std::vector<std::string> Names;
    void CardPlayed(const GAMESTATE&, int32_t, int32_t, int32_t, const TableState&) override
    {
        Names.push_back("card");
    }
    void TrickWon(const GAMESTATE&, int32_t) override { Names.push_back("trick"); }
    void ClaimAccepted(const GAMESTATE&, int32_t, int32_t, int32_t) override { Names.push_back("claim"); }
    void ClaimRefused(const GAMESTATE&, int32_t) override { Names.push_back("refused"); }
    void HandScored(const GAMESTATE&, const HandScore&) override { Names.push_back("score"); }
};

// The player's bids of the claim cases.
BidDecision NoTrumpsWhenOpen(const GAMESTATE& game, int32_t)
{
    if (game.Bids[0].Tricks == 0 && CanBidContract(game.Bids, NoSuit, 10))
        return BidDecision::Contract(NoSuit, 10);
    return BidDecision::Of(BidKind::Pass);
}

BidDecision MisereWhenOpen(const GAMESTATE& game, int32_t)
{
    if (!game.Bids[0].Misere && CanBidMisere(game.Bids, true))
        return BidDecision::Of(BidKind::Misere);
    return BidDecision::Of(BidKind::Pass);
}

// The player claims once, at the first turn in the given trick (from 0),
// and plays the first playable card at every other turn; the game as it
// stood at the claim and at the turn after it are kept.
struct TCLAIMINGPLAYER {
    int32_t AtTrick = 0;
    bool Claimed = false;
    // Holds whole copies of the state: the first taken at the claim, the second at the player's
    // next turn if there is one. Its size therefore tells an accepted claim, 1, from a refused
    // one, 2.
    std::vector<GAMESTATE> Seen;
    CardDecision operator()(const GAMESTATE& game, int32_t seat, const Hand& playable)
    {
        // Comes before the claim itself, so that the turn of the claim is not stored twice.
        if (Claimed && Seen.size() == 1)
            Seen.push_back(game);
        if (!Claimed && game.TricksPlayed == AtTrick) {
            Claimed = true;
            Seen.push_back(game);
            return CardDecision::ClaimRest();
        }
        return FirstPlayable(game, seat, playable);
    }
};

TEST_F(HandFlow, AnAcceptedClaimCreditsTheTricksLeftToTheClaimedSideAndScoresTheHand)
{
    struct TCASE {
        const char* Name;
        std::function<BidDecision(const GAMESTATE&, int32_t)> Bid;
        int32_t AtTrick;
        bool Misere;
    };
    // The tricks left are ten less the trick of the claim: 10, 5, 1 and 6. In the last case they
    // go to the defenders, since the declarer claims to take none.
    const TCASE cases[] = {
        {"the player's own contract, claimed at the first lead", NoTrumpsWhenOpen, 0, false},
        {"the player's own contract, claimed half-way", NoTrumpsWhenOpen, 5, false},
        {"the player defending, claimed at the last trick", PassAlways, 9, false},
        {"misere: the declarer claims to take none, the defenders get them", MisereWhenOpen, 4, true},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        SeedProgramRandom(12345);
        Make();
        Seat(0).Bid = c.Bid;
        // Null clears the script, which puts the seat back on the computer rules. In the misère
        // case the others must pass, or one of them could bid over it.
        for (int32_t seat = 1; seat < 4; ++seat)
            Seat(seat).Bid = c.Misere ? PassAlways : nullptr;
        Seat(0).Drop = DropFirstCards;
        // Shared, because the function stored in the seat may be copied. All copies then work on
        // the one player whose record the test reads afterwards.
        auto player = std::make_shared<TCLAIMINGPLAYER>();
        player->AtTrick = c.AtTrick;
        Seat(0).Card = [player](const GAMESTATE& g, int32_t s, const Hand& p) { return (*player)(g, s, p); };
        std::vector<std::pair<TableState, int32_t>> asked;
        Game->ClaimReferee = [&](const TableState& table, int32_t seat) {
            // The table is copied, as the engine goes on to credit the tricks and score the hand
            // on its own one.
            asked.push_back({table, seat});
            return true;
        };
        TEVENTNAMES events;
        Game->Watcher = &events;
        RunOnePhase(); // the deal
        const GameStop stop = PlayOneHand();
        ASSERT_EQ(player->Seen.size(), 1u) << "no turn after the claim";
        ASSERT_EQ(Game->Table.Misere, c.Misere);
        const GAMESTATE& atClaim = player->Seen[0];
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, atClaim.Table) << "the referee sees the table as the claim found it";
        EXPECT_EQ(asked[0].second, 0);
        const int32_t side = c.Misere ? SideThem : SideUs;
        const int32_t left = 10 - c.AtTrick;
        EXPECT_EQ(Game->Table.TricksWon[side], atClaim.Table.TricksWon[side] + left);
        EXPECT_EQ(Game->Table.TricksWon[1 - side], atClaim.Table.TricksWon[1 - side]);
        // The tricks given away by the claim count as played, although no cards were laid for
        // them.
        EXPECT_EQ(Game->TricksPlayed, 10);
        // The hand is over: back at the deal, or at the end of the game when
        // its score ended it (ten no trumps is worth 520 made or lost).
        EXPECT_EQ(Game->Phase, stop.Why == StopReason::GameOver ? PhaseIdle : PhaseDeal);
        EXPECT_EQ(Game->Played, atClaim.Played) << "no card is played after the claim";
        TableState scored = Game->Table;
        const HandScore expected =
            ScoreHand(scored, atClaim.ScoreUs, atClaim.ScoreThem, Game->Variations.NonBidderLimit);
        EXPECT_EQ(Game->LastScore, expected);
        EXPECT_EQ(Game->ScoreUs, expected.ScoreUs);
        EXPECT_EQ(Game->ScoreThem, expected.ScoreThem);
        if (c.Misere) {
            // The tricks claimed went to the other side, so the result rests on what the declarer
            // had taken before the claim.
            EXPECT_EQ(Game->ScoreUs, atClaim.Table.TricksWon[SideUs] == 0 ? 250 : -250);
        }
        EXPECT_TRUE(Shown->Said("Claim accepted"));
        // Stops the test before the line below steps back two places from the end of a shorter
        // list.
        ASSERT_GE(events.Names.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(events.Names.end() - 2, events.Names.end()),
                  (std::vector<std::string>{"claim", "score"}));
        // The engine outlives this pass of the loop and the events do not, so the pointer is taken
        // back before they go.
        Game->Watcher = nullptr;
    }
}

TEST_F(HandFlow, ARefusedClaimChangesNothingAndThePlayGoesOn)
{
    for (const bool withReferee : {true, false}) {
        SCOPED_TRACE(withReferee ? "the referee refuses" : "no referee");
        SeedProgramRandom(12345);
        Make();
        Seat(0).Bid = NoTrumpsWhenOpen;
        Seat(0).Drop = DropFirstCards;
        auto player = std::make_shared<TCLAIMINGPLAYER>();
        player->AtTrick = 3;
        Seat(0).Card = [player](const GAMESTATE& g, int32_t s, const Hand& p) { return (*player)(g, s, p); };
        int32_t asked = 0;
        // Without a referee the member stays unset, and a claim must then be refused rather than
        // accepted or left open.
        if (withReferee)
            Game->ClaimReferee = [&](const TableState&, int32_t) {
                ++asked;
                return false;
            };
        TEVENTNAMES events;
        Game->Watcher = &events;
        RunOnePhase(); // the deal
        PlayOneHand();
        ASSERT_EQ(player->Seen.size(), 2u);
        // Compares the complete state, so a refusal that moved the turn, a card or a trick would
        // show.
        EXPECT_EQ(player->Seen[1], player->Seen[0]) << "the player is asked again from the same state";
        EXPECT_EQ(asked, withReferee ? 1 : 0);
        EXPECT_TRUE(Shown->Said("Claim refused"));
        EXPECT_FALSE(Shown->Said("Claim accepted"));
        EXPECT_EQ(std::count(events.Names.begin(), events.Names.end(), "refused"), 1);
        // All ten tricks are won in play, and the 40 cards below confirm that the refused claim
        // cost none.
        EXPECT_EQ(std::count(events.Names.begin(), events.Names.end(), "trick"), 10);
        EXPECT_EQ(Game->Table.TricksWon[0] + Game->Table.TricksWon[1], 10);
        EXPECT_EQ(Game->Played.size(), 40u);
        Game->Watcher = nullptr;
    }
}

TEST_F(HandFlow, WholeGamesEndAtAWinnerAndGoIdle)
{
    for (uint64_t seed : {1u, 2u, 3u}) {
        SeedProgramRandom(seed);
        Make();
        Game->PlayGame();
        EXPECT_EQ(Game->Phase, PhaseIdle);
        const bool won = Shown->Said("YOU HAVE WON!");
        // Two truth values that differ mean that exactly one of the messages was shown: both or
        // neither fails.
        EXPECT_NE(won, Shown->Said("YOU HAVE LOST!")) << "one announcement";
        EXPECT_EQ(Shown->Celebrations, won ? 1 : 0);
    }
}

// What a game did, event by event, to compare two runs of it.
struct TEVENTLOG : THANDEVENTS {
    std::string Text;
    // Kept apart from the text so that a stop can be checked against the number of hands dealt so
    // far.
    int32_t Deals = 0;
    void Dealt(const GAMESTATE& state, const std::array<Hand, 4>&) override
    {
        ++Deals;
        Text += "deal " + std::to_string(state.Turn) + ";";
    }
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids&) override
    {
        Text += "bid " + std::to_string(seat) + " " + std::to_string(BidValue(state.Bids[seat])) + ";";
    }
    void CardPlayed(const GAMESTATE&, int32_t seat, int32_t, int32_t card, const TableState&) override
    {
        // Seat 2 playing card 17 adds "2:17;". Any difference in cards or their order makes the
        // texts of two runs differ.
        Text += std::to_string(seat) + ":" + std::to_string(card) + ";";
    }
    void HandScored(const GAMESTATE&, const HandScore& score) override
    {
        Text += "score " + std::to_string(score.ScoreUs) + "/" + std::to_string(score.ScoreThem) + ";";
    }
};

// A game stopped by its limits and played on from there is the game played
// without a stop: the limits only choose where PlayGame returns.
TEST(PlayLimitsTest, AGameStoppedByItsLimitsPlaysOnAsWithoutThem)
{
    struct TLIMITED {
        const char* Name;
        PlayLimits Limits;
        StopReason Why;
        // What must be true at each stop, given the state and the events up to then.
        std::function<bool(const GAMESTATE&, const TEVENTLOG&)> Holds;
    };
    const TLIMITED cases[] = {
        {"two hands at a time",
         {.Hands = 2},
         StopReason::HandLimit,
         [](const GAMESTATE& s, const TEVENTLOG& log) { return s.Phase == PhaseDeal && log.Deals % 2 == 0; }},
        {"one step at a time",
         {.StopWhen = [](const GAMESTATE&) { return true; }},
         StopReason::StopAsked,
         [](const GAMESTATE&, const TEVENTLOG&) { return true; }},
        {"at every first lead",
         {.StopWhen = [](const GAMESTATE& s) { return s.Phase == PhasePlay; }},
         StopReason::StopAsked,
         [](const GAMESTATE& s, const TEVENTLOG&) { return s.Phase == PhasePlay && s.TricksPlayed == 0; }},
    };
    for (uint64_t seed : {1u, 2u, 3u}) {
        // Both runs start from the same seed, and this one is played out before the other begins;
        // taking turns, they would draw from one random sequence and get different deals.
        SeedProgramRandom(seed);
        TENGINE straight;
        straight.NewGame();
        TEVENTLOG whole;
        straight.Watcher = &whole;
        const GameStop end = straight.PlayGame();
        ASSERT_EQ(end.Why, StopReason::GameOver);
        for (const TLIMITED& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", seed " + std::to_string(seed));
            SeedProgramRandom(seed);
            TENGINE game;
            game.NewGame();
            TEVENTLOG log;
            game.Watcher = &log;
            GameStop stop;
            int32_t stops = 0;
            // PlayGame must move on before it asks its condition again, or a stop in the play
            // phase would repeat for ever. The bound of 1000 ends such a run, and the result then
            // fails to match.
            while ((stop = game.PlayGame(c.Limits)).Why != StopReason::GameOver && stops < 1000) {
                ++stops;
                ASSERT_EQ(stop.Why, c.Why);
                EXPECT_EQ(stop.Result, Outcome::None);
                EXPECT_TRUE(c.Holds(game, log)) << "after stop " << stops;
            }
            // A limit that never stopped the game would pass the comparisons below without testing
            // anything.
            EXPECT_GT(stops, 0);
            EXPECT_EQ(stop.Result, end.Result);
            EXPECT_EQ(log.Text, whole.Text);
            EXPECT_EQ(game.State(), straight.State());
        }
    }
}

TEST(PlayLimitsTest, WithoutAGameToPlayNothingIsPlayed)
{
    TENGINE game;
    TEVENTLOG log;
    game.Watcher = &log;
    // NewGame was not called, so the phase is still idle and the call must return without dealing.
    EXPECT_EQ(game.PlayGame().Why, StopReason::NoGame);
    EXPECT_TRUE(game.QuitRequested);
    EXPECT_EQ(game.Phase, PhaseIdle);
    EXPECT_EQ(log.Text, "");
}

// Checks a whole computer hand as it runs: every card legal, each card
// played once, ten tricks.
class CountingWatcher : public THANDEVENTS {
public:
    void CardPlayed(const GAMESTATE&, int32_t seat, int32_t, int32_t card, const TableState& before) override
    {
        // Judged against the table as it was before the card was laid, because following suit
        // depends on the cards already in the trick.
        EXPECT_TRUE(IsLegalPlay(seat, card, before));
        EXPECT_FALSE(played[card]);
        played[card] = true;
    }
    void TrickWon(const GAMESTATE&, int32_t) override { ++tricks; }
    // Indexed by card number and starting all false; a second play of the same card is caught
    // before it is marked.
    std::array<bool, CardCount> played{};
    int tricks = 0;
};

TEST(WholeHands, ComputerSeatsFollowTheRules)
{
    SeedProgramRandom(5);
    // No seats and no presentation are given, and the engine must still play complete hands
    // without either.
    TENGINE game(TSEATS{}, nullptr);
    for (int hand = 0; hand < 40; ++hand) {
        // Each hand from 0-0, so that the forty are played whoever wins.
        game.ScoreUs = game.ScoreThem = 0;
        game.Phase = PhaseDeal;
        // New for each hand, since the marks and the trick count cover one deal.
        CountingWatcher watcher;
        game.Watcher = &watcher;
        game.PlayGame({.Hands = 1});
        EXPECT_EQ(watcher.tricks, 10);
        // Four cards in each of ten tricks. The count also rules out a misère, where a trick has
        // three.
        EXPECT_EQ(std::count(watcher.played.begin(), watcher.played.end(), true), 40);
        EXPECT_EQ(game.Table.TricksWon[0] + game.Table.TricksWon[1], 10);
        EXPECT_EQ(game.LastScore.PassedOut, IsPassedOut(game.Table));
    }
    // The opener moves on one seat a hand, and 40 hands are ten full rounds of four seats, so it
    // is back at seat 0.
    EXPECT_EQ(game.NextOpener, 0);
}

} // namespace
} // namespace carrowby
