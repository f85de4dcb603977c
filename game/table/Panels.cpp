// The player's three places to act: picking a card, discarding to the kitty
// and the bid panel.

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "game/rules/Contracts.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "game/settings/KeyMap.h"
#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/HelpScreen.h"
#include "game/table/Speech.h"
#include "game/table/Waiting.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"

namespace carrowby {

namespace {

constexpr int32_t KeyEscape = 27;
static_assert(KeyCodeLeft == qz7::KeyLeft && KeyCodeRight == qz7::KeyRight);
constexpr int32_t KeyF2 = qz7::KeyF1 + 1;
constexpr int32_t KeyF11 = qz7::KeyF1 + 10;
constexpr float RefusalSeconds = 0.2f;
constexpr int32_t NoSelection = -1;
constexpr int32_t NoSuitSelected = 5;

// The slot under the pointer while the button is down: where cards overlap
// the higher slot, drawn on top, wins. NoSelection over no card.
int32_t SlotUnderPointer(const Hand& hand)
{
    int32_t slot = NoSelection;
    for (int32_t k = CardZoneFirst; k <= CardZoneLast; ++k) {
        // Slots at or beyond Count and slots without a card are passed over, so a zone left from a
        // fuller hand yields nothing.
        const int32_t i = k - CardZoneFirst;
        if (i < hand.Count && IsCard(hand.Cards[i]) && qz7::InZoneId(k))
            slot = i;
    }
    return slot;
}

// The first panel zone under the pointer, 0 for none.
int32_t PanelZoneUnderPointer()
{
    // The scan needs the panel's zone ids to lie between ZoneBidSuit and ZoneMisere; a button
    // given an id outside them would not react.
    for (int32_t zone = ZoneBidSuit; zone <= ZoneMisere; ++zone)
        if (qz7::InZoneId(zone))
            return zone;
    return 0;
}

// With 13 cards held the prompts run "Discard 3 cards", "Discard 2 cards", "Discard 1 card"; a
// count of 11 is one above the hand of 10, hence the singular.
std::string DiscardPrompt(int32_t held, int32_t toDiscard)
{
    if (held == 11)
        return "Discard 1 card";
    return "Discard " + std::to_string(toDiscard) + " cards";
}

// What the bid panel allows, worked out once when it opens.
struct TBIDCHOICE {
    bool BidBefore;
    bool MulliganShown;
    bool MulliganAllowed;
    bool MisereOpen;
    bool MisereShown;
};

// The button is shown for every hand without honours under the rule, and
// open only while the rules allow the mulligan (not once the player has bid).
TBIDCHOICE BidChoice(const SeatBids& bids, const Hand& hand, const RuleVariations& variations)
{
    TBIDCHOICE choice{};
    choice.BidBefore = bids[SeatPlayer].Tricks > 0;
    choice.MulliganShown = variations.MulliganRule && CountHonours(hand) == 0;
    choice.MulliganAllowed = MulliganAllowed(hand, bids[SeatPlayer], variations.MulliganRule);
    choice.MisereOpen = CanBidMisere(bids, variations.MisereAllowed);
    choice.MisereShown = variations.MisereAllowed;
    return choice;
}

// The panel button a key presses, 0 for none.
int32_t BidZoneOfKey(int32_t key)
{
    const TKEYMAP& keys = PlayerKeys();
    for (int32_t i = 0; i < 10; ++i)
        if (keys.Is(static_cast<KeyAction>(static_cast<int32_t>(KeyAction::BidSpades) + i), key))
            return ZoneBidSuit + i;
    const std::pair<KeyAction, int32_t> buttons[] = {{KeyAction::PlaceBid, ZonePlaceBid},
                                                     {KeyAction::Pass, ZonePass},
                                                     {KeyAction::Misere, ZoneMisere},
                                                     {KeyAction::Mulligan, ZoneMulligan}};
    for (const auto& [action, zone] : buttons)
        if (keys.Is(action, key))
            return zone;
    return 0;
}

// The next slot from the given one, one way, holding a card that may be
// played now; the same slot when there is none.
int32_t NextPlayableSlot(const Hand& hand, const TableState& table, int32_t from, int32_t step)
{
    for (int32_t slot = from + step; slot >= 0 && slot < HandSlots; slot += step)
        if (IsCard(hand.Cards[slot]) && IsLegalPlay(SeatPlayer, hand.Cards[slot], table))
            return slot;
    return from;
}

// Once a refusal's message has faded, the strip tells why in the small
// font ("You must follow Hearts"). The reason stays there, so that it can be
// read, until the player's next press or the end of the prompt, when the
// strip is left empty again as the refusal left it.
constexpr TableRect ReasonLine = MessageStrip;

class TREASONLINE {
public:
    explicit TREASONLINE(TGRAPHICS& graphics) : Graphics(graphics) {}
    ~TREASONLINE() { Clear(); }
    TREASONLINE(const TREASONLINE&) = delete;
    TREASONLINE& operator=(const TREASONLINE&) = delete;

    void Show(const std::string& text)
    {
        Clear();
        if (text.empty())
            return;
        const TableRect& r = ReasonLine;
        Under = Screen().CopyRegion(r.X1, r.Y1, r.X2, r.Y2);
        Graphics.OutlinedText(r.X1 + 4, r.Y1 + 8, text, Gold);
        if (Graphics.SayPrompt)
            Graphics.SayPrompt(text);
    }
    void Clear()
    {
        if (Under)
            Under->Draw(Screen(), ReasonLine.X1, ReasonLine.Y1);
        Under.reset();
    }

private:
    TGRAPHICS& Graphics;
    std::unique_ptr<qz7::TIMAGE> Under;
};

// The "Claim" button, while a card prompt of the play is open: drawn and
// given its zone when the prompt opens, and gone with it, so that it is in
// sight only while a claim can be made.
class TCLAIMBUTTON {
public:
    TCLAIMBUTTON(TGRAPHICS& graphics, bool shown) : Graphics(graphics), Shown(shown)
    {
        if (Shown)
            Graphics.StoneButton(ClaimButton.X1, ClaimButton.Y1, ClaimButton.X2, ClaimButton.Y2, "Claim",
                                 false, ZoneClaim);
    }
    ~TCLAIMBUTTON()
    {
        if (!Shown)
            return;
        qz7::RemoveZones(ZoneClaim);
        Graphics.RestoreTable(ClaimButton);
    }
    TCLAIMBUTTON(const TCLAIMBUTTON&) = delete;
    TCLAIMBUTTON& operator=(const TCLAIMBUTTON&) = delete;

    bool UnderPointer() const { return Shown && qz7::InZoneId(ZoneClaim); }

private:
    TGRAPHICS& Graphics;
    bool Shown;
};

// The "Undo" button while a prompt of a practice game is open; gone with the
// prompt, since it answers nothing while the computers play.
class TUNDOBUTTON {
public:
    TUNDOBUTTON(TGRAPHICS& graphics, bool shown) : Graphics(graphics), Shown(shown) { Draw(); }
    ~TUNDOBUTTON()
    {
        if (!Shown)
            return;
        const TableRect& r = UndoButton;
        Graphics.RestoreTable(r.X1, r.Y1, r.X2 + 1, r.Y2 + 1);
        qz7::RemoveZones(ZoneUndo);
    }
    TUNDOBUTTON(const TUNDOBUTTON&) = delete;
    TUNDOBUTTON& operator=(const TUNDOBUTTON&) = delete;

    // Again after the table under it was drawn over.
    void Draw()
    {
        const TableRect& r = UndoButton;
        if (Shown)
            Graphics.StoneButton(r.X1, r.Y1, r.X2, r.Y2, "Undo", false, ZoneUndo);
    }
    bool Key(int32_t key) const { return Shown && PlayerKeys().Is(KeyAction::Undo, key); }
    // For a fresh press: whether it is on the button.
    bool Pressed() const { return Shown && qz7::InZoneId(ZoneUndo); }

private:
    TGRAPHICS& Graphics;
    bool Shown;
};

// The keys of a prompt: those typed before it opened first, then those typed
// while it is open. Cards may be named ahead of the prompt, but the claim
// key typed ahead is dropped: a claim counts only when the player makes it
// at the turn, looking at the table it claims on.
class TTYPEDKEYS {
public:
    TTYPEDKEYS()
    {
        while (qz7::KeyPressed())
            if (const int32_t key = qz7::ReadKey(); !PlayerKeys().Is(KeyAction::Claim, key))
                Ahead.push_back(key);
    }
    // The next key, or 0 when none is waiting.
    int32_t Next()
    {
        if (Ahead.empty())
            return qz7::KeyPressed() ? qz7::ReadKey() : 0;
        const int32_t key = Ahead.front();
        Ahead.pop_front();
        return key;
    }

private:
    std::deque<int32_t> Ahead;
};

} // namespace

void TGRAPHICS::DrawKeyFocus(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Gold inside black reads on the light and the dark cloths alike.
    Screen().Rectangle(x1 - 3, y1 - 3, x2 + 3, y2 + 3, Black);
    Screen().Rectangle(x1 - 2, y1 - 2, x2 + 2, y2 + 2, Gold);
    Screen().Rectangle(x1 - 1, y1 - 1, x2 + 1, y2 + 1, Gold);
}

void TGRAPHICS::EraseKeyFocus(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The outline lies three pixels around the card; the strips above and
    // below it show the table again, and the caller redraws the hand over
    // the strips at its sides, where the neighbouring cards lie.
    RestoreTable(x1 - 3, y1 - 3, x2 + 3, y1 - 1);
    RestoreTable(x1 - 3, y2 + 1, x2 + 3, y2 + 3);
    RestoreTable(x1 - 3, y1, x1 - 1, y2);
    RestoreTable(x2 + 1, y1, x2 + 3, y2);
}

void TGRAPHICS::RefuseBriefly(const std::string& text)
{
    ShowMessage(text);
    if (SayPrompt)
        SayPrompt(text);
    WaitOrClick(RefusalSeconds);
    HideMessage();
}

int32_t TGRAPHICS::PickCard(const TableState& table, const std::string& prompt, bool claims, bool undo)
{
    const Hand& hand = table.Hands[SeatPlayer];
    TFRESHPRESS press;
    TUNDOBUTTON undoButton(*this, undo);
    DrawHandLegal(hand, table);
    TCLAIMBUTTON claim(*this, claims);
    TTYPEDKEYS typed;
    if (!prompt.empty()) {
        ShowMessage(prompt);
        if (SayPrompt)
            SayPrompt(prompt);
    }
    int32_t chosen = NoSelection;
    // The keys' selection is drawn only once a key has moved it, so that the
    // mouse player's table looks as it always did.
    int32_t selected = NoSelection;
    // Where the outline stands, so that it goes when it moves or the prompt
    // ends, even where the hand is shorter by then.
    int32_t outlined = NoSelection;
    const auto eraseOutline = [&] {
        if (outlined == NoSelection)
            return;
        const TablePoint at = HandSlot(SeatPlayer, outlined);
        EraseKeyFocus(at.X, at.Y, at.X + CardWidth - 1, at.Y + CardHeight - 1);
        outlined = NoSelection;
    };
    TCARDNAMING naming;
    TREASONLINE reason(*this);
    for (;;) {
        PresentAndPump();
        int32_t slot = NoSelection;
        bool claimed = false;
        bool takeBack = false;
        if (press.Take()) {
            reason.Clear();
            slot = SlotUnderPointer(hand);
            claimed = claim.UnderPointer();
            takeBack = undoButton.Pressed();
        }
        bool escape = false;
        bool moved = false;
        for (int32_t key = typed.Next(); key != 0; key = typed.Next()) {
            const TKEYMAP& keys = PlayerKeys();
            // A reading key does not stop the key's own use: Q reads the
            // score and may still begin naming a queen.
            if (ReadingKeyHandler)
                ReadingKeyHandler(key);
            if (key == KeyEscape)
                escape = true;
            else if (key == KeyHelp)
                HelpOverTable(*this);
            else if (undoButton.Key(key))
                takeBack = true;
            else if (key == KeyF11)
                ShowAllHands = !ShowAllHands;
            else if (claims && keys.Is(KeyAction::Claim, key))
                claimed = true;
            else if (keys.Is(KeyAction::SelectLeft, key) || keys.Is(KeyAction::SelectRight, key)) {
                const int32_t step = keys.Is(KeyAction::SelectLeft, key) ? -1 : 1;
                const int32_t from = selected == NoSelection ? (step > 0 ? -1 : HandSlots) : selected;
                const int32_t next = NextPlayableSlot(hand, table, from, step);
                if (next >= 0 && next < HandSlots)
                    selected = next;
                moved = true;
            } else if ((keys.Is(KeyAction::PlaySelected, key) || keys.Is(KeyAction::PlaySelectedToo, key)) &&
                       selected != NoSelection)
                slot = selected;
            else if (const auto card = naming.Take(key)) {
                const int32_t named = FindCard(*card, hand);
                if (named >= 0)
                    slot = named;
            }
        }
        if (escape)
            break;
        if (takeBack) {
            chosen = PanelUndo;
            break;
        }
        if (claimed) {
            chosen = PickedClaim;
            break;
        }
        if (moved && selected != NoSelection) {
            eraseOutline();
            DrawHandLegal(hand, table);
            const TablePoint at = HandSlot(SeatPlayer, selected);
            DrawKeyFocus(at.X, at.Y, at.X + CardWidth - 1, at.Y + CardHeight - 1);
            outlined = selected;
        }
        if (slot == NoSelection)
            continue;
        if (IsLegalPlay(SeatPlayer, hand.Cards[slot], table)) {
            chosen = slot;
            break;
        }
        RefuseBriefly("Cannot play this");
        reason.Show(RefusedPlayReason(SeatPlayer, hand.Cards[slot], table));
    }
    reason.Clear();
    eraseOutline();
    DrawHand(SeatPlayer, hand);
    return chosen;
}

int32_t TGRAPHICS::HumanDiscard(TableState& table, int32_t scoreUs, int32_t scoreThem, bool undo)
{
    Hand& hand = table.Hands[SeatPlayer];
    RestoreWholeTable();
    DrawSeatNames();
    for (int32_t seat = 0; seat < 4; ++seat)
        DrawHand(seat, table.Hands[seat]);
    DrawScorePanel(table, scoreUs, scoreThem);
    const int32_t rounds = hand.Count - HandSize;
    for (int32_t r = 0; r < rounds; ++r) {
        const std::string prompt = DiscardPrompt(hand.Count, rounds - r);
        ShowMessage(prompt);
        if (SayPrompt)
            SayPrompt(prompt);
        SortForDisplay(hand, table.Trump, CurrentDisplayOrder());
        DrawHand(SeatPlayer, hand);
        const int32_t slot = PickCard(table, "", false, undo);
        if (slot < 0)
            return slot == PanelUndo ? PanelUndo : PanelEscape;
        const TablePoint from = HandSlot(SeatPlayer, slot);
        SlideCard(from.X, from.Y, 0, 0, hand.Cards[slot], 0);
        hand.Cards[slot] = NoCard;
        --hand.Count;
    }
    SortForDisplay(hand, table.Trump, CurrentDisplayOrder());
    HideMessage();
    return PanelDone;
}

void TGRAPHICS::DrawBidButtons(const SeatBids& bids, const Hand& hand, const RuleVariations& variations,
                               int32_t suit, int32_t tricks)
{
    const TablePoint p = BidPanelOrigin;
    const TBIDCHOICE choice = BidChoice(bids, hand, variations);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t y = p.Y + 25 * i;
        StoneButton(p.X, y, p.X + 100, y + 20, ContractName(i), suit != i, ZoneBidSuit + i);
        StoneButton(p.X + 110, y, p.X + 210, y + 20, std::to_string(6 + i) + " tricks", tricks != 6 + i,
                    ZoneBidTricks + i);
    }
    StoneButton(p.X + 20, p.Y + 130, p.X + 100, p.Y + 155, "Place Bid", !CanBidContract(bids, suit, tricks),
                ZonePlaceBid);
    StoneButton(p.X + 110, p.Y + 130, p.X + 190, p.Y + 155, "Pass", false, ZonePass);
    if (choice.MulliganShown)
        StoneButton(p.X + 200, p.Y + 130, p.X + 290, p.Y + 155, "Mulligan", !choice.MulliganAllowed,
                    ZoneMulligan);
    if (choice.MisereShown)
        StoneButton(p.X + 230, p.Y + 80, p.X + 310, p.Y + 105, "Misere", !choice.MisereOpen, ZoneMisere);
}

int32_t TGRAPHICS::BidPanel(SeatBids& bids, const TableState& table, const RuleVariations& variations,
                            bool undo)
{
    Bid& own = bids[SeatPlayer];
    if (own.Passed)
        return PanelDone;
    const Hand& hand = table.Hands[SeatPlayer];
    const TBIDCHOICE choice = BidChoice(bids, hand, variations);
    int32_t suit = choice.BidBefore ? own.Suit : NoSuitSelected;
    int32_t tricks = choice.BidBefore ? own.Tricks : 0;
    TFRESHPRESS press;
    const std::string prompt = "Place a bid";
    ShowMessage(prompt);
    if (SayPrompt)
        SayPrompt(prompt);
    DrawBidButtons(bids, hand, variations, suit, tricks);
    TUNDOBUTTON undoButton(*this, undo);
    TREASONLINE reason(*this);
    for (;;) {
        PresentAndPump();
        int32_t zone = 0;
        while (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            if (ReadingKeyHandler)
                ReadingKeyHandler(key);
            if (key == KeyEscape)
                return PanelEscape;
            if (undoButton.Key(key))
                return PanelUndo;
            if (const int32_t keyed = BidZoneOfKey(key))
                zone = keyed;
            if (key == KeyHelp)
                HelpOverTable(*this);
            else if (key == qz7::KeyF1)
                SwitchToFullScreen();
            else if (key == KeyF2)
                SwitchToWindow();
            else if (key == KeyF11) {
                ShowAllHands = !ShowAllHands;
                for (int32_t seat = 0; seat < 4; ++seat)
                    DrawHand(seat, table.Hands[seat]);
                DrawBidButtons(bids, hand, variations, suit, tricks);
            }
        }
        if (press.Take()) {
            if (undoButton.Pressed())
                return PanelUndo;
            zone = PanelZoneUnderPointer();
        }
        if (zone == 0)
            continue;
        reason.Clear();
        if (zone >= ZoneBidSuit && zone < ZoneBidSuit + 5) {
            suit = zone - ZoneBidSuit;
            DrawBidButtons(bids, hand, variations, suit, tricks);
        } else if (zone >= ZoneBidTricks && zone < ZoneBidTricks + 5) {
            tricks = 6 + zone - ZoneBidTricks;
            DrawBidButtons(bids, hand, variations, suit, tricks);
        } else if (zone == ZonePlaceBid) {
            if (CanBidContract(bids, suit, tricks)) {
                PlacePlayerBid(bids, suit, tricks);
                return PanelDone;
            }
            RefuseBriefly("Cannot place bid");
            reason.Show(RefusedBidReason(bids, suit, tricks));
            DrawBidButtons(bids, hand, variations, suit, tricks);
        } else if (zone == ZonePass) {
            own.Passed = true;
            return PanelDone;
        } else if (zone == ZoneMulligan && choice.MulliganAllowed) {
            return PanelMulligan;
        } else if (zone == ZoneMisere && choice.MisereOpen) {
            PlacePlayerMisere(bids);
            return PanelDone;
        }
    }
}

} // namespace carrowby
