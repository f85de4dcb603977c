#pragma once
// Readable card lists for the rules' fixtures: "JS AS 10H 4D Jo" is the jack
// and ace of spades, the 10 of hearts, the 4 of diamonds and the joker.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/rules/Cards.h"

namespace carrowby::testing {

inline int32_t CardCode(const std::string& text)
{
    if (text == "Jo")
        return Joker;
    const std::string rank = text.substr(0, text.size() - 1);
    const char suit = text.back();
    int32_t value = 0;
    if (rank == "J")
        value = 11;
    else if (rank == "Q")
        value = 12;
    else if (rank == "K")
        value = 13;
    else if (rank == "A")
        value = 14;
    else
        value = std::stoi(rank);
    switch (suit) {
    case 'S':
        return value - 5;
    case 'C':
        return 10 + value - 5;
    case 'D':
        return 20 + value - 4;
    case 'H':
        return 31 + value - 4;
    }
    ADD_FAILURE() << "not a card: " << text;
    return NoCard;
}

inline std::vector<int32_t> CardList(const std::string& text)
{
    std::istringstream words(text);
    std::vector<int32_t> cards;
    for (std::string word; words >> word;)
        cards.push_back(CardCode(word));
    return cards;
}

// The cards in slots 0 onwards, in the order written.
inline Hand HandOf(const std::string& text)
{
    Hand hand;
    ClearHand(hand);
    for (int32_t card : CardList(text))
        hand.Cards[hand.Count++] = card;
    return hand;
}

inline std::vector<int32_t> CardsIn(const Hand& hand)
{
    return std::vector<int32_t>(hand.Cards.begin(), hand.Cards.begin() + hand.Count);
}

// A table with nothing dealt: empty hands, no trick played, no flags.
inline TableState EmptyTable(int32_t trump = NoSuit)
{
    TableState table{};
    for (Hand& hand : table.Hands)
        ClearHand(hand);
    table.Kitty.fill(NoCard);
    table.Trump = trump;
    table.Trick.LedSuit = NoSuit;
    table.Trick.Cards.fill(NoCard);
    return table;
}

} // namespace carrowby::testing
