/*
 * Follows a card game event by event and throws BrokenRule at the first step that disagrees with a
 * second, plain statement of the rules kept in the helpers here. A hand runs from Dealt through
 * BidMade, ContractSettled, Discarded, CardPlayed and TrickWon, perhaps ClaimAccepted, to
 * HandScored. Dealt resets the state of the hand, and the later events build on what the earlier
 * ones left in OutOfPlay, TrickPlays, TricksBefore and TricksDone, so the calls must come complete
 * and in order. When Trace is set, events that pass their checks are also handed to THANDTRACE,
 * the plays of a trick together at its end.
 */
#include "tools/sim/Checks.h"

#include <algorithm>
#include <sstream>

#include "game/analysis/Claim.h"
#include "game/analysis/Solver.h"
#include "game/flow/HandTrace.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"

namespace carrowby::sim {

namespace {

// The contract values as the scoring table lists them, kept apart from the
// formula in the rules so that each checks the other.
constexpr int32_t ContractTable[5][5] = {
    {40, 60, 80, 100, 120},    {140, 160, 180, 200, 220}, {240, 260, 280, 300, 320},
    {340, 360, 380, 400, 420}, {440, 460, 480, 500, 520},
};

// Gives 0 for a seat that has made no valid bid. Seven tricks in suit 2 read row 1, column 2,
// which is 180. Passed is not looked at, so the earlier bid of a seat that has since passed keeps
// its value.
int32_t PlainBidValue(const Bid& bid)
{
    if (bid.Suit < 0 || bid.Suit > 4)
        return 0;
    // Misère ranks between the table's 240 and 260. The suit test above applies to it too.
    if (bid.Misere)
        return 250;
    return bid.Tricks >= 6 && bid.Tricks <= 10 ? ContractTable[bid.Tricks - 6][bid.Suit] : 0;
}

// A result of 0 means that nobody has bid, which ContractSettled takes as a passed-out hand.
int32_t PlainHighestValue(const SeatBids& bids)
{
    int32_t best = 0;
    for (const Bid& bid : bids)
        best = std::max(best, PlainBidValue(bid));
    return best;
}

// The suit a card follows: the jack of the same colour and the joker belong to the trump.
int32_t PlainSuit(int32_t card, int32_t trump)
{
    // Indexed by the trump suit: with trump 0 it is card 16, which by its number would belong to
    // suit 1.
    constexpr int32_t sameColourJack[4] = {16, 6, 38, 27};
    if (card == Joker || (trump < 4 && card == sameColourJack[trump]))
        return trump;
    // The suits are runs of card numbers, 0 to 9, 10 to 19, 20 to 30 and from 31 on; the joker has
    // been dealt with above.
    return card < 10 ? 0 : card < 20 ? 1 : card < 31 ? 2 : 3;
}

struct PlainScores {
    int32_t Us;
    int32_t Them;
};

// Works out both totals after a hand from those before it. With a contract worth 180 for seven
// tricks, a declarer's side that takes six loses 180 and the other side gains 40. The declarer's
// own gains and losses are not held to the limit.
PlainScores PlainScore(const TableState& table, int32_t us, int32_t them, int32_t limit)
{
    int32_t scores[2] = {us, them};
    const int32_t d = table.Declarer & 1;
    const int32_t o = 1 - d;
    const int32_t taken = table.TricksWon[d];
    // Ten points a trick, but no further than the limit: with a limit of 490, three tricks on 480
    // give 490 and not 510.
    auto nonBidder = [&](int32_t side) {
        scores[side] = std::min(scores[side] + 10 * table.TricksWon[side], limit);
    };
    // No contract and no misère means a passed-out hand, where both sides score their own tricks.
    // This case must come before the table lookup, which needs 6 to 10 contract tricks.
    if (!table.Misere && table.ContractTricks == 0) {
        nonBidder(d);
        nonBidder(o);
    } else if (table.Misere) {
        // The other side scores its tricks only when the misère fails; a misère that is made gives
        // it nothing.
        if (taken == 0) {
            scores[d] += 250;
        } else {
            nonBidder(o);
            scores[d] -= 250;
        }
    } else {
        nonBidder(o);
        int32_t value = ContractTable[table.ContractTricks - 6][table.Trump];
        // Taking all ten tricks lifts a cheaper contract to 250: one of 240 scores 250, one of 260
        // keeps its 260.
        if (taken == 10)
            value = std::max(value, 250);
        scores[d] += taken >= table.ContractTricks ? value : -value;
    }
    return {scores[0], scores[1]};
}

bool SameBid(const Bid& a, const Bid& b)
{
    return a.Suit == b.Suit && a.Tricks == b.Tricks && a.Passed == b.Passed && a.Misere == b.Misere;
}

} // namespace

// Throws on every call, and the callers count on it: CardPlayed, for one, reads the slot right
// after the check that it is in range.
void CheckedHand::Broken(const std::string& what) const
{
    std::ostringstream text;
    text << what << " (game " << Place.Game << ", hand " << Place.Hand << ")";
    throw BrokenRule(text.str());
}

// Dereferences Trace, so callers test the pointer first.
THANDTRACE CheckedHand::Lines() const
{
    return THANDTRACE(*Trace, Place.Game, Place.Hand);
}

// Each card must be found exactly once, either in a hand or in OutOfPlay. That makes the upkeep of
// OutOfPlay part of the check: a card that leaves a hand has to be added there before the next
// count.
void CheckedHand::CheckCardsAccounted(const TableState& table) const
{
    std::array<int32_t, CardCount> seen{};
    // The value is tested before it serves as an index into seen.
    auto count = [&](int32_t card) {
        if (!IsCard(card))
            Broken("a slot holds the value " + std::to_string(card) + ", which is no card");
        ++seen[card];
    };
    // Looks at all the slots and not just the first Count of them, so a card left behind in a slot
    // past the end shows up as well.
    for (const Hand& hand : table.Hands)
        for (int32_t i = 0; i < HandSlots; ++i)
            if (hand.Cards[i] != NoCard)
                count(hand.Cards[i]);
    for (int32_t card : OutOfPlay)
        count(card);
    for (int32_t card = 0; card < CardCount; ++card)
        if (seen[card] != 1)
            Broken("card " + std::to_string(card) + (seen[card] ? " is duplicated" : " is lost"));
}

void CheckedHand::Dealt(const GAMESTATE& state, const std::array<Hand, 4>& /*asDealt*/)
{
    const TableState& table = state.Table;
    const int32_t opener = state.Turn;
    // Counted up before the first check, so that a failure names the new hand.
    ++Place.Hand;
    // The kitty is in nobody's hand until the contract is settled, so it starts as out of play.
    OutOfPlay.assign(table.Kitty.begin(), table.Kitty.end());
    TrickPlays.clear();
    // Kept for later: Mulligan counts the honours in it, and ContractSettled takes the idle misère
    // partner's cards from it.
    DealtHands = table.Hands;
    TricksBefore = {};
    TricksDone = 0;
    Claimed = 0;
    // Stays -1 unless CardPlayed runs the solver at the first lead.
    DoubleDummy = -1;
    for (int32_t seat = 0; seat < 4; ++seat)
        if (table.Hands[seat].Count != HandSize)
            Broken("seat " + std::to_string(seat) + " was dealt " + std::to_string(table.Hands[seat].Count) +
                   " cards");
    CheckCardsAccounted(table);
    if (Trace)
        Lines().Deal(table, opener);
}

void CheckedHand::CheckComputerBid(int32_t seat, const SeatBids& before, const SeatBids& after) const
{
    for (int32_t other = 0; other < 4; ++other)
        if (other != seat && !SameBid(before[other], after[other]))
            Broken("seat " + std::to_string(seat) + "'s turn changed the bid of seat " +
                   std::to_string(other));
    const Bid& bid = after[seat];
    if (bid.Misere)
        Broken("a computer bid misère");
    // A pass must leave the seat's suit and tricks standing, since the earlier bid still counts
    // when the highest one is sought.
    if (bid.Passed) {
        if (bid.Suit != before[seat].Suit || bid.Tricks != before[seat].Tricks)
            Broken("seat " + std::to_string(seat) + " passed and withdrew its earlier bid");
    } else {
        // No trumps is open only to the seats marked for it; for the others hearts is the top
        // suit.
        const int32_t topSuit = Place.NoTrumpBidders[seat & 3] ? NoSuit : Hearts;
        if (bid.Suit < 0 || bid.Suit > topSuit || bid.Tricks < 6 || bid.Tricks > 10)
            Broken("seat " + std::to_string(seat) + " made a bid that no computer may make");
        // The highest value includes the seat's own earlier bid, so a raise has to beat that too.
        if (PlainBidValue(bid) <= PlainHighestValue(before))
            Broken("seat " + std::to_string(seat) + " bid " + std::to_string(PlainBidValue(bid)) +
                   ", not above the highest bid " + std::to_string(PlainHighestValue(before)));
    }
}

// The player may bid no trumps and misère, and a bid in a new suit after an
// earlier bid reopens the bidding: the other seats' passes are cleared, and
// nothing else of theirs changes.
void CheckedHand::CheckPlayerBid(const SeatBids& before, const SeatBids& after) const
{
    const Bid& was = before[SeatPlayer];
    const Bid& bid = after[SeatPlayer];
    // An earlier bid is recognised by its tricks; a raise in the same suit leaves the passes
    // alone.
    const bool reopens = !bid.Passed && !bid.Misere && was.Tricks > 0 && was.Suit != bid.Suit;
    // The expected bid is built in full and compared as a whole, so a pass that was not cleared is
    // caught just like one cleared without cause.
    for (int32_t other = 1; other < 4; ++other) {
        Bid expected = before[other];
        if (reopens)
            expected.Passed = false;
        if (!SameBid(expected, after[other]))
            Broken("the player's turn changed the bid of seat " + std::to_string(other) + " wrongly");
    }
    if (bid.Passed) {
        if (bid.Suit != was.Suit || bid.Tricks != was.Tricks || bid.Misere != was.Misere)
            Broken("the player passed and withdrew an earlier bid");
    } else if (bid.Misere) {
        // Misère is stored with no tricks and the suit NoSuit. It may go over 240 but not over 260
        // or another misère.
        if (bid.Tricks != 0 || bid.Suit != NoSuit || PlainHighestValue(before) >= 250)
            Broken("the player bid misère over a bid of 250 or more");
    } else {
        if (bid.Suit < 0 || bid.Suit > 4 || bid.Tricks < 6 || bid.Tricks > 10)
            Broken("the player made a bid that the bid panel does not offer");
        if (PlainBidValue(bid) <= PlainHighestValue(before))
            Broken("the player bid " + std::to_string(PlainBidValue(bid)) + ", not above the highest bid " +
                   std::to_string(PlainHighestValue(before)));
    }
}

// Takes the bids as they stood before the turn and compares them with those now in state. Without
// PlayerRules, the player's seat is held to the computer's rules.
void CheckedHand::BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before)
{
    const SeatBids& after = state.Bids;
    if (Place.PlayerRules && seat == SeatPlayer)
        CheckPlayerBid(before, after);
    else
        CheckComputerBid(seat, before, after);
    if (Trace)
        Lines().BidTurn(seat, after);
}

void CheckedHand::Mulligan(const GAMESTATE& /*state*/, int32_t seat)
{
    if (!Place.PlayerRules || seat != SeatPlayer)
        Broken("seat " + std::to_string(seat) + " called a mulligan");
    // Judged on the hand as dealt, not on the table as it is now.
    if (CountHonours(DealtHands[seat]) != 0)
        Broken("the player called a mulligan holding honours");
    if (Trace)
        Lines().Mulligan(seat);
}

void CheckedHand::ContractSettled(const GAMESTATE& state)
{
    const TableState& table = state.Table;
    const SeatBids& bids = state.Bids;
    const int32_t highest = PlainHighestValue(bids);
    // Nobody picks up the kitty in this case, so OutOfPlay keeps it and the checks for a declarer
    // are left out.
    if (highest == 0) {
        if (!IsPassedOut(table) || table.Trump != NoSuit)
            Broken("a hand without a bid was not passed out at no trumps");
        if (Trace)
            Lines().Settled(table, true);
        return;
    }
    if (PlainBidValue(bids[table.Declarer]) != highest)
        Broken("seat " + std::to_string(table.Declarer) + " declares without the highest bid");
    const Hand& hand = table.Hands[table.Declarer];
    if (hand.Count != HandSize + KittySize)
        Broken("the declarer holds " + std::to_string(hand.Count) + " cards with the kitty");
    if (table.Trump < 4 && !table.TrumpRankPlayed[7])
        Broken("the vacant trump rank 7 is not marked");
    // The kitty is in the declarer's hand now; a misère partner's cards sit out.
    OutOfPlay.clear();
    if (table.Misere) {
        // Taken from the deal because the partner's hand on the table must be empty by now;
        // otherwise the count below would find those cards twice.
        const Hand& idle = DealtHands[Partner(table.Declarer)];
        OutOfPlay.assign(idle.Cards.begin(), idle.Cards.begin() + idle.Count);
    }
    CheckCardsAccounted(table);
    if (Trace)
        Lines().Settled(table, false);
}

void CheckedHand::Discarded(const GAMESTATE& state, int32_t seat, const std::array<int32_t, KittySize>& cards)
{
    const TableState& table = state.Table;
    // Added before the count, which would otherwise report the discards as lost.
    OutOfPlay.insert(OutOfPlay.end(), cards.begin(), cards.end());
    if (table.Hands[seat].Count != HandSize)
        Broken("the declarer kept " + std::to_string(table.Hands[seat].Count) + " cards after the discard");
    CheckCardsAccounted(table);
    if (Trace)
        Lines().Discard(seat, cards);
}

// Checked against the table as it was before the card left the hand.
void CheckedHand::CardPlayed(const GAMESTATE& /*state*/, int32_t seat, int32_t slot, int32_t /*card*/,
                             const TableState& table)
{
    // True only just before the first lead of the hand, so the solver runs once and sees the full
    // hands.
    if (Place.Solve && TricksDone == 0 && !HasPlayedToTrick(table.Trick.Leader, table))
        DoubleDummy = DeclarerSideTricks(table);
    const Hand& hand = table.Hands[seat];
    if (seat != table.Trick.ToPlay || !TakesPart(seat, table) || HasPlayedToTrick(seat, table))
        Broken("seat " + std::to_string(seat) + " plays out of turn");
    if (slot < 0 || slot >= hand.Count || !IsCard(hand.Cards[slot]))
        Broken("seat " + std::to_string(seat) + " chose slot " + std::to_string(slot) +
               ", which holds no card");
    const int32_t card = hand.Cards[slot];
    // The leader may play anything; the others must follow suit if they can.
    if (seat != table.Trick.Leader) {
        const int32_t led = table.Trick.LedSuit;
        bool holdsLed = false;
        // Uses PlainSuit, so with trump 0 card 16 obliges its holder to follow a trump lead, but
        // not a lead of suit 1.
        for (int32_t i = 0; i < hand.Count; ++i)
            holdsLed |= IsCard(hand.Cards[i]) && PlainSuit(hand.Cards[i], table.Trump) == led;
        if (holdsLed && PlainSuit(card, table.Trump) != led)
            Broken("seat " + std::to_string(seat) + " played card " + std::to_string(card) +
                   " without following the led suit " + std::to_string(led));
    }
    // Recorded once the play has passed: TrickPlays for the trace of the trick, OutOfPlay for the
    // next count of the cards.
    TrickPlays.emplace_back(seat, card);
    OutOfPlay.push_back(card);
}

void CheckedHand::TrickWon(const GAMESTATE& state, int32_t winner)
{
    const TableState& table = state.Table;
    CheckCardsAccounted(table);
    if (!HasPlayedToTrick(winner, table))
        Broken("seat " + std::to_string(winner) + " took a trick it did not play to");
    const int32_t side = SideOf(winner);
    // Compared with the tally kept from the previous trick: the winner's side must be one up and
    // the other side unchanged.
    if (table.TricksWon[side] != TricksBefore[side] + 1 ||
        table.TricksWon[1 - side] != TricksBefore[1 - side])
        Broken("the trick was not credited to the winner's side alone");
    TricksBefore = table.TricksWon;
    ++TricksDone;
    if (Trace)
        Lines().Trick(TricksDone, TrickPlays, winner);
    TrickPlays.clear();
}

// The claim is checked by the plain rule of who takes claimed tricks, and
// against the solver as the referee should have decided it.
void CheckedHand::ClaimAccepted(const GAMESTATE& state, int32_t seat, int32_t side, int32_t tricks)
{
    const TableState& table = state.Table;
    CheckCardsAccounted(table);
    // A claim covers all the tricks left: after six tricks it must be for four, and the state must
    // already count ten as played.
    if (tricks != 10 - TricksDone || state.TricksPlayed != 10)
        Broken("a claim of " + std::to_string(tricks) + " tricks after " + std::to_string(TricksDone));
    // In a misère the claimed tricks go to the declarer's opponents, whoever claims; otherwise
    // they go to the claimer's side.
    const int32_t wanted = table.Misere ? 1 - (table.Declarer & 1) : seat & 1;
    if (side != wanted || table.TricksWon[side] != TricksBefore[side] + tricks ||
        table.TricksWon[1 - side] != TricksBefore[1 - side])
        Broken("seat " + std::to_string(seat) + "'s claim was not credited to side " +
               std::to_string(wanted) + " alone");
    // The table already includes the claimed tricks, so the tally is wound back on a copy before
    // ClaimHolds judges the position.
    TableState before = table;
    before.TricksWon = TricksBefore;
    if (!ClaimHolds(before, seat))
        Broken("seat " + std::to_string(seat) + "'s claim was accepted, but the other side can take a trick");
    TricksBefore = table.TricksWon;
    Claimed = tricks;
    if (Trace)
        Lines().Claim(table, seat, side, tricks);
    // Cards already played to an unfinished trick, if any, count within the claim and must not
    // leak into the next trick.
    TrickPlays.clear();
}

// The declarer's side's tricks with best play from the first lead; one
// solver for the whole run, since its table may be kept across hands.
int32_t CheckedHand::DeclarerSideTricks(const TableState& table) const
{
    // Being static, it is shared by all CheckedHand objects.
    static TSOLVER solver;
    PlayPosition position;
    std::string error;
    if (!MakePosition(table, position, error))
        Broken("the table at the first lead is no position: " + error);
    // Solve counts for the side about to play. When that is the other side and it gets 3 of 10
    // tricks, the declarer's side has 7.
    const int32_t mover = solver.Solve(position);
    return SideOf(position.ToPlay) == SideOf(table.Declarer) ? mover : TricksLeft(position) - mover;
}

void CheckedHand::HandScored(const GAMESTATE& state, const HandScore& score)
{
    const TableState& table = state.Table;
    // Tricks played out and tricks claimed must make ten together, and so must the two sides'
    // tallies.
    if (TricksDone + Claimed != 10 || table.TricksWon[0] + table.TricksWon[1] != 10)
        Broken("the tricks won sum to " + std::to_string(table.TricksWon[0] + table.TricksWon[1]));
    // A claim leaves the cards nobody played in the hands.
    for (const Hand& hand : table.Hands)
        if (Claimed == 0 &&
            std::any_of(hand.Cards.begin(), hand.Cards.end(), [](int32_t c) { return c != NoCard; }))
            Broken("a card is left in a hand after ten tricks");
    // Place still holds the totals from before this hand, which the expected score starts from.
    const PlainScores expected = PlainScore(table, Place.ScoreUs, Place.ScoreThem, Place.Limit);
    if (expected.Us != score.ScoreUs || expected.Them != score.ScoreThem)
        Broken("the hand scored " + std::to_string(score.ScoreUs) + "/" + std::to_string(score.ScoreThem) +
               " where the scoring rules give " + std::to_string(expected.Us) + "/" +
               std::to_string(expected.Them));
    if (Trace)
        Lines().Score(table, score, DoubleDummy);
    // Carried over as the starting totals of the next hand, so this has to come after the
    // comparison.
    Place.ScoreUs = score.ScoreUs;
    Place.ScoreThem = score.ScoreThem;
}

} // namespace carrowby::sim
