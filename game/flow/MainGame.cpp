/*
 * Runs a game as a loop over phases: deal, bidding, kitty and play each do their part and set the
 * Phase that follows, until the game is decided or a seat leaves for the menu. Decisions come from
 * Seats, are checked by the rules functions and then applied to the shared Table and Bids; Show
 * draws and paces the steps, and Watcher, when there is one, is told of them. Leaving sets
 * QuitRequested but keeps Phase, Turn, TricksPlayed and the table, so the next PlayGame goes on at
 * the decision that was left. A refused decision throws EREFUSEDDECISION before it is applied.
 */
#include "game/flow/MainGame.h"

#include "game/flow/TablePresentation.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "game/settings/Settings.h"
#include "game/table/GameSounds.h"
#include "game/table/Graphics.h"
#include "game/table/PlayerNotices.h"
#include "game/table/TableLayout.h"
#include "lib/font/Font.h"
#include "lib/gui/Gui.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/WinShell.h"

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

// Graphics has to exist before BuildGameStyle, the font, the human seat and the presentation,
// which all take something from it. The Gui is given plain pointers to GameStyle and to the font,
// so both must outlive it.
TMAINGAME::TMAINGAME(const std::vector<std::string>& arguments)
{
    LoadSettings();
    TakeSettings();
    Graphics = std::make_unique<TGRAPHICS>(arguments);
    // Closing the window in the middle of a game asks first.
    qz7::ConfirmQuit = true;
    if (SoundEnabled)
        LoadGameSounds();
    qz7::ClearZones();
    Phase = PhaseIdle;
    RegisterCardZones();
    BuildGameStyle();
    Gui = qz7::NewGui();
    Gui->SetStyle(&GameStyle);
    Gui->SetFont(Graphics->FontMedium.get());
    // Only the player's entry is filled; the three left null become computer seats in
    // UseSeatsAndPresentation.
    TSEATS seats;
    seats[SeatPlayer] = std::make_unique<THUMANSEAT>(*Graphics);
    UseSeatsAndPresentation(std::move(seats), std::make_unique<TTABLEPRESENTATION>(*this, *Graphics));
    // Files passed over at the start are told once the table is up.
    TellPlayerNotes();
}

// Sets up a game without settings, graphics, sounds or Gui. Graphics stays null, which the
// destructor relies on to tell the two kinds of game apart.
TMAINGAME::TMAINGAME(TSEATS seats, std::unique_ptr<TPRESENTATION> presentation)
{
    UseSeatsAndPresentation(std::move(seats), std::move(presentation));
}

TMAINGAME::~TMAINGAME()
{
    // The order matters: the Gui points at a font that Graphics owns, and the table presentation
    // was built on *Graphics, so both go before Graphics does.
    Gui.reset();
    if (Graphics)
        UnloadGameSounds();
    Show.reset();
    Graphics.reset();
}

// The default style with stone buttons, black label text turning blue when
// hovered, no text shadow and a double-bevelled button frame.
void TMAINGAME::BuildGameStyle()
{
    // Starts from a copy of the default style, so entries not set below keep their default paint.
    GameStyle = qz7::DefaultGuiStyle;
    GameStyle[qz7::gsButtonFace] = qz7::TiledPaint(*Graphics->StoneTexture, 0, 0);
    GameStyle[qz7::gsButtonFacePressed] = qz7::TiledPaint(*Graphics->StoneTextureDark, 2, 2);
    GameStyle[qz7::gsLabelText] = qz7::SolidPaint(0x02000000);
    GameStyle[qz7::gsLabelTextHighlight] = qz7::SolidPaint(0x020000FF);
    GameStyle[qz7::gsTextShadow] = qz7::PaintRecord{qz7::pkNone, 0x02000000};
    GameStyle[qz7::gsButtonFrame] = qz7::CustomPaint(qz7::DoubleBevel, 0x02FFFFFF, 0x02000000);
}

void TMAINGAME::UseSeatsAndPresentation(TSEATS seats, std::unique_ptr<TPRESENTATION> presentation)
{
    // The game's generator starts where the program's stands, seeded at
    // start-up; from here on only this game draws from it.
    Random = ProgramRandom();
    // Makes a computer for each of the four seats and moves over only those needed; the others are
    // destroyed on return. A null presentation becomes a plain TPRESENTATION, so Show can be used
    // everywhere without a null check.
    TSEATS computers = ComputerSeats();
    for (size_t seat = 0; seat < seats.size(); ++seat)
        Seats[seat] = seats[seat] ? std::move(seats[seat]) : std::move(computers[seat]);
    Show = presentation ? std::move(presentation) : std::make_unique<TPRESENTATION>();
}

void TMAINGAME::PlayGame()
{
    // Cleared on entry, or a game left for the menu could not be continued.
    QuitRequested = false;
    do {
        RunPhase();
        AnnounceGameEnd();
    } while (!QuitRequested && Phase != PhaseGameOver);
    // A finished game must not be continued, so its phase goes back to idle. After leaving in
    // mid-game Phase is untouched and the next call resumes there.
    if (Phase == PhaseGameOver)
        Phase = PhaseIdle;
}

void TMAINGAME::RunPhase()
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
    // Idle and game over have nothing to run; asking to quit ends the loop in PlayGame, which
    // would otherwise spin.
    default:
        QuitRequested = true;
        break;
    }
}

// Scores change only when a hand is scored, so an end condition found here
// was reached by the hand just played; which side has won is the rules' call.
void TMAINGAME::AnnounceGameEnd()
{
    if (!PlayerSideWon(ScoreUs, ScoreThem) && !PlayerSideLost(ScoreUs, ScoreThem))
        return;
    // Replaces the PhaseDeal that PlayHand has just set, so no further hand is dealt. Table still
    // holds the hand just played, and the declarer and pass-out read below belong to it.
    Phase = PhaseGameOver;
    if (GameOutcome(ScoreUs, ScoreThem, Table.Declarer, IsPassedOut(Table)) == Outcome::Won) {
        Show->ShowMessage("YOU HAVE WON!");
        Show->Celebrate();
        Show->RestoreWholeTable();
    } else {
        Show->ShowMessage("YOU HAVE LOST!");
    }
}

void TMAINGAME::ShuffleAndDeal()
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
    // Must come before the Watcher is told, because it sets Turn to the seat that opens.
    ResetForBidding();
    Discarded.clear();
    Phase = PhaseBidding;
    TricksPlayed = 0;
    if (Watcher)
        Watcher->Dealt(Table, Turn);
}

void TMAINGAME::ResetForBidding()
{
    // The namespace is needed to reach the rules function; the bare name would call this method
    // again.
    Turn = carrowby::ResetForBidding(Table, Bids, NextOpener, Order);
}

void TMAINGAME::BiddingRound()
{
    Show->RestoreWholeTable();
    Show->DrawScorePanel();
    Show->DrawSeatNames();
    for (int32_t seat = 0; seat < 4; ++seat)
        Show->DrawHand(seat);
    Show->DrawBidStatus();
    Show->ShowMessage(PlayerNames[Turn] + " to open");
    Show->WaitOrClick(0.3);
    bool over = false;
    while (!over) {
        // A seat that has passed is skipped without being asked. When BidTurn returns false the
        // loop ends before Turn moves on, so a seat that left for the menu is the one asked again
        // on return.
        if (!Bids[Turn].Passed && !BidTurn(Turn))
            break;
        Turn = NextBidder(Turn);
        over = BiddingOver(Bids);
    }
    // The round was entered in PhaseBidding, so PhaseDeal here means a mulligan. Either way the
    // bidding is unfinished and must not be settled.
    if (QuitRequested || Phase == PhaseDeal)
        return;
    SettleBidding();
}

bool TMAINGAME::BidTurn(int32_t seat)
{
    // Copied before the seat decides, so that the Watcher can be given the bids on both sides of
    // the turn.
    const SeatBids before = Bids;
    const BidDecision decision = Seats[seat]->DecideBid(*this, seat);
    const bool playerRules = Seats[seat]->PlayerBidRules();
    const std::string refusal = BidRefusal(Bids, seat, Table.Hands[seat], decision, Variations, playerRules);
    // Thrown before ApplyBid, so a refused bid is never entered in Bids.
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
    // Leaving and a mulligan end the round here: neither is reported as a bid or announced as one.
    if (QuitRequested || Phase == PhaseDeal)
        return false;
    if (Watcher)
        Watcher->BidTurn(seat, before, Bids);
    AnnounceBid(seat);
    Show->WaitOrClick(1.5);
    return true;
}

void TMAINGAME::AnnounceBid(int32_t seat)
{
    const Bid& bid = Bids[seat];
    const std::string& name = PlayerNames[seat];
    // Passing is tested first, then misere, which is announced without a number of tricks.
    if (bid.Passed)
        Show->ShowMessage(name + " passes");
    else if (bid.Misere)
        Show->ShowMessage(name + " - " + "Misere");
    else
        Show->ShowMessage(name + " - " + std::to_string(bid.Tricks) + " " + ContractName(bid.Suit));
}

void TMAINGAME::SettleBidding()
{
    // Without a valid highest bid everybody has passed: there is no declarer to take the kitty,
    // and the hand goes straight to play.
    const bool contract = IsValidBid(Bids[HighestBid(Bids)]);
    Turn = SettleContract(Table, Bids, NextOpener);
    if (Watcher)
        Watcher->Settled(Table, Bids);
    if (contract) {
        Show->ShowMessage(PlayerNames[Turn] + " won the bid");
        Phase = PhaseKitty;
        if (Turn == SeatPlayer) {
            Show->ShowMessage("You win the kitty");
            // Shows the kitty just past the dealt cards: those fill slots 0 to HandSize - 1, so
            // kitty card 0 goes to slot HandSize.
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

void TMAINGAME::ResetTrick()
{
    carrowby::ResetTrick(Table);
}

void TMAINGAME::KittyPhase()
{
    Show->DrawScorePanel();
    const int32_t declarer = Table.Declarer;
    const DiscardDecision discard = Seats[declarer]->DecideDiscard(*this, declarer);
    const std::string refusal = DiscardRefusal(Table.Hands[declarer], discard);
    if (!refusal.empty())
        throw EREFUSEDDECISION(declarer, "a discard", refusal);
    // Applied even when the player is leaving, so discards already made are kept. Phase then stays
    // PhaseKitty, and the declarer is asked again on return.
    ApplyDiscard(Table.Hands[declarer], discard.Cards, Table.Trump, Order);
    Discarded.insert(Discarded.end(), discard.Cards.begin(), discard.Cards.end());
    if (discard.LeftForMenu) {
        QuitRequested = true;
        return;
    }
    // Discards may come in parts, so the Watcher waits for the full set: two dropped before
    // leaving and one after make sizes 2 and then 3, and only the second is reported.
    if (Watcher && Discarded.size() == KittySize)
        Watcher->Discarded(declarer, {Discarded[0], Discarded[1], Discarded[2]}, Table);
    Phase = PhasePlay;
}

void TMAINGAME::PlayCardToTrick(int32_t seat, int32_t slot)
{
    Show->PlayGameSound(SoundCard);
    // The table is changed first and returns the card, which Show needs because the hand slot has
    // already been played from.
    const int32_t card = carrowby::PlayCardToTrick(Table, seat, slot);
    Show->CardToTrick(seat, slot, card);
    Show->WaitOrClick(0.3);
}

void TMAINGAME::PlayTrick()
{
    SortHandsForTrick(Table, Order);
    for (int32_t seat = 0; seat < 4; ++seat)
        Show->DrawHand(seat);
    Show->RestoreTable(100, 137, 520, 350);
    Show->DrawScorePanel();
    // ToPlay equal to the leader means that nobody has played yet. Otherwise the trick is being
    // resumed, say with leader 1 and ToPlay 3, and the cards already on the table are drawn again.
    if (Table.Trick.ToPlay == Table.Trick.Leader) {
        if (Table.Trick.Leader != SeatPlayer) {
            Show->ShowMessage(PlayerNames[Table.Trick.Leader] + " to lead");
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
        // Computer and human seats are held to the same check. The message tells a card the seat
        // lacks (FindCard below 0) from one that breaks the duty to follow suit.
        if (!IsLegalPlay(seat, decision.Card, Table))
            throw EREFUSEDDECISION(seat, "to play " + CardName(decision.Card),
                                   FindCard(decision.Card, Table.Hands[seat]) < 0
                                       ? "the seat does not hold it"
                                       : "the seat must follow suit");
        const int32_t slot = FindCard(decision.Card, Table.Hands[seat]);
        // Told before the card is played, so the Watcher sees the table the choice was made on.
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

void TMAINGAME::PlayHand()
{
    Show->RestoreWholeTable();
    Show->DrawSeatNames();
    SortForDisplay(Table.Hands[SeatPlayer], Table.Trump, Order);
    while (TricksPlayed < 10 && !QuitRequested) {
        PlayTrick();
        // A trick counts, and is cleared, only when played to its end. Leaving during the fifth
        // keeps TricksPlayed at 4 and the cards in place, so PlayTrick can resume it.
        if (!QuitRequested) {
            ++TricksPlayed;
            ResetTrick();
        }
    }
    if (QuitRequested)
        return;
    // ScoreHand is given the running scores and returns the new totals, so they are assigned below
    // and not added.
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
void TMAINGAME::AnnounceScore(const HandScore& score)
{
    if (score.PassedOut)
        return;
    const bool ours = score.DeclarerSide == SideUs;
    // Good news for the player's side is its own contract made or the opponents' lost: with ours
    // false and Made false the two are equal, and the good sound plays.
    const bool good = ours == score.Made;
    Show->PlayGameSound(good ? SoundGood : SoundBad);
    if (ours)
        Show->ShowMessage(score.Made ? "You made the bid!" : "You lost the bid!");
    else
        Show->ShowMessage(score.Made ? "Opponent made bid" : "Opponent lost bid");
}

void StartGameUnit()
{
    TheGame = nullptr;
}

// A game object that an error left for the report stays reachable through
// TheGame until the program ends.
void StopGameUnit() {}

} // namespace carrowby
