#pragma once
// The rules of a round of the game as pure steps over the table and the bids:
// who bids next, when the bidding is over, how the contract is settled, how a
// card is played to the trick, who takes it, and the start of the next trick.
// The game flow and the headless simulator both go through these.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"
#include "game/rules/Decisions.h"
#include "game/rules/Variations.h"

namespace carrowby {

// Every seat's bid back to no bid: suit 4, no tricks, not passed, not misère.
void ResetBids(SeatBids& bids);
// The fresh hands sorted as if there were no trumps, the bids cleared; returns
// the seat that opens and moves nextOpener on by one seat.
int32_t ResetForBidding(TableState& table, SeatBids& bids, int32_t& nextOpener, const DisplayOrder& display);
// Bidding passes round the table; a seat that has passed is skipped silently
// when its turn comes.
int32_t NextBidder(int32_t turn);
// All four passed, or three passed while a bid stands.
bool BiddingOver(const SeatBids& bids);

// The player's own choices at the bid panel. A contract bid replaces the
// player's record; a new suit after an earlier bid of another suit reopens the
// bidding for the three other seats. Misère is a bid of its own (no suit, no
// tricks). A mulligan throws in a hand without honours while the player has
// not bid yet, when the rule is on.
void PlacePlayerBid(SeatBids& bids, int32_t suit, int32_t tricks);
void PlacePlayerMisere(SeatBids& bids);
bool MulliganAllowed(const Hand& hand, const Bid& bid, bool mulliganRule);

// A seat's bid decision against the rules. playerRules: the seat is the
// player's and bids by the player's rules (no trumps, misère, the mulligan, a
// change of suit reopening the bidding); other seats bid by the computers'
// rules, which know neither misère nor the mulligan. The reason the rules
// refuse the decision, or empty when they allow it.
std::string BidRefusal(const SeatBids& bids, int32_t seat, const Hand& hand, const BidDecision& bid,
                       const RuleVariations& variations, bool playerRules);
// Writes an allowed contract, misère or pass into the bids; the player's
// through PlacePlayerBid and PlacePlayerMisere. A mulligan writes nothing.
void ApplyBid(SeatBids& bids, int32_t seat, const BidDecision& bid, bool playerRules);

// The declarer's discards against its hand: cards it holds, each once, and
// exactly as many as leave ten (fewer only when the player left part way).
// The reason they are refused, or empty.
std::string DiscardRefusal(const Hand& hand, const DiscardDecision& discard);
// Takes the cards out of the hand; once ten are left, sorts it for display.
void ApplyDiscard(Hand& hand, const std::vector<int32_t>& cards, int32_t trump, const DisplayOrder& display);

// Writes the contract into the table once the bidding is over and returns the
// declarer. A bid contract: trump, tricks, declarer, misère (no trumps, ten
// tricks, the declarer's partner sitting out with an empty hand), the rank-7
// flag of a suit contract, the kitty into the declarer's slots 10-12 and the
// declarer to lead. A passed-out hand: no trumps, no tricks, the seat after the
// opener (nextOpener, already moved on) as nominal declarer, the dealt leader
// kept. The trick is reset in both cases.
int32_t SettleContract(TableState& table, const SeatBids& bids, int32_t nextOpener);

// The four trick slots emptied, nothing led, the leader to play.
void ResetTrick(TableState& table);
// Whether the seat plays in this hand (the misère declarer's partner does not).
bool TakesPart(int32_t seat, const TableState& table);
// Sorts every seat's hand for display under the contract's trump, as before
// each trick; this also closes the holes left by played cards.
void SortHandsForTrick(TableState& table, const DisplayOrder& display);
// Plays the card in the seat's hand slot: into the seat's trick slot, the hand
// slot emptied (Count unchanged), the led suit set by the leader's card, the
// trump-rank flag set for a trump, and the turn passed to the next seat that
// takes part. Returns the card.
int32_t PlayCardToTrick(TableState& table, int32_t seat, int32_t slot);
// Every seat that takes part has played to the trick.
bool TrickComplete(const TableState& table);
// Credits the trick to the winner's side and makes the winner the next
// leader; returns the winner. The trick's cards stay until ResetTrick.
int32_t FinishTrick(TableState& table);
// The side that takes the tricks of an accepted claim of the rest of the
// hand: the claiming seat's own, or in misère, where the declarer claims to
// take none of them, the declarer's opponents.
int32_t ClaimedSide(const TableState& table, int32_t seat);

} // namespace carrowby
