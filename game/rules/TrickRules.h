#pragma once
// What a card is worth once the trump is known: its effective suit and rank,
// its strength in the trick, the legal plays and the trick's winner, and the
// hand utilities built on them (filters, suit counts and the two sort orders).
// Everything is a pure function of its arguments; the on-screen order, and so
// every list sorted for display, follows the DisplayOrder it is given.

#include <cstdint>
#include <string>

#include "game/rules/Cards.h"
#include "game/rules/Variations.h"

namespace carrowby {

// A value 0-42; NoCard, the -1 of a fresh trick and anything else hold no card.
inline bool IsCard(int32_t card)
{
    return card >= 0 && card < CardCount;
}

// The jack of trumps and the other jack of the trump colour; -1 under no trumps.
inline int32_t RightBower(int32_t trump)
{
    constexpr int32_t jacks[4] = {6, 16, 27, 38};
    return trump >= 0 && trump < 4 ? jacks[trump] : -1;
}
inline int32_t LeftBower(int32_t trump)
{
    return RightBower(SameColourSuit(trump));
}

// The printed suit of a card, NoSuit for a value that is not a card (the joker included).
int32_t NaturalSuit(int32_t card);

namespace detail {
// Effective suit and rank of every card under every trump 0-4, worked out once
// from the rules below: the computer players ask for them thousands of times a hand.
struct CardValues {
    int8_t Suit[5][CardCount];
    int8_t Rank[5][CardCount];
};
extern const CardValues CardValueTable;
} // namespace detail

inline int32_t EffectiveSuit(int32_t card, int32_t trump)
{
    if (!IsCard(card))
        return NoSuit;
    if (trump < 0 || trump > NoSuit)
        return card == Joker ? NoSuit : NaturalSuit(card);
    return detail::CardValueTable.Suit[trump][card];
}
inline int32_t CardRank(int32_t card, int32_t trump)
{
    if (!IsCard(card))
        return 0;
    return detail::CardValueTable.Rank[trump >= 0 && trump <= NoSuit ? trump : NoSuit][card];
}
inline bool IsAce(int32_t card)
{
    return card == 9 || card == 19 || card == 30 || card == 41;
}

// -2 no card, 20-33 a trump, 0-10 a card of the led suit, -1 anything else.
int32_t TrickStrength(int32_t card, const TableState& table);
int32_t TrickWinner(const TableState& table);
int32_t WinningStrength(const TableState& table);
int32_t TrickPosition(int32_t seat, const TableState& table);
bool HasPlayedToTrick(int32_t seat, const TableState& table);
bool PartnerWinning(int32_t seat, const TableState& table);
int32_t HighestUnplayedTrumpRank(const TableState& table);

// The cards of (or not of) an effective suit, in display order.
Hand CardsOfSuit(const Hand& hand, int32_t suit, int32_t trump, const DisplayOrder& display);
Hand CardsNotOfSuit(const Hand& hand, int32_t suit, int32_t trump, const DisplayOrder& display);
int32_t CountSuit(const Hand& hand, int32_t trump, int32_t suit);
int32_t CountSuitsHeld(const Hand& hand, int32_t trump);

// On-screen order: suits from left to right as the display order asks,
// lowest rank first within a suit, empty slots last; Count is recounted.
void SortForDisplay(Hand& hand, int32_t trump, const DisplayOrder& display);
// Stable: non-trumps by ascending rank whatever their suit, then the trumps.
void SortByRank(Hand& hand, int32_t trump);
// The cards of slots 0 to Count - 1 without the empty slots, order kept.
Hand CompactHand(const Hand& hand);

// The legal-play rule: the leader plays anything; a follower must play a card
// of the led suit (by effective suit) when it holds one.
bool IsLegalPlay(int32_t seat, int32_t card, const TableState& table);
// Why the rules refuse a held card, as the player is told ("You must follow
// Hearts"); empty for a card that may be played or is not held.
std::string RefusedPlayReason(int32_t seat, int32_t card, const TableState& table);
// The cards the seat may play now, in display order.
Hand PlayableCards(int32_t seat, const TableState& table, const DisplayOrder& display);

} // namespace carrowby
