/*
 * Shows one recorded hand step by step: the deal first, then a trick at a time, with a verdict on
 * each card played. ReviewScreen reads the record's lines into a TSHOWN, hands its review to a
 * solver and loops: solve a little, redraw if something changed, present, then take one key or
 * click. The drawing functions only read the TSHOWN; the solver's results and the player's current
 * step both reach them through it. Input comes back as a TPRESSED, which either names a new step
 * or leaves the loop with the way out.
 */
#include "game/app/ReviewScreen.h"

#include <algorithm>

#include "game/review/HandReview.h"
#include "game/rules/TrickRules.h"
#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/TableLayout.h"
#include "game/table/Waiting.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Timer.h"

namespace carrowby {

namespace {

constexpr qz7::ColorValue Green = qz7::MakeRGB(0, 255, 0);
constexpr qz7::ColorValue LosingRed = qz7::MakeRGB(255, 72, 72);
constexpr qz7::ColorValue PendingGrey = qz7::MakeRGB(200, 200, 200);
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyTab = 9;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;
constexpr int32_t NoFocus = -1;
// Four lines of 13 from the verdict panel's top margin start at y 419, 432, 445 and 458, which
// keeps one trick's four verdicts inside the panel's bottom edge at 479.
constexpr int32_t LineHeight = 13;
// The solver works this long between two frames, so that the screen keeps
// its pace while a long review is still being solved.
constexpr float SolveSecondsPerFrame = 0.012f;

// The buttons, in the keyboard's Tab order.
enum TBUTTON : int32_t { ButtonPrevious, ButtonNext, ButtonReplay, ButtonClose, ButtonCount };
// Button b has zone 140 + b, so the four buttons use 140 to 143. Drawing, hit testing and removal
// all count on these ids being consecutive.
constexpr int32_t ZoneFirstButton = 140;
// Indexed by TBUTTON, as are the captions below, so a change to the enum's order must be made in
// both tables too.
constexpr std::array<TableRect, ButtonCount> ButtonRects = {{
    {460, 322, 545, 347},
    {550, 322, 635, 347},
    {460, 354, 545, 379},
    {550, 354, 635, 379},
}};
constexpr std::array<const char*, ButtonCount> ButtonCaptions = {"Previous", "Next", "Replay", "Close"};

// Where the hands lie: the table's own places, drawn closer so that all
// four hands, the trick and the verdicts fit one screen.
constexpr int32_t HandTop = 74;
constexpr int32_t AcrossX = 200;
// Cards overlap, each covering part of the one before: the tenth card of a hand laid across starts
// at 200 + 9 * 20 = 380, and that of a hand laid downwards at 74 + 9 * 16 = 218.
constexpr int32_t AcrossStep = 20;
constexpr int32_t DownStep = 16;
constexpr std::array<TablePoint, 4> HandOrigins = {
    {{AcrossX, 318}, {8, HandTop}, {AcrossX, HandTop}, {561, HandTop}}};
// The middle of the screen, between the hands.
constexpr TableRect Middle = {84, 172, 556, 314};
// The trick: a column a card, in playing order.
constexpr int32_t TrickX = 100;
// Four columns start at x 100, 212, 324 and 436, which leaves room for a name above and the counts
// below each card.
constexpr int32_t TrickPitch = 112;
constexpr int32_t TrickCardY = 192;
constexpr TableRect HeaderPanel = {388, 26, 636, 70};
constexpr TableRect StepPanel = {5, 318, 195, 414};
constexpr TableRect VerdictPanel = {5, 416, 635, 479};

// The player's and the partner's hands run to the right, the other two downwards. Card 3 of seat 1
// lies at 8, 74 + 3 * 16 = 122.
TablePoint CardAt(int32_t seat, int32_t i)
{
    const TablePoint origin = HandOrigins[static_cast<size_t>(seat)];
    const bool across = seat == SeatPlayer || seat == SeatPartner;
    return {origin.X + (across ? AcrossStep * i : 0), origin.Y + (across ? 0 : DownStep * i)};
}

// What the screen shows of a review, and where the player is in it.
struct TSHOWN {
    // The solver's verdicts are looked for in here while the screen is open, so the review must
    // not be replaced once the solver has been built on it.
    THANDREVIEW Review;
    bool Readable = false;
    std::string Problem;
    // 0 is the deal; step n from 1 on is the trick at index n - 1 of Review.Tricks.
    int32_t Step = 0;
    bool OfferReplay = false;

    // The deal counts as a step, so a hand with ten tricks has 11 steps and even one without
    // tricks has 1.
    int32_t Steps() const { return 1 + static_cast<int32_t>(Review.Tricks.size()); }
    // Whether every verdict the step shows is solved.
    bool StepSolved() const
    {
        // The header shows the contract's verdict on every step, so a played hand waits for it
        // even at the deal. A hand without play has no such verdict to wait for.
        if (!Review.ContractSolved && Review.Played())
            return false;
        if (Step == 0)
            return true;
        const auto& plays = Review.Tricks[static_cast<size_t>(Step - 1)].Plays;
        return std::all_of(plays.begin(), plays.end(), [](const TREVIEWPLAY& p) { return p.Solved; });
    }
};

Hand SortedHand(const std::vector<int32_t>& cards, int32_t trump)
{
    // The cards are filled in as they come and sorted only afterwards, by the display order the
    // settings hold now, so the hand looks as it would at the table.
    Hand hand;
    ClearHand(hand);
    for (int32_t card : cards)
        hand.Cards[static_cast<size_t>(hand.Count++)] = card;
    SortForDisplay(hand, trump, CurrentDisplayOrder());
    return hand;
}

void DrawHands(TGRAPHICS& g, const TSHOWN& shown)
{
    const THANDREVIEW& review = shown.Review;
    // HandsBeforeTrick takes the step as it is, counted from 1, unlike the index into Tricks. The
    // deal has no trick to ask about and uses the dealt hands.
    const auto hands = shown.Step == 0 ? review.Dealt : HandsBeforeTrick(review, shown.Step);
    // The misère declarer's partner sits the hand out: its cards stay dimmed.
    const int32_t sitsOut = review.Misere ? Partner(review.Declarer) : -1;
    for (int32_t seat = 0; seat < 4; ++seat) {
        // The deal is sorted without a trump suit; from the first trick on the contract's trump
        // decides the order.
        const Hand hand =
            SortedHand(hands[static_cast<size_t>(seat)], shown.Step == 0 ? NoSuit : review.Trump);
        for (int32_t i = 0; i < hand.Count; ++i) {
            const TablePoint p = CardAt(seat, i);
            g.DrawCard(seat, p.X, p.Y, hand.Cards[static_cast<size_t>(i)], seat == sitsOut ? CardDimFlag : 0);
        }
    }
}

void DrawHeader(TGRAPHICS& g, const TSHOWN& shown)
{
    const TableRect& r = HeaderPanel;
    g.StonePanel(r.X1, r.Y1, r.X2, r.Y2);
    if (!shown.Readable) {
        g.OutlinedText(r.X1 + 4, r.Y1 + 3, "This hand cannot be reviewed", Gold);
        return;
    }
    g.OutlinedText(r.X1 + 4, r.Y1 + 3, ContractLine(shown.Review, PlayerNames), Gold);
    // An empty verdict means there is nothing to say yet: dots stand for a played hand still being
    // solved, a plain note for one that was never played.
    std::string verdict = ContractVerdict(shown.Review, PlayerNames);
    if (verdict.empty())
        verdict = shown.Review.Played() ? "..." : "no cards were played";
    g.OutlinedText(r.X1 + 4, r.Y1 + 19, verdict, shown.Review.ContractSolved ? Green : PendingGrey);
}

// A few cards side by side with a label over them.
void DrawCardGroup(TGRAPHICS& g, int32_t x, const std::string& label,
                   const std::array<int32_t, KittySize>& cards)
{
    g.OutlinedText(x, Middle.Y1 + 4, label, Gold);
    // A slot that holds no card is skipped but keeps its place, so the other cards do not move.
    for (size_t i = 0; i < cards.size(); ++i)
        if (IsCard(cards[i]))
            g.DrawCard(SeatPlayer, x + 20 * static_cast<int32_t>(i), TrickCardY, cards[i], 0);
}

void DrawAuction(TGRAPHICS& g, const THANDREVIEW& review)
{
    const TableRect panel = {340, Middle.Y1 + 2, 556, Middle.Y2};
    g.TitledPanel(panel, "Auction");
    constexpr int32_t rows = 8;
    const auto& auction = review.Auction;
    // The bids fill the left column downwards, then the right one, and drawing stops after 16. The
    // bid at index 10 goes to column 1, row 2, at x 340 + 4 + 108 = 452 and y 174 + 18 + 28 = 220.
    for (size_t i = 0; i < auction.size() && i < 2 * rows; ++i) {
        const int32_t column = static_cast<int32_t>(i) / rows;
        const int32_t row = static_cast<int32_t>(i) % rows;
        const std::string text =
            PlayerNames[static_cast<size_t>(auction[i].Seat)] + " " + BidText(auction[i].Made);
        g.OutlinedText(panel.X1 + 4 + 108 * column, panel.Y1 + 18 + 14 * row, text, Green);
    }
    if (auction.empty())
        g.OutlinedText(panel.X1 + 4, panel.Y1 + 18, "No bids", Green);
}

void DrawDealStep(TGRAPHICS& g, const TSHOWN& shown)
{
    const THANDREVIEW& review = shown.Review;
    DrawCardGroup(g, 100, "Kitty", review.Kitty);
    // The discards and the line naming who took the kitty both depend on HasDiscard; without it
    // the kitty stands alone.
    if (review.HasDiscard)
        DrawCardGroup(g, 220, "Discards", review.Discards);
    DrawAuction(g, review);
    g.TitledPanel(StepPanel, "The Deal");
    const int32_t x = StepPanel.X1 + 4;
    g.OutlinedText(x, StepPanel.Y1 + 20, "Opened by " + PlayerNames[static_cast<size_t>(review.Opener)],
                   Green);
    if (review.HasDiscard)
        g.OutlinedText(x, StepPanel.Y1 + 36, "Kitty to " + PlayerNames[static_cast<size_t>(review.Declarer)],
                       Green);
    const TableRect& v = VerdictPanel;
    g.StonePanel(v.X1, v.Y1, v.X2, v.Y2);
    g.OutlinedText(v.X1 + 5, v.Y1 + 3, "The hands as dealt, the kitty, the discards and the bidding.", Green);
    g.OutlinedText(v.X1 + 5, v.Y1 + 3 + LineHeight,
                   review.Played() ? "Next, or the Right arrow key, plays the tricks one at a time." : "",
                   Green);
}

std::string SideNames(int32_t side)
{
    return PlayerNames[static_cast<size_t>(side)] + " & " + PlayerNames[static_cast<size_t>(side + 2)];
}

std::string CountsText(const TREVIEWPLAY& play)
{
    return play.Solved ? std::to_string(play.Before) + " -> " + std::to_string(play.After) : "...";
}

// A verdict's colour: red for a card that cost a trick, grey until solved.
qz7::ColorValue VerdictColour(const TREVIEWPLAY& play)
{
    // Solved is tested first, so Loses has no effect on the colour before the solver has reached
    // the card.
    return !play.Solved ? PendingGrey : play.Loses ? LosingRed : Green;
}

void DrawTrickCards(TGRAPHICS& g, const TREVIEWTRICK& trick)
{
    qz7::TIMAGE& screen = Screen();
    for (size_t k = 0; k < trick.Plays.size(); ++k) {
        const TREVIEWPLAY& play = trick.Plays[k];
        const int32_t x = TrickX + TrickPitch * static_cast<int32_t>(k);
        const std::string& name = PlayerNames[static_cast<size_t>(play.Seat)];
        g.OutlinedText(x, Middle.Y1 + 4, name, play.Seat == trick.Winner ? Gold : Green);
        g.DrawCard(play.Seat, x, TrickCardY, play.Card, 0);
        // A losing card gets three nested outlines just outside its edges: two red ones, then a
        // black one that sets them off from the background. For a card at x 100 their left sides
        // are at 99, 98 and 97.
        if (play.Solved && play.Loses)
            for (int32_t d = 1; d <= 3; ++d)
                screen.Rectangle(x - d, TrickCardY - d, x + CardWidth - 1 + d,
                                 TrickCardY + CardHeight - 1 + d, d == 3 ? Black : LosingRed);
        g.OutlinedText(x, TrickCardY + CardHeight + 5, CountsText(play), VerdictColour(play));
    }
}

void DrawVerdictLines(TGRAPHICS& g, const THANDREVIEW& review, const TREVIEWTRICK& trick)
{
    const TableRect& v = VerdictPanel;
    g.StonePanel(v.X1, v.Y1, v.X2, v.Y2);
    if (trick.Claimed) {
        const std::string claim = PlayerNames[static_cast<size_t>(review.ClaimSeat)] +
                                  " claimed the rest: " + std::to_string(review.ClaimTricks) + " more to " +
                                  SideNames(review.ClaimSide);
        // The claim goes on the line below the cards already played to the trick: after two cards
        // at 419 + 2 * 13 = 445, and on the top line when none was played.
        g.OutlinedText(v.X1 + 5, v.Y1 + 3 + LineHeight * static_cast<int32_t>(trick.Plays.size()), claim,
                       Gold);
    }
    for (size_t k = 0; k < trick.Plays.size(); ++k) {
        const TREVIEWPLAY& play = trick.Plays[k];
        const int32_t y = v.Y1 + 3 + LineHeight * static_cast<int32_t>(k);
        const qz7::ColorValue colour = VerdictColour(play);
        g.OutlinedText(v.X1 + 5, y, PlayerNames[static_cast<size_t>(play.Seat)], colour);
        g.OutlinedText(v.X1 + 110, y, ShortCardName(play.Card), colour);
        g.OutlinedText(v.X1 + 150, y, CountsText(play), colour);
        // The note stays empty until the card is solved, while the counts show dots.
        std::string note;
        if (play.Solved && play.Loses) {
            note = "loses a trick; best was";
            for (int32_t card : play.Better)
                note += " " + ShortCardName(card);
        } else if (play.Solved) {
            note = "as good as any";
        }
        g.OutlinedText(v.X1 + 220, y, note, colour);
    }
}

void DrawTrickStep(TGRAPHICS& g, const TSHOWN& shown)
{
    const THANDREVIEW& review = shown.Review;
    const TREVIEWTRICK& trick = review.Tricks[static_cast<size_t>(shown.Step - 1)];
    DrawTrickCards(g, trick);
    DrawVerdictLines(g, review, trick);
    g.TitledPanel(StepPanel, "Trick " + std::to_string(shown.Step) + " of 10");
    std::array<int32_t, 2> won{};
    // The score is counted again from the first trick on every draw, so stepping back needs no
    // undoing. A claimed entry adds all the tricks claimed instead of one: a side with two tricks
    // that claims 8 more stands at 10.
    for (int32_t k = 0; k < shown.Step; ++k) {
        const TREVIEWTRICK& done = review.Tricks[static_cast<size_t>(k)];
        if (done.Claimed)
            won[static_cast<size_t>(review.ClaimSide)] += review.ClaimTricks;
        else
            ++won[static_cast<size_t>(SideOf(done.Winner))];
    }
    const int32_t x = StepPanel.X1 + 4;
    g.OutlinedText(x, StepPanel.Y1 + 20,
                   trick.Claimed ? "Claimed by " + PlayerNames[static_cast<size_t>(review.ClaimSeat)]
                                 : "Won by " + PlayerNames[static_cast<size_t>(trick.Winner)],
                   Gold);
    g.OutlinedText(x, StepPanel.Y1 + 36, SideNames(SideUs) + ": " + std::to_string(won[0]), Green);
    g.OutlinedText(x, StepPanel.Y1 + 52, SideNames(SideThem) + ": " + std::to_string(won[1]), Green);
}

bool ButtonShown(const TSHOWN& shown, int32_t button)
{
    return button != ButtonReplay || shown.OfferReplay;
}

void DrawButtons(TGRAPHICS& g, const TSHOWN& shown)
{
    for (int32_t b = 0; b < ButtonCount; ++b) {
        if (!ButtonShown(shown, b))
            continue;
        const TableRect& r = ButtonRects[static_cast<size_t>(b)];
        // Dimming only changes the look. The keyboard's focus can still rest on a dimmed button,
        // and Press then returns the step already shown.
        const bool dimmed =
            (b == ButtonPrevious && shown.Step == 0) || (b == ButtonNext && shown.Step + 1 >= shown.Steps());
        g.StoneButton(r.X1, r.Y1, r.X2, r.Y2, ButtonCaptions[static_cast<size_t>(b)], dimmed,
                      ZoneFirstButton + b);
    }
}

void DrawScreen(TGRAPHICS& g, const TSHOWN& shown, int32_t focus)
{
    // The whole table is restored first, which wipes the step drawn before; the focus outline
    // comes last so that nothing covers it.
    g.RestoreWholeTable();
    g.ShowMessage("Hand Review", false);
    DrawHeader(g, shown);
    if (shown.Readable) {
        DrawHands(g, shown);
        if (shown.Step == 0)
            DrawDealStep(g, shown);
        else
            DrawTrickStep(g, shown);
    } else {
        const TableRect& v = VerdictPanel;
        g.StonePanel(v.X1, v.Y1, v.X2, v.Y2);
        g.OutlinedText(v.X1 + 5, v.Y1 + 3, shown.Problem, Green);
    }
    DrawButtons(g, shown);
    if (focus != NoFocus) {
        const TableRect& r = ButtonRects[static_cast<size_t>(focus)];
        g.DrawKeyFocus(r.X1, r.Y1, r.X2, r.Y2);
    }
}

// The next button in Tab order that the screen shows.
int32_t NextFocus(const TSHOWN& shown, int32_t focus, int32_t step)
{
    // Without a focus, a forward step starts at the first button and a backward one at the last.
    // Hidden buttons are passed over: with no Replay, Tab on Next (1) tries 2 and settles on Close
    // (3). The loop ends because the other three buttons are always shown.
    int32_t next = focus;
    do
        next = next == NoFocus ? (step > 0 ? 0 : ButtonCount - 1) : (next + step + ButtonCount) % ButtonCount;
    while (!ButtonShown(shown, next));
    return next;
}

int32_t ButtonUnderPointer(const TSHOWN& shown)
{
    for (int32_t b = 0; b < ButtonCount; ++b)
        if (ButtonShown(shown, b) && qz7::InZoneId(ZoneFirstButton + b))
            return b;
    // A click beside the buttons gives NoFocus, which Press answers with an empty result, so
    // nothing happens.
    return NoFocus;
}

void RemoveZones()
{
    for (int32_t b = 0; b < ButtonCount; ++b)
        qz7::RemoveZones(ZoneFirstButton + b);
}

// What pressing a button does: a new step, or the way out.
struct TPRESSED {
    // -1 means no new step; the screen's loop ignores negative steps.
    int32_t Step = -1;
    bool Leave = false;
    TREVIEWEXIT Exit = TREVIEWEXIT::Closed;
};

TPRESSED Press(const TSHOWN& shown, int32_t button)
{
    switch (button) {
    case ButtonPrevious:
        // Both directions are clamped to the steps that exist, so Previous at the deal gives 0
        // again and the screen sees no change.
        return {std::max(0, shown.Step - 1)};
    case ButtonNext:
        return {std::min(shown.Steps() - 1, shown.Step + 1)};
    case ButtonReplay:
        return {-1, true, TREVIEWEXIT::Replay};
    case ButtonClose:
        return {-1, true};
    default:
        return {};
    }
}

// Solves for a frame's share of time; true when the verdicts of the step
// shown came out.
bool SolveAFrame(TREVIEWSOLVER& solver, const TSHOWN& shown)
{
    if (solver.Done())
        return false;
    const bool before = shown.StepSolved();
    qz7::TTIMER timer;
    timer.ResetTimer();
    // At least one solver step runs in each frame, however slow it is, so the work always moves
    // on. The time is checked only between steps, so a long one can overrun the share.
    do
        solver.Step();
    while (!solver.Done() && timer.ElapsedSeconds() < SolveSecondsPerFrame);
    // As long as the step shown was unsolved before this frame's work, the screen is drawn again,
    // so single verdicts appear as they come out. Once it is solved, work on other steps causes no
    // redraw.
    return shown.StepSolved() != before || !before;
}

} // namespace

// Gives the step a key leads to, or -1 for a key that does not move. The count must be at least 1.
// With 11 steps, End gives 10 and Right at 10 stays there.
int32_t SteppedBy(int32_t key, int32_t step, int32_t count)
{
    switch (key) {
    case qz7::KeyLeft:
    case qz7::KeyPageUp:
        return std::max(0, step - 1);
    case qz7::KeyRight:
    case qz7::KeyPageDown:
        return std::min(count - 1, step + 1);
    case qz7::KeyHome:
        return 0;
    case qz7::KeyEnd:
        return count - 1;
    default:
        return -1;
    }
}

TREVIEWRESULT ReviewScreen(TGRAPHICS& graphics, const std::vector<std::string>& lines,
                           const TREVIEWOPTIONS& options)
{
    const qz7::TZONESCOPE zones(ZoneSetReview);
    TSHOWN shown;
    shown.Readable = ReadHandReview(lines, shown.Review, shown.Problem);
    // A failed read may have left part of a hand behind. Starting over with an empty review keeps
    // the solver and the step count off it; the reason stays in Problem for the screen.
    if (!shown.Readable)
        shown.Review = THANDREVIEW{};
    shown.OfferReplay = options.OfferReplay && shown.Readable;
    // Built only once the review has its final content, and declared after shown, so that it is
    // destroyed before the review it works on.
    TREVIEWSOLVER solver(shown.Review);
    int32_t focus = NoFocus;
    bool redraw = true;
    qz7::FlushKeys();
    TFRESHPRESS press;
    TPRESSED pressed;
    while (!pressed.Leave) {
        // The |= calls the solver in every frame, even when a redraw is already due; a
        // short-circuiting || would skip its work then. Solving before drawing also puts new
        // verdicts on screen in the same frame.
        redraw |= SolveAFrame(solver, shown);
        if (redraw)
            DrawScreen(graphics, shown, focus);
        redraw = false;
        PresentAndPump();
        pressed = {};
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            if (key == KeyTab || key == qz7::KeyUp || key == qz7::KeyDown) {
                focus = NextFocus(shown, focus, key == qz7::KeyUp ? -1 : 1);
                redraw = true;
            } else if ((key == KeyEnter || key == KeySpace) && focus != NoFocus) {
                // This test must come before the next one: Enter presses the focused button if
                // there is one, and closes the review only when there is none.
                pressed = Press(shown, focus);
            } else if (key == KeyEscape || key == KeyEnter) {
                pressed.Leave = true;
            } else {
                // Any other key ends up here, Space without a focus included, and gives -1 if it
                // is not a movement key.
                pressed.Step = SteppedBy(key, shown.Step, shown.Steps());
            }
        } else if (press.Take()) {
            pressed = Press(shown, ButtonUnderPointer(shown));
        }
        // A clamped move returns the step already shown, which needs no redraw.
        if (pressed.Step >= 0 && pressed.Step != shown.Step) {
            shown.Step = pressed.Step;
            redraw = true;
        }
    }
    qz7::FlushKeys();
    // The buttons' zones are taken away before the caller draws its own screen, so that none stays
    // behind to catch its clicks.
    RemoveZones();
    TREVIEWRESULT result;
    result.Exit = pressed.Exit;
    // The hand's lines go back only with Replay, where the caller needs them to deal the same
    // cards again.
    if (result.Exit == TREVIEWEXIT::Replay)
        result.Lines = lines;
    return result;
}

} // namespace carrowby
