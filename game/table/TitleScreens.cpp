#include "game/table/TitleScreens.h"

#include <array>
#include <memory>

#include "game/settings/Maker.h"
#include "game/table/Fireworks.h"
#include "game/table/KeyFocus.h"
#include "game/table/TableLayout.h"
#include "game/table/Waiting.h"
#include "lib/font/Font.h"
#include "lib/gui/Gui.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/WebAddress.h"

namespace carrowby {

namespace {

const char* const GameTitle = "Carrowby";
const std::string LibraryVersion = "1.10";

constexpr qz7::ColorValue Yellow = qz7::MakeRGB(255, 255, 0);
// The veil of the celebration over the table.
constexpr qz7::ColorValue NightBlue = qz7::MakeRGB(0, 0, 68);
constexpr int32_t NightAlpha = 160;

constexpr int32_t ScreenCentre = 320;
constexpr int32_t LargeFontSize = 21;

// FontLarge is shared by the message strip and the title: whatever the title
// does to it, it leaves the font at its loaded size and smooth, also when a
// drawing raises.
class TLARGEFONTRESTORE {
public:
    explicit TLARGEFONTRESTORE(qz7::TFONT& font) : Font(font) {}
    ~TLARGEFONTRESTORE()
    {
        Font.SetSize(LargeFontSize, LargeFontSize);
        Font.SetSmooth(true);
    }
    TLARGEFONTRESTORE(const TLARGEFONTRESTORE&) = delete;
    TLARGEFONTRESTORE& operator=(const TLARGEFONTRESTORE&) = delete;

private:
    qz7::TFONT& Font;
};

// The image library's colour mix of blue and black at weight w of 255.
qz7::ColorValue BlueOverBlack(int32_t w)
{
    return qz7::MakeRGB(0, 0, static_cast<uint32_t>(255 * w / 256));
}

int32_t CentredX(qz7::TFONT& font, const std::string& text)
{
    return ScreenCentre - font.TextWidth(text) / 2;
}

// The six growing copies of the title, rising and brightening from the
// smallest and darkest, give the stone lettering its depth.
void DrawTitleDepth(qz7::TFONT& font, qz7::TIMAGE& screen)
{
    for (int32_t i = 0; i <= 5; ++i) {
        font.SetSize(40 + 2 * i, 40 + 2 * i);
        font.DrawText(screen, CentredX(font, GameTitle), 60 - 4 * i, GameTitle, BlueOverBlack(31 + 32 * i));
    }
}

void DrawTitleFace(qz7::TFONT& font, qz7::TIMAGE& screen, qz7::TIMAGE& stones)
{
    font.SetSize(52, 52);
    const int32_t x = CentredX(font, GameTitle);
    const int32_t y = 36;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                font.DrawText(screen, x + dx, y + dy, GameTitle, Black);
    font.DrawTextTextured(screen, x, y, GameTitle, stones, 0, 0);
}

// ---- the credits ----

enum class CreditKind { Heading, Name, Description };

struct CreditLine {
    int32_t Y;
    CreditKind Kind;
    std::string Text;
};

// Where each kind of line starts, and its colour.
int32_t CreditX(CreditKind kind)
{
    switch (kind) {
    case CreditKind::Heading:
        return 40;
    case CreditKind::Name:
        return 90;
    case CreditKind::Description:
        break;
    }
    return 105;
}

qz7::ColorValue CreditColour(CreditKind kind)
{
    switch (kind) {
    case CreditKind::Heading:
        return White;
    case CreditKind::Name:
        return Yellow;
    case CreditKind::Description:
        break;
    }
    return Gold;
}

// From x = 556 the date's last digit and its outline would run up to three
// pixels past the screen's right edge in the small font we ship; the date
// starts just far enough in for the outline to end on the last column.
constexpr int32_t DateX = 553;

// The line at y = 140 ends in the link to the maker's web address.
constexpr int32_t LinkX = 201;
constexpr int32_t LinkY = 140;

std::array<CreditLine, 18> CreditLines()
{
    using K = CreditKind;
    return {{
        {60, K::Heading, "PROGRAM DEVELOPMENT"},
        {80, K::Name, "The Carrowby developers"},
        {95, K::Description, "Game design, the rules of Five Hundred and the computer players"},
        {110, K::Description, "Built on the qz7suite game library, version " + LibraryVersion},
        {125, K::Description, "Card faces, backs, cloths and sounds made from source"},
        {LinkY, K::Description, "On the web:"},
        {170, K::Name, "The qz7suite game library"},
        {185, K::Description, "Pictures, fonts, data packages, GUI, window, input, timer and sound"},
        {215, K::Heading, "BETA TESTING"},
        {235, K::Name, "carrowby-sim and the test suite"},
        {250, K::Description, "Whole games played headless, the computer rules in every seat"},
        {265, K::Description, "Every screen driven by a scripted mouse and keyboard"},
        {295, K::Heading, "WITH THANKS TO"},
        {310, K::Name, "SDL2 - Simple DirectMedia Layer"},
        {325, K::Description, "Window, input, video and sound; zlib licence"},
        {350, K::Name, "FreeType"},
        {365, K::Description, "TrueType font rendering; FreeType licence"},
        {390, K::Name, "Averia Serif GWF, PT Sans Narrow, Open Sans, the VGA16 console font"},
    }};
}

// The fonts' licences, in the order the fonts are named above.
const CreditLine FontLicences = {405, CreditKind::Description,
                                 "SIL OFL 1.1, ParaType Free Font Licence, Apache 2.0, X11-style licence"};

void DrawCredits(TGRAPHICS& graphics)
{
    for (const CreditLine& line : CreditLines())
        graphics.OutlinedText(CreditX(line.Kind), line.Y, line.Text, CreditColour(line.Kind));
    graphics.OutlinedText(CreditX(FontLicences.Kind), FontLicences.Y, FontLicences.Text,
                          CreditColour(FontLicences.Kind));
    graphics.LinkText(LinkX, LinkY, MakerWebAddress, Yellow, ZoneMakerLink);
    graphics.MakerLogo->Draw(Screen(), 367, 20);
    graphics.OutlinedText(596, 448, GameVersionText, White);
    graphics.OutlinedText(DateX, 464, GameDateText, White);
}

const char* const ReturnCaption = "Return to Menu";
constexpr TableRect ReturnButton = {260, 440, 380, 470};
// The button among the controls the keys visit; it has no zone of its own.
constexpr int32_t ControlReturn = 0;

// The button of the credits screen, freed with the screen however it ends.
struct TBUTTONRELEASE {
    void operator()(qz7::TGUI_BUTTON* button) const { qz7::FreeGui(button); }
};

} // namespace

void DrawTitle(TGRAPHICS& graphics)
{
    qz7::TFONT& font = *graphics.FontLarge;
    qz7::TIMAGE& screen = Screen();
    {
        TLARGEFONTRESTORE restore(font);
        font.SetSmooth(false);
        DrawTitleDepth(font, screen);
        DrawTitleFace(font, screen, *graphics.StoneTexture);
    }
    font.DrawText(screen, 299, 115, "by", White);
    font.DrawText(screen, 1, 457, GameVersionText, White);
    qz7::TIMAGE& logo = *graphics.MakerLogo;
    logo.Draw(screen, ScreenCentre - logo.Width / 2, 130);
}

void DrawCongratulations(TGRAPHICS& graphics)
{
    qz7::TFONT& font = *graphics.FontLarge;
    const std::string text = "Congratulations!";
    font.DrawTextTextured(Screen(), CentredX(font, text), 60, text, *graphics.StoneTexture, 0, 0);
}

void Celebrate(TGRAPHICS& graphics)
{
    qz7::TIMAGE& screen = Screen();
    graphics.RestoreWholeTable();
    screen.FillRectTranslucent(0, 0, screen.Width - 1, screen.Height - 1, NightBlue, NightAlpha);
    graphics.MakerLogo->Draw(screen, 188, 380);
    DrawCongratulations(graphics);
    {
        std::unique_ptr<qz7::TIMAGE> background =
            screen.CopyRegion(0, 0, screen.Width - 1, screen.Height - 1);
        std::array<Firework, CelebrationFireworks> fireworks;
        for (Firework& firework : fireworks)
            LaunchFirework(firework, screen);
        // A key pressed during the game must not cut the celebration short.
        qz7::FlushKeys();
        do {
            for (Firework& firework : fireworks)
                UpdateFirework(firework, screen);
            background->Draw(screen, 0, 0);
            for (const Firework& firework : fireworks)
                DrawFirework(firework, screen);
            PresentAndPump();
        } while (!qz7::MouseLeftDown() && !qz7::KeyPressed());
        qz7::FlushKeys();
    }
    graphics.RestoreWholeTable();
}

void CreditsScreen(TGRAPHICS& graphics, qz7::TGUI& gui)
{
    const qz7::TZONESCOPE zones(ZoneSetCredits);
    graphics.RestoreWholeTable();
    graphics.ShowMessage("CREDITS");
    DrawCredits(graphics);
    std::unique_ptr<qz7::TGUI_BUTTON, TBUTTONRELEASE> button(qz7::NewButton(
        gui, ReturnButton.X1, ReturnButton.Y1, ReturnButton.X2, ReturnButton.Y2, ReturnCaption));
    // Tab and the arrows move a focus between the link and the button, and
    // Enter or Space press the one it shows; any other key leaves, as before.
    TKEYFOCUS focus(graphics);
    const auto linkWidth = static_cast<int32_t>(8 * MakerWebAddress.size());
    focus.Add(ZoneMakerLink, {LinkX, LinkY, LinkX + linkWidth, LinkY + 16});
    focus.Add(ControlReturn, ReturnButton);
    focus.Start(ControlReturn);
    for (;;) {
        button->MouseEvent(qz7::MouseX(), qz7::MouseY(), qz7::MouseButtons());
        button->Update();
        PresentAndPump();
        if (qz7::MouseLeftDown() && qz7::InZoneId(ZoneMakerLink)) {
            qz7::OpenWebAddress(MakerWebAddress);
            // The press leaves the screen as a key would.
            qz7::PushKey(' ');
            break;
        }
        if (qz7::KeyPressed()) {
            const int32_t key = qz7::ReadKey();
            if (focus.Move(key))
                continue;
            if (focus.Pressed(key) == ZoneMakerLink)
                qz7::OpenWebAddress(MakerWebAddress);
            break;
        }
        if (button->TakeEvent(qz7::evReleased))
            break;
    }
    button.reset();
    qz7::FlushKeys();
    // The screen's set is left empty, as every screen leaves its own; the
    // next visit draws the link and its zone again.
    qz7::RemoveZones(ZoneMakerLink);
}

} // namespace carrowby
