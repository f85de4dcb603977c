#pragma once
// The card game's presentation object: the display, every picture and font of
// the table, and the drawing of the table, the cards, the messages and the
// player's panels.
//
// There is one TGRAPHICS. It opens the 640 x 480 display in a window or full
// screen and loads its assets from resource/ beside the program. Everything
// it draws goes to the video surface's back buffer and is seen at the next
// present. The drawing operations read the table state and the bids they are
// given and change nothing of them; the rules of the round (game/rules) do
// that, and the game flow calls both. The player's panels are the exception
// on purpose: they write the player's choice into the bids or the hand.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/Cards.h"
#include "game/rules/Contracts.h"
#include "game/rules/Variations.h"
#include "game/table/TableLayout.h"
#include "lib/image/AlphaMap.h"
#include "lib/image/Image.h"

namespace qz7 {
class TFONT;
}

namespace carrowby {

inline constexpr qz7::ColorValue Black = qz7::MakeRGB(0, 0, 0);
inline constexpr qz7::ColorValue White = qz7::MakeRGB(255, 255, 255);
inline constexpr qz7::ColorValue Gold = qz7::MakeRGB(221, 170, 51);
inline constexpr qz7::ColorValue SideUsBlue = qz7::MakeRGB(0, 0, 255);
inline constexpr qz7::ColorValue SideThemRed = qz7::MakeRGB(255, 0, 0);
inline constexpr qz7::ColorValue FieldGrey = qz7::MakeRGB(102, 102, 102);
// The plain back used when the card-back picture is missing.
inline constexpr qz7::ColorValue PlainBackColour = qz7::MakeRGB(221, 238, 51);
// The plain cloth used when the table picture is missing.
inline constexpr qz7::ColorValue PlainClothColour = qz7::MakeRGB(0, 136, 0);

// DrawCard flags.
inline constexpr int32_t CardShadowFlag = 1;
inline constexpr int32_t CardDimFlag = 2;
// Card codes DrawCard takes beside 0..42.
inline constexpr int32_t DrawBack = -1;
inline constexpr int32_t DrawNothing = NoCard;

// BidPanel results.
inline constexpr int32_t PanelDone = 0;
inline constexpr int32_t PanelEscape = -1;
inline constexpr int32_t PanelMulligan = 10;
// PickCard's result when the player claims the rest of the hand.
inline constexpr int32_t PickedClaim = -2;
// The player took back its last choice (Backspace or the "Undo" button).
inline constexpr int32_t PanelUndo = -3;

// No seat's name is lit: between hands, and while nobody is to act.
inline constexpr int32_t NoTurn = -1;

class TGRAPHICS {
public:
    // Chooses the display mode (the first argument "window" or "fullscreen"
    // overrides Windowed and is stored there), opens the display and loads
    // every asset. arguments are the command-line arguments without the
    // program's name.
    explicit TGRAPHICS(const std::vector<std::string>& arguments);
    virtual ~TGRAPHICS();
    TGRAPHICS(const TGRAPHICS&) = delete;
    TGRAPHICS& operator=(const TGRAPHICS&) = delete;

    // ---- start-up and display ----
    void LoadAssets();
    // A message box captioned "Carrowby - Error"; the program ends when it is
    // dismissed.
    [[noreturn]] static void FatalError(const std::string& message);
    // Reopen the display in the other mode, keeping the picture.
    void SwitchToFullScreen();
    void SwitchToWindow();
    bool IsWindowed() const;

    // ---- table and cards ----
    void RestoreTable(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void RestoreTable(const TableRect& r) { RestoreTable(r.X1, r.Y1, r.X2, r.Y2); }
    void RestoreWholeTable();
    void DrawTitleStrip();
    void DrawCard(int32_t seat, int32_t x, int32_t y, int32_t card, int32_t flags);
    void DrawBackInFrame(int32_t x, int32_t y, qz7::TIMAGE& back);
    void DrawHand(int32_t seat, const Hand& hand);
    // The player's hand with every card that may not be played now dimmed.
    void DrawHandLegal(const Hand& hand, const TableState& table);
    void DrawTrick(const TableState& table);
    // The names of the four seats, the seat to act (TurnSeat) in yellow.
    void DrawSeatNames();
    // Lights the name of the seat to act, or none for NoTurn; the names are
    // redrawn at once.
    void MarkTurn(int32_t seat);

    // Loads the faces of the deck the settings name now.
    void UseCardDeck();

    // ---- animations ----
    // Moves a card one frame per step from (x, y) to (tx, ty); it is drawn
    // nowhere on return.
    void SlideCard(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t card, int32_t flags);
    // The pack circling for half a second (times the pace); a click ends it
    // and the deal that follows with it.
    void ShuffleAnimation();
    // Shows the four dealt hands filling up one card at a time; their counts
    // end at 10. A button held from the start skips the slides; a click
    // during the deal or the shuffle before it shows the dealt hands at once.
    void DealAnimation(std::array<Hand, 4>& hands);
    // The drawing side of a card played to the trick: the seat's hand without
    // the card, the card sliding from its slot to the seat's trick spot, and
    // the trick. The table already holds the played card; the pause after it
    // is the caller's.
    void ShowCardToTrick(const TableState& table, int32_t seat, int32_t slot, int32_t card);

    // ---- panels, buttons and text ----
    void StoneButton(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& caption, bool dimmed,
                     int32_t zone);
    void StonePanel(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void TitledPanel(const TableRect& r, const std::string& title);
    void OutlinedText(int32_t x, int32_t y, const std::string& text, qz7::ColorValue colour);
    void LinkText(int32_t x, int32_t y, const std::string& text, qz7::ColorValue colour, int32_t zone);
    void TextField(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& text,
                   qz7::ColorValue colour, int32_t zone);
    // The keyboard's focus: a lit outline in the three pixels just outside
    // the rectangle (x2, y2 inside).
    void DrawKeyFocus(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Gives the table back where DrawKeyFocus drew around that rectangle.
    void EraseKeyFocus(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // ---- message strip and status panels ----
    // Fades the message in over 0.3 s (a press shows it at once). Without
    // animation the finished strip is drawn and not presented.
    void ShowMessage(const std::string& text, bool animate = true);
    void HideMessage();
    void FadeOutRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawBidStatus(const SeatBids& bids);
    void DrawScorePanel(const TableState& table, int32_t scoreUs, int32_t scoreThem);

    // ---- the player's decisions ----
    // With undo set (a practice game) each prompt shows the "Undo" button
    // and answers PanelUndo to it or to the undo key; otherwise both are
    // nothing to it.
    // The slot (0..12) of a card of the player's hand that may be played now,
    // or -1 for Escape. With claims (the play, not the discard) the "Claim"
    // button is shown while the prompt is open, and it or the claim key
    // gives PickedClaim; with undo, PanelUndo likewise.
    int32_t PickCard(const TableState& table, const std::string& prompt, bool claims = false,
                     bool undo = false);
    // The player, holding 11 to 13 cards, discards down to 10. 0, or -1 for
    // Escape or PanelUndo (the cards discarded so far are gone).
    int32_t HumanDiscard(TableState& table, int32_t scoreUs, int32_t scoreThem, bool undo = false);
    // The player's turn to bid under the variations: PanelDone with the bid
    // (placed by the rules' PlacePlayerBid), pass or misère written into
    // bids; PanelMulligan; PanelEscape; or PanelUndo.
    int32_t BidPanel(SeatBids& bids, const TableState& table, const RuleVariations& variations,
                     bool undo = false);

    // ---- fields ----
    std::unique_ptr<qz7::TIMAGE> TableCloth;
    std::unique_ptr<qz7::TIMAGE> CardBack;
    std::unique_ptr<qz7::TIMAGE> CardFrame;
    std::unique_ptr<qz7::TIMAGE> CardFrameThin;
    std::unique_ptr<qz7::TALPHAMAP> CardShadow;
    std::array<std::unique_ptr<qz7::TIMAGE>, CardCount> CardFaces;
    // Index = seat; 0 is unused. Each may be absent.
    std::array<std::unique_ptr<qz7::TIMAGE>, 4> SeatBacks;
    std::unique_ptr<qz7::TFONT> FontLarge;
    std::unique_ptr<qz7::TFONT> FontMedium;
    std::unique_ptr<qz7::TFONT> FontSmall;
    std::unique_ptr<qz7::TIMAGE> StoneTexture;
    std::unique_ptr<qz7::TIMAGE> StoneTextureDark;
    std::unique_ptr<qz7::TIMAGE> MakerLogo;
    std::unique_ptr<qz7::TALPHAMAP> EdgeShadow;
    int32_t BackInset = 4;
    // The seat whose name is lit, or NoTurn.
    int32_t TurnSeat = NoTurn;
    // Where the player's prompts and the refusals of the panels are said
    // aloud ("Place a bid", "Cannot play this" and its reason); none by
    // default. The game gives its announcer.
    std::function<void(const std::string&)> SayPrompt;

private:
    void LoadCardBacks();
    void LoadFonts();
    void LoadCardFaces();
    void NormaliseCardBack();
    void ReopenDisplay(bool windowed);
    qz7::TIMAGE& BackFor(int32_t seat);
    void ShadowBelow(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawBidButtons(const SeatBids& bids, const Hand& hand, const RuleVariations& variations,
                        int32_t suit, int32_t tricks);
    void RefuseBriefly(const std::string& text);
    void ShowDealtHands(std::array<Hand, 4>& hands);

    // Set by a click during the shuffle, for the deal that follows it.
    bool DealToBeSkipped = false;
};

// The one presentation object, while it exists.
inline TGRAPHICS* TheGraphics = nullptr;

// Shows the frame at the scaling the settings name now, from the next frame on.
void UseFrameScaling();

// The screen the table draws on (the video surface).
qz7::TIMAGE& Screen();

} // namespace carrowby
