#pragma once
// The choices that change how a game is played or how its hands are ordered,
// as plain values: the engine holds the rule variations of its game and hands
// them to the rules; the display order is handed to every sort that the
// computer players' tie-breaks depend on. Where they come from (the settings
// files, a command line, a saved game) is the caller's business.

#include <cstdint>

namespace carrowby {

// Where the trump suit goes in the on-screen order of a hand.
inline constexpr int32_t TrumpsUnsorted = 0;
inline constexpr int32_t TrumpsLeft = 1;
inline constexpr int32_t TrumpsRight = 2;

// The on-screen order of a hand's suits. The computer players choose among
// equal cards in this order, so two games with different orders may differ.
struct DisplayOrder {
    int32_t TrumpPosition = TrumpsRight;
    bool AlternateColours = false;
    bool operator==(const DisplayOrder&) const = default;
};

// The optional rules of a game.
struct RuleVariations {
    // A hand without honours may be thrown in before the player bids.
    bool MulliganRule = true;
    // The most the non-bidding side can reach by its tricks (460, 490 or 500).
    int32_t NonBidderLimit = 460;
    bool MisereAllowed = true;
    bool operator==(const RuleVariations&) const = default;
};

} // namespace carrowby
