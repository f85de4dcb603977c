#include "game/app/TablePresentation.h"

#include <algorithm>

#include "game/app/MainGame.h"
#include "game/rules/TrickRules.h"
#include "game/settings/KeyMap.h"
#include "game/settings/Settings.h"
#include "game/table/GameSounds.h"
#include "game/table/Graphics.h"
#include "game/table/HandSummary.h"
#include "game/table/TableLayout.h"
#include "game/table/TitleScreens.h"
#include "game/table/Waiting.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Timer.h"

namespace carrowby {

namespace {

// "Review" at the right end of the message strip, where no message of the
// end of a hand reaches; it fades out with the message, before the deal.
constexpr TableRect ReviewOffer = {290, 34, 378, 57};
constexpr int32_t ZoneReviewOffer = 139;

std::vector<int32_t> CardsOf(const Hand& hand)
{
    std::vector<int32_t> cards;
    for (int32_t card : hand.Cards)
        if (IsCard(card))
            cards.push_back(card);
    return cards;
}

} // namespace

TTURNSEAT::TTURNSEAT(std::unique_ptr<TSEAT> inner, TGRAPHICS& table) : Inner(std::move(inner)), Table(table)
{
}

BidDecision TTURNSEAT::DecideBid(const GAMESTATE& game, int32_t seat)
{
    Table.MarkTurn(seat);
    return Inner->DecideBid(game, seat);
}

DiscardDecision TTURNSEAT::DecideDiscard(const GAMESTATE& game, int32_t seat)
{
    Table.MarkTurn(seat);
    return Inner->DecideDiscard(game, seat);
}

CardDecision TTURNSEAT::DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable, TRANDOM& random)
{
    Table.MarkTurn(seat);
    return Inner->DecideCard(game, seat, playable, random);
}

std::any TTURNSEAT::Remember() const
{
    return Inner->Remember();
}

void TTURNSEAT::Recall(const std::any& memory)
{
    Inner->Recall(memory);
}

// The panels work on copies of the bids and the table: what they chose is
// the decision, which the game then checks and applies.
BidDecision THUMANSEAT::DecideBid(const GAMESTATE& game, int32_t /*seat*/)
{
    SeatBids bids = game.Bids;
    Shown = game.Table;
    Table.MarkTurn(SeatPlayer);
    const int32_t result = Table.BidPanel(bids, Shown, game.Variations, game.UndoAllowed);
    // The panel is the player's alone: the computers bid on the table
    // without it.
    Table.RestoreTable(PlayZone);
    if (result == PanelEscape)
        return BidDecision::Of(BidKind::LeftForMenu);
    if (result == PanelUndo)
        return BidDecision::Of(BidKind::Undo);
    if (result == PanelMulligan)
        return BidDecision::Of(BidKind::Mulligan);
    const Bid& own = bids[SeatPlayer];
    if (own.Passed)
        return BidDecision::Of(BidKind::Pass);
    if (own.Misere)
        return BidDecision::Of(BidKind::Misere);
    return BidDecision::Contract(own.Suit, own.Tricks);
}

DiscardDecision THUMANSEAT::DecideDiscard(const GAMESTATE& game, int32_t seat)
{
    const std::vector<int32_t> before = CardsOf(game.Table.Hands[seat]);
    int32_t result = PanelUndo;
    // An undo in the middle of the discard puts back the cards dropped so
    // far; with none dropped it takes back the choice before the discard.
    do {
        Shown = game.Table;
        Table.MarkTurn(SeatPlayer);
        result = Table.HumanDiscard(Shown, game.ScoreUs, game.ScoreThem, game.UndoAllowed);
    } while (result == PanelUndo && CardsOf(Shown.Hands[seat]).size() < before.size());
    if (result == PanelUndo)
        return {{}, false, true};
    const std::vector<int32_t> after = CardsOf(Shown.Hands[seat]);
    DiscardDecision discard;
    for (int32_t card : before)
        if (std::find(after.begin(), after.end(), card) == after.end())
            discard.Cards.push_back(card);
    discard.LeftForMenu = result == PanelEscape;
    return discard;
}

CardDecision THUMANSEAT::DecideCard(const GAMESTATE& game, int32_t /*seat*/, const Hand& playable,
                                    TRANDOM& /*random*/)
{
    // With auto-play a hand that can follow with one card alone plays it
    // without asking; any choice at all is the player's.
    const std::vector<int32_t> legal = CardsOf(playable);
    if (AutoPlay && legal.size() == 1)
        return CardDecision::Play(legal.front());
    // The prompt dims and refuses what the legal-play rule does not allow.
    Shown = game.Table;
    Table.MarkTurn(SeatPlayer);
    const int32_t slot = Table.PickCard(Shown, "Play A Card", true, game.UndoAllowed);
    if (slot == PickedClaim)
        return CardDecision::ClaimRest();
    if (slot == PanelUndo)
        return CardDecision::TakeBack();
    if (slot < 0)
        return CardDecision::Leave();
    Table.HideMessage();
    return CardDecision::Play(game.Table.Hands[SeatPlayer].Cards[slot]);
}

void TTABLEPRESENTATION::ShowMessage(const std::string& text)
{
    Game.Announcer.TurnsOnly = SpeechTurnsOnly;
    Game.Announcer.Message(text);
    // Outside the bidding and the play (the contract settled, the hand
    // scored) nobody is to act.
    if (Game.Phase != PhaseBidding && Game.Phase != PhasePlay)
        Table.MarkTurn(NoTurn);
    Table.ShowMessage(text);
}

void TTABLEPRESENTATION::HideMessage()
{
    Table.HideMessage();
}

void TTABLEPRESENTATION::WaitOrClick(double seconds)
{
    if (HandJustScored())
        PauseWithReviewOffer(seconds);
    else
        carrowby::WaitOrClick(static_cast<float>(seconds));
}

// With the hand summaries on, the summary after the pause offers the review
// itself, so the pause offers it only in the table's first flow.
bool TTABLEPRESENTATION::HandJustScored() const
{
    return !HandSummaryOn && Game.Recorder && Game.Phase == PhaseDeal && Game.TricksPlayed == 10;
}

// The pause as WaitOrClick makes it, with "Review" to press or the review
// key to type: either opens the review of the hand and ends the pause. The
// other keys typed meanwhile are left for the prompts after it, in order.
void TTABLEPRESENTATION::PauseWithReviewOffer(double seconds)
{
    const TableRect& r = ReviewOffer;
    Table.StoneButton(r.X1, r.Y1, r.X2, r.Y2, "Review", false, ZoneReviewOffer);
    qz7::TTIMER timer;
    timer.ResetTimer();
    TFRESHPRESS press;
    std::vector<int32_t> otherKeys;
    bool review = false;
    while (!review) {
        PresentAndPump();
        while (qz7::KeyPressed() && !review) {
            const int32_t key = qz7::ReadKey();
            review = PlayerKeys().Is(KeyAction::ReviewHand, key);
            if (!review)
                otherKeys.push_back(key);
        }
        if (press.Take()) {
            review = qz7::InZoneId(ZoneReviewOffer);
            if (!review)
                break;
        }
        if (timer.ElapsedSeconds() > static_cast<float>(seconds) * PaceFactor())
            break;
    }
    qz7::RemoveZones(ZoneReviewOffer);
    for (int32_t key : otherKeys)
        qz7::PushKey(key);
    if (review)
        Game.ReviewLastHand();
}

void TTABLEPRESENTATION::PlayGameSound(int32_t number)
{
    carrowby::PlayGameSound(number);
}

void TTABLEPRESENTATION::RestoreWholeTable()
{
    Table.TurnSeat = NoTurn;
    Table.RestoreWholeTable();
}

void TTABLEPRESENTATION::RestoreTable(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Table.RestoreTable(x1, y1, x2, y2);
}

void TTABLEPRESENTATION::FadeOutRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Table.FadeOutRect(x1, y1, x2, y2);
}

void TTABLEPRESENTATION::DrawSeatNames()
{
    Table.DrawSeatNames();
}

void TTABLEPRESENTATION::DrawScorePanel()
{
    Table.DrawScorePanel(Game.Table, Game.ScoreUs, Game.ScoreThem);
}

void TTABLEPRESENTATION::DrawBidStatus()
{
    Table.DrawBidStatus(Game.Bids);
}

void TTABLEPRESENTATION::DrawHand(int32_t seat)
{
    Table.DrawHand(seat, Game.Table.Hands[seat]);
}

void TTABLEPRESENTATION::DrawTrick()
{
    Table.DrawTrick(Game.Table);
}

void TTABLEPRESENTATION::ShuffleAnimation()
{
    Table.ShuffleAnimation();
}

void TTABLEPRESENTATION::DealAnimation(const std::array<Hand, 4>& hands)
{
    std::array<Hand, 4> shown = hands;
    Table.DealAnimation(shown);
}

void TTABLEPRESENTATION::KittyCardToHand(int32_t card, int32_t slot)
{
    const TablePoint to = HandSlot(SeatPlayer, slot);
    Table.SlideCard(0, 0, to.X, to.Y, card, 0);
}

void TTABLEPRESENTATION::CardToTrick(int32_t seat, int32_t slot, int32_t card)
{
    Table.ShowCardToTrick(Game.Table, seat, slot, card);
}

void TSPOKENHAND::BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& /*before*/)
{
    Announcer.TurnsOnly = SpeechTurnsOnly;
    Announcer.BidMade(seat, state.Bids[seat], Names);
}

void TSPOKENHAND::CardPlayed(const GAMESTATE& /*state*/, int32_t seat, int32_t /*slot*/, int32_t card,
                             const TableState& /*before*/)
{
    Announcer.TurnsOnly = SpeechTurnsOnly;
    Announcer.CardPlayed(seat, card, Names);
}

void TSPOKENHAND::TrickWon(const GAMESTATE& /*state*/, int32_t winner)
{
    Announcer.TrickWon(winner, Names);
}

void TSPOKENHAND::HandScored(const GAMESTATE& state, const HandScore& /*score*/)
{
    Announcer.Scores(state.ScoreUs, state.ScoreThem);
}

void TTABLEPRESENTATION::Celebrate()
{
    carrowby::Celebrate(Table);
}

// Every hand is kept for the final score; the hand that ends the game is
// summed up there, after the game's announcement, instead of here.
void TTABLEPRESENTATION::HandSummary(const TableState& table, const HandScore& score,
                                     const std::array<int32_t, 2>& before)
{
    Game.LastHand = THANDSUMMARY{table, score, before, Game.Variations.NonBidderLimit};
    if (!HandSummaryOn || PlayerSideWon(score.ScoreUs, score.ScoreThem) ||
        PlayerSideLost(score.ScoreUs, score.ScoreThem))
        return;
    Table.MarkTurn(NoTurn);
    std::function<void()> review;
    if (Game.Recorder)
        review = [this] { Game.ReviewLastHand(); };
    ShowHandSummary(Table, *Game.LastHand, review);
}

} // namespace carrowby
