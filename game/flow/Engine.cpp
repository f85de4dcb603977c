#include "game/flow/Engine.h"

#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"

namespace carrowby {

namespace {

// Whether the seat had a choice: a lone legal card is no choice to take back.
bool IsChoice(const Hand& playable)
{
    int32_t cards = 0;
    for (int32_t card : playable.Cards)
        cards += IsCard(card) ? 1 : 0;
    return cards > 1;
}

// No card of the trick is down yet.
bool TrickNotBegun(const TableState& table)
{
    for (int32_t card : table.Trick.Cards)
        if (IsCard(card))
            return false;
    return true;
}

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
    UndoPoints.clear();
    UndoRequested = false;
}

void TENGINE::DealNext(const std::array<Hand, 4>& hands, const std::array<int32_t, KittySize>& kitty)
{
    Stacked = TSTACKEDDEAL{hands, kitty};
}

GameStop TENGINE::PlayGame(const PlayLimits& limits)
{
    QuitRequested = false;
    int64_t handsEnded = 0;
    for (;;) {
        const int32_t was = Phase;
        if (!RunPhase())
            return {StopReason::NoGame};
        if (const Outcome outcome = AnnounceGameEnd(); outcome != Outcome::None) {
            Phase = PhaseIdle;
            return {StopReason::GameOver, outcome};
        }
        if (QuitRequested)
            return {StopReason::LeftForMenu};
        // A hand has ended when the game is back at a deal from one of its
        // later phases: scored after the play, or thrown in at the bidding.
        if (Phase == PhaseDeal && was != PhaseDeal && ++handsEnded == limits.Hands)
            return {StopReason::HandLimit};
        if (limits.StopWhen && limits.StopWhen(State()))
            return {StopReason::StopAsked};
    }
}

bool TENGINE::RunPhase()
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
        return false;
    }
    if (UndoRequested)
        TakeBack();
    return true;
}

template <typename EVENT> void TENGINE::Tell(EVENT event)
{
    if (Herald)
        event(*Herald);
    event(static_cast<THANDEVENTS&>(Presenter));
    if (Watcher)
        event(*Watcher);
}

void TENGINE::LeaveForMenu(int32_t seat)
{
    QuitRequested = true;
    Tell([&](THANDEVENTS& e) { e.LeftForMenu(*this, seat); });
}

std::optional<TENGINE::TUNDOPOINT> TENGINE::UndoPointBefore(int32_t seat) const
{
    if (!UndoAllowed || seat != SeatPlayer)
        return std::nullopt;
    TUNDOPOINT point{State(), {}};
    for (size_t s = 0; s < Seats.size(); ++s)
        point.Seats[s] = Seats[s]->Remember();
    return point;
}

// Nothing has been told since the point was taken, so every listener stands
// where the point does.
void TENGINE::KeepUndoPoint(std::optional<TUNDOPOINT>& point)
{
    if (!point)
        return;
    Tell([&](THANDEVENTS& e) { e.UndoPointKept(point->State, UndoPoints.size()); });
    UndoPoints.push_back(std::move(*point));
    point.reset();
}

void TENGINE::RequestUndo(int32_t seat)
{
    if (!UndoAllowed || seat != SeatPlayer)
        throw EREFUSEDDECISION(seat, "to take back its last choice", "this game does not allow undo");
    UndoRequested = true;
}

// With nothing to take back, the phase opens again where it stopped and the
// player is asked again.
void TENGINE::TakeBack()
{
    UndoRequested = false;
    if (UndoPoints.empty())
        return;
    const TUNDOPOINT point = std::move(UndoPoints.back());
    UndoPoints.pop_back();
    State() = point.State;
    for (size_t s = 0; s < Seats.size(); ++s)
        Seats[s]->Recall(point.Seats[s]);
    Tell([&](THANDEVENTS& e) { e.Undone(*this, UndoPoints.size()); });
}

// Scores change only when a hand is scored, so an end condition found here
// was reached by the hand just played; which side has won is the rules' call.
Outcome TENGINE::AnnounceGameEnd()
{
    const Outcome outcome = GameOutcome(ScoreUs, ScoreThem, Table.Declarer, IsPassedOut(Table));
    if (outcome == Outcome::None)
        return outcome;
    Phase = PhaseGameOver;
    Tell([&](THANDEVENTS& e) { e.GameOver(*this, outcome); });
    return outcome;
}

void TENGINE::ShuffleAndDeal()
{
    if (Stacked)
        PlaceDeal(Table, Stacked->Hands, Stacked->Kitty);
    else
        DealCards(Table, Random);
    Stacked.reset();
    const std::array<Hand, 4> asDealt = Table.Hands;
    // An undo takes back choices of the hand in progress only.
    UndoPoints.clear();
    ResetForBidding();
    Discarded.clear();
    Played.clear();
    Phase = PhaseBidding;
    TricksPlayed = 0;
    Tell([&](THANDEVENTS& e) { e.Dealt(*this, asDealt); });
}

void TENGINE::ResetForBidding()
{
    Turn = carrowby::ResetForBidding(Table, Bids, NextOpener, Order);
}

void TENGINE::BiddingRound()
{
    Tell([&](THANDEVENTS& e) { e.BiddingOpened(*this); });
    bool over = false;
    while (!over) {
        if (!Bids[Turn].Passed && !BidTurn(Turn))
            break;
        Turn = NextBidder(Turn);
        over = BiddingOver(Bids);
    }
    if (Interrupted() || Phase == PhaseDeal)
        return;
    SettleBidding();
}

bool TENGINE::BidTurn(int32_t seat)
{
    const SeatBids before = Bids;
    std::optional<TUNDOPOINT> point = UndoPointBefore(seat);
    const BidDecision decision = Seats[seat]->DecideBid(*this, seat);
    if (decision.Kind == BidKind::Undo) {
        RequestUndo(seat);
        return false;
    }
    const bool playerRules = Seats[seat]->PlayerBidRules();
    const std::string refusal = BidRefusal(Bids, seat, Table.Hands[seat], decision, Variations, playerRules);
    if (!refusal.empty())
        throw EREFUSEDDECISION(seat, DescribeBid(decision), refusal);
    if (decision.Kind == BidKind::LeftForMenu) {
        LeaveForMenu(seat);
        return false;
    }
    KeepUndoPoint(point);
    if (decision.Kind == BidKind::Mulligan) {
        Phase = PhaseDeal;
        Tell([&](THANDEVENTS& e) { e.Mulligan(*this, seat); });
        return false;
    }
    ApplyBid(Bids, seat, decision, playerRules);
    Tell([&](THANDEVENTS& e) { e.BidMade(*this, seat, before); });
    return true;
}

void TENGINE::SettleBidding()
{
    const bool contract = IsValidBid(Bids[HighestBid(Bids)]);
    Turn = SettleContract(Table, Bids, NextOpener);
    Phase = contract ? PhaseKitty : PhasePlay;
    Tell([&](THANDEVENTS& e) { e.ContractSettled(*this); });
    if (contract)
        Tell([&](THANDEVENTS& e) { e.KittyTaken(*this, Turn); });
}

void TENGINE::ResetTrick()
{
    carrowby::ResetTrick(Table);
}

void TENGINE::KittyPhase()
{
    Tell([&](THANDEVENTS& e) { e.DiscardOpened(*this); });
    const int32_t declarer = Table.Declarer;
    std::optional<TUNDOPOINT> point = UndoPointBefore(declarer);
    const DiscardDecision discard = Seats[declarer]->DecideDiscard(*this, declarer);
    if (discard.Undo) {
        RequestUndo(declarer);
        return;
    }
    const std::string refusal = DiscardRefusal(Table.Hands[declarer], discard);
    if (!refusal.empty())
        throw EREFUSEDDECISION(declarer, "a discard", refusal);
    // Cards dropped before leaving for the menu stay dropped, and may be
    // taken back like a whole discard.
    if (!discard.LeftForMenu || !discard.Cards.empty())
        KeepUndoPoint(point);
    ApplyDiscard(Table.Hands[declarer], discard.Cards, Table.Trump, Order);
    Discarded.insert(Discarded.end(), discard.Cards.begin(), discard.Cards.end());
    if (discard.LeftForMenu) {
        LeaveForMenu(declarer);
        return;
    }
    Phase = PhasePlay;
    const std::array<int32_t, KittySize> cards = {Discarded[0], Discarded[1], Discarded[2]};
    Tell([&](THANDEVENTS& e) { e.Discarded(*this, declarer, cards); });
}

void TENGINE::PlayCardToTrick(int32_t seat, int32_t slot)
{
    const TableState before = Table;
    const int32_t card = carrowby::PlayCardToTrick(Table, seat, slot);
    Played.push_back({seat, card});
    Tell([&](THANDEVENTS& e) { e.CardPlayed(*this, seat, slot, card, before); });
}

// A trick taken up again in the middle (after leaving for the menu or an
// undo) keeps the hands as they lie, so that the game goes on from exactly
// the state it stopped in.
void TENGINE::PlayTrick()
{
    if (TrickNotBegun(Table))
        SortHandsForTrick(Table, Order);
    Tell([&](THANDEVENTS& e) { e.TrickOpened(*this); });
    while (!TrickComplete(Table)) {
        const int32_t seat = Table.Trick.ToPlay;
        const Hand playable = carrowby::PlayableCards(seat, Table, Order);
        std::optional<TUNDOPOINT> point = UndoPointBefore(seat);
        const CardDecision decision = Seats[seat]->DecideCard(*this, seat, playable, Random);
        if (decision.Undo) {
            RequestUndo(seat);
            return;
        }
        if (decision.LeftForMenu) {
            LeaveForMenu(seat);
            return;
        }
        if (decision.Claim) {
            if (Claim(seat))
                return;
            continue;
        }
        if (!IsLegalPlay(seat, decision.Card, Table))
            throw EREFUSEDDECISION(seat, "to play " + CardName(decision.Card),
                                   FindCard(decision.Card, Table.Hands[seat]) < 0
                                       ? "the seat does not hold it"
                                       : "the seat must follow suit");
        if (IsChoice(playable))
            KeepUndoPoint(point);
        PlayCardToTrick(seat, FindCard(decision.Card, Table.Hands[seat]));
    }
    const int32_t winner = FinishTrick(Table);
    Tell([&](THANDEVENTS& e) { e.TrickWon(*this, winner); });
}

// The cards that nobody played stay in the hands and in the trick: the
// claim's record shows them, and the next deal clears them.
bool TENGINE::Claim(int32_t seat)
{
    if (!ClaimReferee || !ClaimReferee(Table, seat)) {
        Tell([&](THANDEVENTS& e) { e.ClaimRefused(*this, seat); });
        return false;
    }
    const int32_t side = ClaimedSide(Table, seat);
    const int32_t tricks = 10 - TricksPlayed;
    Table.TricksWon[side] += tricks;
    TricksPlayed = 10;
    Tell([&](THANDEVENTS& e) { e.ClaimAccepted(*this, seat, side, tricks); });
    return true;
}

void TENGINE::PlayHand()
{
    Tell([&](THANDEVENTS& e) { e.PlayOpened(*this); });
    if (TrickNotBegun(Table))
        SortForDisplay(Table.Hands[SeatPlayer], Table.Trump, Order);
    while (TricksPlayed < 10 && !Interrupted()) {
        const int32_t before = TricksPlayed;
        PlayTrick();
        // An accepted claim has counted the tricks left itself.
        if (!Interrupted() && TricksPlayed == before) {
            ++TricksPlayed;
            ResetTrick();
        }
    }
    if (Interrupted())
        return;
    LastScore = ScoreHand(Table, ScoreUs, ScoreThem, Variations.NonBidderLimit);
    ScoreUs = LastScore.ScoreUs;
    ScoreThem = LastScore.ScoreThem;
    Phase = PhaseDeal;
    Tell([&](THANDEVENTS& e) { e.HandScored(*this, LastScore); });
}

} // namespace carrowby
