#include "game/flow/Engine.h"

#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

// Sounds of the hand: a card played, and the hand ending badly or well for
// the player's side.
constexpr int32_t SoundCard = 1;
constexpr int32_t SoundBad = 3;
constexpr int32_t SoundGood = 4;

TSEATS ComputerSeats()
{
    TSEATS seats;
    for (auto& seat : seats)
        seat = std::make_unique<TCOMPUTERSEAT>();
    return seats;
}

} // namespace

TENGINE::TENGINE(TSEATS seats, std::unique_ptr<TPRESENTATION> presentation)
{
    // The game's generator starts where the program's stands, seeded at
    // start-up; from here on only this game draws from it.
    Random = ProgramRandom();
    TSEATS computers = ComputerSeats();
    for (size_t seat = 0; seat < seats.size(); ++seat)
        Seats[seat] = seats[seat] ? std::move(seats[seat]) : std::move(computers[seat]);
    Show = presentation ? std::move(presentation) : std::make_unique<TPRESENTATION>();
}

void TENGINE::NewGame()
{
    ScoreUs = 0;
    ScoreThem = 0;
    NextOpener = 0;
    Turn = 0;
    Phase = PhaseDeal;
}

void TENGINE::PlayGame()
{
    QuitRequested = false;
    do {
        RunPhase();
        AnnounceGameEnd();
    } while (!QuitRequested && Phase != PhaseGameOver);
    if (Phase == PhaseGameOver)
        Phase = PhaseIdle;
}

void TENGINE::RunPhase()
{
    switch (Phase) {
    case PhaseDeal:
        ShuffleAndDeal();
        break;
    case PhaseBidding:
        BiddingRound();
        break;
    case PhaseKitty:
        KittyPhase();
        break;
    case PhasePlay:
        PlayHand();
        break;
    default:
        QuitRequested = true;
        break;
    }
}

// Scores change only when a hand is scored, so an end condition found here
// was reached by the hand just played; which side has won is the rules' call.
void TENGINE::AnnounceGameEnd()
{
    if (!PlayerSideWon(ScoreUs, ScoreThem) && !PlayerSideLost(ScoreUs, ScoreThem))
        return;
    Phase = PhaseGameOver;
    if (GameOutcome(ScoreUs, ScoreThem, Table.Declarer, IsPassedOut(Table)) == Outcome::Won) {
        Show->ShowMessage("YOU HAVE WON!");
        Show->Celebrate();
        Show->RestoreWholeTable();
    } else {
        Show->ShowMessage("YOU HAVE LOST!");
    }
}

void TENGINE::ShuffleAndDeal()
{
    DealCards(Table, Random);
    Show->RestoreWholeTable();
    Show->DrawSeatNames();
    Show->DrawScorePanel();
    Show->ShowMessage("Shuffling...");
    Show->ShuffleAnimation();
    Show->ShowMessage("Dealing...");
    Show->DealAnimation();
    Show->HideMessage();
    ResetForBidding();
    Discarded.clear();
    Phase = PhaseBidding;
    TricksPlayed = 0;
    if (Watcher)
        Watcher->Dealt(Table, Turn);
}

void TENGINE::ResetForBidding()
{
    Turn = carrowby::ResetForBidding(Table, Bids, NextOpener, Order);
}

void TENGINE::BiddingRound()
{
    Show->RestoreWholeTable();
    Show->DrawScorePanel();
    Show->DrawSeatNames();
    for (int32_t seat = 0; seat < 4; ++seat)
        Show->DrawHand(seat);
    Show->DrawBidStatus();
    Show->ShowMessage(SeatNames[Turn] + " to open");
    Show->WaitOrClick(0.3);
    bool over = false;
    while (!over) {
        if (!Bids[Turn].Passed && !BidTurn(Turn))
            break;
        Turn = NextBidder(Turn);
        over = BiddingOver(Bids);
    }
    if (QuitRequested || Phase == PhaseDeal)
        return;
    SettleBidding();
}

bool TENGINE::BidTurn(int32_t seat)
{
    const SeatBids before = Bids;
    const BidDecision decision = Seats[seat]->DecideBid(*this, seat);
    const bool playerRules = Seats[seat]->PlayerBidRules();
    const std::string refusal = BidRefusal(Bids, seat, Table.Hands[seat], decision, Variations, playerRules);
    if (!refusal.empty())
        throw EREFUSEDDECISION(seat, DescribeBid(decision), refusal);
    ApplyBid(Bids, seat, decision, playerRules);
    if (decision.Kind == BidKind::LeftForMenu) {
        QuitRequested = true;
    } else if (decision.Kind == BidKind::Mulligan) {
        Show->ShowMessage("Player Calls Mulligan");
        Show->WaitOrClick(1.5);
        Phase = PhaseDeal;
        if (Watcher)
            Watcher->Mulligan(seat);
    }
    Show->DrawBidStatus();
    if (QuitRequested || Phase == PhaseDeal)
        return false;
    if (Watcher)
        Watcher->BidTurn(seat, before, Bids);
    AnnounceBid(seat);
    Show->WaitOrClick(1.5);
    return true;
}

void TENGINE::AnnounceBid(int32_t seat)
{
    const Bid& bid = Bids[seat];
    const std::string& name = SeatNames[seat];
    if (bid.Passed)
        Show->ShowMessage(name + " passes");
    else if (bid.Misere)
        Show->ShowMessage(name + " - " + "Misere");
    else
        Show->ShowMessage(name + " - " + std::to_string(bid.Tricks) + " " + ContractName(bid.Suit));
}

void TENGINE::SettleBidding()
{
    const bool contract = IsValidBid(Bids[HighestBid(Bids)]);
    Turn = SettleContract(Table, Bids, NextOpener);
    if (Watcher)
        Watcher->Settled(Table, Bids);
    if (contract) {
        Show->ShowMessage(SeatNames[Turn] + " won the bid");
        Phase = PhaseKitty;
        if (Turn == SeatPlayer) {
            Show->ShowMessage("You win the kitty");
            for (int32_t k = 0; k < KittySize; ++k)
                Show->KittyCardToHand(Table.Kitty[k], HandSize + k);
            Show->DrawHand(SeatPlayer);
        }
    } else {
        Show->ShowMessage("No winner - No Trumps.");
        Phase = PhasePlay;
    }
    Show->DrawBidStatus();
    Show->WaitOrClick(0.9);
    Show->RestoreTable(100, 65, 317, 134);
    Show->HideMessage();
}

void TENGINE::ResetTrick()
{
    carrowby::ResetTrick(Table);
}

void TENGINE::KittyPhase()
{
    Show->DrawScorePanel();
    const int32_t declarer = Table.Declarer;
    const DiscardDecision discard = Seats[declarer]->DecideDiscard(*this, declarer);
    const std::string refusal = DiscardRefusal(Table.Hands[declarer], discard);
    if (!refusal.empty())
        throw EREFUSEDDECISION(declarer, "a discard", refusal);
    ApplyDiscard(Table.Hands[declarer], discard.Cards, Table.Trump, Order);
    Discarded.insert(Discarded.end(), discard.Cards.begin(), discard.Cards.end());
    if (discard.LeftForMenu) {
        QuitRequested = true;
        return;
    }
    if (Watcher && Discarded.size() == KittySize)
        Watcher->Discarded(declarer, {Discarded[0], Discarded[1], Discarded[2]}, Table);
    Phase = PhasePlay;
}

void TENGINE::PlayCardToTrick(int32_t seat, int32_t slot)
{
    Show->PlayGameSound(SoundCard);
    const int32_t card = carrowby::PlayCardToTrick(Table, seat, slot);
    Show->CardToTrick(seat, slot, card);
    Show->WaitOrClick(0.3);
}

void TENGINE::PlayTrick()
{
    SortHandsForTrick(Table, Order);
    for (int32_t seat = 0; seat < 4; ++seat)
        Show->DrawHand(seat);
    Show->RestoreTable(100, 137, 520, 350);
    Show->DrawScorePanel();
    if (Table.Trick.ToPlay == Table.Trick.Leader) {
        if (Table.Trick.Leader != SeatPlayer) {
            Show->ShowMessage(SeatNames[Table.Trick.Leader] + " to lead");
            Show->WaitOrClick(0.4);
        }
        Show->HideMessage();
    } else {
        Show->DrawTrick();
    }
    while (!TrickComplete(Table)) {
        const int32_t seat = Table.Trick.ToPlay;
        const CardDecision decision =
            Seats[seat]->DecideCard(*this, seat, carrowby::PlayableCards(seat, Table, Order), Random);
        if (decision.LeftForMenu) {
            QuitRequested = true;
            return;
        }
        if (!IsLegalPlay(seat, decision.Card, Table))
            throw EREFUSEDDECISION(seat, "to play " + CardName(decision.Card),
                                   FindCard(decision.Card, Table.Hands[seat]) < 0
                                       ? "the seat does not hold it"
                                       : "the seat must follow suit");
        const int32_t slot = FindCard(decision.Card, Table.Hands[seat]);
        if (Watcher)
            Watcher->CardChosen(seat, slot, Table);
        PlayCardToTrick(seat, slot);
    }
    const int32_t winner = FinishTrick(Table);
    if (Watcher)
        Watcher->TrickTaken(Table, winner);
    Show->ShowMessage(winner == SeatPlayer    ? "You win the trick"
                      : winner == SeatPartner ? "Partner won trick"
                                              : "Opponent won trick");
    Show->DrawScorePanel();
    Show->WaitOrClick(0.9);
    Show->FadeOutRect(200, 160, 360, 325);
    Show->HideMessage();
}

void TENGINE::PlayHand()
{
    Show->RestoreWholeTable();
    Show->DrawSeatNames();
    SortForDisplay(Table.Hands[SeatPlayer], Table.Trump, Order);
    while (TricksPlayed < 10 && !QuitRequested) {
        PlayTrick();
        if (!QuitRequested) {
            ++TricksPlayed;
            ResetTrick();
        }
    }
    if (QuitRequested)
        return;
    LastScore = ScoreHand(Table, ScoreUs, ScoreThem, Variations.NonBidderLimit);
    ScoreUs = LastScore.ScoreUs;
    ScoreThem = LastScore.ScoreThem;
    if (Watcher)
        Watcher->Scored(Table, LastScore);
    AnnounceScore(LastScore);
    Show->DrawScorePanel();
    Show->WaitOrClick(1.2);
    Show->HideMessage();
    Phase = PhaseDeal;
}

// A passed-out hand has no contract to announce: the score panel shows what
// each side took during the closing pause.
void TENGINE::AnnounceScore(const HandScore& score)
{
    if (score.PassedOut)
        return;
    const bool ours = score.DeclarerSide == SideUs;
    const bool good = ours == score.Made;
    Show->PlayGameSound(good ? SoundGood : SoundBad);
    if (ours)
        Show->ShowMessage(score.Made ? "You made the bid!" : "You lost the bid!");
    else
        Show->ShowMessage(score.Made ? "Opponent made bid" : "Opponent lost bid");
}

} // namespace carrowby
