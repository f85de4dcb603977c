#include "game/table/Speech.h"

#include <algorithm>

#include <condition_variable>
#include <deque>
#include <dlfcn.h>
#include <mutex>
#include <thread>

#include "game/rules/TrickRules.h"
#include "game/settings/KeyMap.h"

namespace carrowby {

namespace {

// speech-dispatcher's single-connection mode and its text priority.
constexpr int SpdModeSingle = 0;
constexpr int SpdPriorityText = 3;

class TSILENTSPEECH : public TSPEECH {
public:
    void Say(const std::string& /*text*/) override {}
};

// Speaks on its own thread: Say only queues, so the game's frame never
// waits on the server's answer.
class TSPEECHDVOICE : public TSPEECH {
public:
    TSPEECHDVOICE(const TSPEECHDCALLS& calls, void* connection) : Calls(calls), Connection(connection)
    {
        Worker = std::thread([this] { Run(); });
    }
    ~TSPEECHDVOICE() override
    {
        {
            std::lock_guard lock(Guard);
            Stopping = true;
        }
        Wake.notify_one();
        Worker.join();
        Calls.Close(Connection);
    }
    void Say(const std::string& text) override
    {
        if (text.empty())
            return;
        {
            std::lock_guard lock(Guard);
            Queue.push_back(text);
        }
        Wake.notify_one();
    }
    void Hush() override
    {
        {
            std::lock_guard lock(Guard);
            Queue.clear();
        }
        if (Calls.Cancel)
            Calls.Cancel(Connection);
    }

private:
    void Run()
    {
        std::unique_lock lock(Guard);
        for (;;) {
            Wake.wait(lock, [this] { return Stopping || !Queue.empty(); });
            if (Stopping)
                return;
            const std::string text = std::move(Queue.front());
            Queue.pop_front();
            lock.unlock();
            Calls.Say(Connection, SpdPriorityText, text.c_str());
            lock.lock();
        }
    }

    TSPEECHDCALLS Calls;
    void* Connection;
    std::mutex Guard;
    std::condition_variable Wake;
    std::deque<std::string> Queue;
    bool Stopping = false;
    std::thread Worker;
};

std::unique_ptr<TSPEECH>& VoiceInForce()
{
    static std::unique_ptr<TSPEECH> voice = std::make_unique<TSILENTSPEECH>();
    return voice;
}

const char* const SuitNames[4] = {"spades", "clubs", "diamonds", "hearts"};
const char* const RankNames[15] = {"",      "",     "",    "",     "four",  "five", "six", "seven",
                                   "eight", "nine", "ten", "jack", "queen", "king", "ace"};
const char* const TrickWords[11] = {"", "", "", "", "", "", "six", "seven", "eight", "nine", "ten"};

int32_t SuitOf(int32_t card)
{
    return card < 10 ? Spades : card < 20 ? Clubs : card < 31 ? Diamonds : Hearts;
}

int32_t RankOf(int32_t card)
{
    constexpr int32_t firstCard[4] = {0, 10, 20, 31};
    constexpr int32_t lowestRank[4] = {5, 5, 4, 4};
    const int32_t suit = SuitOf(card);
    return card - firstCard[suit] + lowestRank[suit];
}

std::string ContractWords(const Bid& bid)
{
    const std::string suit = bid.Suit >= 0 && bid.Suit < 4 ? SuitNames[bid.Suit] : "no trumps";
    return std::string(TrickWords[bid.Tricks >= 6 && bid.Tricks <= 10 ? bid.Tricks : 0]) + " " + suit;
}

} // namespace

TSPEECHDCALLS LoadSpeechDispatcher()
{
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
    if (!calls.Open || !calls.Say || !calls.Close)
        return {};
    calls.Library = std::move(library);
    return calls;
}

std::unique_ptr<TSPEECH> OpenSpeechDispatcher(const TSPEECHDCALLS& calls, int32_t rate)
{
    if (!calls.Open || !calls.Say || !calls.Close)
        return nullptr;
    void* connection = calls.Open("carrowby", "main", nullptr, SpdModeSingle);
    if (!connection)
        return nullptr;
    if (calls.SetRate)
        calls.SetRate(connection, std::clamp(rate, -100, 100));
    return std::make_unique<TSPEECHDVOICE>(calls, connection);
}

TSPEECH& Speech()
{
    return *VoiceInForce();
}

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
    const int32_t needed = table.ContractTricks - table.TricksWon[side];
    if (needed > 0)
        text += " " + who + " need " + std::to_string(needed) + " more for the contract.";
    else
        text += " " + who + " have made the contract.";
    return text;
}

void TANNOUNCER::Message(const std::string& text)
{
    Speech().Say(text);
}

void TANNOUNCER::Bids(const SeatBids& bids, const std::array<std::string, 4>& names)
{
    for (int32_t seat = 0; seat < 4; ++seat) {
        if (bids[seat] == Said[seat])
            continue;
        Said[seat] = bids[seat];
        if (!TurnsOnly || seat == SeatPlayer)
            Speech().Say(SpokenBid(names[seat], bids[seat]));
    }
}

void TANNOUNCER::CardPlayed(int32_t seat, int32_t card, const std::array<std::string, 4>& names)
{
    if (!TurnsOnly || seat == SeatPlayer)
        Speech().Say(SpokenPlay(names[seat], card));
}

void TANNOUNCER::Score(const TableState& table, int32_t scoreUs, int32_t scoreThem)
{
    // A new hand starts the tricks again from none.
    if (table.TricksWon[SideUs] + table.TricksWon[SideThem] < Tricks[SideUs] + Tricks[SideThem])
        Tricks = {0, 0};
    if (table.TricksWon[SideUs] > Tricks[SideUs])
        Speech().Say("We take the trick");
    else if (table.TricksWon[SideThem] > Tricks[SideThem])
        Speech().Say("They take the trick");
    Tricks = table.TricksWon;
    if (scoreUs != Us || scoreThem != Them)
        Speech().Say("We have " + std::to_string(scoreUs) + ", they have " + std::to_string(scoreThem));
    Us = scoreUs;
    Them = scoreThem;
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
    Speech().Hush();
    Speech().Say(text);
    return true;
}

} // namespace carrowby
