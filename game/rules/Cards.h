#pragma once
// Card, suit, seat and side codes, the records of a hand of the game, the
// shuffle and deal, and the display names of cards and contracts.

#include <array>
#include <cstdint>
#include <string>

namespace carrowby {

// Card codes: 0-9 spades 5..A, 10-19 clubs 5..A, 20-30 diamonds 4..A,
// 31-41 hearts 4..A, 42 the joker.
inline constexpr int32_t CardCount = 43;
inline constexpr int32_t Joker = 42;
inline constexpr int32_t NoCard = -2;
// Only the trick slots of a fresh deal hold this.
inline constexpr int32_t NoTrickCard = -1;

inline constexpr int32_t Spades = 0;
inline constexpr int32_t Clubs = 1;
inline constexpr int32_t Diamonds = 2;
inline constexpr int32_t Hearts = 3;
inline constexpr int32_t NoSuit = 4; // no trumps as a trump, nothing led as a led suit

inline constexpr int32_t HandSlots = 13;
inline constexpr int32_t HandSize = 10;
inline constexpr int32_t KittySize = 3;

inline constexpr int32_t SeatPlayer = 0;
inline constexpr int32_t SeatLeft = 1;
inline constexpr int32_t SeatPartner = 2;
inline constexpr int32_t SeatRight = 3;

// The seats' names until the player gives his own.
inline const std::array<std::string, 4> DefaultSeatNames = {"Marten", "Odile", "Runa", "Tobin"};

inline constexpr int32_t SideUs = 0;
inline constexpr int32_t SideThem = 1;

inline int32_t SameColourSuit(int32_t suit)
{
    constexpr int32_t pairs[4] = {Clubs, Spades, Hearts, Diamonds};
    return suit >= 0 && suit < 4 ? pairs[suit] : NoSuit;
}
inline int32_t OtherColourSuit(int32_t suit)
{
    constexpr int32_t others[4] = {Diamonds, Hearts, Spades, Clubs};
    return suit >= 0 && suit < 4 ? others[suit] : NoSuit;
}
inline int32_t Partner(int32_t seat)
{
    constexpr int32_t partners[4] = {2, 3, 0, 1};
    return partners[seat & 3];
}
inline int32_t NextSeat(int32_t seat)
{
    return (seat + 1) & 3;
}
inline int32_t SideOf(int32_t seat)
{
    return seat & 1;
}

struct Hand {
    std::array<int32_t, HandSlots> Cards;
    int32_t Count;
    bool operator==(const Hand&) const = default;
};

struct Trick {
    int32_t Leader;
    int32_t LedSuit;
    int32_t ToPlay;
    std::array<int32_t, 4> Cards;
    bool operator==(const Trick&) const = default;
};

struct TableState {
    std::array<Hand, 4> Hands;
    std::array<int32_t, KittySize> Kitty;
    std::array<int32_t, 2> TricksWon;
    int32_t Trump;
    int32_t ContractTricks;
    int32_t Declarer;
    bool Misere;
    carrowby::Trick Trick;
    std::array<bool, 14> TrumpRankPlayed;
    bool operator==(const TableState&) const = default;
};

struct Bid {
    int32_t Suit = NoSuit;
    int32_t Tricks = 0;
    bool Passed = false;
    bool Misere = false;
    bool operator==(const Bid&) const = default;
};

class TRANDOM;

// Shuffles a fresh pack with the game's generator and fills the whole table
// for a new hand; the hands are left unsorted.
void DealCards(TableState& table, TRANDOM& random);
// Fills the whole table for a new hand with the given cards, as a shuffle
// would have dealt them (a deal played again).
void PlaceDeal(TableState& table, const std::array<Hand, 4>& hands,
               const std::array<int32_t, KittySize>& kitty);
// The shuffle alone: six passes of 44 sweeps over the 43 positions, one draw
// and exchange per position (11352 draws).
std::array<int32_t, CardCount> ShuffledPack(TRANDOM& random);
void ClearHand(Hand& hand);
int32_t FindCard(int32_t card, const Hand& hand);
int32_t CountHonours(const Hand& hand);
std::string CardName(int32_t card);
std::string ContractName(int32_t suit);

} // namespace carrowby
