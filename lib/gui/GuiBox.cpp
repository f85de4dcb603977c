/*
 * Shows a modal message box drawn with the GUI toolkit on the program's own screen and returns the
 * answer as a bool. RunGuiBox saves the screen, has BuildBox wrap the text and lay out the
 * elements, then loops over mouse, update, present and keys until a key or button answers, and
 * finally puts the saved picture back. UseGuiBoxes stores a look and hooks FrameBox into
 * FrameBoxHandler, so boxes requested through that handler arrive here; UseNativeBoxes undoes
 * this. BoxOpen, shared by all calls, keeps a second box from opening inside the first.
 */
#include "lib/gui/GuiBox.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "lib/font/Font.h"
#include "lib/gui/Gui.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"

namespace qz7 {

namespace {

constexpr int32_t KeyEnter = 13;
constexpr int32_t KeyEscape = 27;
constexpr int32_t Margin = 14;
constexpr int32_t ButtonWidth = 90;
constexpr int32_t ButtonHeight = 25;
constexpr int32_t ButtonGap = 20;

bool BoxOpen = false;
std::optional<TGUIBOXLOOK> Installed;

// The text in lines that fit the width, broken at spaces where it can be
// and at its own line ends; a word wider than the line stands alone.
std::vector<std::string> WrappedLines(TFONT& font, const std::string& text, int32_t width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets an empty last paragraph through: an empty text gives one empty line and "a\n"
    // gives two, so the result is never empty.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            if (space == std::string::npos)
                space = paragraph.size();
            const std::string word = paragraph.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            // With an 8-pixel font and width 80, "hello big" (72) fits but "hello big world" (120)
            // does not, so "hello big" is pushed and "world" starts the next line.
            if (!line.empty() && font.TextWidth(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The box's elements, laid out centred on the screen.
struct TBOXPARTS {
    // Owns the whole element tree; Ok and Cancel point into it and are valid only while it lives.
    // Cancel stays null in a box with OK alone.
    std::unique_ptr<TGUI> Root;
    TGUI_BUTTON* Ok = nullptr;
    TGUI_BUTTON* Cancel = nullptr;
};

TBOXPARTS BuildBox(TIMAGE& screen, const std::string& caption, const std::string& text, bool okCancel,
                   const TGUIBOXLOOK& look)
{
    TBOXPARTS parts;
    parts.Root = NewGui(&screen);
    parts.Root->SetStyle(look.Style);
    if (look.Font)
        parts.Root->SetFont(look.Font);
    TFONT& font = parts.Root->GetFont();
    // A TrueType font measures only the glyphs it is given, so "Jg" samples a capital and a
    // descender.
    const int32_t lineHeight = font.TextHeight("Jg") + 4;
    const int32_t widest = screen.Width - 40 - 2 * Margin;
    std::vector<std::string> lines = WrappedLines(font, text, widest);
    const int32_t titleHeight = font.TextHeight("J") + 2;
    // Lines that fit with 40 pixels of screen height to spare. At 480 high with the 8 x 16 font:
    // (480 - 40 - 18 - 42 - 25) / 20 = 17. Further lines are dropped, but one is kept.
    const int32_t room = (screen.Height - 40 - titleHeight - 3 * Margin - ButtonHeight) / lineHeight;
    if (static_cast<int32_t>(lines.size()) > room)
        lines.resize(static_cast<size_t>(std::max(room, 1)));
    int32_t inner = font.TextWidth(caption) + 8;
    for (const std::string& line : lines)
        inner = std::max(inner, font.TextWidth(line) + 8);
    // The lower bound, 240, leaves room for both buttons; the upper must not be below it, so the
    // screen has to be at least 308 wide.
    inner = std::clamp(inner, 2 * ButtonWidth + ButtonGap + 40, widest);
    const int32_t w = inner + 2 * Margin;
    const auto h = titleHeight + 3 * Margin + static_cast<int32_t>(lines.size()) * lineHeight + ButtonHeight;
    const int32_t x = (screen.Width - w) / 2, y = (screen.Height - h) / 2;

    TGUI_SURFACE* panel = NewSurface(*parts.Root, x, y, x + w, y + h);
    panel->SetBackground(look.Panel);
    panel->SetFrame(look.PanelFrame);
    NewTitleBar(*panel, caption);
    int32_t lineY = titleHeight + Margin;
    for (const std::string& line : lines) {
        NewLabel(*panel, Margin, lineY, w - Margin, lineY + lineHeight, line);
        lineY += lineHeight;
    }
    const int32_t buttonsY = h - Margin - ButtonHeight;
    const int32_t buttonsWidth = okCancel ? 2 * ButtonWidth + ButtonGap : ButtonWidth;
    // At the smallest width, w = 268, two buttons take 200, putting OK at 34 and Cancel at 144; OK
    // alone goes to 89.
    const int32_t okX = (w - buttonsWidth) / 2;
    parts.Ok = NewButton(*panel, okX, buttonsY, okX + ButtonWidth, buttonsY + ButtonHeight, "OK");
    if (okCancel) {
        const int32_t cancelX = okX + ButtonWidth + ButtonGap;
        parts.Cancel =
            NewButton(*panel, cancelX, buttonsY, cancelX + ButtonWidth, buttonsY + ButtonHeight, "Cancel");
    }
    // OK answers Enter from the start, as the window system's boxes do; its
    // outline shows only once a key moves the focus.
    parts.Ok->SetFocused(true);
    return parts;
}

// The answer the keys typed since the last frame give, if any.
std::optional<bool> KeyAnswer(TBOXPARTS& parts, bool okCancel)
{
    while (KeyPressed()) {
        const int32_t key = ReadKey();
        // Escape cancels where there is a Cancel button and otherwise counts as OK. It is tested
        // before FocusKey, so the elements don't get it.
        if (key == KeyEscape)
            return !okCancel;
        if (parts.Root->FocusKey(key) || key != KeyEnter)
            continue;
        // Enter with the outline shown pressed the focused button; without
        // it Enter is OK.
        if (!parts.Root->KeyFocusShown())
            return true;
    }
    return std::nullopt;
}

// Clears BoxOpen on every way out of RunGuiBox, exceptions included.
class TBOXOPEN {
public:
    TBOXOPEN() { BoxOpen = true; }
    ~TBOXOPEN() { BoxOpen = false; }
    TBOXOPEN(const TBOXOPEN&) = delete;
    TBOXOPEN& operator=(const TBOXOPEN&) = delete;
};

// The return value tells whether the box was shown here; the answer goes to ok, which is untouched
// on false.
bool FrameBox(const std::string& caption, const std::string& text, bool okCancel, bool& ok)
{
    if (!Installed || !VideoExists())
        return false;
    ok = RunGuiBox(caption, text, okCancel, *Installed);
    return true;
}

} // namespace

bool RunGuiBox(const std::string& caption, const std::string& text, bool okCancel, const TGUIBOXLOOK& look)
{
    // A nested call is answered false at once, even for a box with OK alone.
    if (BoxOpen)
        return false;
    TBOXOPEN open;
    TIMAGE& screen = GetVideo();
    TIMAGE under(screen.Width, screen.Height);
    // Must come before the first Update, or the box itself would be saved.
    screen.Draw(under, 0, 0);
    std::optional<bool> answer;
    {
        TBOXPARTS parts = BuildBox(screen, caption, text, okCancel, look);
        while (!answer) {
            parts.Root->MouseEvent(MouseX(), MouseY(), MouseButtons());
            parts.Root->Update();
            PresentVideo();
            PumpMessages();
            answer = KeyAnswer(parts, okCancel);
            if (parts.Ok->TakeEvent(evReleased))
                answer = true;
            // Tested last, so a Cancel click overrides an OK from the same frame.
            if (parts.Cancel && parts.Cancel->TakeEvent(evReleased))
                answer = false;
        }
    }
    TIMAGE& now = GetVideo();
    under.Draw(now, 0, 0);
    PresentVideo();
    return *answer;
}

void UseGuiBoxes(const TGUIBOXLOOK& look)
{
    Installed = look;
    FrameBoxHandler = FrameBox;
}

void UseNativeBoxes()
{
    Installed.reset();
    // A handler that someone else has set since is left in place.
    if (FrameBoxHandler == FrameBox)
        FrameBoxHandler = nullptr;
}

} // namespace qz7
