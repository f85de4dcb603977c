#pragma once
// What the phases of a hand show and play: messages, pauses, animations,
// drawing and sounds. The card table fills it in for the game; the headless
// simulator and tests keep the defaults, which do nothing, so that the same
// phases run with or without a screen.

#include <array>
#include <cstdint>
#include <string>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"

namespace carrowby {

class TPRESENTATION {
public:
    virtual ~TPRESENTATION() = default;

    virtual void ShowMessage(const std::string& /*text*/) {}
    virtual void HideMessage() {}
    // A pause of up to that many seconds, cut short by a fresh mouse press.
    virtual void WaitOrClick(double /*seconds*/) {}
    virtual void PlayGameSound(int32_t /*number*/) {}

    virtual void RestoreWholeTable() {}
    // Redraws the table cloth over the rectangle (x2, y2 outside).
    virtual void RestoreTable(int32_t /*x1*/, int32_t /*y1*/, int32_t /*x2*/, int32_t /*y2*/) {}
    virtual void FadeOutRect(int32_t /*x1*/, int32_t /*y1*/, int32_t /*x2*/, int32_t /*y2*/) {}
    virtual void DrawSeatNames() {}
    virtual void DrawScorePanel() {}
    virtual void DrawBidStatus() {}
    virtual void DrawHand(int32_t /*seat*/) {}
    virtual void DrawTrick() {}

    virtual void ShuffleAnimation() {}
    // The hands as the pack dealt them fill up one card at a time.
    virtual void DealAnimation(const std::array<Hand, 4>& /*hands*/) {}
    // The kitty card slides face up into the player's hand slot.
    virtual void KittyCardToHand(int32_t /*card*/, int32_t /*slot*/) {}
    // The card just played by the seat from its hand slot moves to the trick.
    virtual void CardToTrick(int32_t /*seat*/, int32_t /*slot*/, int32_t /*card*/) {}
    // The fireworks after a won game.
    virtual void Celebrate() {}
    // The hand just scored, once its score has been told: the table as the
    // hand ended, its score, and the two sides' totals before it.
    virtual void HandSummary(const TableState& /*table*/, const HandScore& /*score*/,
                             const std::array<int32_t, 2>& /*before*/)
    {
    }
};

} // namespace carrowby
