// Waiting, the message strip and its fades, stone buttons and panels, text
// helpers, the bidding status and the score panel.

#include <algorithm>

#include "game/table/Waiting.h"
#include "tests/game/table/TableFixture.h"

namespace carrowby::test {
namespace {

// Every text written through the default font, with its place and colour.
struct TTEXTCALL {
    int32_t X, Y;
    std::string Text;
    qz7::ColorValue Colour;
};
// Global because the text hook is a plain function that cannot reach the fixture. It fills up
// across tests, so SetUp empties it, and tests empty it again just before the drawing they
// examine.
std::vector<TTEXTCALL> TextCalls;
qz7::TTEXTOUTFUNCTION RealTextOut = nullptr;

// Notes the call and passes it on, so the letters still reach the picture and tests can check
// pixels and texts together.
void RecordTextOut(qz7::TIMAGE& target, int32_t x, int32_t y, std::string_view text, qz7::ColorValue colour)
{
    // The text is copied into a string, since a view may point at characters that are gone once
    // the call returns.
    TextCalls.push_back({x, y, std::string(text), colour});
    if (RealTextOut)
        RealTextOut(target, x, y, text, colour);
}

// Each test starts with an open table showing only what RestoreWholeTable draws, and with text
// output going through the recorder.
class MessagesTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        OpenTable();
        Graphics->RestoreWholeTable();
        TextCalls.clear();
        // The real function must be fetched before the recorder is installed. The other way round
        // the recorder would find itself here and call itself without end.
        RealTextOut = qz7::GetTextOutFunction();
        qz7::SetTextOutFunction(RecordTextOut);
    }
    void TearDown() override
    {
        // The hook is global too, so the real function goes back before the table is taken down.
        qz7::SetTextOutFunction(RealTextOut);
        TableTest::TearDown();
    }
    TGRAPHICS& G() { return *Graphics; }
    // The texts written in the rectangle, top to bottom.
    static std::vector<TTEXTCALL> TextsIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        // Calls are kept in the order they were written; nothing is sorted. Only the starting
        // point of a text has to lie in the rectangle, whose edges count as inside.
        std::vector<TTEXTCALL> found;
        for (const TTEXTCALL& c : TextCalls)
            if (c.X >= x1 && c.X <= x2 && c.Y >= y1 && c.Y <= y2)
                found.push_back(c);
        return found;
    }
    uint32_t Native(qz7::ColorValue c) { return ScreenImage().ToTaggedNative(c); }
    // The stone texture at a screen point under black at the alpha.
    uint32_t StoneUnder(int32_t x, int32_t y, int32_t alpha)
    {
        // The stones are laid from the corner of the screen and not from that of the panel, so the
        // screen point wraps by the texture's size. In a texture 128 wide, screen column 310 reads
        // column 54.
        qz7::TIMAGE& stones = *G().StoneTexture;
        return Under(stones.GetPixel(x % stones.Width, y % stones.Height), alpha);
    }
    // A pixel under black at the alpha.
    static uint32_t Under(uint32_t pixel, int32_t alpha)
    {
        // One pixel goes through the library's own translucent fill, which gives the same rounding
        // as the drawing under test. Alpha 0 leaves the pixel as it was, and callers use that for
        // undimmed stones.
        qz7::TIMAGE one(1, 1);
        one.PutPixel(0, 0, pixel);
        one.FillRectTranslucent(0, 0, 0, 0, Black, alpha);
        return one.GetPixel(0, 0);
    }
};

TEST_F(MessagesTest, WaitOrClickEndsOnTimeOrOnAFreshPress)
{
    // Only a press that begins during the wait ends it. A button held from before counts once it
    // has been let go: released at 0.05 and pressed at 0.1, it ends the wait at 0.1, while a
    // release alone lets the full 0.2 run out.
    struct {
        const char* name;
        bool downAtStart;
        std::vector<TSTEP> steps;
        double ends;
    } cases[] = {
        {"no press", false, {}, 0.2},
        {"held from before", true, {}, 0.2},
        {"held, let go and pressed again", true, {{0.05, 300, 300, false}, {0.1, 300, 300, true}}, 0.1},
        {"a press", false, {{0.08, 300, 300, true}}, 0.08},
        {"held from before and let go", true, {{0.05, 300, 300, false}}, 0.2},
    };
    for (const auto& c : cases) {
        SetMouse(300, 300, c.downAtStart);
        Script = Steps(c.steps);
        const double start = Now();
        WaitOrClick(0.2f);
        const double took = Now() - start;
        Script = nullptr;
        // A round of the wait is one present and one pump: two sixtieths.
        EXPECT_GE(took, c.ends - 1e-9) << c.name;
        // The wait may overrun by one round, and one more sixtieth is allowed on top. A wait of
        // 0.2 seconds may thus take up to 0.25.
        EXPECT_LE(took, c.ends + 3.0 / 60) << c.name;
    }
}

TEST_F(MessagesTest, AMessageFadesInOverThreeTenthsOfASecond)
{
    // Both reference prints are taken before the strip is restored and the recording starts, so
    // that the recorded frames are those of the fade alone.
    const uint64_t shown = MessagePrint("You win the kitty");
    const uint64_t empty = MessagePrint("");
    G().RestoreTable(MessageStrip);
    std::vector<uint64_t> prints;
    RecordStrip(prints);
    const double start = Now();
    G().ShowMessage("You win the kitty");
    Script = nullptr;
    EXPECT_GT(Now() - start, 0.3);
    EXPECT_LT(Now() - start, 0.3 + 3.0 / 60);
    // The frames rise from nothing through partial pictures to the whole message.
    ASSERT_GE(prints.size(), 10u);
    // The first frame still shows bare cloth, so the fade starts from nothing and does not jump to
    // a faint message.
    EXPECT_EQ(prints.front(), empty);
    EXPECT_EQ(prints.back(), shown);
    EXPECT_EQ(StripPrint(), shown);
    // The whole message appears in one frame only, the last. A second one would mean that the fade
    // reached its end early or presented it twice.
    EXPECT_EQ(std::count(prints.begin(), prints.end(), shown), 1);
}

TEST_F(MessagesTest, APressCutsTheFadeShortAndShowsTheMessageWhole)
{
    const uint64_t shown = MessagePrint("Dealing...");
    // Unlike WaitOrClick, the fade is also cut short by a button held from before: a single frame,
    // already with the whole message. A press at 0.1 seconds ends it at the seventh.
    struct {
        const char* name;
        bool downAtStart;
        std::vector<TSTEP> steps;
        int32_t presents;
    } cases[] = {
        {"held from before", true, {}, 1},
        {"pressed at 0.1 s", false, {{0.1, 10, 10, true}}, 7},
    };
    for (const auto& c : cases) {
        // Takes away the message of the pass before, which would otherwise make the final
        // comparison succeed without any drawing.
        G().RestoreTable(MessageStrip);
        SetMouse(10, 10, c.downAtStart);
        Pumps = 0;
        Script = Steps(c.steps);
        G().ShowMessage("Dealing...");
        Script = nullptr;
        EXPECT_EQ(Pumps, c.presents) << c.name;
        EXPECT_EQ(StripPrint(), shown) << c.name;
    }
}

TEST_F(MessagesTest, WithoutAnimationTheStripIsDrawnAndNotPresented)
{
    const uint64_t shown = MessagePrint("PREFERENCES");
    G().RestoreTable(MessageStrip);
    Pumps = 0;
    // With false the call only draws into the picture and returns without a pump. Getting it onto
    // the display is left to the caller.
    G().ShowMessage("PREFERENCES", false);
    EXPECT_EQ(Pumps, 0);
    EXPECT_EQ(StripPrint(), shown);
    // The message is on the stone lettering's outline, over the cloth.
    EXPECT_NE(shown, MessagePrint(""));
}

TEST_F(MessagesTest, HidingFadesTheStripBackToTheCloth)
{
    const uint64_t empty = MessagePrint("");
    // The same message is hidden twice, first with the button up for the full fade and then with
    // it held for the short way.
    for (bool pressed : {false, true}) {
        G().ShowMessage("Partner won trick", false);
        const uint64_t shown = StripPrint();
        std::vector<uint64_t> prints;
        RecordStrip(prints);
        SetMouse(10, 10, pressed);
        const double start = Now();
        G().HideMessage();
        Script = nullptr;
        SetMouse(10, 10, false);
        const double took = Now() - start;
        EXPECT_EQ(StripPrint(), empty);
        // Compares with the cloth itself, so the result does not rest on the reference print
        // alone. Every third pixel is enough of a sample.
        for (int32_t y = MessageStrip.Y1; y <= MessageStrip.Y2; y += 3)
            for (int32_t x = 0; x <= MessageStrip.X2; x += 3)
                ASSERT_EQ(At(x, y), ClothAt(x, y)) << x << "," << y;
        if (pressed) {
            EXPECT_LT(took, 2.0 / 60) << "a held button shows the end at once";
            // One frame and no more: the bare cloth, without any of the partial pictures.
            EXPECT_EQ(prints, std::vector<uint64_t>{empty});
        } else {
            EXPECT_GT(took, 0.3);
            EXPECT_LT(took, 0.3 + 3.0 / 60);
            // The message as it was, then ever fainter pictures (the first at
            // alpha 245), then the cloth.
            ASSERT_GE(prints.size(), 10u);
            // Hiding starts with the message at full strength, the reverse of showing, whose first
            // frame is empty.
            EXPECT_EQ(prints.front(), shown);
            EXPECT_NE(prints[1], shown);
            EXPECT_EQ(prints.back(), empty);
        }
    }
}

TEST_F(MessagesTest, FadingOutARectangleLeavesOnlyTheCloth)
{
    G().DrawCard(0, 220, 180, 9, CardShadowFlag);
    // This card starts at column 150, left of the rectangle, so the fade has to cut through it and
    // leave columns up to 199 alone.
    G().DrawCard(0, 150, 200, 9, 0);
    G().FadeOutRect(200, 160, 360, 325);
    for (int32_t y = 160; y <= 325; y += 4)
        for (int32_t x = 200; x <= 360; x += 4)
            ASSERT_EQ(At(x, y), ClothAt(x, y)) << x << "," << y;
    // Outside the rectangle the card is still there.
    EXPECT_EQ(At(160, 250), PixelOf(*G().CardFaces[9], 10, 50));
}

TEST_F(MessagesTest, AStoneButtonIsBevelledCentredDimmedAndZoned)
{
    struct {
        const char* caption;
        bool dimmed;
        int32_t zone;
        // Where the caption must start, at 8 by 16 pixels a letter on a button 80 wide and 25
        // high. "Pass" takes 32 pixels and starts at 124, "Place Bid" takes 72 and starts at 104,
        // and the long caption takes 176 and starts at 52. All three are written at row 304.
        int32_t tx, ty;
    } cases[] = {
        {"Pass", false, 61, 100 + (80 - 32) / 2, 300 + (25 - 16) / 2},
        {"Place Bid", true, 60, 100 + (80 - 72) / 2, 300 + (25 - 16) / 2},
        // Wider than the button: the offset is negative and the caption
        // overflows both sides by the same amount.
        {"A caption far too long", false, 0, 100 + (80 - 176) / 2, 300 + (25 - 16) / 2},
    };
    for (const auto& c : cases) {
        // Every pass registers a button on the same place, so the zone of the last one has to go
        // first.
        qz7::ClearZones();
        G().RestoreWholeTable();
        TextCalls.clear();
        G().StoneButton(100, 300, 180, 325, c.caption, c.dimmed, c.zone);
        EXPECT_EQ(At(100, 300), Native(Black));
        EXPECT_EQ(At(180, 325), Native(Black));
        // The light edge is dimmed together with the stones, so it is white under black at 96. The
        // dark edge at (179, 324) needs no such case, as black under black stays black.
        EXPECT_EQ(At(101, 301), c.dimmed ? Under(Native(White), 96) : Native(White)) << c.caption;
        EXPECT_EQ(At(179, 324), Native(Black));
        // Inside, away from the caption: stones, dimmed or not.
        EXPECT_EQ(At(103, 322), StoneUnder(103, 322, c.dimmed ? 96 : 0)) << c.caption;
        // The caption: black at the eight places around, then gold in the middle.
        ASSERT_EQ(TextCalls.size(), 9u);
        int32_t around = 0;
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(TextCalls[i].Colour, Black);
            EXPECT_LE(std::abs(TextCalls[i].X - c.tx), 1);
            EXPECT_LE(std::abs(TextCalls[i].Y - c.ty), 1);
            // Adds one for each outline text that is off the centre. Eight of eight means that
            // none of them was written where the gold caption goes.
            around += TextCalls[i].X != c.tx || TextCalls[i].Y != c.ty;
        }
        EXPECT_EQ(around, 8);
        EXPECT_EQ(TextCalls[8].X, c.tx);
        EXPECT_EQ(TextCalls[8].Y, c.ty);
        EXPECT_EQ(TextCalls[8].Colour, Gold);
        EXPECT_EQ(TextCalls[8].Text, c.caption);
        const int32_t width = 8 * static_cast<int32_t>(std::string(c.caption).size());
        // The space left over is the same on both sides, negative when the caption sticks out. For
        // the long one it is 100 - 52 = 48 on the left and 52 + 176 - 180 = 48 on the right.
        EXPECT_EQ(100 - c.tx, c.tx + width - 180) << c.caption;
        // The zone is the button, dimmed or not.
        SetMouse(140, 312, true);
        // A zone of 0 stands for no zone. Both sides are then false without a lookup, and the
        // other cases must find their number.
        EXPECT_EQ(c.zone > 0 && qz7::InZoneId(c.zone), c.zone > 0);
        // The button's last column is 180, so this is the first point outside it.
        SetMouse(181, 312, true);
        EXPECT_FALSE(c.zone > 0 && qz7::InZoneId(c.zone));
        SetMouse(0, 0, false);
    }
}

TEST_F(MessagesTest, TheTitleAndTheSeatNamesAreWrittenInTheirPlaces)
{
    G().DrawTitleStrip();
    ASSERT_EQ(TextCalls.size(), 1u);
    EXPECT_EQ(TextCalls[0].Text, "Carrowby by Tessarin Software");
    EXPECT_EQ(TextCalls[0].X, 2);
    EXPECT_EQ(TextCalls[0].Y, 2);
    EXPECT_EQ(TextCalls[0].Colour, Black);

    // Each name in black one pixel down and right, then in white on top.
    PlayerNames[3] = "Tobias";
    TextCalls.clear();
    G().DrawSeatNames();
    ASSERT_EQ(TextCalls.size(), 8u);
    const struct {
        int32_t x, y;
        const char* name;
    } seats[4] = {{240, 364, "Marten"}, {20, 84, "Odile"}, {387, 24, "Runa"}, {560, 144, "Tobias"}};
    // Each seat writes two texts, the shadow before the name, so seat 3 has entries 6 and 7. In
    // the other order the black would cover the white.
    for (int32_t s = 0; s < 4; ++s) {
        const TTEXTCALL& shadow = TextCalls[2 * s];
        const TTEXTCALL& name = TextCalls[2 * s + 1];
        EXPECT_EQ(shadow.Text, seats[s].name);
        EXPECT_EQ(shadow.X, seats[s].x + 1);
        EXPECT_EQ(shadow.Y, seats[s].y + 1);
        EXPECT_EQ(shadow.Colour, Black);
        EXPECT_EQ(name.Text, seats[s].name);
        EXPECT_EQ(name.X, seats[s].x);
        EXPECT_EQ(name.Y, seats[s].y);
        EXPECT_EQ(name.Colour, White);
    }
    // A shorter name later leaves no letters of the longer one behind.
    PlayerNames[3] = "Al";
    // Drawn again without restoring the table first, so the call itself has to clean the place of
    // the old name.
    G().DrawSeatNames();
    // Column 40 of the name is where the sixth letter of "Tobias" begins, at 8 pixels a letter,
    // while "Al" ends after 16. Cloth here means the old letters are gone.
    for (int32_t y = 146; y <= 159; y += 2)
        EXPECT_EQ(At(560 + 40, y), ClothAt(560 + 40, y)) << y;
}

TEST_F(MessagesTest, TheBiddingStatusReadsEachSeatsBid)
{
    // One seat for each wording. A pass hides the bid made before it, so seat 2 reads as passed
    // although its 7 Clubs are still filled in.
    SeatBids bids{};
    bids[0] = {NoSuit, 0, false, true};  // misère
    bids[1] = {Hearts, 8, false, false}; // a bid
    bids[2] = {Clubs, 7, true, false};   // passed after bidding
    bids[3] = {NoSuit, 0, false, false}; // nothing yet
    G().DrawBidStatus(bids);
    const auto lines = TextsIn(100, 65, 317, 134);
    ASSERT_EQ(lines.size(), 4u);
    const std::string expected[4] = {"Marten bid Misere", "Odile bid 8 Hearts", "Runa passed",
                                     "Tobin has not bid"};
    for (int32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(lines[s].Text, expected[s]);
        EXPECT_EQ(lines[s].X, 103);
        // Lines are 14 pixels apart: 68, 82, 96 and 110.
        EXPECT_EQ(lines[s].Y, 68 + 14 * s);
        EXPECT_EQ(lines[s].Colour, Black);
    }
    // Outline, stones and the shadow band below.
    EXPECT_EQ(At(100, 65), Native(Black));
    EXPECT_EQ(At(317, 126), Native(Black));
    EXPECT_EQ(At(310, 120), StoneUnder(310, 120, 0));
    EXPECT_NE(At(200, 127), ClothAt(200, 127));
}

TEST_F(MessagesTest, TheScorePanelShowsTheContractTricksAndScores)
{
    TableState table{};
    // A contract below six tricks reads as not made, in black, even with a trump and a declarer
    // set, as the case of five shows. From six on the colour follows the declarer's side: seats 0
    // and 2 blue, seats 1 and 3 red.
    struct {
        const char* name;
        int32_t tricks, declarer, trump;
        bool misere;
        std::string line;
        qz7::ColorValue colour;
    } cases[] = {
        {"no contract", 0, 1, NoSuit, false, "Bid not made", Black},
        {"ours", 8, 2, Diamonds, false, "Runa bid 8 Diamonds", SideUsBlue},
        {"theirs", 6, 3, NoSuit, false, "Tobin bid 6 NoTrumps", SideThemRed},
        {"misere", 10, 0, NoSuit, true, "Marten bid Misere", SideUsBlue},
        {"five tricks is no contract", 5, 0, Spades, false, "Bid not made", Black},
    };
    for (const auto& c : cases) {
        table.ContractTricks = c.tricks;
        table.Declarer = c.declarer;
        table.Trump = c.trump;
        table.Misere = c.misere;
        // The same in every pass, because the trick lines are checked once, after the loop.
        table.TricksWon = {3, 4};
        TextCalls.clear();
        G().DrawScorePanel(table, 120, -40);
        ASSERT_EQ(TextCalls.size(), 7u) << c.name;
        EXPECT_EQ(TextCalls[0].Text, c.line) << c.name;
        EXPECT_EQ(TextCalls[0].X, 18);
        EXPECT_EQ(TextCalls[0].Y, 388);
        EXPECT_EQ(TextCalls[0].Colour, c.colour) << c.name;
    }
    // The list is emptied at the start of each pass, so what follows reads the texts of the last
    // one. Both pairs have 13 letters, or 104 pixels, and start at 15 + (215 - 104) / 2 = 70.
    const std::string us = "Marten & Runa";
    const std::string them = "Odile & Tobin";
    struct {
        int32_t x, y;
        std::string text;
        qz7::ColorValue colour;
    } rest[] = {
        {15 + (215 - 8 * int32_t(us.size())) / 2, 407, us, SideUsBlue},
        {18, 422, "3 Tricks", Black},
        {147, 422, "Score 120", Black},
        {15 + (215 - 8 * int32_t(them.size())) / 2, 440, them, SideThemRed},
        {18, 455, "4 Tricks", Black},
        {147, 455, "Score -40", Black},
    };
    // Entry 0 is the contract line checked in the loop, so the remaining six start at 1.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(TextCalls[i + 1].Text, rest[i].text);
        EXPECT_EQ(TextCalls[i + 1].X, rest[i].x) << rest[i].text;
        EXPECT_EQ(TextCalls[i + 1].Y, rest[i].y) << rest[i].text;
        EXPECT_EQ(TextCalls[i + 1].Colour, rest[i].colour) << rest[i].text;
    }
    // The dividing lines at rows 404 and 437 are sampled in the middle and right beside the
    // outline, whose sides are columns 15 and 230, so they must run the full width.
    for (int32_t x : {16, 120, 229}) {
        EXPECT_EQ(At(x, 404), Native(Black));
        EXPECT_EQ(At(x, 437), Native(Black));
    }
    EXPECT_EQ(At(15, 385), Native(Black));
    EXPECT_EQ(At(230, 470), Native(Black));
    EXPECT_EQ(At(225, 465), StoneUnder(225, 465, 0));
    // Two rows below the outline's last row, 470, the shadow must already darken the cloth.
    EXPECT_NE(At(100, 472), ClothAt(100, 472));
}

TEST_F(MessagesTest, TextHelpersDrawTheirLinesFieldsAndZones)
{
    qz7::ClearZones();
    TextCalls.clear();
    G().TextField(300, 300, 400, 320, "Marten", White, 70);
    EXPECT_EQ(At(300, 300), Native(Black));
    EXPECT_EQ(At(300, 319), Native(Black));
    // The field's light falls the other way from a button's: black at the left and top, white at
    // the bottom right.
    EXPECT_EQ(At(400, 320), Native(White));
    EXPECT_EQ(At(399, 301 + 17), Native(FieldGrey));
    ASSERT_EQ(TextCalls.size(), 2u);
    // The black copy is written first and one pixel to the right, so the white text at 301 ends up
    // on top.
    EXPECT_EQ(TextCalls[0].X, 302);
    EXPECT_EQ(TextCalls[0].Colour, Black);
    EXPECT_EQ(TextCalls[1].X, 301);
    EXPECT_EQ(TextCalls[1].Colour, White);
    // The far corner still belongs to the zone.
    SetMouse(400, 320, true);
    EXPECT_TRUE(qz7::InZoneId(70));

    G().LinkText(100, 200, "Visit", Gold, 71);
    // The underline runs 8 pixels a letter, past the end of the narrower lettering.
    for (int32_t x : {138, 140}) {
        EXPECT_EQ(At(x, 214), Native(Black));
        EXPECT_EQ(At(x, 215), Native(Gold));
        EXPECT_EQ(At(x, 216), Native(Black));
    }
    // Five letters at 8 pixels run from column 100 to 140 inclusive, so 141 is cloth again. The
    // zone ends at the same column, as the next checks show.
    EXPECT_EQ(At(141, 215), ClothAt(141, 215));
    SetMouse(140, 215, true);
    EXPECT_TRUE(qz7::InZoneId(71));
    SetMouse(141, 215, true);
    EXPECT_FALSE(qz7::InZoneId(71));
    SetMouse(0, 0, false);

    // A panel keeps the table's cloth under its shadow band only.
    G().RestoreWholeTable();
    G().TitledPanel({100, 100, 300, 200}, "Variations");
    EXPECT_EQ(At(100, 100), Native(Black));
    // The rectangle includes the shadow, which takes its last 8 rows. The outline therefore ends
    // at 192, the band covers 193 to 200, and row 201 is untouched cloth.
    EXPECT_EQ(At(300, 192), Native(Black));
    EXPECT_EQ(At(290, 185), StoneUnder(290, 185, 0));
    EXPECT_NE(At(200, 194), ClothAt(200, 194));
    EXPECT_EQ(At(200, 201), ClothAt(200, 201));
}

} // namespace
} // namespace carrowby::test
