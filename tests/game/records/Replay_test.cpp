// A recorded deal played again: read back from its hand's deal line (a
// damaged one refused with the reason) and turned round the table so that
// any seat's cards come to the player's chair; and the statistics, which
// leave practice games and replays out, even when a replay's record lies
// between two hands of the game it was taken from.

#include "game/records/Replay.h"

#include <gtest/gtest.h>

#include <sstream>

#include "game/flow/Engine.h"

namespace carrowby {
namespace {

// Plays the next deal to the end of its hand.
void PlayOneHand(TENGINE& engine)
{
    // The engine stays where the hand left it, so a later PlayGame goes on with the same game; the
    // statistics test relies on this.
    PlayLimits oneHand;
    oneHand.Hands = 1;
    engine.PlayGame(oneHand);
}

// Runs the hands together in the order they are handed over, so that ParseRecord can read the text
// as one record. The new-game flag has no use here, as nothing is split or rotated.
class TTEXTSINK : public TRECORDSINK {
public:
    std::string Text;
    void AppendHand(std::string_view lines, bool /*newGame*/) override { Text += lines; }
};

// Keeps the first deal as the engine dealt it.
class TFIRSTDEAL : public THANDEVENTS {
public:
    // Stands between the engine and another watcher, passing each event on unchanged so that the
    // recorder still sees the whole hand. Next is held by reference and must outlive this object.
    explicit TFIRSTDEAL(THANDEVENTS& next) : Next(next) {}
    std::optional<TRECORDEDDEAL> Deal;
    void Dealt(const GAMESTATE& state, const std::array<Hand, 4>& asDealt) override
    {
        // The copy is taken in the deal event itself, before bids, discards and tricks change the
        // table; the seat to act at that moment is kept as the opener. Later deals are passed on
        // but not kept.
        if (!Deal)
            Deal = TRECORDEDDEAL{state.Table.Hands, state.Table.Kitty, state.Turn};
        Next.Dealt(state, asDealt);
    }
    void BidMade(const GAMESTATE& s, int32_t seat, const SeatBids& b) override { Next.BidMade(s, seat, b); }
    void Mulligan(const GAMESTATE& s, int32_t seat) override { Next.Mulligan(s, seat); }
    void ContractSettled(const GAMESTATE& s) override { Next.ContractSettled(s); }
    void Discarded(const GAMESTATE& s, int32_t seat, const std::array<int32_t, KittySize>& c) override
    {
        Next.Discarded(s, seat, c);
    }
    void TrickWon(const GAMESTATE& s, int32_t winner) override { Next.TrickWon(s, winner); }
    void ClaimAccepted(const GAMESTATE& s, int32_t seat, int32_t side, int32_t tricks) override
    {
        Next.ClaimAccepted(s, seat, side, tricks);
    }
    void HandScored(const GAMESTATE& s, const HandScore& score) override { Next.HandScored(s, score); }

private:
    THANDEVENTS& Next;
};

// The seed here goes only to the recorder; the engine has to be given its own through Random. The
// fixed time keeps the record the same from run to run.
TGAMEINFO InfoOf(uint64_t seed)
{
    TGAMEINFO info;
    info.Seed = seed;
    info.Time = 1767225600;
    return info;
}

TEST(Replay, TheDealLineIsReadBackAsTheEngineDealtIt)
{
    for (const uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        TTEXTSINK sink;
        THANDRECORDER recorder(sink);
        recorder.StartGame(InfoOf(seed), 1);
        TFIRSTDEAL first(recorder);
        TENGINE engine;
        engine.Random = TRANDOM(seed);
        engine.NewGame();
        // Events run from the engine through first to the recorder and on to the sink, so the deal
        // kept in memory and the deal line come from the same event.
        engine.Watcher = &first;
        PlayOneHand(engine);
        const TRECORD record = ParseRecord(sink.Text);
        ASSERT_EQ(record.Hands.size(), 1u);
        TRECORDEDDEAL deal;
        std::string error;
        ASSERT_TRUE(ReadRecordedDeal(record.Hands[0].Lines, deal, error)) << error;
        EXPECT_EQ(deal, *first.Deal) << "seed " << seed;
    }
}

TEST(Replay, ADamagedDealIsRefusedWithTheReason)
{
    // Cards 0 to 39 in order, ten to a seat, which leaves 40, 41 and 42 for the kitty.
    const std::string hands = "[[0,1,2,3,4,5,6,7,8,9],[10,11,12,13,14,15,16,17,18,19],"
                              "[20,21,22,23,24,25,26,27,28,29],[30,31,32,33,34,35,36,37,38,39]]";
    // The values are passed as text so that a row can put in what a typed deal could not hold,
    // such as an opener of 1.5 or a hand of nine cards.
    const auto line = [](const std::string& opener, const std::string& hands, const std::string& kitty) {
        return "{\"event\":\"deal\",\"game\":1,\"hand\":1,\"opener\":" + opener + ",\"hands\":" + hands +
               ",\"kitty\":" + kitty + "}";
    };
    TRECORDEDDEAL deal;
    std::string error;
    // The sound line has to be accepted first; otherwise the refusals below could come from the
    // template and not from each row's damage.
    ASSERT_TRUE(ReadRecordedDeal({line("2", hands, "[40,41,42]")}, deal, error)) << error;
    EXPECT_EQ(deal.Opener, 2);
    // Where a card is repeated, the reason names the later holder: card 9 is in seat 0's hand and
    // again in seat 1's, so seat 1 is refused. Card 43 is one past the last card, and 39 already
    // lies with seat 3.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* reason;
    } cases[] = {
        {"no lines", {}, "no deal line"},
        {"not JSON", {"{\"event\":\"deal\","}, "no deal line"},
        {"another event", {"{\"event\":\"bid\",\"game\":1,\"hand\":1}"}, "no deal of four hands"},
        {"opener out of range", {line("4", hands, "[40,41,42]")}, "no deal of four hands"},
        {"opener not whole", {line("1.5", hands, "[40,41,42]")}, "no deal of four hands"},
        {"three hands",
         {line("0",
               "[[0,1,2,3,4,5,6,7,8,9],[10,11,12,13,14,15,16,17,18,19],"
               "[20,21,22,23,24,25,26,27,28,29]]",
               "[40,41,42]")},
         "no deal of four hands"},
        {"nine cards",
         {line("0",
               "[[0,1,2,3,4,5,6,7,8],[10,11,12,13,14,15,16,17,18,19],"
               "[20,21,22,23,24,25,26,27,28,29],[30,31,32,33,34,35,36,37,38,39]]",
               "[40,41,42]")},
         "seat 0's hand"},
        {"a card twice",
         {line("0",
               "[[0,1,2,3,4,5,6,7,8,9],[10,11,12,13,14,15,16,17,18,9],"
               "[20,21,22,23,24,25,26,27,28,29],[30,31,32,33,34,35,36,37,38,39]]",
               "[40,41,42]")},
         "seat 1's hand"},
        {"no such card", {line("0", hands, "[40,41,43]")}, "the kitty"},
        {"a kitty card held", {line("0", hands, "[40,41,39]")}, "the kitty"},
        {"a short kitty", {line("0", hands, "[40,41]")}, "the kitty"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadRecordedDeal(c.lines, deal, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// The chosen seat's cards go to the player, partners stay partners, the
// seat holding the opener's cards opens, and turning back gives the deal.
TEST(Replay, AnySeatsCardsComeToThePlayerAndTheTableTurnsWithThem)
{
    TRECORDEDDEAL deal;
    for (int32_t seat = 0; seat < 4; ++seat) {
        ClearHand(deal.Hands[seat]);
        // Each seat gets its own run of cards, seat 2 holding 20 to 29, so an equal hand below can
        // only have come from one seat.
        for (int32_t i = 0; i < HandSize; ++i)
            deal.Hands[seat].Cards[i] = seat * HandSize + i;
        deal.Hands[seat].Count = HandSize;
    }
    deal.Kitty = {40, 41, 42};
    deal.Opener = 3;
    for (int32_t seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        const TRECORDEDDEAL turned = RotatedDeal(deal, seat);
        EXPECT_EQ(turned.Hands[SeatPlayer], deal.Hands[seat]);
        EXPECT_EQ(turned.Hands[SeatPartner], deal.Hands[(seat + 2) % 4]);
        // With seat 1 chosen, cards 30 to 39 move from seat 3 to seat 2, so the opener must become
        // 2.
        EXPECT_EQ(turned.Hands[turned.Opener], deal.Hands[deal.Opener]);
        EXPECT_EQ(turned.Kitty, deal.Kitty);
        // Turning by 1 and then by 3 makes a full round of four. The remainder turns 4 into 0 for
        // seat 0, as there is no seat 4.
        EXPECT_EQ(RotatedDeal(turned, (4 - seat) % 4), deal);
    }
}

// Game 1 by the computer rules with a replay of its first deal (game 2)
// recorded after its first hand, then a practice game (game 3): the totals
// are those of game 1 alone, its later hands counted from its own scores.
TEST(Statistics, PracticeGamesAndReplaysStayOutEvenBetweenTheHandsOfAGame)
{
    // Both runs play game 1 from the same seed, and only whole gets the replay and the practice
    // game, so a difference in the totals must come from those.
    TTEXTSINK whole, alone;
    TTEXTSINK* sinks[] = {&whole, &alone};
    for (TTEXTSINK* sink : sinks) {
        THANDRECORDER recorder(*sink);
        recorder.Clock = [] { return int64_t(1767229200); };
        recorder.StartGame(InfoOf(17), 1);
        TENGINE engine;
        engine.Random = TRANDOM(17);
        engine.NewGame();
        engine.Watcher = &recorder;
        PlayOneHand(engine);
        if (sink == &whole) {
            // The replay runs on the same engine and recorder, so the state of both is set aside
            // before either is changed.
            const GAMESTATE game = engine.State();
            const THANDRECORDER::TPROGRESS progress = recorder.Progress();
            TRECORDEDDEAL deal;
            std::string error;
            // The sink holds just the first hand at this point, so Hands[0] is the deal to be
            // replayed.
            ASSERT_TRUE(ReadRecordedDeal(ParseRecord(sink->Text).Hands[0].Lines, deal, error)) << error;
            deal = RotatedDeal(deal, SeatPartner);
            TGAMEINFO replay = InfoOf(5);
            replay.Replay = true;
            recorder.StartGame(replay, 2);
            engine.NewGame();
            // The opener is set after NewGame and before the deal, so that the turned deal is
            // opened by the seat holding the opener's cards.
            engine.NextOpener = deal.Opener;
            engine.DealNext(deal.Hands, deal.Kitty);
            PlayOneHand(engine);
            // Both have to be put back: the engine so that play goes on from game 1's second hand,
            // the recorder so that the hands to come are written under game 1 again.
            engine.State() = game;
            recorder.Restore(progress);
        }
        engine.PlayGame();
        if (sink == &whole) {
            TGAMEINFO practice = InfoOf(23);
            practice.Practice = true;
            recorder.StartGame(practice, 3);
            engine.Random = TRANDOM(23);
            engine.NewGame();
            engine.PlayGame();
        }
    }
    const TRECORD all = ParseRecord(whole.Text);
    const TRECORD one = ParseRecord(alone.Text);
    EXPECT_TRUE(all.Warnings.empty()) << all.Warnings.front();
    EXPECT_EQ(all.Totals, one.Totals);
    // Equal totals would prove little if game 1 had ended with its first hand; more than one hand
    // means that some were recorded after the replay.
    EXPECT_EQ(one.Totals.Games, 1);
    EXPECT_GT(one.Totals.Hands, 1);
    int32_t replays = 0, practice = 0;
    for (const TRECORDEDHAND& hand : all.Hands) {
        replays += hand.Replay;
        practice += hand.Practice;
        EXPECT_EQ(hand.Replay, hand.Game == 2);
        EXPECT_EQ(hand.Practice, hand.Game == 3);
    }
    // The replay was limited to one hand, while the length of the practice game depends on the
    // play.
    EXPECT_EQ(replays, 1);
    EXPECT_GT(practice, 0);
}

} // namespace
} // namespace carrowby
