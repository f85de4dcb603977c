/*
 * Checks the spoken side of the game: the wording of cards, bids, hands, tricks and scores, the
 * voice that passes texts to speech-dispatcher, and the choice of what is announced or read out on
 * a key. The wording tests compare returned strings. The dispatcher tests give the voice a table
 * of fake calls, whose static state is reset each time a table is made, and wait on a condition
 * variable for texts from its worker. The announcing tests put a recorder in place of the
 * program's voice and afterwards undo that and any key binding, since both are shared between
 * tests.
 */
#include "game/table/Speech.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "game/settings/KeyMap.h"

namespace carrowby {
namespace {

// The index is the seat. Seat 0 is the player; the score readings below count seat 2 with "we" and
// seat 1 with "they".
const std::array<std::string, 4> Names = {"Marten", "Odile", "Runa", "Tobin"};

// Keeps the cards in the order given, so a test can hand over an unsorted hand. The list must fit
// the hand's slots, as the loop does not check its length.
Hand HandOf(const std::vector<int32_t>& cards)
{
    Hand hand;
    // The loop fills only the first slots; clearing gives the others a known content.
    ClearHand(hand);
    for (size_t i = 0; i < cards.size(); ++i)
        hand.Cards[i] = cards[i];
    hand.Count = static_cast<int32_t>(cards.size());
    return hand;
}

TEST(SpokenWords, CardsPlaysAndBids)
{
    // Spades count up from the five at 0 and clubs from the five at 10; diamonds count from the
    // four at 20 and hearts from the four at 31. So 15 is 5 + 5, the ten of clubs, and 38 is 4 + 7
    // = 11, the jack of hearts. A bid's braces hold suit, tricks, pass and misère; an empty bid
    // means the seat has not bid and gives no words.
    const struct {
        std::string said, expected;
    } cases[] = {
        {SpokenCard(0), "the five of spades"},
        {SpokenCard(9), "the ace of spades"},
        {SpokenCard(15), "the ten of clubs"},
        {SpokenCard(20), "the four of diamonds"},
        {SpokenCard(38), "the jack of hearts"},
        {SpokenCard(Joker), "the joker"},
        {SpokenCard(NoCard), ""},
        {SpokenPlay("Odile", 38), "Odile plays the jack of hearts"},
        {SpokenBid("Runa", {Hearts, 7, false, false}), "Runa bids seven hearts"},
        {SpokenBid("Runa", {NoSuit, 10, false, false}), "Runa bids ten no trumps"},
        {SpokenBid("Tobin", {NoSuit, 0, true, false}), "Tobin passes"},
        {SpokenBid("Tobin", {NoSuit, 0, false, true}), "Tobin bids misère"},
        {SpokenBid("Tobin", {}), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.said, c.expected);
}

TEST(SpokenWords, TheReadingsOfHandTrickBidsAndScore)
{
    // The five of spades is held before the ace but read after it: each suit is read from the
    // highest card down, whatever the order in the hand.
    EXPECT_EQ(SpokenHand(HandOf({0, 9, 38, 31, Joker, 25})),
              "Spades: ace, five. Clubs: none. Diamonds: nine. Hearts: jack, four. And the joker.");
    // Empty suits are still named, while the joker's sentence is left out when it is not held.
    EXPECT_EQ(SpokenHand(HandOf({12})), "Spades: none. Clubs: seven. Diamonds: none. Hearts: none.");

    TableState table{};
    table.Trick.Leader = 3;
    // A zeroed slot would be card 0, the five of spades, so the empty slots have to be marked
    // explicitly.
    table.Trick.Cards = {NoTrickCard, NoTrickCard, NoTrickCard, NoTrickCard};
    EXPECT_EQ(SpokenTrick(table, Names), "No card played to this trick yet.");
    table.Trick.Cards[3] = 9;
    // The reading starts at the leader and wraps round: seat 3 first, then seat 0.
    table.Trick.Cards[0] = Joker;
    EXPECT_EQ(SpokenTrick(table, Names), "Tobin led the ace of spades, Marten played the joker.");

    SeatBids bids{};
    EXPECT_EQ(SpokenBids(bids, Names), "No one has bid yet.");
    bids[1] = {Spades, 6, false, false};
    bids[2] = {NoSuit, 0, true, false};
    EXPECT_EQ(SpokenBids(bids, Names), "Odile bids six spades, Runa passes.");

    // With no contract the tricks are left out. The distance to the target grows with a negative
    // score: 500 - 120 = 380, but 500 + 40 = 540.
    table.ContractTricks = 0;
    EXPECT_EQ(SpokenScore(table, 120, -40, 500),
              "We have 120, they have -40. We need 380 to win, they need 540.");
    // Seat 1 declares, so the second count of TricksWon is set against the contract: 8 - 5 = 3
    // more.
    table.ContractTricks = 8;
    table.Declarer = 1;
    table.TricksWon = {2, 5};
    EXPECT_EQ(SpokenScore(table, 0, 0, 500),
              "We have 0, they have 0. We need 500 to win, they need 500. Tricks: "
              "we have 2, they have 5. They need 3 more for the contract.");
    // Now the declarer is on our side, and 8 tricks of 8 leave nothing to count down.
    table.Declarer = 2;
    table.TricksWon = {8, 0};
    EXPECT_NE(SpokenScore(table, 0, 0, 500).find("We have made the contract."), std::string::npos);
}

// A stand-in for speech-dispatcher's library: it records what reaches spd_say.
struct TFAKESPEECHD {
    // The fake calls are lambdas without captures, so what they record has to be static. Guard
    // covers Texts, which the worker fills while the test waits.
    static inline std::mutex Guard;
    static inline std::condition_variable Said;
    static inline std::vector<std::string> Texts;
    static inline int Rate = 0;
    static inline bool Closed = false;
    static inline int Dummy = 0;
    // Starts a fresh record, so call it before opening the voice that will use it. Rate keeps its
    // last value.
    static TSPEECHDCALLS Calls()
    {
        Texts.clear();
        Closed = false;
        TSPEECHDCALLS calls;
        calls.Open = [](const char*, const char*, const char*, int) -> void* { return &Dummy; };
        calls.Say = [](void*, int, const char* text) {
            std::lock_guard lock(Guard);
            Texts.push_back(text);
            Said.notify_all();
            return 0;
        };
        calls.SetRate = [](void*, int rate) {
            Rate = rate;
            return 0;
        };
        calls.Close = [](void*) { Closed = true; };
        return calls;
    }
    // Blocks until at least count texts have arrived, with no time limit, and returns a copy taken
    // under the lock. Texts beyond the count are returned too, so comparing the whole list also
    // catches an unexpected one.
    static std::vector<std::string> WaitFor(size_t count)
    {
        std::unique_lock lock(Guard);
        Said.wait(lock, [count] { return Texts.size() >= count; });
        return Texts;
    }
};

TEST(SpeechDispatcher, TheWorkerSpeaksTheQueueInOrder)
{
    // The rate of 250 is deliberately out of range; the server must be given 100.
    auto voice = OpenSpeechDispatcher(TFAKESPEECHD::Calls(), 250);
    ASSERT_NE(voice, nullptr);
    voice->Say("Odile bids six spades");
    // An empty text must not reach the server: it would arrive second and spoil the list compared
    // below.
    voice->Say("");
    voice->Say("Runa passes");
    EXPECT_EQ(TFAKESPEECHD::WaitFor(2), (std::vector<std::string>{"Odile bids six spades", "Runa passes"}));
    EXPECT_EQ(TFAKESPEECHD::Rate, 100) << "the rate is kept within the server's range";
    // Dropping the voice must finish the worker and close the connection before it returns, as
    // Closed is read straight afterwards.
    voice.reset();
    EXPECT_TRUE(TFAKESPEECHD::Closed);
}

// A server that takes its time to answer the connection (the library starts
// one when none runs) holds up neither the game nor its end: what is said
// waits for it, and a voice dropped before it answers lets go at once.
TEST(SpeechDispatcher, ASlowServerNeverHoldsUpTheGame)
{
    static std::mutex gate;
    static bool open = false;
    static std::condition_variable opened;
    TSPEECHDCALLS slow = TFAKESPEECHD::Calls();
    // Holds the connection until the test opens the gate further down. If the voice connected on
    // the caller's thread, the test would never get that far.
    slow.Open = [](const char*, const char*, const char*, int) -> void* {
        std::unique_lock lock(gate);
        opened.wait(lock, [] { return open; });
        return &TFAKESPEECHD::Dummy;
    };
    auto voice = OpenSpeechDispatcher(slow, 0);
    ASSERT_NE(voice, nullptr);
    voice->Say("Place a bid");
    // Hushing drops what is still queued, so "Place a bid" is never spoken although the connection
    // comes later.
    voice->Hush();
    voice->Say("Odile passes");
    {
        // The flag changes under the lock so that the waiting call cannot miss it between testing
        // it and going to sleep.
        std::lock_guard lock(gate);
        open = true;
    }
    opened.notify_all();
    EXPECT_EQ(TFAKESPEECHD::WaitFor(1), (std::vector<std::string>{"Odile passes"}));
    voice.reset();
    EXPECT_TRUE(TFAKESPEECHD::Closed);
}

TEST(SpeechDispatcher, WithoutTheLibraryOrAConnectionTheGameIsSilent)
{
    // A table without calls stands for a library that could not be loaded, and gives no voice at
    // all.
    TSPEECHDCALLS missing;
    EXPECT_EQ(OpenSpeechDispatcher(missing, 0), nullptr);
    TSPEECHDCALLS refused = TFAKESPEECHD::Calls();
    refused.Open = [](const char*, const char*, const char*, int) -> void* { return nullptr; };
    auto voice = OpenSpeechDispatcher(refused, 0);
    // The connection is tried on the worker, so a refusal is not yet known here and a voice is
    // still returned.
    ASSERT_NE(voice, nullptr);
    voice->Say("Place a bid");
    voice.reset(); // waits for the worker, which found no connection
    EXPECT_TRUE(TFAKESPEECHD::Texts.empty());
    EXPECT_FALSE(TFAKESPEECHD::Closed) << "nothing was open to close";
    // With no voice set, Speech() must still return something that can be called.
    SetSpeech(nullptr);
    EXPECT_NO_THROW(Speech().Say("Place a bid"));
    // This machine may or may not have the library; either way loading it
    // gives all the calls or none.
    const TSPEECHDCALLS loaded = LoadSpeechDispatcher();
    EXPECT_EQ(loaded.Open == nullptr, loaded.Library == nullptr);
}

// Keeps what would be said, in order.
class TRECORDER : public TSPEECH {
public:
    explicit TRECORDER(std::vector<std::string>& said) : Said(said) {}
    void Say(const std::string& text) override { Said.push_back(text); }
    void Hush() override { Said.push_back("(hush)"); }

private:
    // Refers to the fixture's list, which has to outlive the recorder.
    std::vector<std::string>& Said;
};

class Announcing : public ::testing::Test {
protected:
    void SetUp() override { SetSpeech(std::make_unique<TRECORDER>(Said)); }
    void TearDown() override
    {
        // The recorder is taken out here, while the list it writes to still exists.
        SetSpeech(nullptr);
        PlayerKeys() = TKEYMAP();
    }
    std::vector<std::string> Said;
};

// The steps of a hand as the game tells them: each event's words, then the
// strip's message for it, which is not said again when it tells the same.
TEST_F(Announcing, AHandIsToldInTheOrderItIsPlayed)
{
    for (const bool turnsOnly : {false, true}) {
        SCOPED_TRACE(turnsOnly ? "the player's turns" : "everything");
        Said.clear();
        // A new announcer for each round, so that nothing remembered from the last one can hold
        // back a message.
        TANNOUNCER say;
        say.TurnsOnly = turnsOnly;
        say.Message("Place a bid");
        say.BidMade(0, {Spades, 6, false, false}, Names);
        say.Message("Marten - 6 Spades");
        say.BidMade(1, {Hearts, 7, false, false}, Names);
        // With TurnsOnly neither seat 1's bid nor the message repeating it is said, so the message
        // is held back even when the bid itself was silent.
        say.Message("Odile - 7 Hearts");
        say.BidMade(2, {NoSuit, 0, true, false}, Names);
        say.Message("Runa passes");
        say.BidMade(3, {NoSuit, 0, true, false}, Names);
        say.Message("Tobin passes");
        // Only the one message after a bid is held back; this second one is said in both modes.
        say.Message("Odile won the bid");
        say.CardPlayed(1, 38, Names);
        say.CardPlayed(2, 0, Names);
        say.CardPlayed(3, 31, Names);
        say.CardPlayed(0, Joker, Names);
        say.TrickWon(0, Names);
        say.Message("You win the trick");
        say.TrickWon(1, Names);
        say.Message("Opponent won trick");
        // A message that is not the trick's is said after a trick all the same.
        say.TrickWon(2, Names);
        say.Message("Runa to lead");
        say.Scores(-70, 0);
        const std::vector<std::string> all = {"Place a bid",
                                              "Marten bids six spades",
                                              "Odile bids seven hearts",
                                              "Runa passes",
                                              "Tobin passes",
                                              "Odile won the bid",
                                              "Odile plays the jack of hearts",
                                              "Runa plays the five of spades",
                                              "Tobin plays the four of hearts",
                                              "Marten plays the joker",
                                              "Marten takes the trick",
                                              "Odile takes the trick",
                                              "Runa takes the trick",
                                              "Runa to lead",
                                              "We have -70, they have 0"};
        // Bids and cards of the other seats are gone, but tricks, scores and the remaining
        // messages stay, whichever seat they concern.
        const std::vector<std::string> turns = {"Place a bid",
                                                "Marten bids six spades",
                                                "Odile won the bid",
                                                "Marten plays the joker",
                                                "Marten takes the trick",
                                                "Odile takes the trick",
                                                "Runa takes the trick",
                                                "Runa to lead",
                                                "We have -70, they have 0"};
        EXPECT_EQ(Said, turnsOnly ? turns : all);
    }
}

TEST_F(Announcing, TheReadingKeysSayWhatTheyAskFor)
{
    TableState table{};
    table.Hands[0] = HandOf({9, Joker});
    table.Trick.Leader = 1;
    table.Trick.Cards = {NoTrickCard, 38, NoTrickCard, NoTrickCard};
    SeatBids bids{};
    bids[1] = {Hearts, 7, false, false};
    const struct {
        int32_t key;
        std::string said;
    } cases[] = {
        {'r', "Spades: ace. Clubs: none. Diamonds: none. Hearts: none. And the joker."},
        {'T', "Odile led the jack of hearts."},
        {'b', "Odile bids seven hearts."},
        {'q', "We have 40, they have 0. We need 460 to win, they need 500."},
    };
    for (const auto& c : cases) {
        Said.clear();
        EXPECT_TRUE(SayReading(c.key, table, bids, 40, 0, Names));
        // Each reading first hushes what is being said, so the answer comes at once. The capital T
        // shows that case does not matter.
        EXPECT_EQ(Said, (std::vector<std::string>{"(hush)", c.said})) << c.key;
    }
    Said.clear();
    // An unbound key returns false and does not even hush, leaving current speech alone.
    EXPECT_FALSE(SayReading('x', table, bids, 40, 0, Names));
    EXPECT_TRUE(Said.empty());
    // Binding replaces the old key: X now reads the hand and r does nothing.
    PlayerKeys().Bind(KeyAction::ReadHand, 'X');
    EXPECT_TRUE(SayReading('x', table, bids, 40, 0, Names)) << "the reading keys can be rebound";
    EXPECT_FALSE(SayReading('r', table, bids, 40, 0, Names));
}

} // namespace
} // namespace carrowby
