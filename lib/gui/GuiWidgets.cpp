/*
 * Paints and updates widgets that share one routine for a line of text. The label's Paint lets the
 * surface draw first, then fits, places and draws the caption; derived widgets swap records or the
 * caption around that call, or draw over its result. Style loading is layered the same way: a
 * derived SetStyle runs its base's version first and then overwrites the records it wants
 * different. Setters store a value and mark the widget for repainting, whereas Paint methods
 * assign fields directly, so that painting does not request another paint.
 */
#include "lib/gui/GuiWidgets.h"

#include <cmath>
#include <utility>

#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"
#include "lib/font/Font.h"
#include "lib/font/TrueTypeFont.h"

namespace qz7 {

namespace {

constexpr ColorValue Black = 0x02000000;
constexpr ColorValue White = 0x02FFFFFF;

// Gives a field another value for as long as it lives and puts the old one
// back afterwards, also when painting raises an error.
template <class T> class TTEMPORARY {
public:
    // The guard keeps a reference, so the field must outlive it.
    TTEMPORARY(T& field, T value) : Field(field), Saved(std::exchange(field, std::move(value))) {}
    ~TTEMPORARY() { Field = std::move(Saved); }
    TTEMPORARY(const TTEMPORARY&) = delete;
    TTEMPORARY& operator=(const TTEMPORARY&) = delete;

private:
    T& Field;
    T Saved;
};

TIMAGE& TextCanvas(const TGUI_ELEMENT& element)
{
    TIMAGE* canvas = element.GetCanvas();
    if (!canvas)
        RaiseLibraryError("GUI's canvas not timage!");
    return *canvas;
}

// The caption cut, character by character from its end, until it fits the
// width less 4 pixels.
std::string FittedText(TFONT& font, std::string text, int32_t width)
{
    // The width is measured again after each dropped character, and the test for empty text ends
    // the loop when the width is 4 or less.
    while (!text.empty() && font.TextWidth(text) > width - 4)
        text.pop_back();
    return text;
}

} // namespace

// ---- TGUI_LABEL ----

TGUI_LABEL::TGUI_LABEL(TGUI_ELEMENT* parent, const TGUIRECT& bounds, const std::string& text)
    : TGUI_SURFACE(parent, bounds), Caption(text)
{
    // A virtual call made during construction does not reach a derived override, so derived
    // constructors that need their own records load the style again themselves.
    TGUI_LABEL::SetStyle(Style);
}

void TGUI_LABEL::SetStyle(const GuiStyle* style)
{
    // The base call comes first because the records below are read through Style, not through the
    // parameter.
    TGUI_SURFACE::SetStyle(style);
    Shadow = (*Style)[gsTextShadow];
    Text = (*Style)[gsLabelText];
    TextFocused = (*Style)[gsLabelTextHighlight];
    TextHovered = (*Style)[gsLabelTextHighlight];
}

void TGUI_LABEL::SetCaption(const std::string& text)
{
    if (text == Caption)
        return;
    Caption = text;
    MarkForRepaint();
}

const PaintRecord& TGUI_LABEL::TextRecord() const
{
    // Hover takes precedence: a hover-sensitive element picks its text colour by hover alone, and
    // focus counts only for the others.
    if (HasState(esHoverSensitive))
        return HasState(esHovered) ? TextHovered : Text;
    return HasState(esFocused) ? TextFocused : Text;
}

void TGUI_LABEL::Paint()
{
    TIMAGE& canvas = TextCanvas(*this);
    TGUI_SURFACE::Paint();
    const TGUIRECT r = ScreenRect();
    TFONT& font = GetFont();
    const std::string text = FittedText(font, Caption, r.X2 - r.X1);
    // With X1 = 10, X2 = 110 and text 40 pixels wide, centred text gets x = 10 + 50 - 20 = 40;
    // otherwise it gets 13.
    const int32_t x = Centred ? r.X1 + (r.X2 - r.X1) / 2 - font.TextWidth(text) / 2 : r.X1 + 3;
    const PaintRecord& record = TextRecord();
    if (record.Kind != pkSolid || text.empty())
        return;
    // The two kinds of font fill their cells differently: TrueType text is
    // set one pixel above the centre line, the built-in font one below.
    const int32_t d = dynamic_cast<TFONT_TRUETYPE*>(&font) ? -1 : 1;
    // The height of a fixed letter is used, so the line does not move up or down as the caption
    // changes. With Y1 = 0, Y2 = 20 and a height of 12, y is 4 + d: 3 for TrueType, 5 for the
    // built-in font.
    const int32_t y = r.Y1 + (r.Y2 - r.Y1) / 2 - font.TextHeight("J") / 2 + d;
    if (Shadow.Kind == pkSolid)
        font.DrawText(canvas, x + TextOffset.X, y + TextOffset.Y, text, Shadow.A);
    // Drawn after the shadow and one pixel up and left of it, so the text lies on top and the
    // shadow shows at its lower right.
    font.DrawText(canvas, x - 1 + TextOffset.X, y - 1 + TextOffset.Y, text, record.A);
}

// ---- TGUI_TITLEBAR ----

namespace {

// A free function because the bounds are needed before the base class is constructed. A parent
// spanning 100 to 300 gives a strip from 0 to 200.
TGUIRECT TitleBarBounds(TGUI_ELEMENT* parent)
{
    if (!parent)
        return {};
    const int32_t height = parent->GetFont().TextHeight("J") + 2;
    return {0, 0, parent->Bounds.X2 - parent->Bounds.X1, height};
}

} // namespace

TGUI_TITLEBAR::TGUI_TITLEBAR(TGUI_ELEMENT* parent, const std::string& caption)
    : TGUI_LABEL(parent, TitleBarBounds(parent), caption)
{
    Centred = false;
    TGUI_TITLEBAR::SetStyle(Style);
}

void TGUI_TITLEBAR::SetStyle(const GuiStyle* style)
{
    // Must precede the assignments below, which would otherwise be overwritten by the style. The
    // empty shadow record makes the label skip the shadow.
    TGUI_LABEL::SetStyle(style);
    Shadow = PaintRecord{};
    Text = TextFocused = TextHovered = SolidPaint(Black);
    Background = SolidPaint(White);
}

void TGUI_TITLEBAR::Paint()
{
    // The label paints first, as its background would cover the line; it also raises the error for
    // a missing canvas before GetCanvas is dereferenced below.
    TGUI_LABEL::Paint();
    const TGUIRECT r = ScreenRect();
    GetCanvas()->HLine(r.X1, r.Y2, r.X2, Black);
}

// ---- TGUI_BUTTON ----

TGUI_BUTTON::TGUI_BUTTON(TGUI_ELEMENT* parent, const TGUIRECT& bounds, const std::string& caption)
    : TGUI_LABEL(parent, bounds, caption)
{
    SetState(esFocusable | esHoverSensitive, true);
    RepaintOptions = roHover | roPressed | roFocus;
    TGUI_BUTTON::SetStyle(Style);
}

void TGUI_BUTTON::SetStyle(const GuiStyle* style)
{
    TGUI_LABEL::SetStyle(style);
    Background = (*Style)[gsButtonFace];
    Frame = (*Style)[gsButtonFrame];
    FacePressed = (*Style)[gsButtonFacePressed];
    FramePressed = (*Style)[gsSunkenFrame];
}

bool TGUI_BUTTON::Activate()
{
    SetEvent(evReleased, true);
    return true;
}

// These records last until the next SetStyle, which reloads both from the table.
void TGUI_BUTTON::SetPressedRecords(const PaintRecord& face, const PaintRecord& frame)
{
    FacePressed = face;
    FramePressed = frame;
    if (HasState(esPressed))
        MarkForRepaint();
}

void TGUI_BUTTON::Paint()
{
    if (!HasState(esPressed)) {
        // TextOffset keeps its value between paints, so it is reset here after a pressed paint has
        // moved it.
        TextOffset = {0, 0};
        TGUI_LABEL::Paint();
        return;
    }
    TTEMPORARY<PaintRecord> face(Background, FacePressed);
    TTEMPORARY<PaintRecord> frame(Frame, FramePressed);
    TextOffset = {1, 1};
    TGUI_LABEL::Paint();
}

// ---- TGUI_EDITBOX ----

TGUI_EDITBOX::TGUI_EDITBOX(TGUI_ELEMENT* parent, const TGUIRECT& bounds, const std::string& text)
    : TGUI_LABEL(parent, bounds, text)
{
    SetState(esFocusable | esHoverSensitive, true);
    Centred = false;
    RepaintOptions = roHover | roPressed | roFocus;
    TGUI_EDITBOX::SetStyle(Style);
}

void TGUI_EDITBOX::SetStyle(const GuiStyle* style)
{
    TGUI_LABEL::SetStyle(style);
    Text = (*Style)[gsLabelTextHighlight];
    TextFocused = (*Style)[gsEditTextFocused];
    Frame = (*Style)[gsSunkenFrame];
    BoxBackground = (*Style)[gsBoxBackground];
    BoxBackgroundFocused = (*Style)[gsBoxBackgroundFocused];
    Background = BoxBackground;
}

void TGUI_EDITBOX::SetPasswordMode(bool on)
{
    if (on == PasswordMode)
        return;
    PasswordMode = on;
    if (!Caption.empty())
        MarkForRepaint();
}

void TGUI_EDITBOX::KeyPress(int32_t key)
{
    TGUI_LABEL::KeyPress(key);
    if (!HasState(esFocused))
        return;
    // The low byte is the character and a key above 255 sets the flag: 0x141 passes 0x41 and true.
    // The length limit applies here, not in SetCaption.
    SetCaption(TextLeft(ApplyEditKey(Caption, key & 0xFF, key > 255), MaxLength));
}

void TGUI_EDITBOX::Paint()
{
    const bool focused = HasState(esFocused);
    std::string shown = PasswordMode ? std::string(Caption.size(), '*') : Caption;
    if (focused)
        shown += '_';
    Background = focused ? BoxBackgroundFocused : BoxBackground;
    // The caption is replaced only while the label paints: "abc" in password mode with focus is
    // drawn as "***_", and the typed text then returns.
    TTEMPORARY<std::string> text(Caption, std::move(shown));
    TGUI_LABEL::Paint();
}

// ---- TGUI_NUMBERBOX ----

TGUI_NUMBERBOX::TGUI_NUMBERBOX(TGUI_ELEMENT* parent, const TGUIRECT& bounds, int32_t minimum, int32_t maximum,
                               int32_t value)
    : TGUI_EDITBOX(parent, bounds, IntToText(ClampInt(minimum, value, maximum))), Minimum(minimum),
      Maximum(maximum), Value(ClampInt(minimum, value, maximum))
{
}

void TGUI_NUMBERBOX::KeyPress(int32_t key)
{
    TGUI_EDITBOX::KeyPress(key);
    // With a range of 0 to 50, a caption of 75 gives Value 50 and the caption is rewritten as 50.
    // Value follows the caption only here, so a caption set elsewhere leaves it unchanged until
    // the next key.
    Value = ClampInt(Minimum, TextToInt(Caption), Maximum);
    SetCaption(IntToText(Value));
}

// ---- TGUI_PROGRESSBAR ----

TGUI_PROGRESSBAR::TGUI_PROGRESSBAR(TGUI_ELEMENT* parent, const TGUIRECT& bounds, int32_t position,
                                   int32_t maximum)
    : TGUI_LABEL(parent, bounds, ""), Position(ClampInt(0, position, maximum)), Maximum(maximum)
{
    TGUI_PROGRESSBAR::SetStyle(Style);
}

void TGUI_PROGRESSBAR::SetStyle(const GuiStyle* style)
{
    TGUI_LABEL::SetStyle(style);
    Background = (*Style)[gsBoxBackground];
    Frame = (*Style)[gsSunkenFrame];
    // Replaces a fill given through SetFill, so a custom fill must be set again after a change of
    // style.
    Fill = (*Style)[gsProgressFill];
}

void TGUI_PROGRESSBAR::SetPosition(int32_t position)
{
    // Clamping before the comparison avoids needless repaints: at 100 of 100, a request for 150
    // changes nothing.
    position = ClampInt(0, position, Maximum);
    if (position == Position)
        return;
    Position = position;
    MarkForRepaint();
}

// A lower maximum takes the position down with it, so that the bar never
// shows more than 100 per cent.
void TGUI_PROGRESSBAR::SetMaximum(int32_t maximum)
{
    maximum = MaxInt(maximum, 0);
    if (maximum == Maximum)
        return;
    Maximum = maximum;
    Position = ClampInt(0, Position, Maximum);
    MarkForRepaint();
}

void TGUI_PROGRESSBAR::SetFill(const PaintRecord& record)
{
    Fill = record;
    MarkForRepaint();
}

// The product is taken in 64 bits: a position above 21 million would
// overflow 32 bits when multiplied by 100.
int32_t TGUI_PROGRESSBAR::Percent() const
{
    if (Maximum == 0)
        return 0;
    // Multiplying before dividing keeps the fraction until the end: 1 of 3 gives 100 / 3 = 33,
    // where dividing first would give 0.
    return static_cast<int32_t>(static_cast<int64_t>(Position) * 100 / Maximum);
}

void TGUI_PROGRESSBAR::Paint()
{
    TIMAGE& canvas = TextCanvas(*this);
    const int32_t percent = Percent();
    Caption = IntToText(percent) + "%";
    const TGUIRECT r = ScreenRect();
    // The bar moves in whole per cents. With X1 = 10 and X2 = 111, 50 per cent gives 50 and fills
    // columns 10 to 60; 100 per cent ends at column 110, one short of X2.
    const auto fill =
        static_cast<int32_t>(std::lround(percent * static_cast<double>(r.X2 - r.X1 - 1) / 100.0));
    PaintArea(Background, r, canvas);
    PaintArea(Fill, {r.X1, r.Y1, r.X1 + fill, r.Y2}, canvas);
    // Background and fill are already on the canvas, so the label paints with an empty background
    // record; the real one would cover the bar.
    TTEMPORARY<PaintRecord> clear(Background, PaintRecord{});
    TGUI_LABEL::Paint();
}

} // namespace qz7
