#include "game/flow/Presenter.h"

namespace carrowby {

namespace {

// Sounds of the hand: a card played, and the hand ending badly or well for
// the player's side.
constexpr int32_t SoundCard = 1;
constexpr int32_t SoundBad = 3;
constexpr int32_t SoundGood = 4;

} // namespace

void THANDPRESENTER::Dealt(const GAMESTATE& /*state*/, const std::array<Hand, 4>& asDealt)
{
    Show->RestoreWholeTable();
    Show->DrawSeatNames();
    Show->DrawScorePanel();
    Show->ShowMessage("Shuffling...");
    Show->ShuffleAnimation();
    Show->ShowMessage("Dealing...");
    Show->DealAnimation(asDealt);
    Show->HideMessage();
}

void THANDPRESENTER::BiddingOpened(const GAMESTATE& state)
{
    Show->RestoreWholeTable();
    Show->DrawScorePanel();
    Show->DrawSeatNames();
    for (int32_t seat = 0; seat < 4; ++seat)
        Show->DrawHand(seat);
    Show->DrawBidStatus();
    Show->ShowMessage(Names[state.Turn] + " to open");
    Show->WaitOrClick(0.3);
}

void THANDPRESENTER::BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& /*before*/)
{
    Show->DrawBidStatus();
    const Bid& bid = state.Bids[seat];
    const std::string& name = Names[seat];
    if (bid.Passed)
        Show->ShowMessage(name + " passes");
    else if (bid.Misere)
        Show->ShowMessage(name + " - " + "Misere");
    else
        Show->ShowMessage(name + " - " + std::to_string(bid.Tricks) + " " + ContractName(bid.Suit));
    Show->WaitOrClick(1.5);
}

void THANDPRESENTER::Mulligan(const GAMESTATE& /*state*/, int32_t /*seat*/)
{
    Show->ShowMessage("Player Calls Mulligan");
    Show->WaitOrClick(1.5);
    Show->DrawBidStatus();
}

// A contract's close waits for the kitty; a passed-out hand closes here.
void THANDPRESENTER::ContractSettled(const GAMESTATE& state)
{
    if (IsPassedOut(state.Table)) {
        Show->ShowMessage("No winner - No Trumps.");
        CloseBidding();
    } else {
        Show->ShowMessage(Names[state.Table.Declarer] + " won the bid");
    }
}

void THANDPRESENTER::KittyTaken(const GAMESTATE& state, int32_t declarer)
{
    if (declarer == SeatPlayer) {
        Show->ShowMessage("You win the kitty");
        for (int32_t k = 0; k < KittySize; ++k)
            Show->KittyCardToHand(state.Table.Kitty[k], HandSize + k);
        Show->DrawHand(SeatPlayer);
    }
    CloseBidding();
}

void THANDPRESENTER::CloseBidding()
{
    Show->DrawBidStatus();
    Show->WaitOrClick(0.9);
    Show->RestoreTable(100, 65, 317, 134);
    Show->HideMessage();
}

void THANDPRESENTER::DiscardOpened(const GAMESTATE& /*state*/)
{
    Show->DrawScorePanel();
}

void THANDPRESENTER::PlayOpened(const GAMESTATE& state)
{
    ScoresAtPlay = {state.ScoreUs, state.ScoreThem};
    Show->RestoreWholeTable();
    Show->DrawSeatNames();
}

// A computer leader is announced; a trick resumed in the middle shows the
// cards already played.
void THANDPRESENTER::TrickOpened(const GAMESTATE& state)
{
    for (int32_t seat = 0; seat < 4; ++seat)
        Show->DrawHand(seat);
    Show->RestoreTable(100, 137, 520, 350);
    Show->DrawScorePanel();
    const Trick& trick = state.Table.Trick;
    if (trick.ToPlay == trick.Leader) {
        if (trick.Leader != SeatPlayer) {
            Show->ShowMessage(Names[trick.Leader] + " to lead");
            Show->WaitOrClick(0.4);
        }
        Show->HideMessage();
    } else {
        Show->DrawTrick();
    }
}

void THANDPRESENTER::CardPlayed(const GAMESTATE& /*state*/, int32_t seat, int32_t slot, int32_t card,
                                const TableState& /*before*/)
{
    Show->PlayGameSound(SoundCard);
    Show->CardToTrick(seat, slot, card);
    Show->WaitOrClick(0.3);
}

void THANDPRESENTER::TrickWon(const GAMESTATE& /*state*/, int32_t winner)
{
    Show->ShowMessage(winner == SeatPlayer    ? "You win the trick"
                      : winner == SeatPartner ? "Partner won trick"
                                              : "Opponent won trick");
    Show->DrawScorePanel();
    Show->WaitOrClick(0.9);
    Show->FadeOutRect(200, 160, 360, 325);
    Show->HideMessage();
}

// The score panel shows the claimed tricks during the pause; the cards of a
// trick left unfinished fade away as a finished one does.
void THANDPRESENTER::ClaimAccepted(const GAMESTATE& /*state*/, int32_t /*seat*/, int32_t /*side*/,
                                   int32_t /*tricks*/)
{
    Show->ShowMessage("Claim accepted");
    Show->DrawScorePanel();
    Show->WaitOrClick(0.9);
    Show->FadeOutRect(200, 160, 360, 325);
    Show->HideMessage();
}

// A verdict weighs more than a refused card, so it stays a little longer
// than "Cannot play this" before the prompt comes back.
void THANDPRESENTER::ClaimRefused(const GAMESTATE& /*state*/, int32_t /*seat*/)
{
    Show->ShowMessage("Claim refused");
    Show->WaitOrClick(0.6);
    Show->HideMessage();
}

// A passed-out hand has no contract to announce: the score panel shows what
// each side took during the closing pause.
void THANDPRESENTER::HandScored(const GAMESTATE& state, const HandScore& score)
{
    if (!score.PassedOut) {
        const bool ours = score.DeclarerSide == SideUs;
        const bool good = ours == score.Made;
        Show->PlayGameSound(good ? SoundGood : SoundBad);
        if (ours)
            Show->ShowMessage(score.Made ? "You made the bid!" : "You lost the bid!");
        else
            Show->ShowMessage(score.Made ? "Opponent made bid" : "Opponent lost bid");
    }
    Show->DrawScorePanel();
    Show->WaitOrClick(1.2);
    Show->HideMessage();
    Show->HandSummary(state.Table, score, ScoresAtPlay);
}

// Leaving the bid panel redraws the bid status, as every other turn does.
void THANDPRESENTER::LeftForMenu(const GAMESTATE& state, int32_t /*seat*/)
{
    if (state.Phase == PhaseBidding)
        Show->DrawBidStatus();
}

void THANDPRESENTER::GameOver(const GAMESTATE& /*state*/, Outcome outcome)
{
    if (outcome == Outcome::Won) {
        Show->ShowMessage("YOU HAVE WON!");
        Show->Celebrate();
        Show->RestoreWholeTable();
    } else {
        Show->ShowMessage("YOU HAVE LOST!");
    }
}

// The table is drawn again as the state now stands (the phase that goes on
// draws the rest: the bid panel, the discard or the card prompt).
void THANDPRESENTER::Undone(const GAMESTATE& state, size_t /*depth*/)
{
    Show->RestoreWholeTable();
    Show->DrawSeatNames();
    Show->DrawScorePanel();
    for (int32_t seat = 0; seat < 4; ++seat)
        Show->DrawHand(seat);
    if (state.Phase == PhaseBidding)
        Show->DrawBidStatus();
    if (state.Phase == PhasePlay)
        Show->DrawTrick();
    Show->ShowMessage("Move taken back");
    Show->WaitOrClick(0.6);
}

} // namespace carrowby
