/*
 * Drives a hand from deal to score with the computer rules in all seats. The round rules change
 * the table and the bids in place, and the watcher is told after each stage, so the order of the
 * calls decides what it sees. A passed-out hand skips the discard but still plays its ten tricks.
 */
#include "game/rules/ComputerHand.h"

#include "game/rules/ComputerBid.h"
#include "game/rules/ComputerPlay.h"
#include "game/rules/Round.h"

namespace carrowby {

namespace {

// One shared watcher that does nothing stands in for null, so the steps need no checks.
HandWatcher& Silent()
{
    static HandWatcher silent;
    return silent;
}

void BidAround(TableState& table, SeatBids& bids, int32_t opener, HandWatcher& watch)
{
    int32_t turn = opener;
    do {
        if (!bids[turn].Passed) {
            // ChooseBid overwrites the record, so the earlier bids must be copied first.
            const SeatBids before = bids;
            ChooseBid(turn, bids, table.Hands[turn]);
            watch.BidTurn(turn, before, bids);
        }
        turn = NextBidder(turn);
    } while (!BiddingOver(bids));
}

void PlayTricks(TableState& table, HandWatcher& watch)
{
    for (int32_t trick = 0; trick < 10; ++trick) {
        SortHandsForTrick(table);
        while (!TrickComplete(table)) {
            const int32_t seat = table.Trick.ToPlay;
            const int32_t slot = ChooseCard(seat, table);
            watch.CardChosen(seat, slot, table);
            PlayCardToTrick(table, seat, slot);
        }
        const int32_t winner = FinishTrick(table);
        // Must come before ResetTrick, while the trick's cards can still be seen.
        watch.TrickTaken(table, winner);
        ResetTrick(table);
    }
}

} // namespace

HandScore PlayComputerHand(TableState& table, SeatBids& bids, int32_t& nextOpener, int32_t scoreUs,
                           int32_t scoreThem, int32_t limit, HandWatcher* watcher)
{
    HandWatcher& watch = watcher ? *watcher : Silent();
    DealCards(table);
    const int32_t opener = ResetForBidding(table, bids, nextOpener);
    watch.Dealt(table, opener);
    BidAround(table, bids, opener, watch);
    const int32_t declarer = SettleContract(table, bids, nextOpener);
    watch.Settled(table, bids);
    // The watcher gets the table by reference and so sees the declarer's hand with the three cards
    // already gone.
    if (!IsPassedOut(table))
        watch.Discarded(declarer, ComputerDiscard(declarer, table), table);
    PlayTricks(table, watch);
    const HandScore score = ScoreHand(table, scoreUs, scoreThem, limit);
    watch.Scored(table, score);
    return score;
}

} // namespace carrowby
