/*
 * Each method hands its arguments unchanged to the presentation held in Inner, so a derived class
 * can act before or after a call by overriding it and calling Inner itself.
 */
#pragma once
// A presentation that passes every call on to another one: tests derive from
// it and override only the calls they record.

#include <memory>
#include <string>
#include <utility>

#include "game/flow/Presentation.h"

namespace carrowby::test {

// A virtual added to TPRESENTATION with a default body needs a forward here too, or the call would
// stop at that default and not reach Inner.
class TFORWARDINGSHOW : public TPRESENTATION {
public:
    // Takes ownership of inner, which must not be null, since the forwards dereference it
    // unchecked.
    explicit TFORWARDINGSHOW(std::unique_ptr<TPRESENTATION> inner) : Inner(std::move(inner)) {}

    void ShowMessage(const std::string& text) override { Inner->ShowMessage(text); }
    void HideMessage() override { Inner->HideMessage(); }
    void WaitOrClick(double seconds) override { Inner->WaitOrClick(seconds); }
    void PlayGameSound(int32_t number) override { Inner->PlayGameSound(number); }
    void RestoreWholeTable() override { Inner->RestoreWholeTable(); }
    void RestoreTable(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        Inner->RestoreTable(x1, y1, x2, y2);
    }
    void FadeOutRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        Inner->FadeOutRect(x1, y1, x2, y2);
    }
    void DrawSeatNames() override { Inner->DrawSeatNames(); }
    void DrawScorePanel() override { Inner->DrawScorePanel(); }
    void DrawBidStatus() override { Inner->DrawBidStatus(); }
    void DrawHand(int32_t seat) override { Inner->DrawHand(seat); }
    void DrawTrick() override { Inner->DrawTrick(); }
    void ShuffleAnimation() override { Inner->ShuffleAnimation(); }
    void DealAnimation(const std::array<Hand, 4>& hands) override { Inner->DealAnimation(hands); }
    void KittyCardToHand(int32_t card, int32_t slot) override { Inner->KittyCardToHand(card, slot); }
    void CardToTrick(int32_t seat, int32_t slot, int32_t card) override
    {
        Inner->CardToTrick(seat, slot, card);
    }
    void Celebrate() override { Inner->Celebrate(); }
    // Calls that Inner makes on itself during the summary run its own methods, so an override in a
    // derived class does not see them.
    void HandSummary(const TableState& table, const HandScore& score,
                     const std::array<int32_t, 2>& before) override
    {
        Inner->HandSummary(table, score, before);
    }

protected:
    // Protected so that overrides can still pass the call on; destroyed along with this object.
    std::unique_ptr<TPRESENTATION> Inner;
};

} // namespace carrowby::test
