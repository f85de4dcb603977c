#pragma once
// What a seat decides when the game asks it, as plain values: a bid (a
// contract, misère, a pass, a mulligan), the cards it discards, the card it
// plays, or, for the player, leaving the hand for the menu or (in a game that
// allows it) taking back its last choice of the hand. A seat only says
// what it wants; the game checks each decision against the rules and applies
// it, so a seat can never change the table behind the rules' back. At its
// turn in the play a seat may also claim the rest of the hand instead of
// playing a card; the game has the claim refereed before it is accepted.

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/Cards.h"

namespace carrowby {

enum class BidKind { Contract, Misere, Pass, Mulligan, LeftForMenu, Undo };

struct BidDecision {
    BidKind Kind = BidKind::Pass;
    // Only for a contract: the suit 0-4 (4 no trumps) and the tricks 6-10.
    int32_t Suit = NoSuit;
    int32_t Tricks = 0;
    bool operator==(const BidDecision&) const = default;

    static BidDecision Contract(int32_t suit, int32_t tricks) { return {BidKind::Contract, suit, tricks}; }
    static BidDecision Of(BidKind kind) { return {kind, NoSuit, 0}; }
};

// The declarer's discards in the order they were dropped. A player who left
// for the menu part way keeps the cards already dropped out of the hand.
struct DiscardDecision {
    std::vector<int32_t> Cards;
    bool LeftForMenu = false;
    // The player takes back its last choice instead; Cards is then ignored.
    bool Undo = false;
    bool operator==(const DiscardDecision&) const = default;
};

struct CardDecision {
    int32_t Card = NoCard;
    bool LeftForMenu = false;
    // Every trick still to be played for the seat's side (in misère, none of
    // them for the declarer), in place of a card.
    bool Claim = false;
    bool Undo = false;
    bool operator==(const CardDecision&) const = default;

    static CardDecision Play(int32_t card) { return {card, false, false, false}; }
    static CardDecision Leave() { return {NoCard, true, false, false}; }
    static CardDecision ClaimRest() { return {NoCard, false, true, false}; }
    static CardDecision TakeBack() { return {NoCard, false, false, true}; }
};

// How a decision reads in an error message: "a pass", "7 Hearts", "misère"...
std::string DescribeBid(const BidDecision& bid);

} // namespace carrowby
