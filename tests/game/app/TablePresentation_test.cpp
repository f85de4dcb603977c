// A hand as the player hears it: the engine plays it with the computer
// rules in every seat, the table's herald says the events as they happen
// and the strip's messages are said as the table's presentation says them,
// into a recorder.

#include "game/app/TablePresentation.h"

#include <gtest/gtest.h>

#include "game/flow/Engine.h"
#include "game/rules/TrickRules.h"
#include "game/settings/Settings.h"
#include "game/table/Speech.h"

namespace carrowby::test {
namespace {

struct TSAID {
    bool Event; // said for an event, or a message of the strip
    std::string Text;
    bool ToldByStrip = false; // an event whose news the strip's next message tells again
};

class TRECORDEDVOICE : public TSPEECH {
public:
    explicit TRECORDEDVOICE(std::vector<std::string>& said) : Said(said) {}
    void Say(const std::string& text) override { Said.push_back(text); }

private:
    std::vector<std::string>& Said;
};

// The strip as the table shows it: each message goes to the announcer.
class TSPOKENSTRIP : public TPRESENTATION {
public:
    TSPOKENSTRIP(TANNOUNCER& announcer, std::vector<TSAID>& timeline)
        : Announcer(announcer), Timeline(timeline)
    {
    }
    void ShowMessage(const std::string& text) override
    {
        Timeline.push_back({false, text});
        Announcer.Message(text);
    }

private:
    TANNOUNCER& Announcer;
    std::vector<TSAID>& Timeline;
};

// Stands before the table's herald and notes what each event should say.
class TNOTINGHERALD : public THANDEVENTS {
public:
    TNOTINGHERALD(THANDEVENTS& herald, std::vector<TSAID>& timeline, const std::array<std::string, 4>& names)
        : Herald(herald), Timeline(timeline), Names(names)
    {
    }
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before) override
    {
        Timeline.push_back({true, SpokenBid(Names[seat], state.Bids[seat]), true});
        Herald.BidMade(state, seat, before);
    }
    void CardPlayed(const GAMESTATE& state, int32_t seat, int32_t slot, int32_t card,
                    const TableState& before) override
    {
        Timeline.push_back({true, SpokenPlay(Names[seat], card)});
        Herald.CardPlayed(state, seat, slot, card, before);
    }
    void TrickWon(const GAMESTATE& state, int32_t winner) override
    {
        Timeline.push_back({true, Names[winner] + " takes the trick", true});
        ++Tricks;
        Herald.TrickWon(state, winner);
    }
    void HandScored(const GAMESTATE& state, const HandScore& score) override
    {
        Timeline.push_back({true, "We have " + std::to_string(state.ScoreUs) + ", they have " +
                                      std::to_string(state.ScoreThem)});
        Herald.HandScored(state, score);
    }
    int32_t Tricks = 0;

private:
    THANDEVENTS& Herald;
    std::vector<TSAID>& Timeline;
    const std::array<std::string, 4>& Names;
};

TEST(SpokenHand, EveryBidCardTakerAndScoreIsSaidAsItHappensAndTheStripOnlyWhenItTellsMore)
{
    std::vector<std::string> said;
    SetSpeech(std::make_unique<TRECORDEDVOICE>(said));
    SpeechTurnsOnly = false;
    std::vector<TSAID> timeline;
    TANNOUNCER announcer;
    TSEATS seats;
    for (auto& seat : seats)
        seat = std::make_unique<TCOMPUTERSEAT>();
    TENGINE game(std::move(seats), std::make_unique<TSPOKENSTRIP>(announcer, timeline));
    game.SeatNames = {"Marten", "Odile", "Runa", "Tobin"};
    game.Random.Seed(7);
    TSPOKENHAND spoken(announcer, game.SeatNames);
    TNOTINGHERALD noting(spoken, timeline, game.SeatNames);
    game.Herald = &noting;
    game.Phase = PhaseDeal;
    // Hands until one is played out (a hand may be passed out).
    PlayLimits oneHand;
    oneHand.Hands = 1;
    for (int32_t hand = 0; hand < 8 && noting.Tricks == 0; ++hand)
        game.PlayGame(oneHand);
    SetSpeech(nullptr);
    ASSERT_EQ(noting.Tricks, 10);

    // Every event's words, in order; a strip message right after a bid or a
    // trick is its short form and is not said again; every other one is.
    std::vector<std::string> expected;
    for (size_t i = 0; i < timeline.size(); ++i) {
        const bool repeat = !timeline[i].Event && i > 0 && timeline[i - 1].ToldByStrip;
        if (!repeat)
            expected.push_back(timeline[i].Text);
    }
    EXPECT_EQ(said, expected);
    int32_t plays = 0;
    for (const std::string& text : said)
        plays += text.find(" plays the ") != std::string::npos;
    EXPECT_EQ(plays, 40);
    // The short forms are the strip's bid and trick messages.
    for (const std::string& text : said) {
        EXPECT_EQ(text.find(" - "), std::string::npos) << text;
        EXPECT_EQ(text.find("won trick"), std::string::npos) << text;
    }
}

} // namespace
} // namespace carrowby::test
