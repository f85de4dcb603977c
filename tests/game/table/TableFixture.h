#pragma once
// A card table for one test: the presentation object on SDL's headless
// driver with the real resource tree, a clock the test drives, and a script
// that plays the mouse and the keyboard frame by frame.
//
// Time moves only when the window messages are pumped: each pump is one
// sixtieth of a second. The script runs at every pump with the time since
// the test's start, so a test says "press at 0.1 s" and every wait, fade
// and animation of the table sees exactly that.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/settings/Settings.h"
#include "game/table/Graphics.h"
#include "game/table/Speech.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/Qz7Class.h"
#include "lib/font/FontUnits.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Timer.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"

namespace carrowby::test {

// The resource tree of the build, beside the program.
inline std::filesystem::path ResourceRoot()
{
    return QZ7_RESOURCE_ROOT;
}

struct TBOXCALL {
    std::string Caption, Text;
};
inline std::vector<TBOXCALL> BoxCalls;
inline bool RecordBox(const std::string& caption, const std::string& text, bool)
{
    BoxCalls.push_back({caption, text});
    return true;
}

inline constexpr int64_t TicksPerSecond = 600000;
inline constexpr int64_t TicksPerPump = TicksPerSecond / 60;

// The driven clock and the frame script.
inline int64_t ClockTicks = 0;
inline int32_t Pumps = 0;
inline std::function<void(double)> Script;
inline qz7::TSHELLHOOK VideoPump = nullptr;

inline int64_t ReadDrivenClock()
{
    return ClockTicks;
}
inline double Now()
{
    return static_cast<double>(ClockTicks) / TicksPerSecond;
}

// A loop that waits for a press the script never makes would run for ever;
// after this much driven time the pump ends the test instead.
inline constexpr double ScriptTimeLimit = 120.0;

inline void ScriptedPump()
{
    if (VideoPump)
        VideoPump();
    ClockTicks += TicksPerPump;
    ++Pumps;
    if (Now() > ScriptTimeLimit)
        throw std::runtime_error("the table waited past the script's time limit");
    if (Script)
        Script(Now());
}

// The mouse as the window shell would leave it.
inline void SetMouse(int32_t x, int32_t y, bool leftDown)
{
    qz7::GetMouse().SetMouseState(x, y, leftDown ? qz7::MouseLeft : 0);
}

// One step of a script: from time At on, the pointer is at (X, Y) with the
// left button as given; a key is pushed once when the step begins.
struct TSTEP {
    double At;
    int32_t X, Y;
    bool Down;
    int32_t Key = 0;
};

// A script that plays the steps in order, each when its time (from the
// script's making) has come.
inline std::function<void(double)> Steps(std::vector<TSTEP> steps)
{
    auto next = std::make_shared<size_t>(0);
    const double start = Now();
    return [steps = std::move(steps), next, start](double t) {
        while (*next < steps.size() && steps[*next].At <= t - start + 1e-9) {
            const TSTEP& s = steps[(*next)++];
            SetMouse(s.X, s.Y, s.Down);
            if (s.Key)
                qz7::PushKey(s.Key);
        }
    };
}

// The centre of a mouse zone, found by pressing the button over the table
// every other pixel (the pointer is then left up where it was); none when
// no zone of that number is set.
inline std::optional<TablePoint> ZoneCentreOf(int32_t zone)
{
    const int32_t x0 = qz7::MouseX(), y0 = qz7::MouseY();
    const bool down = qz7::MouseLeftDown();
    int32_t x1 = 640, y1 = 480, x2 = -1, y2 = -1;
    for (int32_t y = 0; y < 480; y += 2)
        for (int32_t x = 0; x < 640; x += 2) {
            SetMouse(x, y, true);
            if (qz7::InZoneId(zone)) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
        }
    SetMouse(x0, y0, down);
    if (x2 < 0)
        return std::nullopt;
    return TablePoint{(x1 + x2) / 2, (y1 + y2) / 2};
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Speech switched on by a test stays silent: the machine's speech
        // server is never asked, whatever state it is in.
        OpenVoice = [](int32_t) { return std::unique_ptr<TSPEECH>(); };
        qz7::StartFontEngineUnit();
        qz7::StartFontUnit();
        qz7::StartWindowShellUnit();
        BoxCalls.clear();
        qz7::MessageBoxHandler = RecordBox;
        ClockTicks = 1000;
        Pumps = 0;
        Script = nullptr;
        qz7::TCLOCKSOURCE clock;
        clock.PerformanceCounter = ReadDrivenClock;
        clock.PerformanceFrequency = TicksPerSecond;
        qz7::SetClockSource(clock);
        DefaultSettings();
        SavedDirectory = std::filesystem::current_path();
        qz7::SetProgramDirectory(ResourceRoot());
    }
    void TearDown() override
    {
        Script = nullptr;
        Graphics.reset();
        qz7::CloseVideo();
        qz7::MessageBoxHandler = nullptr;
        qz7::SetClockSource(qz7::TCLOCKSOURCE{});
        qz7::SetProgramDirectory({});
        std::filesystem::current_path(SavedDirectory);
        DefaultSettings();
        qz7::StopWindowShellUnit();
        qz7::StopFontUnit();
        qz7::StopFontEngineUnit();
        qz7::ReleaseAll();
    }

    // Opens the table in a window (or as the arguments say) and puts the
    // script's pump in front of the video layer's.
    void OpenTable(const std::vector<std::string>& arguments = {"window"})
    {
        Graphics = std::make_unique<TGRAPHICS>(arguments);
        HookPump();
        qz7::GetKeyboard().FlushKeys();
        SetMouse(600, 10, false);
    }
    // The video layer sets its pump whenever the display opens.
    static void HookPump()
    {
        if (qz7::OnPump != ScriptedPump)
            VideoPump = qz7::OnPump;
        qz7::OnPump = ScriptedPump;
    }

    static qz7::TIMAGE& ScreenImage() { return qz7::GetVideo(); }
    static uint32_t At(int32_t x, int32_t y) { return ScreenImage().GetPixel(x, y); }
    // The pixel of the cloth at a screen point, as a restore tiles it.
    uint32_t ClothAt(int32_t x, int32_t y) const
    {
        qz7::TIMAGE& cloth = *Graphics->TableCloth;
        return cloth.GetPixel(x % cloth.Width, y % cloth.Height);
    }
    // A pixel of a picture, in the screen's format.
    static uint32_t PixelOf(qz7::TIMAGE& image, int32_t x, int32_t y)
    {
        return ScreenImage().ToTaggedNative(image.Palette.ToRGB(image.GetPixel(x, y)));
    }
    // Whether a pixel of a picture is its colour key, which drawing skips.
    static bool Keyed(qz7::TIMAGE& image, int32_t x, int32_t y)
    {
        return image.HasColorKey() && image.GetPixel(x, y) == image.ColorKey;
    }
    // Whether the screen shows the picture at (x, y), compared at a grid of
    // points inside it (pixels of the picture's colour key are skipped).
    static bool ShowsImage(qz7::TIMAGE& image, int32_t x, int32_t y)
    {
        for (int32_t py = 3; py < image.Height; py += 7)
            for (int32_t px = 3; px < image.Width; px += 7) {
                if (Keyed(image, px, py))
                    continue;
                if (At(x + px, y + py) != PixelOf(image, px, py))
                    return false;
            }
        return true;
    }
    // A fingerprint of the message strip as it is on the screen.
    static uint64_t StripPrint()
    {
        uint64_t h = 1469598103934665603ull;
        for (int32_t y = MessageStrip.Y1; y <= MessageStrip.Y2; y += 2)
            for (int32_t x = MessageStrip.X1; x <= MessageStrip.X2; x += 2)
                h = (h ^ At(x, y)) * 1099511628211ull;
        return h;
    }
    // The fingerprint of the strip showing the text in full.
    uint64_t MessagePrint(const std::string& text)
    {
        Graphics->ShowMessage(text, false);
        return StripPrint();
    }
    // The strip's fingerprints, one a pump, with repeats of the same picture
    // folded into one.
    void RecordStrip(std::vector<uint64_t>& prints, std::function<void(double)> then = nullptr)
    {
        Script = [&prints, then](double t) {
            const uint64_t print = StripPrint();
            if (prints.empty() || prints.back() != print)
                prints.push_back(print);
            if (then)
                then(t);
        };
    }

    std::unique_ptr<TGRAPHICS> Graphics;
    std::filesystem::path SavedDirectory;
};

} // namespace carrowby::test
