/*
 * Turns the state of the card game into English sentences and speaks them through
 * speech-dispatcher, whose library is loaded at run time. The game's thread builds each sentence
 * and hands it to the one voice in force, which starts silent and can be replaced at any time. The
 * dispatcher's voice puts the text in a queue shared with a detached worker thread, and that
 * worker alone calls the library. The announcer reports steps as they happen and remembers one
 * word, so that the strip's next message does not repeat them; the reading keys instead interrupt
 * what is being said.
 */
#include "game/table/Speech.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <utility>

#include "game/rules/TrickRules.h"
#include "game/settings/KeyMap.h"

namespace carrowby {

namespace {

// speech-dispatcher's single-connection mode and its text priority.
constexpr int SpdModeSingle = 0;
constexpr int SpdPriorityText = 3;

// Stands in wherever there is no voice, so callers of Speech() need no null test.
class TSILENTSPEECH : public TSPEECH {
public:
    void Say(const std::string& /*text*/) override {}
};

// Speaks on its own thread: Say and Hush only queue, so the game's frame
// never waits on the server. The thread also opens the connection, which
// can take long (the library starts the server when none runs) or never
// answer at all; what is said meanwhile waits in the queue, and a
// connection that fails leaves the voice silent.
class TSPEECHDVOICE : public TSPEECH {
public:
    TSPEECHDVOICE(const TSPEECHDCALLS& calls, int32_t rate) : Shared(std::make_shared<TSHARED>())
    {
        // Set before the thread starts and not changed afterwards, which is why Run may read the
        // calls without the lock. The copy also holds the library loaded for as long as the worker
        // lives.
        Shared->Calls = calls;
        std::thread([shared = Shared, rate] { Run(*shared, rate); }).detach();
    }
    // A worker still waiting for the server is left to end by itself: it
    // holds what it needs, and the game does not wait for it.
    ~TSPEECHDVOICE() override
    {
        std::unique_lock lock(Shared->Guard);
        Shared->Stopping = true;
        Shared->Wake.notify_all();
        // Gives the worker up to half a second to close its connection. The wait releases the
        // lock, which the worker needs to see Stopping and to set Finished.
        Shared->Wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return Shared->Finished; });
    }
    void Say(const std::string& text) override
    {
        if (text.empty())
            return;
        std::lock_guard lock(Shared->Guard);
        Shared->Queue.push_back(text);
        Shared->Wake.notify_all();
    }
    void Hush() override
    {
        std::lock_guard lock(Shared->Guard);
        Shared->Queue.clear();
        // Only a request: the worker makes the library call. It stays set until the worker takes
        // it, even while the connection is still being opened.
        Shared->CancelWanted = true;
        Shared->Wake.notify_all();
    }

private:
    // Owned jointly by the voice and its worker, so it outlives whichever ends first. Guard covers
    // every field except Calls.
    struct TSHARED {
        TSPEECHDCALLS Calls;
        std::mutex Guard;
        std::condition_variable Wake;
        std::deque<std::string> Queue;
        bool CancelWanted = false;
        bool Stopping = false;
        bool Finished = false;
    };

    static void Run(TSHARED& shared, int32_t rate)
    {
        const TSPEECHDCALLS& calls = shared.Calls;
        // Opened without the lock held, so Say and Hush can go on queueing however long this
        // takes.
        void* connection = calls.Open("carrowby", "main", nullptr, SpdModeSingle);
        if (connection && calls.SetRate)
            calls.SetRate(connection, std::clamp(rate, -100, 100));
        std::unique_lock lock(shared.Guard);
        while (connection && !shared.Stopping) {
            shared.Wake.wait(lock,
                             [&] { return shared.Stopping || shared.CancelWanted || !shared.Queue.empty(); });
            // Stopping goes before the queue: text still waiting is dropped, not spoken.
            if (shared.Stopping)
                break;
            // The request and one text are taken under the same lock, and the cancel is carried
            // out first. So a Hush followed by a Say silences the old speech and still speaks the
            // new text, even if the worker wakes only once for both.
            const bool cancel = std::exchange(shared.CancelWanted, false);
            std::string text;
            if (!shared.Queue.empty()) {
                text = std::move(shared.Queue.front());
                shared.Queue.pop_front();
            }
            // The library calls run unlocked, as a slow server would otherwise block the game's
            // thread in Say or Hush.
            lock.unlock();
            if (cancel && calls.Cancel)
                calls.Cancel(connection);
            if (!text.empty())
                calls.Say(connection, SpdPriorityText, text.c_str());
            lock.lock();
        }
        lock.unlock();
        if (connection)
            calls.Close(connection);
        lock.lock();
        // Set only after the connection is closed, since the destructor takes it to mean that
        // nothing is left to wait for.
        shared.Finished = true;
        shared.Wake.notify_all();
    }

    std::shared_ptr<TSHARED> Shared;
};

std::unique_ptr<TSPEECH>& VoiceInForce()
{
    static std::unique_ptr<TSPEECH> voice = std::make_unique<TSILENTSPEECH>();
    return voice;
}

const char* const SuitNames[4] = {"spades", "clubs", "diamonds", "hearts"};
// Indexed by rank, 4 to 14 with the ace high; the empty entries keep index and rank equal.
const char* const RankNames[15] = {"",      "",     "",    "",     "four",  "five", "six", "seven",
                                   "eight", "nine", "ten", "jack", "queen", "king", "ace"};
const char* const TrickWords[11] = {"", "", "", "", "", "", "six", "seven", "eight", "nine", "ten"};

// Cards are numbered suit by suit: 0-9 spades, 10-19 clubs, 20-30 diamonds, hearts from 31. The
// joker is not told apart here, so callers test for it first.
int32_t SuitOf(int32_t card)
{
    return card < 10 ? Spades : card < 20 ? Clubs : card < 31 ? Diamonds : Hearts;
}

// The black suits begin at the five and the red ones at the four. Card 25 is a diamond, 25 - 20 +
// 4 = 9, the nine; card 9 is a spade, 9 - 0 + 5 = 14, the ace.
int32_t RankOf(int32_t card)
{
    constexpr int32_t firstCard[4] = {0, 10, 20, 31};
    constexpr int32_t lowestRank[4] = {5, 5, 4, 4};
    const int32_t suit = SuitOf(card);
    return card - firstCard[suit] + lowestRank[suit];
}

// A suit outside 0-3 is read as no trumps; a trick count outside 6-10 uses the empty word at index
// 0, which keeps the lookup inside the table.
std::string ContractWords(const Bid& bid)
{
    const std::string suit = bid.Suit >= 0 && bid.Suit < 4 ? SuitNames[bid.Suit] : "no trumps";
    return std::string(TrickWords[bid.Tricks >= 6 && bid.Tricks <= 10 ? bid.Tricks : 0]) + " " + suit;
}

} // namespace

TSPEECHDCALLS LoadSpeechDispatcher()
{
    // A shared_ptr with its own deleter calls it even for a null handle, hence the test inside.
    std::shared_ptr<void> library(dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL), [](void* handle) {
        if (handle)
            dlclose(handle);
    });
    if (!library.get())
        return {};
    TSPEECHDCALLS calls;
    calls.Open = reinterpret_cast<decltype(calls.Open)>(dlsym(library.get(), "spd_open"));
    calls.Say = reinterpret_cast<decltype(calls.Say)>(dlsym(library.get(), "spd_say"));
    calls.SetRate = reinterpret_cast<decltype(calls.SetRate)>(dlsym(library.get(), "spd_set_voice_rate"));
    calls.Cancel = reinterpret_cast<decltype(calls.Cancel)>(dlsym(library.get(), "spd_cancel"));
    calls.Close = reinterpret_cast<decltype(calls.Close)>(dlsym(library.get(), "spd_close"));
    // Setting the rate and cancelling are optional; Run tests those two pointers before using
    // them.
    if (!calls.Open || !calls.Say || !calls.Close)
        return {};
    calls.Library = std::move(library);
    return calls;
}

std::unique_ptr<TSPEECH> OpenSpeechDispatcher(const TSPEECHDCALLS& calls, int32_t rate)
{
    if (!calls.Open || !calls.Say || !calls.Close)
        return nullptr;
    return std::make_unique<TSPEECHDVOICE>(calls, rate);
}

// The reference holds only until the next SetSpeech, which destroys the voice it names.
TSPEECH& Speech()
{
    return *VoiceInForce();
}

// Null brings back the silent voice, so the voice in force is never null. Replacing a dispatcher
// voice runs its destructor, which can take up to half a second.
void SetSpeech(std::unique_ptr<TSPEECH> speech)
{
    VoiceInForce() = speech ? std::move(speech) : std::make_unique<TSILENTSPEECH>();
}

std::string SpokenCard(int32_t card)
{
    if (card == Joker)
        return "the joker";
    if (!IsCard(card))
        return "";
    return std::string("the ") + RankNames[RankOf(card)] + " of " + SuitNames[SuitOf(card)];
}

std::string SpokenPlay(const std::string& name, int32_t card)
{
    return name + " plays " + SpokenCard(card);
}

std::string SpokenBid(const std::string& name, const Bid& bid)
{
    if (bid.Passed)
        return name + " passes";
    if (bid.Misere)
        return name + " bids misère";
    if (bid.Tricks <= 0)
        return "";
    return name + " bids " + ContractWords(bid);
}

// Sorts without touching the hand: for each suit it looks for every rank from ace down to four
// among all the slots, skipping those that hold no card.
std::string SpokenHand(const Hand& hand)
{
    std::string text;
    bool joker = false;
    for (int32_t suit = 0; suit < 4; ++suit) {
        std::string ranks;
        for (int32_t rank = 14; rank >= 4; --rank)
            for (int32_t card : hand.Cards)
                if (IsCard(card) && card != Joker && SuitOf(card) == suit && RankOf(card) == rank)
                    ranks += (ranks.empty() ? "" : ", ") + std::string(RankNames[rank]);
        std::string name = SuitNames[suit];
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        text += name + ": " + (ranks.empty() ? "none" : ranks) + ". ";
    }
    for (int32_t card : hand.Cards)
        joker = joker || card == Joker;
    if (joker)
        text += "And the joker.";
    else if (!text.empty())
        text.pop_back();
    return text;
}

// Walks the seats from the leader and stops at the first without a card, since nobody after it can
// have played yet.
std::string SpokenTrick(const TableState& table, const std::array<std::string, 4>& names)
{
    std::string text;
    for (int32_t i = 0, seat = table.Trick.Leader & 3; i < 4; ++i, seat = NextSeat(seat)) {
        const int32_t card = table.Trick.Cards[seat];
        if (!IsCard(card))
            break;
        text += (text.empty() ? "" : ", ") + names[seat] + (i == 0 ? " led " : " played ") + SpokenCard(card);
    }
    return text.empty() ? "No card played to this trick yet." : text + ".";
}

std::string SpokenBids(const SeatBids& bids, const std::array<std::string, 4>& names)
{
    std::string text;
    for (int32_t seat = 0; seat < 4; ++seat) {
        const std::string said = SpokenBid(names[seat], bids[seat]);
        if (!said.empty())
            text += (text.empty() ? "" : ", ") + said;
    }
    return text.empty() ? "No one has bid yet." : text + ".";
}

// With scores of 120 and -40 and 500 to reach, we need 380 and they need 540. The tricks are added
// only when there is a contract or a misère.
std::string SpokenScore(const TableState& table, int32_t scoreUs, int32_t scoreThem, int32_t winningScore)
{
    std::string text = "We have " + std::to_string(scoreUs) + ", they have " + std::to_string(scoreThem) +
                       ". We need " + std::to_string(winningScore - scoreUs) + " to win, they need " +
                       std::to_string(winningScore - scoreThem) + ".";
    if (table.ContractTricks <= 0 && !table.Misere)
        return text;
    const int32_t side = SideOf(table.Declarer);
    const std::string who = side == SideUs ? "We" : "They";
    text += " Tricks: we have " + std::to_string(table.TricksWon[SideUs]) + ", they have " +
            std::to_string(table.TricksWon[SideThem]) + ".";
    if (table.Misere)
        return text + " " + who + " must take no trick.";
    // A contract of 8 with 5 tricks won leaves 3 to make; zero or less means it is made.
    const int32_t needed = table.ContractTricks - table.TricksWon[side];
    if (needed > 0)
        text += " " + who + " need " + std::to_string(needed) + " more for the contract.";
    else
        text += " " + who + " have made the contract.";
    return text;
}

void TANNOUNCER::Message(const std::string& text)
{
    // Taking the word also clears it, so it can silence one message at most. The empty test
    // matters because find reports an empty string in any text.
    const std::string said = std::exchange(SaidJustNow, std::string());
    if (!said.empty() && text.find(said) != std::string::npos)
        return;
    Speech().Say(text);
}

// The strip follows a bid with its own short words ("Odile - 7 Hearts"),
// which are left out, for a bid that is not said too: TurnsOnly leaves out
// both.
void TANNOUNCER::BidMade(int32_t seat, const Bid& bid, const std::array<std::string, 4>& names)
{
    SaidJustNow = names[seat];
    if (!TurnsOnly || seat == SeatPlayer)
        Speech().Say(SpokenBid(names[seat], bid));
}

void TANNOUNCER::CardPlayed(int32_t seat, int32_t card, const std::array<std::string, 4>& names)
{
    if (!TurnsOnly || seat == SeatPlayer)
        Speech().Say(SpokenPlay(names[seat], card));
}

// The strip names only the side ("Partner won trick"); the taker's name says more.
void TANNOUNCER::TrickWon(int32_t winner, const std::array<std::string, 4>& names)
{
    // Matched with case, anywhere in the next message. TurnsOnly is not consulted, so every seat's
    // trick is announced.
    SaidJustNow = "trick";
    Speech().Say(names[winner & 3] + " takes the trick");
}

void TANNOUNCER::Scores(int32_t scoreUs, int32_t scoreThem)
{
    Speech().Say("We have " + std::to_string(scoreUs) + ", they have " + std::to_string(scoreThem));
}

bool SayReading(int32_t key, const TableState& table, const SeatBids& bids, int32_t scoreUs,
                int32_t scoreThem, const std::array<std::string, 4>& names)
{
    const TKEYMAP& keys = PlayerKeys();
    std::string text;
    if (keys.Is(KeyAction::ReadHand, key))
        text = SpokenHand(table.Hands[SeatPlayer]);
    else if (keys.Is(KeyAction::ReadTrick, key))
        text = SpokenTrick(table, names);
    else if (keys.Is(KeyAction::ReadBids, key))
        text = SpokenBids(bids, names);
    else if (keys.Is(KeyAction::ReadScore, key))
        text = SpokenScore(table, scoreUs, scoreThem, WinningScore);
    else
        return false;
    // Must come before Say, as Hush would otherwise clear the answer from the queue.
    Speech().Hush();
    Speech().Say(text);
    return true;
}

} // namespace carrowby
