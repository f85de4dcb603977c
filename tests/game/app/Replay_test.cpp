// A recorded deal played again through the game object, as the hand
// history's "Replay" plays it: from each seat in turn, between two hands of
// a game in progress, which goes on afterwards as if nothing had happened.

#include <algorithm>

#include "game/flow/ExpertSeat.h"
#include "game/records/Replay.h"
#include "game/settings/Notices.h"
#include "lib/core/SafeFile.h"
#include "tests/game/app/MenuFixture.h"

namespace carrowby::test {
namespace {

// Plays the next deal to the end of its hand.
void PlayOneHand(TENGINE& engine)
{
    PlayLimits oneHand;
    oneHand.Hands = 1;
    engine.PlayGame(oneHand);
}

// A computer seat that notes its view of the game at its every bid.
class TWATCHEDSEAT : public TCOMPUTERSEAT {
public:
    std::vector<SeatView> Views;
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        Views.push_back(ViewOfSeat(game, seat));
        return TCOMPUTERSEAT::DecideBid(game, seat);
    }
};

uint64_t BitsOf(const Hand& hand)
{
    uint64_t bits = 0;
    for (int32_t card : hand.Cards)
        if (IsCard(card))
            bits |= CardBit(card);
    return bits;
}

class ReplayTest : public MenuTest {};

TEST_F(ReplayTest, ADealPlayedAgainFromEachSeatIsItsOwnGameAndTheGameInProgressGoesOn)
{
    ClockTicks = 1000;
    // The table's first flow: no summary to wait on after each hand.
    HandSummaryOn = false;
    // Six hands of the computers alone, every pause at a quarter.
    GamePace = PaceQuarter;
    OpenGame();
    Game->Records->File.Reset();
    std::array<TWATCHEDSEAT*, 4> watched{};
    for (int32_t seat = 0; seat < 4; ++seat) {
        auto computer = std::make_unique<TWATCHEDSEAT>();
        watched[seat] = computer.get();
        Game->Seats[seat] = std::move(computer);
    }
    Seat = nullptr;
    // A game in progress, one hand played.
    Game->NewGame();
    TGAMEINFO info;
    Game->Recorder->StartGame(info, 1);
    PlayOneHand(*Game);
    const TRECORD first = Game->Records->File.Read();
    ASSERT_EQ(first.Hands.size(), 1u);
    TRECORDEDDEAL dealt;
    std::string error;
    ASSERT_TRUE(ReadRecordedDeal(first.Hands[0].Lines, dealt, error)) << error;
    const GAMESTATE inProgress = Game->State();
    const std::string saved = qz7::ReadSmallFile(Game->SavedGame->Path().string(), MaxSavedGameBytes);

    for (int32_t seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE("from seat " + std::to_string(seat));
        for (TWATCHEDSEAT* s : watched)
            s->Views.clear();
        ASSERT_TRUE(Game->ReplayDeal(first.Hands[0].Lines, seat));
        EXPECT_TRUE(Game->State() == inProgress) << "the game in progress is back as it was";
        EXPECT_EQ(qz7::ReadSmallFile(Game->SavedGame->Path().string(), MaxSavedGameBytes), saved)
            << "and stays the saved game";
        const TRECORD record = Game->Records->File.Read();
        ASSERT_EQ(record.Hands.size(), static_cast<size_t>(2 + seat));
        const TRECORDEDHAND& replayed = record.Hands.back();
        EXPECT_TRUE(replayed.Replay);
        EXPECT_EQ(replayed.Game, 2 + seat);
        TRECORDEDDEAL again;
        ASSERT_TRUE(ReadRecordedDeal(replayed.Lines, again, error)) << error;
        EXPECT_EQ(again, RotatedDeal(dealt, seat));
        // Each computer seat was shown its own cards of the turned deal and
        // nothing of how the hand went when it was first played.
        for (int32_t s = 1; s < 4; ++s) {
            ASSERT_FALSE(watched[s]->Views.empty());
            const SeatView& view = watched[s]->Views.front();
            EXPECT_EQ(view.Own, BitsOf(again.Hands[s])) << "seat " << s;
            EXPECT_TRUE(view.Played.empty()) << "seat " << s;
        }
    }
    // The game in progress goes on with its own number and scores, and only
    // its hands are counted.
    PlayOneHand(*Game);
    const TRECORD record = Game->Records->File.Read();
    ASSERT_EQ(record.Hands.size(), 6u);
    EXPECT_EQ(record.Hands.back().Game, 1);
    EXPECT_FALSE(record.Hands.back().Replay);
    EXPECT_EQ(record.Totals.Hands, 2 - record.Hands[0].Mulligan - record.Hands.back().Mulligan);
    Record = nullptr;
    Game.reset();
    HandSummaryOn = true;
    GamePace = PaceNormal;
}

TEST_F(ReplayTest, AHandWhoseDealCannotBeReadIsToldAndNotPlayed)
{
    OpenGame();
    const GAMESTATE before = Game->State();
    EXPECT_FALSE(Game->ReplayDeal({"{\"event\":\"deal\",\"opener\":0}"}, SeatPartner));
    EXPECT_TRUE(Game->State() == before);
    const std::vector<std::string> notes = TakePlayerNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("cannot be played again"), std::string::npos) << notes[0];
    Record = nullptr;
    Game.reset();
}

} // namespace
} // namespace carrowby::test
