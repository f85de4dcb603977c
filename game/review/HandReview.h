#pragma once
// The review of one recorded hand: the hand read back from its record lines
// (the four hands as dealt, the kitty, the auction, the contract, the
// declarer's discards and the ten tricks), and the double-dummy solver's
// verdict on it: what the contract's side could take with best play from the
// first lead, and for every card played how many tricks the playing side
// could still end with before it and after it.
//
// Counts are the side's tricks for the whole hand (those already taken plus
// those still to come with best play), so that "before" and "after" of every
// card compare directly and a card that changes nothing shows the same
// number twice. A card is trick-losing when another legal card would have
// left the side better off (more tricks in a contract, fewer in misère,
// where both sides try to lose tricks); a card worth as much as the best is
// never marked, however different it looks.
//
// The verdicts are worked out one card at a time (TREVIEWSOLVER), so that a
// screen can spread the work over its frames and show what is ready.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/analysis/Position.h"
#include "game/rules/Cards.h"
#include "game/rules/Variations.h"

namespace carrowby {

class TSOLVER;

inline constexpr int32_t NoWinner = -1;

// One card played, with the solver's verdict once it has one.
struct TREVIEWPLAY {
    int32_t Seat = 0;
    int32_t Card = NoCard;
    bool Solved = false;
    // The playing side's tricks in the whole hand with best play from here
    // on: before the card (the best legal card's worth) and after it.
    int32_t Before = 0;
    int32_t After = 0;
    // Another card would have kept more; Better holds those that would have
    // done best, in display order.
    bool Loses = false;
    std::vector<int32_t> Better;
};

struct TREVIEWTRICK {
    int32_t Leader = 0;
    // NoWinner in the trick under way when the rest of the hand was claimed.
    int32_t Winner = 0;
    bool Claimed = false;
    // In playing order, the leader first (three in misère).
    std::vector<TREVIEWPLAY> Plays;
};

// A turn of the auction: the seat and what it did.
struct TREVIEWBID {
    int32_t Seat = 0;
    Bid Made{};
};

struct THANDREVIEW {
    int64_t Game = 0;
    int64_t Number = 0;
    int32_t Opener = 0;
    // As dealt, in display order with no trumps.
    std::array<std::vector<int32_t>, 4> Dealt;
    std::array<int32_t, KittySize> Kitty{NoCard, NoCard, NoCard};
    std::vector<TREVIEWBID> Auction;
    bool Mulligan = false;
    bool PassedOut = false;
    // The contract (after a pass-out: no trumps, 0 tricks, the nominal declarer).
    int32_t Trump = NoSuit;
    int32_t ContractTricks = 0;
    int32_t Declarer = 0;
    bool Misere = false;
    bool HasDiscard = false;
    std::array<int32_t, KittySize> Discards{NoCard, NoCard, NoCard};
    // The tricks played, and after a claim the trick it was made in (with
    // the cards played to it by then, perhaps none) last.
    std::vector<TREVIEWTRICK> Tricks;
    // A claim of the rest of the hand: who made it, and the side credited
    // with how many tricks (the trick under way included).
    bool Claimed = false;
    int32_t ClaimSeat = 0;
    int32_t ClaimSide = 0;
    int32_t ClaimTricks = 0;
    // The tricks each side took, counted from the tricks.
    std::array<int32_t, 2> TricksWon{};
    // Whether a score line closed the hand, and what it said.
    bool Scored = false;
    bool Made = false;
    int32_t ScoreUs = 0;
    int32_t ScoreThem = 0;

    // The double-dummy count at the first lead, once solved: the declarer's
    // side's tricks with best play (in misère the declarer's own, ducking).
    bool ContractSolved = false;
    int32_t BestForDeclarer = 0;

    // Whether the hand was played out (ten tricks, or a claim, to review).
    bool Played() const { return !Mulligan && (Tricks.size() == 10 || Claimed); }
};

// Reads a hand's record lines (deal to score, the trace's schema); false
// with the reason when the lines are not a hand (damaged JSON, cards out of
// place, a trick that breaks the rules). A hand without its score line is
// read as far as it goes, so that the hand just played can be reviewed
// before its record is closed.
bool ReadHandReview(const std::vector<std::string>& lines, THANDREVIEW& review, std::string& error);

// Each seat's cards at the start of trick k (0-based; k = 10: none), the
// declarer's after the kitty and the discards; the misère declarer's
// partner keeps the cards it was dealt and never plays them.
std::array<std::vector<int32_t>, 4> HandsBeforeTrick(const THANDREVIEW& review, int32_t trick);

// The solver's position just before play p of trick k.
PlayPosition PositionBefore(const THANDREVIEW& review, int32_t trick, int32_t play);

// Works out the verdicts, the contract's first: each Step does one.
class TREVIEWSOLVER {
public:
    explicit TREVIEWSOLVER(THANDREVIEW& review);
    ~TREVIEWSOLVER();
    TREVIEWSOLVER(const TREVIEWSOLVER&) = delete;
    TREVIEWSOLVER& operator=(const TREVIEWSOLVER&) = delete;

    bool Done() const;
    // Solves the next verdict; nothing once done.
    void Step();
    // Solves all that is left.
    void Finish();

private:
    void SkipEmptyTricks();

    THANDREVIEW& Review;
    std::unique_ptr<TSOLVER> Solver;
    PlayPosition Position;
    int32_t Trick = -1;
    int32_t Play = 0;
};

// The contract's double-dummy result at the top of a review:
// "could be made: 8 of 7", "could not be made: best 6"; in misère
// "could be made: no trick" and "could not be made: best 2 tricks"; after a
// pass-out "no contract: Marten & Runa best 6" for the nominal declarer's
// side. Empty until solved.
std::string ContractVerdict(const THANDREVIEW& review, const std::array<std::string, 4>& names);
// The contract as a line: "Odile bid 7 Hearts", "Marten bid Misere",
// "Passed out", "Thrown in".
std::string ContractLine(const THANDREVIEW& review, const std::array<std::string, 4>& names);
// A bid as the auction shows it: "6 Spades", "Misere", "Pass".
std::string BidText(const Bid& bid);
// A card in a few letters: "AS", "10H", "JD", "Jo".
std::string ShortCardName(int32_t card);

} // namespace carrowby
