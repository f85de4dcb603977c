#pragma once
// What one seat may know of a hand, made from the game in one place so that
// nothing else reaches a computer seat: its own cards, the bids, the contract,
// every card played and by whom, the trick in progress, the kitty and its own
// discards when it took the kitty, how many cards each seat still holds, the
// suits each seat has shown out of, the scores and the rule variations. The
// other hands are never copied into a view.
//
// A layout is one way the cards the seat cannot see may lie: each other seat
// gets as many as it holds, none of a suit it has shown out of, and what is
// left over lies out of play (the kitty while the bidding goes on, another
// declarer's discards afterwards).

#include <array>
#include <cstdint>
#include <vector>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"
#include "game/rules/Random.h"
#include "game/rules/Variations.h"

namespace carrowby {

struct PlayedCard {
    int32_t Seat = 0;
    int32_t Card = NoCard;
    bool operator==(const PlayedCard&) const = default;
};

inline uint64_t CardBit(int32_t card)
{
    return uint64_t(1) << card;
}
inline constexpr uint64_t WholePack = (uint64_t(1) << CardCount) - 1;

struct SeatView {
    int32_t Seat = 0;
    // The cards the seat holds now, one bit per card code.
    uint64_t Own = 0;
    SeatBids Bids{};
    // The contract is settled: the bidding is over and the fields below hold it.
    bool Settled = false;
    int32_t Trump = NoSuit;
    int32_t ContractTricks = 0;
    int32_t Declarer = 0;
    bool Misere = false;
    // Every card played this hand, in order; the trick in progress is the last part.
    std::vector<PlayedCard> Played;
    int32_t Leader = 0;
    std::array<int32_t, 4> TrickCards{NoCard, NoCard, NoCard, NoCard};
    int32_t ToPlay = 0;
    std::array<int32_t, 2> TricksWon{};
    std::array<bool, 14> TrumpRankPlayed{};
    // How many cards each seat holds now: the table shows it.
    std::array<int32_t, 4> HandCounts{};
    // Only when this seat took the kitty: its three cards and what it dropped.
    uint64_t Kitty = 0;
    uint64_t Discards = 0;
    // For each seat, bit s set when it has failed to follow effective suit s.
    std::array<uint32_t, 4> Voids{};
    int32_t ScoreUs = 0;
    int32_t ScoreThem = 0;
    RuleVariations Variations{};
    DisplayOrder Order{};
    bool operator==(const SeatView&) const = default;
};

// The view of the seat. settled: the bidding is over (the table then holds the
// contract); played: the hand's cards in the order played; discarded: the
// declarer's discards, which only the declarer sees.
SeatView MakeSeatView(int32_t seat, const TableState& table, const SeatBids& bids, bool settled,
                      const std::vector<PlayedCard>& played, const std::vector<int32_t>& discarded,
                      int32_t scoreUs, int32_t scoreThem, const RuleVariations& variations,
                      const DisplayOrder& order);

// The cards the seat cannot place: neither its own, played, nor its kitty or discards.
uint64_t UnseenCards(const SeatView& view);

struct Layout {
    std::array<uint64_t, 4> Hands{};
    uint64_t OutOfPlay = 0;
};

// One layout that fits the view, drawn from the generator; the seat's own hand
// is its own. Returns false when the voids admit none (a view the game cannot make).
bool SampleLayout(const SeatView& view, TRANDOM& random, Layout& layout);

// The seat's own cards as a hand in display order under the view's trump.
Hand OwnHand(const SeatView& view);

inline int32_t CountCards(uint64_t cards)
{
    return __builtin_popcountll(cards);
}

} // namespace carrowby
