/*
 * Puts a value on bids, decides which new bids are open, and turns a finished hand into new scores
 * and a game result. Bids are compared through one number, BidValue, so contracts and misère share
 * a single scale. ScoreHand works on a small array indexed by side and passes references to the
 * declaring and the other side's entry, so the scoring helpers need not know which side is the
 * player's. GameOutcome then judges the two totals.
 */
#include "game/rules/Contracts.h"

#include <algorithm>

namespace carrowby {

namespace {

constexpr int32_t PointsPerTrick = 10;

int32_t NonBidderScore(int32_t score, int32_t tricks, int32_t limit)
{
    // Trick points alone cannot lift a side past the limit: 440 plus 4 tricks under a limit of 460
    // gives 460, not 480.
    return std::min(score + PointsPerTrick * tricks, limit);
}

void ScoreMisere(const TableState& table, int32_t limit, HandScore& result, int32_t& declarerScore,
                 int32_t& otherScore)
{
    result.ContractPoints = MisereValue;
    result.Made = table.TricksWon[result.DeclarerSide] == 0;
    if (result.Made) {
        declarerScore += MisereValue;
        // Leaves before the other side is credited, so a made misère changes only the declarer's
        // score.
        return;
    }
    otherScore = NonBidderScore(otherScore, table.TricksWon[1 - result.DeclarerSide], limit);
    declarerScore -= MisereValue;
}

void ScoreContract(const TableState& table, int32_t limit, HandScore& result, int32_t& declarerScore,
                   int32_t& otherScore)
{
    const int32_t declarerTricks = table.TricksWon[result.DeclarerSide];
    otherScore = NonBidderScore(otherScore, table.TricksWon[1 - result.DeclarerSide], limit);
    result.ContractPoints = ContractScore(table.Trump, table.ContractTricks, declarerTricks);
    result.Made = declarerTricks >= table.ContractTricks;
    // ContractPoints stays positive either way; Made tells the sign. 7 Hearts is worth 200, so six
    // tricks cost the declaring side 200 and bring the other side 40.
    declarerScore += result.Made ? result.ContractPoints : -result.ContractPoints;
}

} // namespace

int32_t ContractScore(int32_t suit, int32_t tricksBid, int32_t tricksTaken)
{
    constexpr int32_t suitPoints[5] = {40, 60, 80, 100, 120};
    const int32_t points = suit >= 0 && suit <= NoSuit ? suitPoints[suit] : 0;
    const int32_t score = (tricksBid - 6) * 100 + points;
    // 6 Spades is worth 40, but 250 when all ten tricks are taken. Contracts already worth 250 or
    // more keep their value.
    return tricksTaken == 10 && score < MisereValue ? MisereValue : score;
}

bool IsValidBid(const Bid& bid)
{
    // A misère passes with zero tricks, while a default Bid fails and so is worth 0. Passed is not
    // looked at, so the earlier bid of a seat that later passed still counts.
    return bid.Suit >= 0 && bid.Suit <= NoSuit && (bid.Tricks >= 6 || bid.Misere);
}

int32_t BidValue(const Bid& bid)
{
    if (!IsValidBid(bid))
        return 0;
    if (bid.Misere)
        return MisereValue;
    // Any count but ten would do for the tricks taken: ten would raise the small contracts to 250
    // and spoil their order.
    return ContractScore(bid.Suit, bid.Tricks, 9);
}

int32_t HighestBid(const SeatBids& bids)
{
    int32_t best = 0;
    int32_t bestValue = 0;
    for (int32_t seat = 0; seat < 4; ++seat) {
        const int32_t value = BidValue(bids[seat]);
        // Strictly greater, so the lower seat keeps a tie. Seat 0 is also the answer when nobody
        // bid, and only its BidValue of 0 tells the two cases apart.
        if (value > bestValue) {
            best = seat;
            bestValue = value;
        }
    }
    return best;
}

int32_t CountPasses(const SeatBids& bids)
{
    return static_cast<int32_t>(
        std::count_if(bids.begin(), bids.end(), [](const Bid& b) { return b.Passed; }));
}

bool CanBidContract(const SeatBids& bids, int32_t suit, int32_t tricks)
{
    if (suit < 0 || suit > NoSuit || tricks < 6 || tricks > 10)
        return false;
    // Over a misère of 250, 8 Spades at 240 is refused and 8 Clubs at 260 is allowed.
    return ContractScore(suit, tricks, 9) > BidValue(bids[HighestBid(bids)]);
}

std::string RefusedBidReason(const SeatBids& bids, int32_t suit, int32_t tricks)
{
    if (CanBidContract(bids, suit, tricks))
        return "";
    if (suit < 0 || suit > NoSuit || tricks < 6 || tricks > 10)
        return "Choose a suit and a number of tricks";
    // A real bid is certain here: with suit and tricks in range, only a highest bid of at least
    // equal value can have caused the refusal.
    const Bid& highest = bids[HighestBid(bids)];
    if (highest.Misere)
        return "Bid more than Misere";
    const std::string name = highest.Suit == NoSuit ? "No Trumps" : ContractName(highest.Suit);
    return "Bid more than " + std::to_string(highest.Tricks) + " " + name;
}

bool CanBidMisere(const SeatBids& bids, bool misereAllowed)
{
    return misereAllowed && BidValue(bids[HighestBid(bids)]) < MisereValue;
}

bool IsPassedOut(const TableState& table)
{
    // Misere is tested as well, so a misère with ContractTricks 0 is not taken for a passed-out
    // hand.
    return !table.Misere && table.ContractTricks == 0;
}

HandScore ScoreHand(const TableState& table, int32_t scoreUs, int32_t scoreThem, int32_t limit)
{
    HandScore result;
    result.DeclarerSide = SideOf(table.Declarer);
    result.PassedOut = IsPassedOut(table);
    std::array<int32_t, 2> scores = {scoreUs, scoreThem};
    int32_t& declarerScore = scores[result.DeclarerSide];
    int32_t& otherScore = scores[1 - result.DeclarerSide];
    if (result.PassedOut) {
        declarerScore = NonBidderScore(declarerScore, table.TricksWon[result.DeclarerSide], limit);
        otherScore = NonBidderScore(otherScore, table.TricksWon[1 - result.DeclarerSide], limit);
    } else if (table.Misere) {
        ScoreMisere(table, limit, result, declarerScore, otherScore);
    } else {
        ScoreContract(table, limit, result, declarerScore, otherScore);
    }
    result.ScoreUs = scores[SideUs];
    result.ScoreThem = scores[SideThem];
    return result;
}

bool PlayerSideWon(int32_t scoreUs, int32_t scoreThem)
{
    return scoreThem <= LosingScore || scoreUs >= WinningScore;
}

bool PlayerSideLost(int32_t scoreUs, int32_t scoreThem)
{
    return scoreUs <= LosingScore || scoreThem >= WinningScore;
}

Outcome GameOutcome(int32_t scoreUs, int32_t scoreThem, int32_t lastDeclarer, bool passedOut)
{
    const bool won = PlayerSideWon(scoreUs, scoreThem);
    const bool lost = PlayerSideLost(scoreUs, scoreThem);
    // Exactly one condition holds, so it decides at once. Past this point won and lost are equal,
    // and testing won alone separates neither from both.
    if (won != lost)
        return won ? Outcome::Won : Outcome::Lost;
    if (!won)
        return Outcome::None;
    if (passedOut)
        return scoreUs >= scoreThem ? Outcome::Won : Outcome::Lost;
    // Out the front door: the declaring side takes the game.
    return SideOf(lastDeclarer) == SideUs ? Outcome::Won : Outcome::Lost;
}

} // namespace carrowby
