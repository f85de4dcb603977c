/*
 * Runs one GUI screen, a panel of form rows and a stone-textured group, driven by the keyboard and
 * mouse or by a fixed script. RunGuiPage collects the input of a frame and hands it to
 * TGUIPAGE::Frame, which feeds the widgets, advances the progress bar, repaints, and then turns
 * widget events into captions and status text. The script clicks at fixed coordinates, so the
 * layout and the script have to change together.
 */
#include "tools/qz7demo/GuiPage.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib/core/Helpers.h"
#include "lib/gui/Gui.h"
#include "lib/image/Image.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"

namespace qz7demo {

namespace {

using namespace qz7;

struct TPAGEOPTIONS {
    bool FullScreen = false;
    bool Autoplay = false;
    long Frames = -1; // -1: until Escape
    std::string Shot;
};

// Words it does not know, "gui" itself among them, are skipped silently, and so is an option whose
// value is missing. A --frames value that is not a number becomes 0, so the page closes before its
// first frame.
TPAGEOPTIONS ReadPageOptions(int argc, char** argv)
{
    TPAGEOPTIONS options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "fullscreen")
            options.FullScreen = true;
        else if (arg == "--autoplay")
            options.Autoplay = true;
        else if (arg == "--frames" && i + 1 < argc)
            options.Frames = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--shot" && i + 1 < argc)
            options.Shot = argv[++i];
    }
    return options;
}

// A 24 x 24 tile of speckled stone, lighter or darker.
std::unique_ptr<TIMAGE> StoneTile(int32_t base)
{
    auto tile = std::make_unique<TIMAGE>(24, 24);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // The fixed seed gives both tiles the same speckle at different brightness. The upper
            // bits are used because the low bits of such a generator repeat in short cycles. Grain
            // is 0 to 39, so base 170 gives values from 150 to 189, with blue a tenth lower for a
            // warm tint.
            seed = seed * 1103515245 + 12345;
            const int32_t grain = static_cast<int32_t>((seed >> 16) % 40);
            const auto v = static_cast<uint32_t>(ClampInt(0, base + grain - 20, 255));
            tile->PutPixel(x, y, MakeRGB(v, v, v * 9 / 10));
        }
    return tile;
}

// A deep blue backdrop of soft diagonal stripes.
std::unique_ptr<TIMAGE> BackdropTile()
{
    auto tile = std::make_unique<TIMAGE>(32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // The sum wraps at 32, the tile's own size, so the diagonals continue across
            // neighbouring tiles without a seam.
            const auto v = static_cast<uint32_t>((x + y) % 32);
            tile->PutPixel(x, y, MakeRGB(20 + v, 40 + v, 90 + v * 2));
        }
    return tile;
}

constexpr ColorValue Rgb(uint32_t rgb)
{
    // The colour must fit in 24 bits or it would mix with the top byte: 0x202040 becomes
    // 0x02202040.
    return 0x02000000 | rgb;
}

// The panel and what its widgets do.
class TGUIPAGE {
public:
    TGUIPAGE();
    // One frame: the keys and the mouse to the GUI, its repaint, then the events.
    void Frame(const std::vector<int32_t>& keys, int32_t x, int32_t y, int32_t buttons);

private:
    void BuildFormRows(TGUI_ELEMENT& panel);
    void BuildTiledGroup(TGUI_ELEMENT& panel);
    void TakeEvents();
    void Say(const std::string& text) { Status->SetCaption(text); }

    // Members are destroyed in reverse order, so Root, declared after the tiles and the style,
    // goes first, while the images and style given to its widgets still exist. Keep Root below
    // them.
    std::unique_ptr<TIMAGE> Backdrop = BackdropTile();
    std::unique_ptr<TIMAGE> Stone = StoneTile(170);
    std::unique_ptr<TIMAGE> DarkStone = StoneTile(110);
    GuiStyle TiledStyle = DefaultGuiStyle;
    std::unique_ptr<TGUI> Root;
    // Plain pointers to widgets that are read or changed after construction. The constructor sets
    // them, and the page never deletes them.
    TGUI_EDITBOX* Name = nullptr;
    TGUI_EDITBOX* Password = nullptr;
    TGUI_NUMBERBOX* Number = nullptr;
    TGUI_PROGRESSBAR* Progress = nullptr;
    TGUI_BUTTON* Start = nullptr;
    TGUI_BUTTON* Reset = nullptr;
    TGUI_BUTTON* Reveal = nullptr;
    TGUI_BUTTON* Tiled = nullptr;
    TGUI_LABEL* Status = nullptr;
    bool Running = false;
};

TGUIPAGE::TGUIPAGE() : Root(NewGui())
{
    Root->SetBackground(TiledPaint(*Backdrop));
    TGUI_SURFACE* panel = NewSurface(*Root, 110, 40, 530, 440);
    panel->SetBackground(CustomPaint(TranslucentFill, Rgb(0x000000), 0, 160));
    panel->SetFrame(CustomPaint(FramedEtchedBevel, Rgb(0xA0A0A0), Rgb(0x303030), Rgb(0xFFFFFF)));
    NewTitleBar(*panel, "qz7suite GUI toolkit");
    BuildFormRows(*panel);
    BuildTiledGroup(*panel);
    // Say writes to this label, which does not exist until here, so the two builders above must
    // not call Say.
    Status = NewLabel(*panel, 20, 350, 400, 372, "Click a button, or type and press Enter");
    Status->SetBackground(SolidPaint(Rgb(0x202040)));
    Status->SetFrame(SolidPaint(Rgb(0x6060A0)));
    NewLabel(*panel, 20, 376, 400, 396, "Escape ends the demo");
}

void TGUIPAGE::BuildFormRows(TGUI_ELEMENT& panel)
{
    const char* captions[] = {"Name", "Password", "Number (0-99)", "Progress"};
    // Rows are 32 apart: row 2 spans 36 + 64 = 100 to 122, the same as the number box below. The
    // fields repeat these values by hand.
    for (int32_t i = 0; i < 4; ++i) {
        TGUI_LABEL* label = NewLabel(panel, 20, 36 + i * 32, 140, 58 + i * 32, captions[i]);
        label->Centred = false;
    }
    Name = NewEditBox(panel, 150, 36, 400, 58, "");
    Password = NewEditBox(panel, 150, 68, 400, 90, "secret");
    Password->SetPasswordMode(true);
    Number = NewNumberBox(panel, 150, 100, 230, 122, 0, 99, 7);
    Progress = NewProgressBar(panel, 150, 132, 400, 154, 0, 300);
    Start = NewButton(panel, 20, 172, 140, 198, "Start");
    Reset = NewButton(panel, 150, 172, 270, 198, "Reset");
    Reveal = NewButton(panel, 280, 172, 400, 198, "Show password");
}

// The game's kind of look: stone faces, black captions turning blue under
// the pointer, no shadow, inside a rounded translucent frame.
void TGUIPAGE::BuildTiledGroup(TGUI_ELEMENT& panel)
{
    // The style began as a copy of the default one, so entries not set here keep the default look.
    TiledStyle[gsButtonFace] = TiledPaint(*Stone);
    TiledStyle[gsButtonFacePressed] = TiledPaint(*DarkStone, 2, 2);
    TiledStyle[gsLabelText] = SolidPaint(Rgb(0x000000));
    TiledStyle[gsLabelTextHighlight] = SolidPaint(Rgb(0x0000FF));
    TiledStyle[gsTextShadow] = PaintRecord{};
    TiledStyle[gsButtonFrame] = CustomPaint(DoubleBevel, Rgb(0xFFFFFF), Rgb(0x000000));
    TGUI_SURFACE* group = NewSurface(panel, 20, 212, 400, 336);
    group->SetFrame(CustomPaint(RoundedTranslucentFrame, Rgb(0xFFFFFF), Rgb(0x000000), 140));
    TGUI_LABEL* heading = NewLabel(*group, 10, 8, 370, 28, "A tiled style, as the game has it");
    heading->Centred = false;
    Tiled = NewButton(*group, 115, 44, 265, 69, "Stone button");
    Tiled->SetStyle(&TiledStyle);
    TGUI_LABEL* plain = NewLabel(*group, 10, 84, 370, 108, "Hold the button down to see it sink");
    plain->SetStyle(&TiledStyle);
    plain->SetBackground(TiledPaint(*Stone));
    plain->SetFrame(CustomPaint(EtchedBevel, Rgb(0xFFFFFF), Rgb(0x404040)));
}

void TGUIPAGE::TakeEvents()
{
    if (Start->TakeEvent(evReleased)) {
        Running = !Running;
        Start->SetCaption(Running ? "Pause" : "Start");
        Say(Running ? "Running" : "Paused");
    }
    if (Reset->TakeEvent(evReleased)) {
        // Running is left alone, so a moving bar carries on from 0.
        Progress->SetPosition(0);
        Say("Progress reset");
    }
    if (Reveal->TakeEvent(evReleased)) {
        // The mode flips first and the caption then follows the new mode, so it names what the
        // next click will do.
        Password->SetPasswordMode(!Password->PasswordMode);
        Reveal->SetCaption(Password->PasswordMode ? "Show password" : "Hide password");
    }
    if (Tiled->TakeEvent(evReleased))
        Say("The stone button was clicked");
    if (Name->TakeEvent(evEnter))
        Say("Hello, " + Name->GetCaption() + "!");
    if (Password->TakeEvent(evEnter))
        Say("The password has " + IntToText(static_cast<int32_t>(Password->GetCaption().size())) +
            " characters");
    if (Number->TakeEvent(evEnter))
        Say("The number is " + IntToText(Number->Value));
}

void TGUIPAGE::Frame(const std::vector<int32_t>& keys, int32_t x, int32_t y, int32_t buttons)
{
    // The mouse goes first, so a click is handled before keys that arrive in the same frame.
    Root->MouseEvent(x, y, buttons);
    for (int32_t key : keys)
        Root->KeyPress(key);
    if (Running) {
        // Steps of 2 from 0 land exactly on 300 after 150 frames, which suits the equality test
        // below; keep that in mind when changing the step or the range.
        Progress->SetPosition(Progress->Position + 2);
        if (Progress->Position == Progress->Maximum) {
            Running = false;
            Start->SetCaption("Start");
            Say("Done");
        }
    }
    Root->Update();
    PresentVideo();
    // Taken after the picture is presented, so a new caption or status text appears in the next
    // frame.
    TakeEvents();
}

// ---- the scripted run ----

struct TSCRIPTSTEP {
    long Frame;
    int32_t X, Y, Buttons; // held from this frame on
    std::string Keys;      // typed in this frame
};

// Panel coordinates are offset by the panel's corner (110, 40).
const TSCRIPTSTEP Script[] = {
    {2, 200 + 110, 47 + 40, 1, ""}, // click the name box
    {3, 200 + 110, 47 + 40, 0, ""},
    {5, 200 + 110, 47 + 40, 0, "Alice\r"},
    {8, 180 + 110, 111 + 40, 1, ""}, // the number box: 7 becomes 0, then 4, then 42
    {9, 180 + 110, 111 + 40, 0, "\b"},
    {10, 180 + 110, 111 + 40, 0, "42"},
    {12, 80 + 110, 185 + 40, 1, ""}, // start the progress bar
    {13, 80 + 110, 185 + 40, 0, ""},
    {15, 340 + 110, 185 + 40, 1, ""}, // reveal the password
    {16, 340 + 110, 185 + 40, 0, ""},
    {18, 190 + 110, 111 + 40, 1, ""}, // back to the number box, focused with its caret
    {19, 190 + 110, 111 + 40, 0, "\r"},
    {140, 190 + 110, 268 + 40, 1, ""}, // hold the stone button down
};

int32_t KeyOf(char c)
{
    // Where char is signed, a byte above 0x7F would turn into a negative key; the cast makes 0xE4
    // come out as 228.
    return static_cast<uint8_t>(c);
}

} // namespace

bool IsGuiPage(int argc, char** argv)
{
    // The word must come first: "fullscreen gui" does not select this page.
    return argc > 1 && std::string(argv[1]) == "gui";
}

int RunGuiPage(int argc, char** argv)
{
    const TPAGEOPTIONS options = ReadPageOptions(argc, argv);
    SetWindowTitle("qz7demo: GUI toolkit");
    StartVideo(640, 480, 0, options.FullScreen ? GameFullScreenMode : (GameWindowedMode | vmSoftCursor));
    ShowSystemCursor = false;
    // Confirmation is on just for open-ended runs, so a run with a frame limit has it off.
    ConfirmQuit = options.Frames < 0;
    TGUIPAGE page;
    // Kept outside the loop because a script step is applied in its own frame alone; the position
    // and buttons must hold until the next step. The last step has no release, so the stone button
    // stays down to the end.
    int32_t x = 0, y = 0, buttons = 0;
    for (long frame = 0; options.Frames < 0 || frame < options.Frames; ++frame) {
        std::vector<int32_t> keys;
        while (KeyPressed()) {
            const int32_t key = ReadKey();
            // Escape leaves at once, in scripted runs too, and drops the keys gathered for this
            // frame.
            if (key == 27)
                return 0;
            keys.push_back(key);
        }
        if (options.Autoplay) {
            for (const TSCRIPTSTEP& step : Script)
                if (step.Frame == frame) {
                    x = step.X, y = step.Y, buttons = step.Buttons;
                    for (char c : step.Keys)
                        keys.push_back(KeyOf(c));
                }
        } else {
            GetMouse().GetState(x, y, buttons);
        }
        page.Frame(keys, x, y, buttons);
        // With --frames 10 this is frame 9, saved after it was presented. Without a limit Frames -
        // 1 is -2, which no frame matches, so --shot needs --frames to have an effect.
        if (!options.Shot.empty() && frame == options.Frames - 1)
            GetVideo().SaveBMP(options.Shot);
    }
    return 0;
}

} // namespace qz7demo
