// The player's card prompt, the discard to the kitty and the bid panel,
// driven by a scripted mouse and keyboard.

#include <algorithm>
#include <functional>
#include <memory>

#include "game/rules/Random.h"
#include "game/rules/Round.h"
#include "game/rules/TrickRules.h"
#include "game/settings/KeyMap.h"
#include "game/table/Speech.h"
#include "tests/game/table/TableFixture.h"

namespace carrowby::test {
namespace {

// Drives the table's three prompts, PickCard, HumanDiscard and BidPanel, with timed mouse and key
// steps, and checks what each returns, what it changes in the round or the bids and what it draws.
// A test sets up a hand and a trick or a set of bids, builds a list of steps, and starts the
// prompt with those steps as the Script that runs while the prompt waits. The steps have to end in
// something that closes the prompt, an accepted click or key or else Escape, because control comes
// back to the test only then. Most checks on timing and drawing sample the screen from within the
// Script. Script, the mouse state, the key map and rule switches such as MisereAllowed lie outside
// the prompts, so tests set or reset them around a run.
constexpr int32_t Escape = 27;
constexpr int32_t Backspace = 8;
constexpr int32_t F11 = 0x20B;
constexpr int32_t Enter = 13;

// The keys typed one after another from the time, far enough apart that a
// refusal between them (which takes the keys typed while it shows) is over.
void Type(std::vector<TSTEP>& steps, double at, const std::vector<int32_t>& keys)
{
    // With at = 0.3 and three keys, the steps fall at 0.3, 1.0 and 1.7. The mouse stays at (600,
    // 10) with its button up, so a typed key never brings a click with it. The time is a copy, so
    // the caller's value does not move on.
    for (int32_t key : keys) {
        steps.push_back({at, 600, 10, false, key});
        at += 0.7;
    }
}

// Centres of the bid panel's buttons (the panel's corner is (200, 190)).
constexpr TablePoint SuitButton(int32_t suit)
{
    // The suits lie 25 pixels apart in the order of their numbers. NoSuit is clicked through this
    // formula too, so it has to keep a number that matches its row.
    return {250, 200 + 25 * suit};
}
constexpr TablePoint TricksButton(int32_t tricks)
{
    // The column starts at six tricks: 6 gives y 200, 8 gives y 250 and 10 gives y 300. A number
    // below 6 would land above the column.
    return {360, 200 + 25 * (tricks - 6)};
}
constexpr TablePoint PlaceBidButton = {260, 332};
constexpr TablePoint PassButton = {350, 332};
constexpr TablePoint MulliganButton = {445, 332};
constexpr TablePoint MisereButton = {470, 282};

// A click: down at the time, up a tenth of a second later.
void Click(std::vector<TSTEP>& steps, double at, TablePoint p)
{
    // Both steps are needed: a prompt acts on a fresh press, so without the release the next click
    // in the list would look like the same button still held.
    steps.push_back({at, p.X, p.Y, true});
    steps.push_back({at + 0.1, p.X, p.Y, false});
}

// The centre of the uncovered strip of the player's card in a slot.
TablePoint CardSpot(int32_t slot)
{
    // Ten pixels in from the left edge stays clear of the next card, which covers the rest of this
    // one. The slot is a position in the hand as it lies when the click comes, so a test that
    // sorts the hand must look the slot up after sorting.
    return {HandSlot(0, slot).X + 10, 420};
}

// Gives each test an open table with registered card zones, a dealt round and no contract,
// together with helpers that run a prompt under a script and read back the messages it showed.
class PanelsTest : public TableTest {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, and ResetTable draws through Graphics,
        // so the table has to be open before it is called.
        TableTest::SetUp();
        OpenTable();
        RegisterCardZones();
        ResetTable();
    }
    TGRAPHICS& G() { return *Graphics; }
    // A fresh deal with no contract yet; the player holds slots 0-9.
    void ResetTable()
    {
        // Starting from an empty state drops whatever an earlier case left, such as a shortened
        // hand or a led suit. The loops that call this between cases rely on that.
        Table = TableState{};
        // The deal comes from the program's random numbers, so a test that depends on particular
        // cards must call GiveHand afterwards.
        DealCards(Table, ProgramRandom());
        Table.Trump = NoSuit;
        Table.ContractTricks = 0;
        Table.Declarer = 0;
        Table.Misere = false;
        ResetTrick(Table);
        // The player, seat 0, both leads and is next to play, so no suit has to be followed. Tests
        // of illegal cards change Leader and LedSuit themselves.
        Table.Trick.Leader = 0;
        Table.Trick.ToPlay = 0;
        G().RestoreWholeTable();
    }
    // The player's hand as given, the rest of the slots empty.
    void GiveHand(const std::vector<int32_t>& cards)
    {
        Hand& hand = Table.Hands[0];
        // Clearing first empties the slots past the new cards. The list must not be longer than
        // HandSlots, since the loop writes one slot for each card without a check.
        ClearHand(hand);
        for (size_t i = 0; i < cards.size(); ++i)
            hand.Cards[i] = cards[i];
        // The cards stay in the order given, so slot i holds cards[i] until something sorts the
        // hand. Count is set by hand here because the slots are written directly.
        hand.Count = static_cast<int32_t>(cards.size());
    }
    // Runs the operation with the steps as its script, recording the message
    // strip frame by frame.
    template <class F> auto Run(std::vector<TSTEP> steps, F operation, bool heldBefore = false)
    {
        // A press the last operation took may still be held: let it go,
        // unless the test holds one on purpose.
        if (!heldBefore)
            SetMouse(600, 10, false);
        // Emptied before each run, so that TimesShown and MessagesShown speak of the latest run
        // alone.
        Strip.clear();
        RecordStrip(Strip, Steps(std::move(steps)));
        // Returns when the operation does. A script that never closes the prompt would leave it
        // waiting here, which is why many tests end with an Escape that is needed only if the
        // earlier steps were refused.
        auto result = operation();
        // Dropped as soon as the prompt is over, so that no leftover step plays into the next run
        // and nothing more is added to Strip.
        Script = nullptr;
        return result;
    }
    // How often the strip came to show the text in full.
    int32_t TimesShown(const std::string& text)
    {
        // Messages are compared by a print of the strip's picture, not by their text, so the count
        // is of recorded prints equal to the print of this text.
        const uint64_t print = MessagePrint(text);
        return static_cast<int32_t>(std::count(Strip.begin(), Strip.end(), print));
    }
    // The messages shown in full, in order, among the given texts; a message
    // shown again with nothing else in full between counts once.
    std::vector<std::string> MessagesShown(const std::vector<std::string>& texts)
    {
        // The prints are worked out once per text, then each recorded print is looked up among
        // them.
        std::vector<std::pair<uint64_t, std::string>> prints;
        for (const std::string& t : texts)
            prints.push_back({MessagePrint(t), t});
        std::vector<std::string> shown;
        // Recorded prints A, x, A, B, A, where x matches none of the texts, give A, B, A: x is
        // skipped, the second A equals the last one kept, and the third follows B and so counts
        // again. A text the caller leaves out is therefore invisible to the check.
        for (uint64_t p : Strip)
            for (const auto& [print, text] : prints)
                if (p == print && (shown.empty() || shown.back() != text))
                    shown.push_back(text);
        return shown;
    }

    // The round handed to each prompt, with the player's cards in Hands[0]. HumanDiscard changes
    // it in place, so a test looks here for the cards that are gone.
    TableState Table{};
    // The strip's prints in the order they were recorded during the last Run.
    std::vector<uint64_t> Strip;
};

// ---- PickCard ----

TEST_F(PanelsTest, ACardIsPickedByThePointerTheTopCardWinning)
{
    // Ten spades and clubs; the player leads, so any card may be played.
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Each case is one click at y 420. The x values matter where cards overlap: 305 lies on
    // several cards at once and must give the one drawn last, slot 3.
    struct {
        const char* name;
        int32_t x;
        int32_t emptySlot; // -1: none
        int32_t slot;
    } cases[] = {
        {"the first card alone", 245, -1, 0},
        {"where slots 0 to 3 overlap, the top one", 305, -1, 3},
        {"the last card, shown whole", 480, -1, 9},
        {"an empty slot gives the card under it", 330, 4, 3},
    };
    for (const auto& c : cases) {
        // Dealt again for each case, because the case with an empty slot leaves a hole in the
        // hand.
        GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        // Only the slot is emptied; Count still says ten. The press at x 330 must therefore go by
        // what the slot holds and fall through to slot 3 beneath it.
        if (c.emptySlot >= 0)
            Table.Hands[0].Cards[c.emptySlot] = NoCard;
        std::vector<TSTEP> steps;
        Click(steps, 0.1, {c.x, 420});
        EXPECT_EQ(Run(steps, [&] { return G().PickCard(Table, ""); }), c.slot) << c.name;
    }
}

TEST_F(PanelsTest, PressesBesideTheCardsSelectNothing)
{
    GiveHand({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    std::vector<TSTEP> steps;
    // Three misses come before the one click on a card. If any of them selected something, the
    // prompt would return before 1.0 and the time check at the end would fail even if the slot
    // happened to be right.
    Click(steps, 0.1, {520, 420}); // zones 12 and 13, beyond the tenth card
    Click(steps, 0.4, {230, 420}); // left of the hand
    Click(steps, 0.7, {300, 370}); // above it
    Click(steps, 1.0, CardSpot(6));
    const double start = Now();
    EXPECT_EQ(Run(steps, [&] { return G().PickCard(Table, ""); }), 6);
    EXPECT_GT(Now() - start, 1.0);
}

TEST_F(PanelsTest, AnIllegalCardIsRefusedOncePerClick)
{
    // Seat 1 led a club; the player holds clubs and must follow.
    GiveHand({1, 2, 12, 13, 22, 33, 34, 35, 36, 37});
    // Card 10 from seat 1 makes clubs the led suit. With 12 and 13 in hand the player can follow,
    // which is what makes the spades 1 and 2 illegal.
    Table.Trick.Leader = 1;
    Table.Trick.LedSuit = Clubs;
    Table.Trick.Cards[1] = 10;
    // Sorting may move the cards, so the slots to click are looked up only after it.
    SortForDisplay(Table.Hands[0], Table.Trump, CurrentDisplayOrder());
    const int32_t spade = FindCard(1, Table.Hands[0]);
    const int32_t club = FindCard(13, Table.Hands[0]);
    // Stops the test here if the rules would allow the spade, since the refusal below would then
    // have nothing to show.
    ASSERT_FALSE(IsLegalPlay(0, 1, Table));
    std::vector<TSTEP> steps;
    // One long press on the spade, one refusal; then the club.
    steps.push_back({0.5, CardSpot(spade).X, 420, true});
    // The button stays down for two seconds, long enough for a refusal tied to the button's state,
    // and not to a new press, to show more than once.
    steps.push_back({2.5, CardSpot(spade).X, 420, false});
    Click(steps, 3.0, CardSpot(club));
    EXPECT_EQ(Run(steps, [&] { return G().PickCard(Table, "Play A Card"); }), club);
    // One refusal in all. The list that follows also shows that the opening message does not come
    // back once the refusal is over.
    EXPECT_EQ(TimesShown("Cannot play this"), 1);
    EXPECT_EQ(MessagesShown({"Play A Card", "Cannot play this"}),
              (std::vector<std::string>{"Play A Card", "Cannot play this"}));
}

// After a refusal's message the strip says why; the reason stays until the
// next press, and the strip is then empty as the refusal left it.
TEST_F(PanelsTest, ARefusalSaysWhyUntilTheNextPress)
{
    // A card refusal and a bid refusal go through the same checks. Reason is the exact text
    // expected on the strip, and Bid picks which prompt is opened.
    struct TCASE {
        const char* Name;
        const char* Reason;
        bool Bid;
    };
    const TCASE cases[] = {
        {"a card that does not follow", "You must follow Clubs", false},
        {"a bid below the highest", "Bid more than 8 Hearts", true},
    };
    const TableRect line = MessageStrip;
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetTable();
        GiveHand({1, 2, 12, 13, 22, 33, 34, 35, 36, 37});
        SeatBids bids{};
        ResetBids(bids);
        std::vector<TSTEP> steps;
        if (c.Bid) {
            // Eight hearts are worth 300, so the player's eight spades, worth 240, are refused.
            // The closing click on Pass is the next press that must wipe the reason.
            bids[1] = {Hearts, 8, false, false};
            Click(steps, 0.5, SuitButton(Spades));
            Click(steps, 0.8, TricksButton(8));
            Click(steps, 1.1, PlaceBidButton);
            Click(steps, 3.0, PassButton);
        } else {
            Table.Trick.Leader = 1;
            Table.Trick.LedSuit = Clubs;
            Table.Trick.Cards[1] = 10;
            SortForDisplay(Table.Hands[0], Table.Trump, CurrentDisplayOrder());
            // The refused press comes at 1.1 here as it does for the bid, and the next one at 3.0,
            // so the same two sampling windows below serve both cases.
            Click(steps, 1.1, CardSpot(FindCard(1, Table.Hands[0])));
            Click(steps, 3.0, CardSpot(FindCard(13, Table.Hands[0])));
        }
        // The line as it is now, and as it looks with the reason on it.
        const std::unique_ptr<qz7::TIMAGE> blank =
            ScreenImage().CopyRegion(line.X1, line.Y1, line.X2, line.Y2);
        // The expected picture is made by drawing the reason on the real strip and copying it. The
        // empty strip has to be copied before this and put back after it, or the reason would
        // already be there when the prompt opens.
        G().OutlinedText(line.X1 + 4, line.Y1 + 8, c.Reason, Gold);
        const std::unique_ptr<qz7::TIMAGE> said =
            ScreenImage().CopyRegion(line.X1, line.Y1, line.X2, line.Y2);
        blank->Draw(ScreenImage(), line.X1, line.Y1);
        // Compares the strip with a copy pixel by pixel. The corners are inclusive on both sides,
        // and the copy's own pixels start at (0, 0), hence the subtraction.
        const auto shows = [&](qz7::TIMAGE& picture) {
            for (int32_t y = line.Y1; y <= line.Y2; ++y)
                for (int32_t x = line.X1; x <= line.X2; ++x)
                    if (At(x, y) != picture.GetPixel(x - line.X1, y - line.Y1))
                        return false;
            return true;
        };
        SetMouse(600, 10, false);
        // What a player who cannot see the strip hears of it.
        std::vector<std::string> heard;
        // Collects the spoken texts in order: the prompt, the refusal, then the reason. The
        // handler holds a reference to a list that lives for one pass of the loop, so it is
        // removed after the prompt returns.
        G().SayPrompt = [&](const std::string& text) { heard.push_back(text); };
        const double start = Now();
        auto play = Steps(std::move(steps));
        std::vector<bool> said1, early;
        Script = [&](double t) {
            play(t);
            // Sampled from 0.9 to 1.05, just before the refused press at 1.1, when the reason must
            // not be on the strip yet.
            if (t - start > 0.9 && t - start < 1.05)
                early.push_back(shows(*said));
            if (t - start > 2.0 && t - start < 2.95)
                said1.push_back(shows(*said));
        };
        if (c.Bid)
            G().BidPanel(bids, Table, CurrentVariations());
        else
            G().PickCard(Table, "Play A Card");
        Script = nullptr;
        G().SayPrompt = nullptr;
        EXPECT_EQ(heard, (c.Bid ? std::vector<std::string>{"Place a bid", "Cannot place bid", c.Reason}
                                : std::vector<std::string>{"Play A Card", "Cannot play this", c.Reason}));
        // Both lists are checked for being filled, because a count of zero over no frames would
        // pass without having looked at anything.
        EXPECT_FALSE(early.empty());
        EXPECT_EQ(std::count(early.begin(), early.end(), true), 0) << "nothing said before the refusal";
        EXPECT_FALSE(said1.empty());
        EXPECT_EQ(std::count(said1.begin(), said1.end(), false), 0)
            << "the reason stays until the next press";
        EXPECT_TRUE(shows(*blank)) << "the strip is empty again";
    }
}

TEST_F(PanelsTest, RefusalsComeAgainForEachNewClick)
{
    GiveHand({1, 2, 12, 13, 22, 33, 34, 35, 36, 37});
    Table.Trick.Leader = 1;
    Table.Trick.LedSuit = Clubs;
    Table.Trick.Cards[1] = 10;
    std::vector<TSTEP> steps;
    // Slots 0 and 1 hold spades and slot 2 the first club. The clicks are well over a second
    // apart, so the first refusal is over before the second press and the two are counted
    // separately.
    Click(steps, 0.1, CardSpot(0));
    Click(steps, 1.5, CardSpot(1));
    Click(steps, 3.0, CardSpot(2));
    EXPECT_EQ(Run(steps, [&] { return G().PickCard(Table, ""); }), 2);
    EXPECT_EQ(TimesShown("Cannot play this"), 2);
}

TEST_F(PanelsTest, APressHeldFromBeforeThePromptIsNotTaken)
{
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The button goes down on slot 2 before the prompt opens, and the last argument of Run keeps
    // it down. Taking that press would give 2 at once; the expected 5 can come only from the new
    // click at 0.8.
    SetMouse(CardSpot(2).X, 420, true);
    std::vector<TSTEP> steps;
    steps.push_back({0.5, CardSpot(2).X, 420, false});
    Click(steps, 0.8, CardSpot(5));
    const double start = Now();
    EXPECT_EQ(Run(
                  steps, [&] { return G().PickCard(Table, ""); }, true),
              5);
    EXPECT_GT(Now() - start, 0.8);
}

TEST_F(PanelsTest, EscapeLeavesThePromptAndF11ShowsAllHands)
{
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Set to false first, so that the check after the run proves the key changed it.
    ShowAllHands = false;
    std::vector<TSTEP> steps;
    steps.push_back({0.1, 600, 10, false, F11});
    steps.push_back({0.2, 600, 10, false, Escape});
    EXPECT_EQ(Run(steps, [&] { return G().PickCard(Table, ""); }), -1);
    EXPECT_TRUE(ShowAllHands);
    // The hand is redrawn without dimming before the prompt returns.
    EXPECT_TRUE(ShowsImage(*G().CardFaces[9], HandSlot(0, 9).X, HandSlot(0, 9).Y));
}

// ? at either prompt opens the help page over the table. Leaving it by its
// button shows the table exactly as it was, and that press (the button lies
// over the player's cards) is not taken by the prompt, which goes on until
// Escape.
TEST_F(PanelsTest, HelpOpensFromBothPromptsAndLeavesTheTableAsItWas)
{
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    SeatBids bids{};
    ResetBids(bids);
    // The print of the page's title on the message strip, used below to tell that the help page
    // really opened and that the two screens were not equal merely because nothing happened.
    const uint64_t help = MessagePrint("Help");
    G().RestoreTable(MessageStrip);
    const std::vector<std::pair<const char*, std::function<int32_t()>>> prompts = {
        {"card prompt", [&] { return G().PickCard(Table, "Play A Card"); }},
        {"bid panel", [&] { return G().BidPanel(bids, Table, CurrentVariations()); }},
    };
    for (const auto& [name, prompt] : prompts) {
        SCOPED_TRACE(name);
        // The timing is one chain: a copy of the screen after 0.5, the key at 0.6, the title
        // looked for between 1.0 and 1.5, the click on the page's button at 1.5, a second copy
        // after 2.3, and Escape at 2.5.
        std::vector<TSTEP> steps = {{0.6, 600, 10, false, '?'}};
        Click(steps, 1.5, {320, 447});
        steps.push_back({2.5, 600, 10, false, Escape});
        SetMouse(600, 10, false);
        const double start = Now();
        auto play = Steps(steps);
        std::unique_ptr<qz7::TIMAGE> before, after;
        bool helpShown = false;
        Script = [&](double t) {
            play(t);
            const double at = t - start;
            // Taken once, on the first frame past 0.5, with the prompt open and its message
            // already on the table. The second copy is taken in the same state, so even the
            // prompt's own drawing must come back.
            if (!before && at > 0.5)
                before = ScreenImage().CopyRegion(0, 0, 639, 479);
            helpShown = helpShown || (at > 1.0 && at < 1.5 && StripPrint() == help);
            if (!after && at > 2.3)
                after = ScreenImage().CopyRegion(0, 0, 639, 479);
        };
        EXPECT_EQ(prompt(), -1) << "no card or bid was taken from the press on the help page";
        Script = nullptr;
        EXPECT_TRUE(helpShown);
        // An assertion, because the loop below reads through both pointers.
        ASSERT_TRUE(before && after);
        int32_t changed = 0;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                changed += before->GetPixel(x, y) != after->GetPixel(x, y);
        EXPECT_EQ(changed, 0) << "pixels not as they were before the help page";
    }
}

// ---- HumanDiscard ----

TEST_F(PanelsTest, TheDiscardAsksForEachCardCountingDown)
{
    // The player discards down to ten cards, so the number of prompts is held - 10: 13 cards give
    // three, and ten give none, where HumanDiscard returns 0 without needing a step.
    struct {
        int32_t held;
        std::vector<std::string> prompts;
    } cases[] = {
        {13, {"Discard 3 cards", "Discard 2 cards", "Discard 1 card"}},
        {12, {"Discard 2 cards", "Discard 1 card"}},
        {11, {"Discard 1 card"}},
        {10, {}},
    };
    for (const auto& c : cases) {
        ResetTable();
        std::vector<int32_t> cards;
        for (int32_t i = 0; i < c.held; ++i)
            cards.push_back(20 + i);
        // Cards 20 and up in rising order, so the lowest remaining card always lies in slot 0.
        GiveHand(cards);
        // Each time the card in the first slot, the lowest diamond left.
        std::vector<TSTEP> steps;
        // With 13 cards the clicks fall at 0.5, 1.5 and 2.5, all on slot 0. This works because the
        // hand closes up after each discard, and it takes cards 20, 21 and 22 in turn.
        for (int32_t r = 0; r < c.held - 10; ++r)
            Click(steps, 0.5 + 1.0 * r, CardSpot(0));
        EXPECT_EQ(Run(steps, [&] { return G().HumanDiscard(Table, 0, 0); }), 0) << c.held;
        EXPECT_EQ(Table.Hands[0].Count, 10) << c.held;
        // FindCard gives a negative number for a card not in the hand. For 13 cards, 20 to 22 must
        // be gone and 23 to 32 still held.
        for (int32_t i = 0; i < c.held - 10; ++i)
            EXPECT_LT(FindCard(20 + i, Table.Hands[0]), 0) << c.held << " " << i;
        for (int32_t i = c.held - 10; i < c.held; ++i)
            EXPECT_GE(FindCard(20 + i, Table.Hands[0]), 0) << c.held << " " << i;
        EXPECT_EQ(MessagesShown({"Discard 3 cards", "Discard 2 cards", "Discard 1 card"}), c.prompts);
        // The hand is left in display order, its slots 10-12 empty.
        for (int32_t i = 10; i < HandSlots; ++i)
            EXPECT_EQ(Table.Hands[0].Cards[i], NoCard);
    }
}

TEST_F(PanelsTest, EscapeDuringTheDiscardKeepsTheCardsAlreadyGone)
{
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    std::vector<TSTEP> steps;
    // Slot 12 holds card 12. One of the three discards is made before Escape, so the hand ends
    // with 12 cards: the caller gets -1 together with a hand already changed.
    Click(steps, 0.5, CardSpot(12));
    steps.push_back({1.5, 600, 10, false, Escape});
    EXPECT_EQ(Run(steps, [&] { return G().HumanDiscard(Table, 0, 0); }), -1);
    EXPECT_EQ(Table.Hands[0].Count, 12);
    EXPECT_LT(FindCard(12, Table.Hands[0]), 0);
}

// ---- Undo ----

// Whether anything but the cloth lies where the "Undo" button goes (nothing
// else is drawn there).
bool ShowsUndoButton(TGRAPHICS& graphics)
{
    const TableRect& r = UndoButton;
    qz7::TIMAGE& screen = qz7::GetVideo();
    // The region is saved, covered with cloth, compared and put back. Without the last step a
    // check made while a prompt is open would wipe the very button it looks for.
    const std::unique_ptr<qz7::TIMAGE> before = screen.CopyRegion(r.X1, r.Y1, r.X2, r.Y2);
    // RestoreTable takes its right and bottom edges as exclusive, CopyRegion as inclusive, hence
    // the added ones.
    graphics.RestoreTable(r.X1, r.Y1, r.X2 + 1, r.Y2 + 1);
    bool same = true;
    for (int32_t y = r.Y1; y <= r.Y2 && same; ++y)
        for (int32_t x = r.X1; x <= r.X2 && same; ++x)
            same = screen.GetPixel(x, y) == before->GetPixel(x - r.X1, y - r.Y1);
    before->Draw(screen, r.X1, r.Y1);
    return !same;
}

// Each of the player's prompts in a practice game shows the button while it
// is open and answers it or the undo key with PanelUndo; in another game
// both are nothing to it and Escape still leaves.
TEST_F(PanelsTest, TheUndoKeyAndButtonTakeBackOnlyInAPracticeGame)
{
    const TableRect& b = UndoButton;
    const TablePoint onButton = {(b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2};
    SeatBids bids{};
    // Wraps the three prompts in one signature, so the same steps run against each. The flag is
    // passed on as the last argument and says whether taking back is offered.
    const struct {
        const char* name;
        std::function<int32_t(bool)> open;
    } prompts[] = {
        {"card", [&](bool undo) { return G().PickCard(Table, "Play A Card", false, undo); }},
        {"discard", [&](bool undo) { return G().HumanDiscard(Table, 0, 0, undo); }},
        {"bid", [&](bool undo) { return G().BidPanel(bids, Table, CurrentVariations(), undo); }},
    };
    for (const auto& prompt : prompts)
        for (const bool undo : {false, true})
            for (const bool key : {false, true}) {
                SCOPED_TRACE(std::string(prompt.name) + (undo ? ", undo on" : ", undo off") +
                             (key ? ", the key" : ", the button"));
                ResetTable();
                // Thirteen cards, so that the discard has something to ask for; with ten it would
                // return at once and show no button.
                GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
                ResetBids(bids);
                std::vector<TSTEP> steps;
                if (key)
                    steps.push_back({0.6, 600, 10, false, Backspace});
                else
                    Click(steps, 0.6, onButton);
                // Reached only when undo is off and the step at 0.6 did nothing. With undo on the
                // prompt has already returned PanelUndo by then.
                steps.push_back({1.5, 600, 10, false, Escape});
                bool shown = false;
                auto play = Steps(std::move(steps));
                const double start = Now();
                SetMouse(600, 10, false);
                Script = [&](double now) {
                    play(now);
                    const double t = now - start;
                    // Looked for from 0.4 to 0.55, after the prompt has drawn itself and before
                    // the key or click at 0.6 can close it.
                    shown = shown || (t > 0.4 && t < 0.55 && ShowsUndoButton(G()));
                };
                const int32_t result = prompt.open(undo);
                Script = nullptr;
                EXPECT_EQ(result, undo ? PanelUndo : PanelEscape);
                EXPECT_EQ(shown, undo);
                EXPECT_FALSE(ShowsUndoButton(G())) << "the button goes with the prompt";
                EXPECT_EQ(Table.Hands[0].Count, 13) << "nothing was dropped or played";
            }
}

// ---- BidPanel ----

TEST_F(PanelsTest, ABidMustBeatTheHighestBid)
{
    SeatBids bids{};
    ResetBids(bids);
    bids[1] = {Hearts, 8, false, false}; // worth 300
    std::vector<TSTEP> steps;
    Click(steps, 0.5, SuitButton(Spades));
    Click(steps, 0.8, TricksButton(8));
    Click(steps, 1.1, PlaceBidButton); // 8 spades, 240: refused
    // Only the number of tricks is clicked again. The bid then goes through as nine spades, so the
    // suit chosen before the refusal must still be selected.
    Click(steps, 3.0, TricksButton(9));
    Click(steps, 3.3, PlaceBidButton); // 9 spades, 340
    EXPECT_EQ(Run(steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); }), PanelDone);
    EXPECT_EQ(bids[0].Suit, Spades);
    EXPECT_EQ(bids[0].Tricks, 9);
    EXPECT_FALSE(bids[0].Passed);
    EXPECT_FALSE(bids[0].Misere);
    EXPECT_EQ(TimesShown("Cannot place bid"), 1);
    EXPECT_EQ(MessagesShown({"Place a bid", "Cannot place bid"}),
              (std::vector<std::string>{"Place a bid", "Cannot place bid"}));
}

TEST_F(PanelsTest, MisereIsOpenOnlyBelow250)
{
    struct {
        // A misère is worth 250 and must beat the highest bid outright: 240 and 200 leave it open,
        // while 260 and an equal 250 close it.
        Bid highest;
        bool misereAllowed;
        bool taken;
    } cases[] = {
        {{Spades, 8, false, false}, true, true},   // 240
        {{Clubs, 8, false, false}, true, false},   // 260
        {{Hearts, 7, false, false}, true, true},   // 200
        {{NoSuit, 0, false, true}, true, false},   // a misère already: 250
        {{Spades, 6, false, false}, false, false}, // the variation is off
    };
    for (const auto& c : cases) {
        ResetTable();
        // Set before the panel opens, since CurrentVariations is called only when the operation
        // runs.
        MisereAllowed = c.misereAllowed;
        SeatBids bids{};
        ResetBids(bids);
        bids[3] = c.highest;
        // The zones are cleared before the panel opens, so the button has to answer through zones
        // that the panel sets up itself.
        qz7::ClearZones();
        std::vector<TSTEP> steps;
        Click(steps, 0.5, MisereButton);
        // Ends the cases in which the button did nothing, so PanelEscape as the result means that
        // the click was not taken.
        steps.push_back({0.9, 600, 10, false, Escape});
        const int32_t result = Run(steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); });
        EXPECT_EQ(result, c.taken ? PanelDone : PanelEscape) << BidValue(c.highest);
        EXPECT_EQ(bids[0].Misere, c.taken);
        if (c.taken) {
            // A misère is stored with no suit and no tricks; its flag alone tells it from an empty
            // bid.
            EXPECT_EQ(bids[0].Suit, NoSuit);
            EXPECT_EQ(bids[0].Tricks, 0);
        }
    }
}

TEST_F(PanelsTest, TheMisereButtonIsDimmedFrom250)
{
    SeatBids bids{};
    ResetBids(bids);
    const TablePoint inside = {MisereButton.X - 35,
                               MisereButton.Y - 9}; // by the bevel, away from the caption
    std::vector<uint32_t> pixels;
    for (const Bid& highest : {Bid{Spades, 8, false, false}, Bid{Clubs, 8, false, false}}) {
        bids[3] = highest;
        std::vector<TSTEP> steps;
        steps.push_back({0.5, 600, 10, false, Escape});
        Run(steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); });
        // Read after Run has returned, which works because the panel's picture is still on the
        // screen when Escape leaves it. The two passes sit on either side of the limit, at 240 and
        // 260.
        pixels.push_back(At(inside.X, inside.Y));
    }
    qz7::TIMAGE& stones = *G().StoneTexture;
    qz7::TIMAGE one(1, 1);
    // The button's face is the stone texture tiled from the screen's corner, so the expected texel
    // is the screen position modulo the texture's size. Putting it into a one-pixel image means
    // both sides of the comparison are read back through GetPixel.
    one.PutPixel(0, 0, stones.GetPixel(inside.X % stones.Width, inside.Y % stones.Height));
    EXPECT_EQ(pixels[0], one.GetPixel(0, 0));
    // The same one-pixel image is dimmed with the black overlay the panel is expected to use. A
    // change to the panel's dimming strength needs the same change here.
    one.FillRectTranslucent(0, 0, 0, 0, Black, 96);
    EXPECT_EQ(pixels[1], one.GetPixel(0, 0));
}

TEST_F(PanelsTest, ChangingSuitReopensTheBiddingOfTheOthers)
{
    struct {
        int32_t suit, tricks;
        bool reopened;
    } cases[] = {{Diamonds, 8, true}, {Clubs, 8, false}, {NoSuit, 7, true}};
    for (const auto& c : cases) {
        SeatBids bids{};
        ResetBids(bids);
        // The player's own seven clubs stand as the last bid and the other three seats have
        // passed. Whether those passes survive the new bid is what each case decides.
        bids[0] = {Clubs, 7, false, false};
        for (int32_t s = 1; s <= 3; ++s)
            bids[s].Passed = true;
        // The panel opens on the player's last bid: seven clubs.
        std::vector<TSTEP> steps;
        // What equals the opening bid is left unclicked, so these cases also need the panel to
        // start with clubs and seven selected: eight clubs click only the tricks, seven without a
        // suit only the suit.
        if (c.suit != Clubs)
            Click(steps, 0.5, SuitButton(c.suit));
        if (c.tricks != 7)
            Click(steps, 0.8, TricksButton(c.tricks));
        Click(steps, 1.1, PlaceBidButton);
        EXPECT_EQ(Run(steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); }), PanelDone);
        EXPECT_EQ(bids[0].Suit, c.suit);
        EXPECT_EQ(bids[0].Tricks, c.tricks);
        // Eight clubs keep the suit and leave the passes standing; diamonds and no suit clear all
        // three, so those seats may bid again.
        for (int32_t s = 1; s <= 3; ++s)
            EXPECT_EQ(bids[s].Passed, !c.reopened) << c.suit << " seat " << s;
    }
}

TEST_F(PanelsTest, PassMulliganAndEscape)
{
    // No jack, queen, king, ace or joker: spades and clubs 5-10, diamonds 4-10 would do.
    const std::vector<int32_t> noHonours = {0, 1, 2, 3, 4, 10, 11, 12, 20, 21};
    // The same hand as above with the joker in place of the last diamond, which is enough to rule
    // the mulligan out.
    const std::vector<int32_t> honours = {0, 1, 2, 3, 4, 10, 11, 12, 20, Joker};
    struct {
        const char* name;
        std::vector<int32_t> hand;
        bool rule;
        // An empty Bid here counts as no bid made, as the plain mulligan case shows. A suit bid or
        // a misère in its place closes the mulligan.
        Bid before;
        TablePoint press;
        int32_t result;
        bool passed;
    } cases[] = {
        {"pass", honours, true, {}, PassButton, PanelDone, true},
        {"mulligan", noHonours, true, {}, MulliganButton, PanelMulligan, false},
        {"mulligan after a bid",
         noHonours,
         true,
         {Spades, 6, false, false},
         MulliganButton,
         PanelEscape,
         false},
        {"mulligan with honours", honours, true, {}, MulliganButton, PanelEscape, false},
        // The rules allow no mulligan once the player has bid, misère included.
        {"mulligan after misère",
         noHonours,
         true,
         {NoSuit, 0, false, true},
         MulliganButton,
         PanelEscape,
         false},
        {"mulligan with the rule off", noHonours, false, {}, MulliganButton, PanelEscape, false},
        {"a suit alone places nothing", honours, true, {}, SuitButton(Hearts), PanelEscape, false},
    };
    for (const auto& c : cases) {
        ResetTable();
        GiveHand(c.hand);
        MulliganRule = c.rule;
        qz7::ClearZones();
        SeatBids bids{};
        ResetBids(bids);
        bids[0] = c.before;
        std::vector<TSTEP> steps;
        Click(steps, 0.5, c.press);
        // Separates a press that was taken from one that was not: a refused mulligan, or a suit
        // chosen with nothing placed, leaves the panel open until this Escape and gives
        // PanelEscape.
        steps.push_back({1.0, 600, 10, false, Escape});
        EXPECT_EQ(Run(steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); }), c.result)
            << c.name;
        EXPECT_EQ(bids[0].Passed, c.passed) << c.name;
    }
}

TEST_F(PanelsTest, APlayerWhoPassedIsNotAskedAgain)
{
    SeatBids bids{};
    ResetBids(bids);
    bids[0].Passed = true;
    // Counts the frames pumped from here on. Zero afterwards means the panel returned without
    // waiting for input, so no script is needed and the turn passes without a pause.
    Pumps = 0;
    EXPECT_EQ(G().BidPanel(bids, Table, CurrentVariations()), PanelDone);
    EXPECT_EQ(Pumps, 0);
}

TEST_F(PanelsTest, ThePanelTakesOnlyFreshPresses)
{
    SeatBids bids{};
    ResetBids(bids);
    // Held on Pass from before the panel opened, then dragged on to Place
    // Bid while still held: neither counts. Let go, then a click on Pass.
    SetMouse(PassButton.X, PassButton.Y, true);
    std::vector<TSTEP> steps;
    // The pointer moves to the other button with the mouse button still down. Taken as a press, it
    // would try to place a bid with nothing chosen and show the refusal that the last check
    // counts.
    steps.push_back({0.5, PlaceBidButton.X, PlaceBidButton.Y, true});
    steps.push_back({0.7, 600, 10, false});
    Click(steps, 1.0, PassButton);
    const double start = Now();
    EXPECT_EQ(Run(
                  steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); }, true),
              PanelDone);
    EXPECT_TRUE(bids[0].Passed);
    // The pass must come from the click at 1.0; the press held from before would have ended the
    // panel at once.
    EXPECT_GT(Now() - start, 1.0);
    EXPECT_EQ(TimesShown("Cannot place bid"), 0);
}

TEST_F(PanelsTest, F11InThePanelShowsEveryHand)
{
    SeatBids bids{};
    ResetBids(bids);
    ShowAllHands = false;
    std::vector<TSTEP> steps;
    steps.push_back({0.5, 600, 10, false, F11});
    steps.push_back({0.7, 600, 10, false, Escape});
    EXPECT_EQ(Run(steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); }), PanelEscape);
    EXPECT_TRUE(ShowAllHands);
    // Seat 1 holds cards from the random deal, so its last card is looked up. The last one is used
    // because no other card covers it.
    const int32_t last = Table.Hands[1].Count - 1;
    EXPECT_TRUE(
        ShowsImage(*G().CardFaces[Table.Hands[1].Cards[last]], HandSlot(1, last).X, HandSlot(1, last).Y));
}

// ---- the keys ----

TEST_F(PanelsTest, TheKeysSelectOnlyPlayableCardsAndPlayTheSelection)
{
    // Seat 1 led a club: only the clubs in slots 2 and 3 may be played.
    GiveHand({1, 2, 12, 13, 22, 33, 34, 35, 36, 37});
    Table.Trick.Leader = 1;
    Table.Trick.LedSuit = Clubs;
    Table.Trick.Cards[1] = 10;
    const int32_t left = KeyCodeLeft, right = KeyCodeRight;
    // The hand and trick are set up once for all the cases, since PickCard only names a slot and
    // leaves the card in the hand. In the refused case, 6 and s name card 1, a spade, and 7 and c
    // name card 12, the club in slot 2.
    const struct {
        const char* name;
        std::vector<int32_t> keys;
        int32_t slot;
    } cases[] = {
        {"Right takes the first playable card", {right, Enter}, 2},
        {"Right again the next one", {right, right, ' '}, 3},
        {"the selection stops at the last playable card", {right, right, right, right, Enter}, 3},
        {"Left from nothing takes the last playable card", {left, Enter}, 3},
        {"Left and Right go back", {right, right, left, Enter}, 2},
        {"Enter with nothing selected plays nothing", {Enter, right, Enter}, 2},
        {"a card named by rank and suit", {'8', 'c'}, 3},
        {"a named card that may not be played is refused", {'6', 's', '7', 'c'}, 2},
        {"a named card not held does nothing", {'k', 'c', right, Enter}, 2},
    };
    for (const auto& c : cases) {
        std::vector<TSTEP> steps;
        Type(steps, 0.2, c.keys);
        EXPECT_EQ(Run(steps, [&] { return G().PickCard(Table, ""); }), c.slot) << c.name;
    }
}

// The claim is the play's alone: its button shows while the prompt of the
// play is open and leaves the cloth as it was, and the button or the key
// claims; the discard's prompt has neither, and a claim key typed before the
// prompt opened counts for nothing.
TEST_F(PanelsTest, TheClaimButtonAndKeyClaimOnlyAtAPromptOfThePlay)
{
    const TablePoint button = {(ClaimButton.X1 + ClaimButton.X2) / 2, (ClaimButton.Y1 + ClaimButton.Y2) / 2};
    const struct {
        const char* name;
        bool claims;
        // Pushes the claim key before PickCard is called. The expected result, 3, comes from the
        // later click, so the waiting key must have been thrown away.
        bool typedAhead;
        std::vector<TSTEP> steps;
        int32_t result;
    } cases[] = {
        {"the claim key", true, false, {{0.3, 600, 10, false, 'l'}}, PickedClaim},
        {"the button",
         true,
         false,
         {{0.3, button.X, button.Y, true}, {0.4, button.X, button.Y, false}},
         PickedClaim},
        {"the discard: the key and the button's corner do nothing",
         false,
         false,
         {{0.3, 600, 10, false, 'L'},
          {0.8, button.X, button.Y, true},
          {0.9, button.X, button.Y, false},
          {1.4, CardSpot(2).X, 420, true},
          {1.5, CardSpot(2).X, 420, false}},
         2},
        {"a claim key typed before the prompt opened",
         true,
         true,
         {{0.5, CardSpot(3).X, 420, true}, {0.6, CardSpot(3).X, 420, false}},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        G().RestoreWholeTable();
        if (c.typedAhead)
            qz7::PushKey('l');
        std::vector<bool> buttonShown;
        SetMouse(600, 10, false);
        auto script = Steps(c.steps);
        Script = [&](double t) {
            // The middle of the button is compared with the cloth at every pump.
            buttonShown.push_back(At(button.X, button.Y) != ClothAt(button.X, button.Y));
            script(t);
        };
        EXPECT_EQ(G().PickCard(Table, "Play A Card", c.claims), c.result);
        Script = nullptr;
        ASSERT_FALSE(buttonShown.empty());
        // Every sample must show the button when claims are allowed, the first one included, so it
        // has to be drawn before the prompt first pumps. Without claims no sample may show it.
        EXPECT_EQ(std::count(buttonShown.begin(), buttonShown.end(), true),
                  c.claims ? static_cast<ptrdiff_t>(buttonShown.size()) : 0);
        EXPECT_EQ(At(button.X, button.Y), ClothAt(button.X, button.Y)) << "the button goes with the prompt";
        // No key may be left waiting, whether it was typed ahead, refused or acted on, or the next
        // prompt would receive it.
        EXPECT_FALSE(qz7::KeyPressed());
    }
}

TEST_F(PanelsTest, TheSelectionIsOutlinedOnlyOnceAKeyMovedIt)
{
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Just outside the first card's top-left corner, where the cloth shows.
    const int32_t x = HandSlot(0, 0).X - 2, y = HandSlot(0, 0).Y - 2;
    qz7::TIMAGE one(1, 1);
    one.PutPixel(0, 0, Gold);
    // Gold is put into an image and read back, so that it can be compared with pixels read from
    // the screen.
    const qz7::ColorValue gold = one.GetPixel(0, 0);
    for (const bool keyed : {false, true}) {
        std::vector<TSTEP> steps;
        if (keyed)
            Type(steps, 0.3, {KeyCodeRight});
        Type(steps, 0.8, {Escape});
        // The pixel's colour at each pump. The first sample comes before any key, and later ones
        // must hold gold only in the pass where Right was typed at 0.3, ahead of Escape at 0.8.
        std::vector<qz7::ColorValue> frames;
        SetMouse(600, 10, false);
        auto script = Steps(steps);
        Script = [&](double t) {
            frames.push_back(At(x, y));
            script(t);
        };
        EXPECT_EQ(G().PickCard(Table, ""), -1);
        Script = nullptr;
        ASSERT_FALSE(frames.empty());
        EXPECT_NE(frames.front(), gold) << "the outline waits for a key";
        EXPECT_EQ(std::count(frames.begin(), frames.end(), gold) > 0, keyed);
        EXPECT_EQ(At(x, y), ClothAt(x, y)) << "the outline goes with the prompt";
    }
}

TEST_F(PanelsTest, TheSelectionsOutlineLeavesNothingBehindWhenItMoves)
{
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Above the first card, left of where the second card's outline starts.
    const int32_t x = HandSlot(0, 0).X - 2, y = HandSlot(0, 0).Y - 2;
    std::vector<TSTEP> steps;
    Type(steps, 0.3, {KeyCodeRight});
    Type(steps, 0.6, {KeyCodeRight});
    Type(steps, 1.2, {Escape});
    qz7::ColorValue afterSecondMove = 0;
    SetMouse(600, 10, false);
    auto script = Steps(steps);
    Script = [&](double t) {
        if (t > 0.9 && t < 1.1)
            afterSecondMove = At(x, y);
        script(t);
    };
    EXPECT_EQ(G().PickCard(Table, ""), -1);
    Script = nullptr;
    EXPECT_EQ(afterSecondMove, ClothAt(x, y));
}

TEST_F(PanelsTest, TheBidPanelAnswersItsKeys)
{
    const std::vector<int32_t> noHonours = {0, 1, 2, 3, 4, 10, 11, 12, 20, 21};
    const struct {
        const char* name;
        std::vector<int32_t> keys;
        int32_t result;
        Bid bid;
    } cases[] = {
        {"suit, tricks, Enter", {'h', '7', Enter}, PanelDone, {Hearts, 7, false, false}},
        {"tricks before the suit, upper case", {'9', 'N', Enter}, PanelDone, {NoSuit, 9, false, false}},
        {"0 is ten tricks", {'d', '0', Enter}, PanelDone, {Diamonds, 10, false, false}},
        {"P passes", {'p'}, PanelDone, {NoSuit, 0, true, false}},
        {"M bids misère", {'m'}, PanelDone, {NoSuit, 0, false, true}},
        {"U asks for the mulligan", {'u'}, PanelMulligan, {}},
        {"Enter with no bid chosen is refused",
         {Enter, 's', '6', Enter},
         PanelDone,
         {Spades, 6, false, false}},
    };
    for (const auto& c : cases) {
        ResetTable();
        GiveHand(noHonours);
        MulliganRule = true;
        SeatBids bids{};
        ResetBids(bids);
        std::vector<TSTEP> steps;
        Type(steps, 0.3, c.keys);
        // A backstop. The longest list has four keys, at 0.3, 1.0, 1.7 and 2.4, so this Escape is
        // reached only if the panel failed to answer them, and it then fails the case instead of
        // leaving it waiting.
        steps.push_back({6.0, 600, 10, false, Escape});
        EXPECT_EQ(Run(steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); }), c.result)
            << c.name;
        // The mulligan places no bid, so the bid is compared only for PanelDone, and suit and
        // tricks only where the bid is neither a pass nor a misère.
        if (c.result == PanelDone) {
            EXPECT_EQ(bids[0].Passed, c.bid.Passed) << c.name;
            EXPECT_EQ(bids[0].Misere, c.bid.Misere) << c.name;
            if (!c.bid.Passed && !c.bid.Misere) {
                EXPECT_EQ(bids[0].Suit, c.bid.Suit) << c.name;
                EXPECT_EQ(bids[0].Tricks, c.bid.Tricks) << c.name;
            }
        }
    }
}

TEST_F(PanelsTest, ARemappedKeyTakesEffectAndItsOldKeyNoLonger)
{
    TKEYMAP keys;
    // Parse gives nothing back when the whole text was accepted. The new keys take effect only
    // when the map is copied into PlayerKeys.
    ASSERT_EQ(keys.Parse("Pass=x\nPlaySelected=Space\nPlaySelectedToo=k\n"), std::nullopt);
    PlayerKeys() = keys;
    SeatBids bids{};
    ResetBids(bids);
    std::vector<TSTEP> steps;
    Type(steps, 0.3, {'p', 'x'});
    EXPECT_EQ(Run(steps, [&] { return G().BidPanel(bids, Table, CurrentVariations()); }), PanelDone);
    EXPECT_TRUE(bids[0].Passed);
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::vector<TSTEP> cardKeys;
    // Right selects slot 0, Enter no longer plays it, the second Right moves on to slot 1 and
    // Space plays that. Had Enter kept its old meaning, the result would be 0.
    Type(cardKeys, 0.3, {KeyCodeRight, Enter, KeyCodeRight, ' '});
    EXPECT_EQ(Run(cardKeys, [&] { return G().PickCard(Table, ""); }), 1);
    // Parsed into the same map, then copied again. The key is bound as a capital Z and typed as a
    // small one, so the case of a letter makes no difference.
    ASSERT_EQ(keys.Parse("Claim=Z\n"), std::nullopt);
    PlayerKeys() = keys;
    std::vector<TSTEP> claimKeys;
    Type(claimKeys, 0.3, {'l', 'z'});
    EXPECT_EQ(Run(claimKeys, [&] { return G().PickCard(Table, "", true); }), PickedClaim);
    EXPECT_FALSE(qz7::KeyPressed()) << "L did nothing and Z claimed";
    // The map is shared beyond this test, so the default keys are put back.
    PlayerKeys() = TKEYMAP();
}

TEST_F(PanelsTest, TheReadingKeysReachTheGameFromBothPromptsAndQStillNamesAQueen)
{
    std::vector<int32_t> heard;
    // Sees each key and returns nothing, so it cannot keep a key from the prompt. That is why q
    // and s still name card 7 and p still passes, although the handler heard them too.
    ReadingKeyHandler = [&](int32_t key) { heard.push_back(key); };
    GiveHand({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); // spades five to ace
    std::vector<TSTEP> steps;
    Type(steps, 0.3, {'r', 'q', 's'});
    EXPECT_EQ(Run(steps, [&] { return G().PickCard(Table, ""); }), 7) << "the queen of spades";
    SeatBids bids{};
    ResetBids(bids);
    std::vector<TSTEP> panel;
    Type(panel, 0.3, {'b', 'p'});
    EXPECT_EQ(Run(panel, [&] { return G().BidPanel(bids, Table, CurrentVariations()); }), PanelDone);
    // The handler refers to a list local to this test and must be gone before that list is.
    ReadingKeyHandler = nullptr;
    EXPECT_EQ(heard, (std::vector<int32_t>{'r', 'q', 's', 'b', 'p'}));
}

} // namespace
} // namespace carrowby::test
