#pragma once
// The game's own seat and presentation: the player decides through the card
// table's panels and prompts, and every step of a hand is drawn, paced and
// heard on the card table.

#include "game/flow/Presentation.h"
#include <memory>

#include "game/flow/HandEvents.h"
#include "game/flow/Seats.h"
#include "game/table/Speech.h"

namespace carrowby {

class TGRAPHICS;
class TMAINGAME;

// Seat 0: the bid panel, the discard and the card prompt of the table.
class THUMANSEAT : public TSEAT {
public:
    explicit THUMANSEAT(TGRAPHICS& table) : Table(table) {}
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override;
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override;
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override;
    bool PlayerBidRules() const override { return true; }

    // The table as the player's prompts show it: the game's own as it stood
    // when the last prompt opened, and during a discard the hand with the
    // cards dropped so far gone.
    const TableState& TableShown() const { return Shown; }

private:
    TGRAPHICS& Table;
    TableState Shown{};
};

// A computer seat whose name is lit on the table while it decides; the
// decisions are its inner seat's.
class TTURNSEAT : public TSEAT {
public:
    TTURNSEAT(std::unique_ptr<TSEAT> inner, TGRAPHICS& table);
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override;
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override;
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override;
    bool PlayerBidRules() const override { return Inner->PlayerBidRules(); }
    std::any Remember() const override;
    void Recall(const std::any& memory) override;
    TSEAT& InnerSeat() { return *Inner; }

private:
    std::unique_ptr<TSEAT> Inner;
    TGRAPHICS& Table;
};

class TTABLEPRESENTATION : public TPRESENTATION {
public:
    TTABLEPRESENTATION(TMAINGAME& game, TGRAPHICS& table) : Game(game), Table(table) {}

    void ShowMessage(const std::string& text) override;
    void HideMessage() override;
    void WaitOrClick(double seconds) override;
    void PlayGameSound(int32_t number) override;
    void RestoreWholeTable() override;
    void RestoreTable(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void FadeOutRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void DrawSeatNames() override;
    void DrawScorePanel() override;
    void DrawBidStatus() override;
    void DrawHand(int32_t seat) override;
    void DrawTrick() override;
    void ShuffleAnimation() override;
    void DealAnimation(const std::array<Hand, 4>& hands) override;
    void KittyCardToHand(int32_t card, int32_t slot) override;
    void CardToTrick(int32_t seat, int32_t slot, int32_t card) override;
    void Celebrate() override;
    void HandSummary(const TableState& table, const HandScore& score,
                     const std::array<int32_t, 2>& before) override;

private:
    // The pause after a hand's score (the hand is over, the next not dealt)
    // where the review is offered.
    bool HandJustScored() const;
    void PauseWithReviewOffer(double seconds);

    TMAINGAME& Game;
    TGRAPHICS& Table;
};

// What is said aloud of a hand, from the engine's events as they happen:
// every bid, every card, each trick's taker and the scores after a hand. The
// strip's messages are said by the presentation through the same announcer.
class TSPOKENHAND : public THANDEVENTS {
public:
    TSPOKENHAND(TANNOUNCER& announcer, const std::array<std::string, 4>& names)
        : Announcer(announcer), Names(names)
    {
    }
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before) override;
    void CardPlayed(const GAMESTATE& state, int32_t seat, int32_t slot, int32_t card,
                    const TableState& before) override;
    void TrickWon(const GAMESTATE& state, int32_t winner) override;
    void HandScored(const GAMESTATE& state, const HandScore& score) override;

private:
    TANNOUNCER& Announcer;
    const std::array<std::string, 4>& Names;
};

} // namespace carrowby
