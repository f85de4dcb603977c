#pragma once
// What a seat can bid, how bids compare, what a contract is worth, how a
// finished hand changes the two scores and when a game is over.

#include <array>
#include <cstdint>
#include <string>

#include "game/rules/Cards.h"

namespace carrowby {

inline constexpr int32_t MisereValue = 250;
inline constexpr int32_t WinningScore = 500;
inline constexpr int32_t LosingScore = -500;

using SeatBids = std::array<Bid, 4>;

// (tricks bid - 6) x 100 plus 40/60/80/100/120 for suits 0-4; a contract that
// took all ten tricks scores at least 250.
int32_t ContractScore(int32_t suit, int32_t tricksBid, int32_t tricksTaken);
bool IsValidBid(const Bid& bid);
int32_t BidValue(const Bid& bid);
// The seat with the greatest valid bid, the lower seat on equal values; 0 when nobody bid.
int32_t HighestBid(const SeatBids& bids);
int32_t CountPasses(const SeatBids& bids);

// Whether a new contract bid beats the highest bid so far.
bool CanBidContract(const SeatBids& bids, int32_t suit, int32_t tricks);
// Why a contract bid is refused, as the player is told: a suit or a number
// of tricks still to choose, or the highest bid so far to beat ("Bid more
// than 7 Clubs"); empty for a bid that may be placed.
std::string RefusedBidReason(const SeatBids& bids, int32_t suit, int32_t tricks);
// Whether a misère bid is open: the variation is on and the highest bid is below 250.
bool CanBidMisere(const SeatBids& bids, bool misereAllowed);

// A hand that everybody passed: played at no trumps with ContractTricks 0.
bool IsPassedOut(const TableState& table);

// The scores after a hand, and what the announcement needs to know.
struct HandScore {
    int32_t ScoreUs = 0;
    int32_t ScoreThem = 0;
    int32_t DeclarerSide = SideUs;
    bool PassedOut = false;
    // The declarer's side made its contract (false after a passed-out hand).
    bool Made = false;
    // What the contract added to (made) or took from (lost) the declarer's side.
    int32_t ContractPoints = 0;
    bool operator==(const HandScore&) const = default;
};

// Scores a finished hand of the table under the non-bidding limit L (460,
// 490 or 500). A passed-out hand has no contract: each side scores 10 a trick
// as non-bidding points, capped at L, and nobody gains or loses a contract.
HandScore ScoreHand(const TableState& table, int32_t scoreUs, int32_t scoreThem, int32_t limit);

// The two end conditions of a game, from the player's side.
bool PlayerSideWon(int32_t scoreUs, int32_t scoreThem);
bool PlayerSideLost(int32_t scoreUs, int32_t scoreThem);

enum class Outcome { None, Won, Lost };

// The end of the game after a hand, from the player's side. When both end
// conditions hold at once the side that declared the last hand wins; after a
// passed-out hand the higher score wins, and the player's side on equal scores.
Outcome GameOutcome(int32_t scoreUs, int32_t scoreThem, int32_t lastDeclarer, bool passedOut);

} // namespace carrowby
