/*
 * Checks the widgets by drawing them into a 200 x 100 picture and comparing it with one built from
 * fills, bevels and text, or by reading back single pixels, captions and repaint marks. The
 * fixture owns the picture and the root over it. A test creates widgets under the root, changes
 * them through setters, mouse events or keys, and calls Update before it looks at the picture.
 * Table cases that need a clean start call Reset first. The last two tests use no fixture: one
 * checks which style record each widget takes, the other what happens without a canvas.
 */
#include "lib/gui/GuiWidgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"
#include "lib/font/Font.h"
#include "lib/font/TrueTypeFont.h"
#include "lib/gui/Gui.h"
#include "lib/platform/Keyboard.h"
#include "tests/lib/gui/GuiTestSupport.h"

namespace qz7::test {
namespace {

// Colours to draw carry this top byte, which FilledImage adds by itself, while RgbAt strips it.
// Hence colours for drawing go through Rgb and colours to compare with RgbAt stay bare.
constexpr ColorValue Rgb(uint32_t rgb)
{
    return 0x02000000 | rgb;
}

constexpr uint32_t Backdrop = 0x204020;

// A root over a 200 x 100 picture in a colour no style uses.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    // Starts over with an empty picture and a root without widgets, focus or pressed buttons. The
    // old root's widgets go with it, so a case must create its own after this call and not keep
    // pointers from before.
    void Reset()
    {
        Canvas = FilledImage(200, 100, Backdrop);
        Root = NewGui(Canvas.get());
    }
    // A picture of what a widget should look like: the backdrop, a filled
    // face, a double bevel and the text with or without its shadow.
    struct TLOOK {
        TGUIRECT R;
        uint32_t Face;
        uint32_t FrameTopLeft, FrameBottomRight;
        std::string Text;
        int32_t TextX, TextY; // where the text itself is drawn; the shadow is one pixel right and down
        uint32_t TextColour;
        bool Shadowed = true;
    };
    static std::unique_ptr<TIMAGE> Expected(const TLOOK& look, TFONT& font = DefaultFont())
    {
        auto image = FilledImage(200, 100, Backdrop);
        const TGUIRECT& r = look.R;
        image->FillRect(r.X1, r.Y1, r.X2, r.Y2, Rgb(look.Face));
        DoubleBevel(r.X1, r.Y1, r.X2, r.Y2, *image, Rgb(look.FrameTopLeft), Rgb(look.FrameBottomRight), 0);
        if (look.Shadowed)
            font.DrawText(*image, look.TextX + 1, look.TextY + 1, look.Text, Rgb(0));
        font.DrawText(*image, look.TextX, look.TextY, look.Text, Rgb(look.TextColour));
        return image;
    }
    void ExpectLooks(const TLOOK& look, TFONT& font = DefaultFont())
    {
        // Update paints what is pending. The whole picture is compared, not just the widget's
        // rectangle, so stray pixels outside it fail too.
        Root->Update();
        const auto expected = Expected(look, font);
        const auto changed = ChangedPixels(*expected, *Canvas);
        // The streamed part is evaluated only when the check fails, so changed[0] is not read from
        // an empty list.
        EXPECT_TRUE(changed.empty()) << changed.size() << " pixels differ, first at " << changed[0].first
                                     << "," << changed[0].second;
    }

    // Declared before Root so that it is destroyed after it: the root is given this picture as a
    // bare pointer.
    std::unique_ptr<TIMAGE> Canvas;
    std::unique_ptr<TGUI> Root;
};

// ---- the label's text ----

struct TPLACECASE {
    const char* Name;
    TGUIRECT R;
    std::string Caption;
    bool Centred;
    std::string Shown;
    int32_t TextX, TextY;
};

// The text may use the label's width less 4, in cells of 8. A width of 30 leaves 26, so three
// characters fit; 28 leaves 24, an exact three; 11 leaves 7, so none. Centred text starts half its
// own width left of the middle: for "AB" in a width of 50 that is 10 + 25 - 8 - 1 = 26.
TEST_F(WidgetTest, ALabelFitsItsCaptionAndPlacesItAsTheRuleSays)
{
    // The built-in font: 8 x 16 cells, so y = y1 + h div 2 - 8 + 1 and the
    // text itself one pixel up and left of that.
    const TPLACECASE cases[] = {
        {"centred", {10, 10, 60, 30}, "AB", true, "AB", 10 + 25 - 8 - 1, 10 + 10 - 8 + 1 - 1},
        {"left", {10, 10, 60, 30}, "AB", false, "AB", 10 + 3 - 1, 12},
        {"odd width rounds down", {10, 10, 61, 31}, "ABC", true, "ABC", 10 + 25 - 12 - 1, 10 + 10 - 8},
        {"cut to the width less 4", {10, 10, 40, 30}, "ABCDEFG", true, "ABC", 10 + 15 - 12 - 1, 12},
        {"exact fit is kept", {10, 10, 38, 30}, "ABC", true, "ABC", 10 + 14 - 12 - 1, 12},
        {"no room for a character", {10, 10, 21, 30}, "ABC", true, "", 0, 0},
        {"empty caption", {10, 10, 60, 30}, "", true, "", 0, 0},
        {"taller than the label", {10, 40, 60, 44}, "AB", true, "AB", 10 + 25 - 8 - 1, 40 + 2 - 8},
    };
    GuiStyle style = DefaultGuiStyle;
    style[gsSurfaceBackground] = SolidPaint(Rgb(0x303030));
    for (const TPLACECASE& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        // Set before the label is made, because a new widget takes its style from its parent.
        Root->SetStyle(&style);
        TGUI_LABEL* label = NewLabel(*Root, c.R.X1, c.R.Y1, c.R.X2, c.R.Y2, c.Caption);
        label->Centred = c.Centred;
        Root->Update();
        // The surface of the root and the label's face, then the text clipped to the label.
        auto expected = FilledImage(200, 100, 0x303030);
        if (!c.Shown.empty()) {
            // Matters for the label that is only 4 pixels high: its text starts at row 34, above
            // the label's top at 40, and only the part within the label may show.
            TCLIPGUARD clip(*expected, c.R.X1, c.R.Y1, c.R.X2, c.R.Y2);
            DefaultFont().DrawText(*expected, c.TextX + 1, c.TextY + 1, c.Shown, Rgb(0));
            DefaultFont().DrawText(*expected, c.TextX, c.TextY, c.Shown, Rgb(0xFFFFFF));
        }
        EXPECT_TRUE(ChangedPixels(*expected, *Canvas).empty());
    }
}

TEST_F(WidgetTest, TheTextRecordFollowsHoverForHoverSensitiveLabelsAndFocusForOthers)
{
    struct TCASE {
        const char* Name;
        uint32_t State;
        uint32_t TextKind; // kind of the chosen record when not solid
        uint32_t Want;     // colour of the text, 0 when none is drawn
    };
    // One channel each, so the colour found in the picture tells which record was chosen.
    constexpr uint32_t Normal = 0x0000F1, Focused = 0x00F200, Hovered = 0xF30000;
    const TCASE cases[] = {
        {"plain", 0, pkSolid, Normal},
        {"focused", esFocused, pkSolid, Focused},
        {"hovered but not hover-sensitive", esHovered, pkSolid, Normal},
        {"hover-sensitive, hovered", esHoverSensitive | esHovered, pkSolid, Hovered},
        {"hover-sensitive, focused", esHoverSensitive | esFocused, pkSolid, Normal},
        {"hover-sensitive, hovered and focused", esHoverSensitive | esHovered | esFocused, pkSolid, Hovered},
        {"chosen record not solid", esFocused, pkBevel, 0},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        TGUI_LABEL* label = NewLabel(*Root, 10, 10, 100, 40, "HHHH");
        label->Text = SolidPaint(Rgb(Normal));
        // A second colour turns a solid record into a bevel one, and text is drawn only from a
        // solid record, so this case must leave the label empty.
        label->TextFocused = c.TextKind == pkSolid ? SolidPaint(Rgb(Focused)) : SolidPaint(Rgb(Focused), 0);
        label->TextHovered = SolidPaint(Rgb(Hovered));
        label->Shadow = PaintRecord{};
        label->SetState(c.State, true);
        Root->Update();
        std::set<uint32_t> colours;
        for (int32_t y = 10; y <= 40; ++y)
            for (int32_t x = 10; x <= 100; ++x)
                colours.insert(RgbAt(*Canvas, x, y));
        colours.erase(Backdrop);
        // Nothing but the text may remain once the backdrop is taken out, so a face or frame drawn
        // by the label would fail here too.
        EXPECT_EQ(colours, c.Want ? std::set<uint32_t>{c.Want} : std::set<uint32_t>{});
    }
}

TEST_F(WidgetTest, AShadowIsDrawnOnlyFromASolidRecord)
{
    TGUI_LABEL* label = NewLabel(*Root, 10, 10, 100, 40, "HH");
    label->Shadow = TiledPaint(*Canvas);
    Root->Update();
    std::set<uint32_t> colours;
    for (int32_t y = 10; y <= 40; ++y)
        for (int32_t x = 10; x <= 100; ++x)
            colours.insert(RgbAt(*Canvas, x, y));
    EXPECT_EQ(colours, (std::set<uint32_t>{Backdrop, 0xFFFFFF}));
}

TEST_F(WidgetTest, TrueTypeTextSitsTwoPixelsHigherThanBuiltinText)
{
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The font file has to be installed: the test fails, and does not skip, when it cannot be
    // loaded.
    std::unique_ptr<TFONT> font = LoadFont(path, 14, 14);
    ASSERT_NE(font, nullptr) << path;
    ASSERT_NE(dynamic_cast<TFONT_TRUETYPE*>(font.get()), nullptr);
    Root->SetFont(font.get());
    TGUI_BUTTON* button = NewButton(*Root, 10, 10, 110, 35, "Go");
    EXPECT_EQ(&button->GetFont(), font.get());
    const int32_t x = 10 + 50 - font->TextWidth("Go") / 2;
    // The built-in font gets + 1 where this has - 1, which makes the two pixels. The height is
    // that of "J", whatever the caption says.
    const int32_t y = 10 + 12 - font->TextHeight("J") / 2 - 1;
    ExpectLooks({{10, 10, 110, 35}, 0x888888, 0xFFFFFF, 0, "Go", x - 1, y - 1, 0xFFFFFF}, *font);
}

// ---- the button ----

TEST_F(WidgetTest, AButtonInTheDefaultStyleIsRaisedAndSinksWhilePressed)
{
    TGUI_BUTTON* button = NewButton(*Root, 10, 10, 110, 35, "OK");
    // x = 10 + 50 - 8, y = 10 + 12 - 8 + 1, the text one up and left.
    ExpectLooks({{10, 10, 110, 35}, 0x888888, 0xFFFFFF, 0x000000, "OK", 51, 14, 0xFFFFFF});
    Root->MouseEvent(50, 20, 1);
    EXPECT_TRUE(button->NeedsRepaint());
    // Pressed under the pointer: hovered, so the caption takes the hover colour.
    ExpectLooks({{10, 10, 110, 35}, 0x666666, 0x000000, 0xFFFFFF, "OK", 52, 15, 0xFFFF00});
    // The pointer leaves with the mouse button still held, and that alone raises the button again.
    Root->MouseEvent(150, 80, 1);
    ExpectLooks({{10, 10, 110, 35}, 0x888888, 0xFFFFFF, 0x000000, "OK", 51, 14, 0xFFFFFF});
    EXPECT_EQ(button->GetBackground(), DefaultGuiStyle[gsButtonFace]); // the normal records are back
    EXPECT_EQ(button->GetFrame(), DefaultGuiStyle[gsButtonFrame]);
}

TEST_F(WidgetTest, APressedButtonsCaptionMovesOnePixelRightAndDown)
{
    TGUI_BUTTON* button = NewButton(*Root, 10, 10, 110, 35, "Play");
    button->TextHovered = button->Text; // one text colour in both states
    // Collects the white pixels well inside the two-pixel bevel. The bevel's light edges are white
    // as well, and they change sides on a press instead of moving by one pixel, so counting them
    // would break the comparison.
    auto glyphPixels = [&] {
        Root->Update();
        std::set<std::pair<int32_t, int32_t>> pixels;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (RgbAt(*Canvas, x, y) == 0xFFFFFF && x > 12 && x < 108 && y > 12 && y < 33)
                    pixels.emplace(x, y);
        return pixels;
    };
    const auto up = glyphPixels();
    ASSERT_FALSE(up.empty());
    Root->MouseEvent(50, 20, 1);
    const auto down = glyphPixels();
    std::set<std::pair<int32_t, int32_t>> shifted;
    for (auto [x, y] : up)
        shifted.emplace(x + 1, y + 1);
    EXPECT_EQ(down, shifted);
}

TEST_F(WidgetTest, AButtonInATiledStyleTakesItsFaceFromTheTilesAtTheirOffsets)
{
    // The game's kind of style: stone tiles for the face, black text turning
    // blue under the pointer, no shadow.
    auto tile = std::make_unique<TIMAGE>(7, 5);
    auto dark = std::make_unique<TIMAGE>(7, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            // The light tile stays between 100 and 220 in red and green and the dark one at 70 or
            // below, so the two faces cannot be mistaken for each other.
            tile->PutPixel(x, y, MakeRGB(100 + x * 20, 100 + y * 30, 150));
            dark->PutPixel(x, y, MakeRGB(10 + x * 10, 10 + y * 10, 60));
        }
    GuiStyle style = DefaultGuiStyle;
    style[gsButtonFace] = TiledPaint(*tile);
    style[gsButtonFacePressed] = TiledPaint(*dark, 2, 2);
    style[gsLabelText] = SolidPaint(Rgb(0x000000));
    style[gsLabelTextHighlight] = SolidPaint(Rgb(0x0000FF));
    // The kind decides, not the colour: with pkNone no shadow appears although a black one is
    // given.
    style[gsTextShadow] = PaintRecord{pkNone, Rgb(0)};
    style[gsButtonFrame] = CustomPaint(DoubleBevel, Rgb(0xFFFFFF), Rgb(0x000000));
    Root->SetStyle(&style);
    TGUI_BUTTON* button = NewButton(*Root, 20, 30, 120, 55, "Deal");
    EXPECT_EQ(button->GetStyle(), &style);

    auto expectFace = [&](TIMAGE& source, int32_t ox, int32_t oy, uint32_t textColour) {
        Root->Update();
        auto expected = FilledImage(200, 100, Backdrop);
        // The last two arguments are the phase point in canvas coordinates, the face's corner plus
        // the record's offset: (20, 30) when raised and (22, 32) when pressed.
        source.DrawTiledOffset(*expected, 20, 30, 120, 55, 20 + ox, 30 + oy);
        const bool pressed = button->HasState(esPressed);
        // The style replaces only the raised frame; the pressed one is still the default record,
        // with black at the top left.
        DoubleBevel(20, 30, 120, 55, *expected, Rgb(pressed ? 0 : 0xFFFFFF), Rgb(pressed ? 0xFFFFFF : 0), 0);
        const int32_t shift = pressed ? 1 : 0;
        DefaultFont().DrawText(*expected, 20 + 50 - 16 - 1 + shift, 30 + 12 - 8 + shift, "Deal",
                               Rgb(textColour));
        EXPECT_TRUE(ChangedPixels(*expected, *Canvas).empty());
        // Tile pixel (0, 0) of the face sits on the phase point, away from the frame and text.
        EXPECT_EQ(Canvas->GetPixel(20 + ox + 7, 30 + oy + 5), source.GetPixel(0, 0));
    };
    expectFace(*tile, 0, 0, 0x000000);
    Root->MouseEvent(60, 40, 1);
    expectFace(*dark, 2, 2, 0x0000FF);
}

TEST_F(WidgetTest, SetPressedRecordsRepaintsOnlyAPressedButton)
{
    TGUI_BUTTON* button = NewButton(*Root, 10, 10, 110, 35, "OK");
    Root->Update();
    // These records are not on show while the button is up, so storing them calls for no repaint.
    button->SetPressedRecords(SolidPaint(Rgb(0x112233)), PaintRecord{});
    EXPECT_FALSE(button->NeedsRepaint());
    Root->MouseEvent(50, 20, 1);
    Root->Update();
    button->SetPressedRecords(SolidPaint(Rgb(0x445566)), PaintRecord{});
    EXPECT_TRUE(button->NeedsRepaint());
    Root->Update();
    EXPECT_EQ(RgbAt(*Canvas, 10, 10), 0x445566u); // no frame while pressed now
}

// ---- edit and number boxes ----

struct TKEYCASE {
    const char* Name;
    std::string Start;
    int32_t MaxLength;
    std::vector<int32_t> Keys;
    std::string Want;
};

// A char may be signed, in which case bytes above 0x7F would come out negative; the case with high
// characters therefore lists its keys as numbers.
std::vector<int32_t> Typed(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST_F(WidgetTest, AFocusedEditBoxTypesByTheEditKeyRule)
{
    const std::vector<int32_t> many(256, 'a');
    const TKEYCASE cases[] = {
        {"letters", "", 255, Typed("Ab1 "), "Ab1 "},
        {"backspace", "abc", 255, {8, 8}, "a"},
        {"delete key", "abc", 255, {KeyDelete}, "ab"},
        {"backspace on empty", "", 255, {8, KeyDelete}, ""},
        {"tab, enter and escape ignored", "ab", 255, {9, 13, 27}, "ab"},
        {"other extended keys ignored", "ab", 255, {KeyLeft, KeyHome, KeyF1, 0x141}, "ab"},
        {"the 256th character is refused", "", 255, many, std::string(255, 'a')},
        {"a short limit", "ab", 3, Typed("cde"), "abc"},
        {"a start past the limit is cut at the first key", "abcdef", 3, {KeyLeft}, "abc"},
        {"high characters", "", 255, {0x81, 0xFF}, "\x81\xFF"},
    };
    for (const TKEYCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        TGUI_EDITBOX* box = NewEditBox(*Root, 10, 10, 190, 30, c.Start);
        // Set after the box has its caption, so a start that is too long stays whole until the
        // first key, even one that is otherwise ignored.
        box->MaxLength = c.MaxLength;
        box->SetFocused(true);
        for (int32_t key : c.Keys)
            Root->KeyPress(key);
        EXPECT_EQ(box->GetCaption(), c.Want);
    }
}

TEST_F(WidgetTest, AnEditBoxWithoutTheFocusIgnoresKeysAndEnterLatchesWithIt)
{
    TGUI_EDITBOX* first = NewEditBox(*Root, 10, 10, 90, 30, "one");
    TGUI_EDITBOX* second = NewEditBox(*Root, 100, 10, 190, 30, "two");
    // Tried both through the root and on the box itself: without the focus neither way may change
    // the text.
    Root->KeyPress('x');
    first->KeyPress('x');
    EXPECT_EQ(first->GetCaption(), "one");
    Root->MouseEvent(20, 20, 1);
    Root->MouseEvent(20, 20, 0);
    Root->KeyPress('!');
    // Enter adds no character; it leaves evEnter set for TakeEvent to collect.
    Root->KeyPress(13);
    EXPECT_EQ(first->GetCaption(), "one!");
    EXPECT_TRUE(first->TakeEvent(evEnter));
    EXPECT_EQ(second->GetCaption(), "two");
    EXPECT_FALSE(second->TakeEvent(evEnter));
}

TEST_F(WidgetTest, AnEditBoxShowsItsCaretAndPasswordStarsOnlyWhileDrawn)
{
    struct TCASE {
        const char* Name;
        bool Password, Focused;
        std::string Shown;
        uint32_t Face;
    };
    const TCASE cases[] = {
        {"plain", false, false, "abc", 0x555588},
        {"focused", false, true, "abc_", 0x666699},
        {"password", true, false, "***", 0x555588},
        {"password, focused", true, true, "***_", 0x666699},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        TGUI_EDITBOX* box = NewEditBox(*Root, 10, 10, 110, 35, "abc");
        box->SetPasswordMode(c.Password);
        box->SetFocused(c.Focused);
        // Not centred: x = 10 + 3; the text of an edit box is the highlight record.
        ExpectLooks({{10, 10, 110, 35}, c.Face, 0x000000, 0xFFFFFF, c.Shown, 12, 14, 0xFFFF00});
        // Caret and stars exist only in the picture. If painting wrote them into the caption, a
        // caller would read back "***_" instead of the text.
        EXPECT_EQ(box->GetCaption(), "abc");
    }
}

TEST_F(WidgetTest, ALongEditTextLosesItsEndNotItsStart)
{
    TGUI_EDITBOX* box = NewEditBox(*Root, 10, 10, 50, 35, "abcdefgh");
    box->SetFocused(true);
    // Width 40 less 4 holds four cells: "abcd", the rest and the caret cut.
    ExpectLooks({{10, 10, 50, 35}, 0x666699, 0x000000, 0xFFFFFF, "abcd", 12, 14, 0xFFFF00});
}

TEST_F(WidgetTest, ChangesRepaintOnlyWhenTheyShow)
{
    struct TCASE {
        const char* Name;
        std::string Caption;
        std::function<void(TGUI_EDITBOX&)> Change;
        bool Repaint;
    };
    const TCASE cases[] = {
        {"same caption", "abc", [](TGUI_EDITBOX& b) { b.SetCaption("abc"); }, false},
        {"new caption", "abc", [](TGUI_EDITBOX& b) { b.SetCaption("abd"); }, true},
        {"password on", "abc", [](TGUI_EDITBOX& b) { b.SetPasswordMode(true); }, true},
        {"password on, no text", "", [](TGUI_EDITBOX& b) { b.SetPasswordMode(true); }, false},
        {"password already off", "abc", [](TGUI_EDITBOX& b) { b.SetPasswordMode(false); }, false},
        {"a key without the focus", "abc", [](TGUI_EDITBOX& b) { b.KeyPress('x'); }, false},
        {"a key that changes nothing", "abc",
         [](TGUI_EDITBOX& b) {
             // Taking the focus can itself mark the box, so it is painted once more here and only
             // the key's own effect is left to see.
             b.SetFocused(true);
             b.MarkForRepaint();
             b.GetParent()->Update();
             b.KeyPress(KeyLeft);
         },
         false},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        TGUI_EDITBOX* box = NewEditBox(*Root, 10, 10, 110, 35, c.Caption);
        Root->Update();
        c.Change(*box);
        EXPECT_EQ(box->NeedsRepaint(), c.Repaint);
    }
}

TEST_F(WidgetTest, ANumberBoxCorrectsEachKeyToAWholeNumberInItsRange)
{
    struct TCASE {
        const char* Name;
        int32_t Min, Max, Start;
        std::vector<int32_t> Keys;
        std::string Want;
    };
    // The caption is read as a number and clamped after each key, not at the end. From 1 in 1..13,
    // the key 3 gives 13 and the key 5 gives 135, which is cut back to 13. Text that is no number
    // counts as 0 before clamping: backspace on 7 leaves nothing, so 0, and then the minimum 1.
    // The tenth 9 no longer fits 32 bits, so that case ends at 0, not at the maximum.
    const TCASE cases[] = {
        {"1, then 3, then 5 in 1..13", 1, 13, 1, Typed("35"), "13"},
        {"3 alone", 1, 13, 1, Typed("3"), "13"},
        {"backspace over the last digit gives the minimum", 1, 13, 7, {8}, "1"},
        {"backspace to 0 inside the range", -5, 5, 4, {8}, "0"},
        {"a letter", 0, 100, 42, Typed("x"), "0"},
        {"a minus after digits", -50, 50, 4, Typed("-"), "0"},
        {"a start outside the range is clamped", 1, 13, 99, {}, "13"},
        {"a start below", 1, 13, -4, {}, "1"},
        {"digits past 32 bits", 0, 2000000000, 0, Typed("9999999999"), "0"},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        TGUI_NUMBERBOX* box = NewNumberBox(*Root, 10, 10, 110, 35, c.Min, c.Max, c.Start);
        box->SetFocused(true);
        for (int32_t key : c.Keys)
            Root->KeyPress(key);
        EXPECT_EQ(box->GetCaption(), c.Want);
        EXPECT_EQ(box->Value, TextToInt(c.Want));
    }
}

// ---- the progress bar ----

TEST_F(WidgetTest, AProgressBarShowsItsPercentageOverItsFill)
{
    TGUI_PROGRESSBAR* bar = NewProgressBar(*Root, 10, 10, 110, 35, 50, 200);
    Root->Update();
    EXPECT_EQ(bar->GetCaption(), "25%");
    // A quarter of the inner width x2 - x1 - 1 = 99, rounded: 25 columns past x1.
    auto expected = FilledImage(200, 100, Backdrop);
    expected->FillRect(10, 10, 110, 35, Rgb(0x555588));
    expected->FillRect(10, 10, 35, 35, Rgb(0x00A000));
    DoubleBevel(10, 10, 110, 35, *expected, Rgb(0), Rgb(0xFFFFFF), 0);
    DefaultFont().DrawText(*expected, 10 + 50 - 12, 10 + 12 - 8 + 1, "25%", Rgb(0));
    DefaultFont().DrawText(*expected, 10 + 50 - 12 - 1, 10 + 12 - 8, "25%", Rgb(0xFFFFFF));
    EXPECT_TRUE(ChangedPixels(*expected, *Canvas).empty());
    EXPECT_EQ(bar->GetBackground(), DefaultGuiStyle[gsBoxBackground]);
}

TEST_F(WidgetTest, ProgressPercentagesAndFillsFollowTheRoundingRules)
{
    struct TCASE {
        int32_t Position, Max;
        std::string Caption;
        int32_t Fill; // columns past x1 of a bar 100 wide (inner width 99)
    };
    // The percentage drops its fraction and the fill is worked out from that whole number, then
    // rounded: 2 of 3 is 66%, and 99 x 66 / 100 = 65.34 gives 65 columns, where the exact share
    // would be 66. A maximum of 0 counts as 0%. In the last case the position times 100 is far
    // beyond 32 bits, so a 32-bit product would not give 95%.
    const TCASE cases[] = {
        {0, 200, "0%", 0},
        {200, 200, "100%", 99},
        {1, 3, "33%", 33},
        {2, 3, "66%", 65},
        {1, 200, "0%", 0},
        {5, 0, "0%", 0},
        {-5, 10, "0%", 0},
        {30, 10, "100%", 99},
        {1, 2, "50%", 50}, // 49.5 rounds up
        {2000000000, 2100000000, "95%", 94},
    };
    for (const TCASE& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Position << " of " << c.Max);
        Reset();
        TGUI_PROGRESSBAR* bar = NewProgressBar(*Root, 10, 10, 110, 35, c.Position, c.Max);
        bar->SetFrame(PaintRecord{});
        // Row 20 runs through the frame and the caption, so both are removed to leave bare fill
        // and background to read.
        bar->Shadow = bar->Text = PaintRecord{};
        Root->Update();
        EXPECT_EQ(bar->GetCaption(), c.Caption);
        // Even at 0% the column at x1 is filled, as the fill runs from x1 to x1 + Fill with both
        // ends included. At 100% it ends at 109 and column 110 keeps the background.
        EXPECT_EQ(RgbAt(*Canvas, 10 + c.Fill, 20), 0x00A000u);
        if (10 + c.Fill + 1 <= 110) {
            EXPECT_EQ(RgbAt(*Canvas, 10 + c.Fill + 1, 20), 0x555588u);
        }
    }
}

TEST_F(WidgetTest, ProgressSettersClampAndRepaintOnChange)
{
    TGUI_PROGRESSBAR* bar = NewProgressBar(*Root, 10, 10, 110, 35, 5, 10);
    // The steps build on each other, so their order matters: each starts from the values the one
    // before left. Position is held between 0 and Maximum, and a negative maximum becomes 0.
    // Lowering the maximum to 20 pulls a position of 40 down with it.
    struct TSTEP {
        std::function<void()> Change;
        int32_t Position, Max;
        bool Repaint;
    };
    const TSTEP steps[] = {
        {[&] { bar->SetPosition(5); }, 5, 10, false},         {[&] { bar->SetPosition(12); }, 10, 10, true},
        {[&] { bar->SetPosition(-3); }, 0, 10, true},         {[&] { bar->SetMaximum(-1); }, 0, 0, true},
        {[&] { bar->SetMaximum(0); }, 0, 0, false},           {[&] { bar->SetMaximum(50); }, 0, 50, true},
        {[&] { bar->SetPosition(40); }, 40, 50, true},        {[&] { bar->SetMaximum(20); }, 20, 20, true},
        {[&] { bar->SetFill(PaintRecord{}); }, 20, 20, true},
    };
    int step = 0;
    for (const TSTEP& s : steps) {
        SCOPED_TRACE(step++);
        // Paints away the last step's mark, so that Repaint reports this step alone.
        Root->Update();
        s.Change();
        EXPECT_EQ(bar->Position, s.Position);
        EXPECT_EQ(bar->Maximum, s.Max);
        EXPECT_EQ(bar->NeedsRepaint(), s.Repaint);
    }
}

// ---- the title bar ----

TEST_F(WidgetTest, ATitleBarSpansTheTopOfItsParentInBlackOnWhite)
{
    TGUI_SURFACE* panel = NewSurface(*Root, 20, 30, 150, 90);
    TGUI_TITLEBAR* title = NewTitleBar(*panel, "Scores");
    // Relative to the panel, which is 130 wide from x 20 to 150; on the canvas the bar covers rows
    // 30 to 48.
    EXPECT_EQ(title->GetBounds(), MakeRect(0, 0, 130, 18));
    Root->Update();
    auto expected = FilledImage(200, 100, Backdrop);
    expected->FillRect(20, 30, 150, 48, Rgb(0xFFFFFF));
    DefaultFont().DrawText(*expected, 20 + 3 - 1, 30 + 9 - 8 + 1 - 1, "Scores", Rgb(0));
    expected->HLine(20, 48, 150, Rgb(0));
    EXPECT_TRUE(ChangedPixels(*expected, *Canvas).empty());
}

// ---- styles and failures ----

TEST(GuiWidgetStyle, EachWidgetTakesItsRecordsFromTheStyle)
{
    GuiStyle style;
    // Record i gets the colour 0x100 x (i + 1), so record 8 is 0x900 and a wrong record shows by
    // its value. Indices are written out below instead of names, so a change in the order of the
    // style fails here.
    for (int32_t i = 0; i < GuiStyleSize; ++i)
        style[static_cast<size_t>(i)] = SolidPaint(Rgb(0x100 * static_cast<uint32_t>(i + 1)));
    auto record = [&](int32_t i) { return style[static_cast<size_t>(i)]; };
    TIMAGE canvas(100, 100);
    auto root = NewGui(&canvas);
    TGUI_LABEL* label = NewLabel(*root, 0, 0, 9, 9, "");
    TGUI_BUTTON* button = NewButton(*root, 0, 0, 9, 9, "");
    TGUI_EDITBOX* edit = NewEditBox(*root, 0, 0, 9, 9, "");
    TGUI_PROGRESSBAR* bar = NewProgressBar(*root, 0, 0, 9, 9, 0, 1);
    TGUI_TITLEBAR* title = NewTitleBar(*root, "");
    root->SetStyle(&style);
    // The calls go through the base type, and still each widget has to pick its own records.
    for (TGUI_LABEL* w : {label, static_cast<TGUI_LABEL*>(button), static_cast<TGUI_LABEL*>(edit),
                          static_cast<TGUI_LABEL*>(bar), static_cast<TGUI_LABEL*>(title)})
        w->SetStyle(&style);
    EXPECT_EQ(label->GetBackground(), record(0));
    EXPECT_EQ(label->Shadow, record(8));
    EXPECT_EQ(label->Text, record(5));
    EXPECT_EQ(label->TextFocused, record(6));
    EXPECT_EQ(label->TextHovered, record(6));
    EXPECT_EQ(button->GetBackground(), record(1));
    EXPECT_EQ(button->FacePressed, record(2));
    EXPECT_EQ(button->GetFrame(), record(10));
    EXPECT_EQ(button->FramePressed, record(11));
    EXPECT_EQ(edit->BoxBackground, record(3));
    EXPECT_EQ(edit->BoxBackgroundFocused, record(4));
    // An edit box sits one record further on than a label: its normal text is the label's
    // highlight.
    EXPECT_EQ(edit->Text, record(6));
    EXPECT_EQ(edit->TextFocused, record(7));
    EXPECT_EQ(edit->GetFrame(), record(11));
    EXPECT_EQ(bar->GetBackground(), record(3));
    EXPECT_EQ(bar->GetFrame(), record(11));
    EXPECT_EQ(bar->Fill, record(9));
    // The title bar keeps its fixed white and black whatever style is set.
    EXPECT_EQ(title->GetBackground(), SolidPaint(Rgb(0xFFFFFF)));
    EXPECT_EQ(title->Text, SolidPaint(Rgb(0)));
    EXPECT_EQ(title->Shadow, PaintRecord{});
    EXPECT_FALSE(title->Centred);
    EXPECT_TRUE(button->HasState(esFocusable | esHoverSensitive));
    EXPECT_EQ(button->RepaintOptions, roHover | roPressed | roFocus);
    EXPECT_FALSE(label->HasState(esFocusable));
    EXPECT_FALSE(bar->HasState(esFocusable));
}

TEST(GuiWidgetFailure, TextWithoutACanvasRaisesTheCanvasError)
{
    // No canvas anywhere and no video running.
    TGUI_ELEMENT root(MakeRect(0, 0, 99, 99), nullptr);
    root.AddChild(std::make_unique<TGUI_LABEL>(&root, MakeRect(0, 0, 50, 20), "x"));
    // Caught by hand because the message matters too; EXPECT_THROW checks only the type.
    try {
        root.Update();
        FAIL() << "no error";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "GUI's canvas not timage!");
    }
    TGUI_PROGRESSBAR bar(nullptr, MakeRect(0, 0, 50, 20), 1, 2);
    EXPECT_THROW(bar.Paint(), EQZ7EXCEPTION);
    TGUI_SURFACE surface(nullptr, MakeRect(0, 0, 50, 20));
    surface.Paint(); // a surface without text draws nothing and raises nothing
}

} // namespace
} // namespace qz7::test
