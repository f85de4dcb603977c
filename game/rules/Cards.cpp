/*
 * Shuffles the 43 card codes, spreads them over four hands and a kitty, and answers small
 * questions about a hand or a code. DealCards takes a shuffled pack and builds the hands, then
 * leaves it to PlaceDeal to write every field of the table, so a replayed deal starts from the
 * same state as a fresh one. The cards depend only on the state of the generator passed in.
 */
#include "game/rules/Cards.h"

#include <utility>

#include "game/rules/Random.h"

namespace carrowby {

std::array<int32_t, CardCount> ShuffledPack(TRANDOM& random)
{
    std::array<int32_t, CardCount> pack;
    for (int32_t i = 0; i < CardCount; ++i)
        pack[i] = i;
    // The number and order of draws decide which deal a seed gives, so changing either loop count
    // changes the deals of all seeds.
    for (int pass = 0; pass < 6; ++pass)
        for (int sweep = 0; sweep < 44; ++sweep)
            for (int32_t i = 0; i < CardCount; ++i)
                std::swap(pack[random.Below(CardCount)], pack[i]);
    return pack;
}

void DealCards(TableState& table, TRANDOM& random)
{
    const auto pack = ShuffledPack(random);
    std::array<Hand, 4> hands;
    for (Hand& hand : hands)
        ClearHand(hand);
    // Pack position 23 goes to hand 2, slot 3. Slots 10 to 12 keep the NoCard set by ClearHand.
    for (int32_t p = 0; p < 4 * HandSize; ++p)
        hands[p / HandSize].Cards[p % HandSize] = pack[p];
    for (Hand& hand : hands)
        hand.Count = HandSize;
    std::array<int32_t, KittySize> kitty{};
    for (int32_t k = 0; k < KittySize; ++k)
        kitty[k] = pack[4 * HandSize + k];
    PlaceDeal(table, hands, kitty);
}

void PlaceDeal(TableState& table, const std::array<Hand, 4>& hands,
               const std::array<int32_t, KittySize>& kitty)
{
    table.Hands = hands;
    table.Kitty = kitty;
    table.TricksWon = {0, 0};
    table.Trump = NoSuit;
    table.ContractTricks = 0;
    table.Declarer = 0;
    table.Misere = false;
    table.Trick.Leader = 0;
    table.Trick.LedSuit = NoSuit;
    table.Trick.ToPlay = table.Trick.Leader;
    table.Trick.Cards.fill(NoTrickCard);
    table.TrumpRankPlayed.fill(false);
}

void ClearHand(Hand& hand)
{
    hand.Cards.fill(NoCard);
    hand.Count = 0;
}

int32_t FindCard(int32_t card, const Hand& hand)
{
    // The second bound keeps the scan inside the array even if Count exceeds 13.
    for (int32_t i = 0; i < hand.Count && i < HandSlots; ++i)
        if (hand.Cards[i] == card)
            return i;
    return -1;
}

int32_t CountHonours(const Hand& hand)
{
    int32_t honours = 0;
    for (int32_t i = 0; i < hand.Count && i < HandSlots; ++i) {
        const int32_t c = hand.Cards[i];
        // Jack to ace of each suit. Spades start at 5 with code 0, so codes 6 to 9 are ranks 11 to
        // 14; diamonds start at 4 with code 20, so their jack is 27.
        const bool honour = (c >= 6 && c <= 9) || (c >= 16 && c <= 19) || (c >= 27 && c <= 30) ||
                            (c >= 38 && c <= 41) || c == Joker;
        honours += honour;
    }
    return honours;
}

std::string CardName(int32_t card)
{
    if (card == Joker)
        return "Joker";
    // Court cards and aces read as numbers: code 9 gives "14 Spades".
    if (card >= 0 && card <= 9)
        return std::to_string(card + 5) + " Spades";
    if (card >= 10 && card <= 19)
        return std::to_string(card - 5) + " Clubs";
    if (card >= 20 && card <= 30)
        return std::to_string(card - 16) + " Diamon";
    if (card >= 31 && card <= 41)
        return std::to_string(card - 27) + " Hearts";
    return "Unknown";
}

std::string ContractName(int32_t suit)
{
    static const char* const names[5] = {"Spades", "Clubs", "Diamonds", "Hearts", "NoTrumps"};
    return suit >= 0 && suit <= 4 ? names[suit] : "";
}

} // namespace carrowby
