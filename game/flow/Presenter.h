#pragma once
// How a hand is told on a presentation: for each event of the hand, the
// messages, pauses, sounds, animations and drawing, in the order and with
// the timing the card table has always shown them. The engine hands every
// event to its presenter first; a presentation that does nothing (the
// simulator's, the tests') makes the same calls cost nothing.

#include <array>
#include <memory>
#include <string>

#include "game/flow/HandEvents.h"
#include "game/flow/Presentation.h"

namespace carrowby {

class THANDPRESENTER : public THANDEVENTS {
public:
    // show and names are the engine's own, read at every event (a test may
    // put another presentation in place).
    THANDPRESENTER(const std::unique_ptr<TPRESENTATION>& show, const std::array<std::string, 4>& names)
        : Show(show), Names(names)
    {
    }

    void Dealt(const GAMESTATE& state, const std::array<Hand, 4>& asDealt) override;
    void BiddingOpened(const GAMESTATE& state) override;
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before) override;
    void Mulligan(const GAMESTATE& state, int32_t seat) override;
    void ContractSettled(const GAMESTATE& state) override;
    void KittyTaken(const GAMESTATE& state, int32_t declarer) override;
    void DiscardOpened(const GAMESTATE& state) override;
    void PlayOpened(const GAMESTATE& state) override;
    void TrickOpened(const GAMESTATE& state) override;
    void CardPlayed(const GAMESTATE& state, int32_t seat, int32_t slot, int32_t card,
                    const TableState& before) override;
    void TrickWon(const GAMESTATE& state, int32_t winner) override;
    void ClaimAccepted(const GAMESTATE& state, int32_t seat, int32_t side, int32_t tricks) override;
    void ClaimRefused(const GAMESTATE& state, int32_t seat) override;
    void HandScored(const GAMESTATE& state, const HandScore& score) override;
    void LeftForMenu(const GAMESTATE& state, int32_t seat) override;
    void GameOver(const GAMESTATE& state, Outcome outcome) override;
    void Undone(const GAMESTATE& state, size_t depth) override;

private:
    // The end of the bidding's messages: the status, a pause, the panel gone.
    void CloseBidding();

    const std::unique_ptr<TPRESENTATION>& Show;
    const std::array<std::string, 4>& Names;
    // The two sides' totals as the play of the hand opened (or resumed):
    // scores change only when a hand is scored, so these are the totals
    // the hand's summary starts from.
    std::array<int32_t, 2> ScoresAtPlay{};
};

} // namespace carrowby
