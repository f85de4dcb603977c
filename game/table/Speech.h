#pragma once
// What the game says aloud for a player who cannot see the table: the
// messages of the strip, every bid and card, and on request the player's
// hand, the trick, the bids and the score. Speech is off unless the player
// switches it on; where speech-dispatcher is missing the game stays silent.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

class TSPEECH {
public:
    virtual ~TSPEECH() = default;
    // Queues the text; never waits for it to be spoken.
    virtual void Say(const std::string& text) = 0;
    // Drops what is queued and stops what is being said.
    virtual void Hush() {}
};

// speech-dispatcher's client calls, as the loader found them. The
// connection is the library's own handle, which only it reads.
struct TSPEECHDCALLS {
    void* (*Open)(const char* client, const char* connection, const char* user, int mode) = nullptr;
    int (*Say)(void* connection, int priority, const char* text) = nullptr;
    int (*SetRate)(void* connection, int rate) = nullptr;
    int (*Cancel)(void* connection) = nullptr;
    void (*Close)(void* connection) = nullptr;
    // Keeps the library loaded while the calls are in use.
    std::shared_ptr<void> Library;
};

// The calls of libspeechd.so.2 loaded at run time, or none of them (every
// pointer null) when the library or one of its calls is missing.
TSPEECHDCALLS LoadSpeechDispatcher();

// A voice over speech-dispatcher: one worker thread opens the connection
// and speaks the queue in order, so the game's thread never waits for the
// server. rate is -100..100. Null when the calls are missing; a connection
// that cannot be opened leaves the voice silent.
std::unique_ptr<TSPEECH> OpenSpeechDispatcher(const TSPEECHDCALLS& calls, int32_t rate);

// Opens the voice the game speaks with at the rate: speech-dispatcher, or
// null where it is missing (one that refuses the connection stays silent). The tests put a stand-in here, so
// that no test ever waits on a speech server of the machine it runs on.
inline std::function<std::unique_ptr<TSPEECH>(int32_t rate)> OpenVoice = [](int32_t rate) {
    return OpenSpeechDispatcher(LoadSpeechDispatcher(), rate);
};

// The voice in force: silent until SetSpeech gives one.
TSPEECH& Speech();
void SetSpeech(std::unique_ptr<TSPEECH> speech);

// The game's answer to a reading key (hand, trick, bids or score), given by
// the game, which knows the scores; the player's prompts call it for every
// key they read. Empty when no game is on.
inline std::function<void(int32_t key)> ReadingKeyHandler;

// ---- what is said ----
// "the jack of hearts", "the ten of clubs", "the joker".
std::string SpokenCard(int32_t card);
// "Odile plays the jack of hearts".
std::string SpokenPlay(const std::string& name, int32_t card);
// "Odile bids seven hearts", "Odile passes", "Odile bids misère"; empty for
// a seat that has not bid.
std::string SpokenBid(const std::string& name, const Bid& bid);
// The hand by suit, highest card first: "Spades: ace, ten. Clubs: none. ...".
std::string SpokenHand(const Hand& hand);
// The cards of the trick so far in the order they were played.
std::string SpokenTrick(const TableState& table, const std::array<std::string, 4>& names);
// Each seat's bid in seat order from the player, or that no one has bid.
std::string SpokenBids(const SeatBids& bids, const std::array<std::string, 4>& names);
// The two sides' scores, the tricks of the hand, and what each side needs:
// the points to the winning score, the declarers the tricks still to make.
std::string SpokenScore(const TableState& table, int32_t scoreUs, int32_t scoreThem, int32_t winningScore);

// Turns the steps of a hand into what is said: every message of the strip,
// every bid and card as it is made, each trick's taker and each new score.
// The strip's own words for a bid or a trick that was just said in full (the
// next message, when it names the bidder or the trick) are not said again. With TurnsOnly the other seats'
// bids and cards are left out.
class TANNOUNCER {
public:
    bool TurnsOnly = false;
    void Message(const std::string& text);
    // "Odile bids seven hearts", "Runa passes".
    void BidMade(int32_t seat, const Bid& bid, const std::array<std::string, 4>& names);
    // "Odile plays the jack of hearts".
    void CardPlayed(int32_t seat, int32_t card, const std::array<std::string, 4>& names);
    // "Odile takes the trick".
    void TrickWon(int32_t winner, const std::array<std::string, 4>& names);
    // "We have 120, they have -40".
    void Scores(int32_t scoreUs, int32_t scoreThem);

private:
    // A word of what was just said; the next message, if it holds it, tells
    // the same news.
    std::string SaidJustNow;
};

// What a reading key asks for, said at once over what was being said; false
// for a key that is no reading key.
bool SayReading(int32_t key, const TableState& table, const SeatBids& bids, int32_t scoreUs,
                int32_t scoreThem, const std::array<std::string, 4>& names);

} // namespace carrowby
