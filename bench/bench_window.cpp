// The game as a player meets it, headless on SDL's offscreen driver, each
// figure beside its reference in the same run:
// - the start, from the program's exec to its first presented main-menu
//   frame with every asset loaded, against SDL's own start of the same
//   640 x 480 window with one frame presented (both in a fresh process);
// - the processor time of a main-menu frame, a deal-animation frame and a
//   message-fade frame, against the 16.7 ms of a frame at 60 Hz;
// - the peak resident memory of a whole game, against the bare SDL window's;
//   and the same on a real window of a private X server (Xvfb, started here
//   when it is installed), where the game must find by itself that the X
//   server's GL is software and keep away from it.
// The aims: the start within 3 times SDL's, every frame under 1 ms, the peak
// under 64 MB headless and under 40 MiB on the X server. A table of the
// figures, their ratios and the aims ends the output.
//
// The processes are this program itself started again with --child=WHAT, so
// both sides of a pair pay the same exec and loading.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "game/app/MainGame.h"
#include "game/rules/Random.h"
#include "game/settings/Settings.h"
#include "game/table/GameSounds.h"
#include "game/table/Graphics.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/Units.h"
#include "lib/font/FontUnits.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/Sound.h"
#include "lib/platform/Timer.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"

extern char** environ;

namespace {

using namespace carrowby;

constexpr double FrameBudgetSeconds = 1.0 / 60.0;
constexpr double StartAim = 3.0;
constexpr double FrameAimSeconds = 0.001;
constexpr double PeakAimBytes = 64.0 * 1024 * 1024;
constexpr double PeakX11AimBytes = 40.0 * 1024 * 1024;

// ---- the samples behind the closing table ----

std::map<std::string, std::vector<double>> Samples;

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---- the game's start, as the program's entry makes it ----

void StartSettingsUnit()
{
    DefaultNames();
}
void StopSettingsUnit() {}

constexpr qz7::TUNIT GameUnits[] = {
    qz7::FontEngineUnit,  qz7::FontUnit,
    qz7::VideoUnit,       qz7::WindowShellUnit,
    qz7::ErrorReportUnit, {"settings", StartSettingsUnit, StopSettingsUnit},
    qz7::TimerUnit,       qz7::AudioUnit,
    GameSoundsUnit,       {"game", StartGameUnit, StopGameUnit},
};

// A clock that moves a sixtieth of a second at each pump, so that fades and
// pauses take the frames they take at 60 Hz however fast the frames are.
int64_t DrivenTicks = 1;
int64_t ReadDrivenClock()
{
    return DrivenTicks;
}
void UseDrivenClock()
{
    qz7::TCLOCKSOURCE clock;
    clock.PerformanceCounter = ReadDrivenClock;
    clock.PerformanceFrequency = 600000;
    qz7::SetClockSource(clock);
}

// What each pump does besides the video layer's own pump.
qz7::TSHELLHOOK VideoPump = nullptr;
void (*PumpAction)() = nullptr;
void BenchPump()
{
    if (VideoPump)
        VideoPump();
    DrivenTicks += 10000;
    if (PumpAction)
        PumpAction();
}
void HookPump()
{
    if (qz7::OnPump != BenchPump)
        VideoPump = qz7::OnPump;
    qz7::OnPump = BenchPump;
}

int64_t Presents()
{
    return qz7::GetDirectDraw().PresentCount;
}

// ---- the child processes ----

int SignalFd = -1;
int64_t PresentsBefore = 0;

// The first frame of the menu has been shown: tell the parent and end at
// once (the shutdown is no part of the start).
void SignalFirstFrame()
{
    if (Presents() <= PresentsBefore)
        return;
    const char byte = 1;
    (void)!write(SignalFd, &byte, 1);
    _exit(0);
}

int ChildStartGame()
{
    qz7::TUNITSEQUENCE units(GameUnits);
    SeedProgramRandom(1);
    qz7::SetProgramDirectory(QZ7_RESOURCE_ROOT);
    TMAINGAME game({"window"});
    TheGame = &game;
    PresentsBefore = Presents();
    PumpAction = SignalFirstFrame;
    HookPump();
    game.RunMainMenu();
    return 1;
}

struct TSDLWINDOW {
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
};

// SDL alone: the video subsystem, a 640 x 480 window, its renderer and a
// streaming texture in the window's format, one frame filled and presented.
// Where nobody sees the picture the game's window shell asks SDL for its
// software renderer and a plain frame buffer before the first window; so
// does this one, or SDL would set the frame buffer up through a whole GL
// stack that the game never loads there.
TSDLWINDOW OpenSdlWindow()
{
    TSDLWINDOW w;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return w;
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    w.Window = SDL_CreateWindow("Carrowby", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                SDL_WINDOW_SHOWN);
    if (!w.Window)
        return w;
    w.Renderer = SDL_CreateRenderer(w.Window, -1, 0);
    if (!w.Renderer)
        return w;
    w.Texture = SDL_CreateTexture(w.Renderer, SDL_GetWindowPixelFormat(w.Window), SDL_TEXTUREACCESS_STREAMING,
                                  640, 480);
    return w;
}
void PresentSdlFrame(TSDLWINDOW& w, uint8_t shade)
{
    void* pixels = nullptr;
    int pitch = 0;
    if (w.Texture && SDL_LockTexture(w.Texture, nullptr, &pixels, &pitch) == 0) {
        std::memset(pixels, shade, static_cast<size_t>(pitch) * 480);
        SDL_UnlockTexture(w.Texture);
    }
    SDL_RenderCopy(w.Renderer, w.Texture, nullptr, nullptr);
    SDL_RenderPresent(w.Renderer);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

int ChildStartSdl()
{
    TSDLWINDOW w = OpenSdlWindow();
    if (!w.Texture)
        return 1;
    PresentSdlFrame(w, 0x20);
    const char byte = 1;
    (void)!write(SignalFd, &byte, 1);
    _exit(0);
}

// A press at every other pump, aside from everything: every pause and the
// celebration end at once, as for a player who keeps clicking.
int32_t HurryCount = 0;
void Hurry()
{
    qz7::GetMouse().SetMouseState(600, 10, (++HurryCount % 4) < 2 ? qz7::MouseLeft : 0);
}

// A whole game on the table with the computer rules in every seat.
int ChildWholeGame()
{
    qz7::TUNITSEQUENCE units(GameUnits);
    SeedProgramRandom(1);
    qz7::SetProgramDirectory(QZ7_RESOURCE_ROOT);
    UseDrivenClock();
    TMAINGAME game({"window"});
    TheGame = &game;
    game.Seats[SeatPlayer] = std::make_unique<TCOMPUTERSEAT>();
    PumpAction = Hurry;
    HookPump();
    game.Phase = PhaseDeal;
    game.PlayGame();
    return game.Phase == PhaseIdle ? 0 : 1;
}

int ChildSdlWindow()
{
    TSDLWINDOW w = OpenSdlWindow();
    if (!w.Texture)
        return 1;
    for (int i = 0; i < 60; ++i)
        PresentSdlFrame(w, static_cast<uint8_t>(i));
    return 0;
}

// The timer's start alone: it only takes the first readings of the
// time-stamp counter's measurement, which is finished when a timer on that
// counter is first read, so it should cost no more than the exec.
int ChildCalibrate()
{
    qz7::StartTimerUnit();
    const char byte = 1;
    (void)!write(SignalFd, &byte, 1);
    _exit(0);
}

// Nothing but the exec and the loading of this program.
int ChildExec()
{
    const char byte = 1;
    (void)!write(SignalFd, &byte, 1);
    _exit(0);
}

// The child's own peak resident size, told to the parent through the pipe
// as "H" and the KiB in decimal. The parent's resource usage of the child
// cannot tell it: a child started with posix_spawn shares the parent's
// memory until its exec, and the peak the kernel keeps for it starts from
// the parent's.
int ReportPeak(int status)
{
    long kib = 0;
    if (FILE* file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            if (std::sscanf(line, "VmHWM: %ld", &kib) == 1)
                break;
        std::fclose(file);
    }
    std::string text(1, 'H');
    text += std::to_string(kib);
    (void)!write(SignalFd, text.data(), text.size());
    return status;
}

int RunChild(const std::string& what)
{
    if (what == "exec")
        return ChildExec();
    if (what == "calibrate")
        return ChildCalibrate();
    if (what == "start-game")
        return ChildStartGame();
    if (what == "start-sdl")
        return ChildStartSdl();
    if (what == "whole-game")
        return ReportPeak(ChildWholeGame());
    if (what == "sdl-window")
        return ReportPeak(ChildSdlWindow());
    return 2;
}

// ---- the parent's side of a child ----

struct TCHILDRUN {
    double SecondsToSignal = 0;
    long PeakKiB = 0;
    int Status = -1;
};

std::string SelfPath;

// The environment of the children: this process's, or, while a private X
// server runs, this process's with the X server's display and SDL's X11
// driver in it.
std::vector<std::string> ChildEnvironment;
std::vector<char*> ChildEnvironmentPointers;
char** ChildEnviron()
{
    return ChildEnvironmentPointers.empty() ? environ : ChildEnvironmentPointers.data();
}

TCHILDRUN SpawnChild(const std::string& what)
{
    TCHILDRUN run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    const std::string mode = "--child=" + what;
    const std::string fd = std::to_string(fds[1]);
    char* argv[] = {SelfPath.data(), const_cast<char*>(mode.c_str()), const_cast<char*>(fd.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end stays open in the child under its own number.
    posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, SelfPath.c_str(), &actions, nullptr, argv, ChildEnviron());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    char byte = 0;
    if (read(fds[0], &byte, 1) == 1)
        run.SecondsToSignal = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child that reports its peak writes it after the "H".
    std::string peak;
    char more[32];
    for (ssize_t n; byte == 'H' && (n = read(fds[0], more, sizeof more)) > 0;)
        peak.append(more, static_cast<size_t>(n));
    close(fds[0]);
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.PeakKiB = byte == 'H' ? std::atol(peak.c_str()) : usage.ru_maxrss;
    return run;
}

// ---- the start ----

void StartPair(benchmark::State& state, const char* child, const char* sample)
{
    for (auto _ : state) {
        const TCHILDRUN run = SpawnChild(child);
        if (run.Status != 0 || run.SecondsToSignal <= 0) {
            state.SkipWithError("the child did not reach its first frame");
            return;
        }
        state.SetIterationTime(run.SecondsToSignal);
        Samples[sample].push_back(run.SecondsToSignal);
    }
}
void BM_Start_Us(benchmark::State& state)
{
    StartPair(state, "start-game", "start us");
}
void BM_Start_Sdl(benchmark::State& state)
{
    StartPair(state, "start-sdl", "start sdl");
}
BENCHMARK(BM_Start_Us)->Name("StartToFirstMenuFrame/us")->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_Start_Calibration(benchmark::State& state)
{
    StartPair(state, "calibrate", "start calibration");
}
void BM_Start_Exec(benchmark::State& state)
{
    StartPair(state, "exec", "start exec");
}
BENCHMARK(BM_Start_Sdl)
    ->Name("StartToFirstMenuFrame/sdl_window_alone")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_Calibration)
    ->Name("StartToFirstMenuFrame/timer_calibration_alone")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_Exec)
    ->Name("StartToFirstMenuFrame/exec_alone")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- the frames, in this process ----

std::unique_ptr<qz7::TUNITSEQUENCE> Units;
std::unique_ptr<TMAINGAME> Game;

TMAINGAME& TheTable()
{
    if (!Game) {
        Units = std::make_unique<qz7::TUNITSEQUENCE>(GameUnits);
        SeedProgramRandom(1);
        qz7::SetProgramDirectory(QZ7_RESOURCE_ROOT);
        UseDrivenClock();
        Game = std::make_unique<TMAINGAME>(std::vector<std::string>{"window"});
        TheGame = Game.get();
        HookPump();
        qz7::GetMouse().SetMouseState(600, 10, 0);
    }
    return *Game;
}

// Reports the processor time of one frame as the iteration's time, and its
// share of a 60 Hz frame.
void ReportFrames(benchmark::State& state, const char* sample, double cpu, int64_t frames)
{
    if (frames <= 0) {
        state.SkipWithError("no frame was presented");
        return;
    }
    const double perFrame = cpu / static_cast<double>(frames);
    state.SetIterationTime(perFrame);
    Samples[sample].push_back(perFrame);
    state.counters["frames"] = static_cast<double>(frames);
}

// The menu's frames: the panel, the tumbling cards and the present. The
// menu's own set-up (table, title) comes before the first measured frame.
constexpr int64_t MenuFrames = 240;
double MenuCpuStart = 0, MenuCpuEnd = 0;
int64_t MenuPresentsStart = 0, MenuPresentsEnd = 0;
void MeasureMenu()
{
    const int64_t presents = Presents();
    if (MenuPresentsStart == 0) {
        if (presents > MenuPresentsEnd) {
            MenuPresentsStart = presents;
            MenuCpuStart = ProcessSeconds();
        }
        return;
    }
    if (presents - MenuPresentsStart >= MenuFrames && MenuCpuEnd == 0) {
        MenuCpuEnd = ProcessSeconds();
        MenuPresentsEnd = presents;
        qz7::PushKey(27);
    }
}
void BM_MenuFrame(benchmark::State& state)
{
    TMAINGAME& game = TheTable();
    for (auto _ : state) {
        MenuPresentsEnd = Presents();
        MenuPresentsStart = 0;
        MenuCpuEnd = 0;
        PumpAction = MeasureMenu;
        game.RunMainMenu();
        PumpAction = nullptr;
        ReportFrames(state, "menu frame", MenuCpuEnd - MenuCpuStart, MenuPresentsEnd - MenuPresentsStart);
    }
}
BENCHMARK(BM_MenuFrame)
    ->Name("MainMenuFrame/cpu_per_frame")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

void BM_DealFrame(benchmark::State& state)
{
    TMAINGAME& game = TheTable();
    TGRAPHICS& table = *game.Graphics;
    for (auto _ : state) {
        DealCards(game.Table, ProgramRandom());
        table.RestoreWholeTable();
        table.DrawSeatNames();
        const int64_t before = Presents();
        const double cpu = ProcessSeconds();
        table.DealAnimation(game.Table.Hands);
        ReportFrames(state, "deal frame", ProcessSeconds() - cpu, Presents() - before);
    }
}
BENCHMARK(BM_DealFrame)
    ->Name("DealAnimationFrame/cpu_per_frame")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

void BM_FadeFrame(benchmark::State& state)
{
    TMAINGAME& game = TheTable();
    TGRAPHICS& table = *game.Graphics;
    table.RestoreWholeTable();
    for (auto _ : state) {
        table.HideMessage();
        const int64_t before = Presents();
        const double cpu = ProcessSeconds();
        table.ShowMessage("Opponent made bid");
        ReportFrames(state, "fade frame", ProcessSeconds() - cpu, Presents() - before);
    }
}
BENCHMARK(BM_FadeFrame)
    ->Name("MessageFadeFrame/cpu_per_frame")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

// ---- the peak memory ----

void PeakOf(benchmark::State& state, const char* child, const char* sample)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const TCHILDRUN run = SpawnChild(child);
        if (run.Status != 0) {
            state.SkipWithError("the child failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const double bytes = static_cast<double>(run.PeakKiB) * 1024;
        Samples[sample].push_back(bytes);
        state.counters["peak_MiB"] = bytes / (1024 * 1024);
    }
}
void BM_PeakGame(benchmark::State& state)
{
    PeakOf(state, "whole-game", "peak us");
}
void BM_PeakSdl(benchmark::State& state)
{
    PeakOf(state, "sdl-window", "peak sdl");
}
BENCHMARK(BM_PeakGame)
    ->Name("PeakMemory/whole_game")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakSdl)
    ->Name("PeakMemory/sdl_window_alone")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A private X server for the real-window rows: Xvfb picks a free display and
// writes its number to the pipe it is given.
class TXSERVER {
public:
    TXSERVER()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        // Without -noreset the server starts afresh whenever its last
        // client leaves, writes its number to the pipe again and ends when
        // it cannot: the next child would find no server.
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                              "1280x1024x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
        // The server's own messages are no part of the benchmark's output.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&Pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            Pid = 0;
            close(fds[0]);
            return;
        }
        // The pipe stays open while the server runs, so that a second
        // notice from it would not end it either.
        ReadEnd = fds[0];
        char text[16] = {};
        const ssize_t n = read(ReadEnd, text, sizeof text - 1);
        if (n > 0 && text[0] >= '0' && text[0] <= '9')
            Display.assign(1, ':').append(text, std::strcspn(text, "\n"));
    }
    ~TXSERVER()
    {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
        if (ReadEnd >= 0)
            close(ReadEnd);
    }
    TXSERVER(const TXSERVER&) = delete;
    TXSERVER& operator=(const TXSERVER&) = delete;

    std::string Display; // empty when no server could be started

private:
    pid_t Pid = 0;
    int ReadEnd = -1;
};

// Children on the X server's display with SDL's X11 driver; extra holds
// further variables for them.
void UseXServer(const std::string& display, const std::vector<std::string>& extra)
{
    ChildEnvironment.clear();
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
            entry.rfind("SDL_RENDER_DRIVER=", 0) != 0 && entry.rfind("SDL_FRAMEBUFFER_ACCELERATION=", 0) != 0)
            ChildEnvironment.push_back(entry);
    }
    ChildEnvironment.push_back("DISPLAY=" + display);
    ChildEnvironment.push_back("SDL_VIDEODRIVER=x11");
    ChildEnvironment.insert(ChildEnvironment.end(), extra.begin(), extra.end());
    ChildEnvironmentPointers.clear();
    for (std::string& entry : ChildEnvironment)
        ChildEnvironmentPointers.push_back(entry.data());
    ChildEnvironmentPointers.push_back(nullptr);
}
void UseOwnEnvironment()
{
    ChildEnvironmentPointers.clear();
    ChildEnvironment.clear();
}

// The whole game on a real X window: the game chooses its renderer itself,
// as a player's start does. SDL's bare window beside it is told to use its
// software renderer, so that the pair differs only in what the game adds.
void PeakOnX(benchmark::State& state, const char* child, const char* sample,
             const std::vector<std::string>& extra)
{
    const TXSERVER server;
    if (server.Display.empty()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    UseXServer(server.Display, extra);
    PeakOf(state, child, sample);
    UseOwnEnvironment();
}
void BM_PeakGameX11(benchmark::State& state)
{
    PeakOnX(state, "whole-game", "peak us x11", {});
}
void BM_PeakSdlX11(benchmark::State& state)
{
    PeakOnX(state, "sdl-window", "peak sdl x11",
            {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
}
BENCHMARK(BM_PeakGameX11)
    ->Name("PeakMemory/whole_game_on_x11")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakSdlX11)
    ->Name("PeakMemory/sdl_window_alone_on_x11")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- the closing table ----

void PrintAims()
{
    const double startUs = Median(Samples["start us"]), startSdl = Median(Samples["start sdl"]);
    const double peakUs = Median(Samples["peak us"]), peakSdl = Median(Samples["peak sdl"]);
    std::printf(
        "\nfigure                           ours         reference            ratio   aim      met\n");
    auto line = [](const char* name, const std::string& ours, const std::string& ref, double ratio,
                   const char* aim, bool met) {
        std::printf("%-32s %-12s %-20s %7.3f   %-8s %s\n", name, ours.c_str(), ref.c_str(), ratio, aim,
                    met ? "yes" : "NO");
    };
    auto ms = [](double s) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f ms", s * 1000);
        return std::string(text);
    };
    auto mib = [](double b) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f MiB", b / (1024 * 1024));
        return std::string(text);
    };
    if (startSdl > 0) {
        line("start to first menu frame", ms(startUs), ms(startSdl) + " (SDL)", startUs / startSdl, "< 3",
             startUs / startSdl < StartAim);
        // The same without what the timer's start adds to the exec (once a
        // fixed wait of its calibration, now next to nothing).
        const double calibration = Median(Samples["start calibration"]) - Median(Samples["start exec"]);
        const double rest = startUs - std::max(calibration, 0.0);
        line("  less the timer calibration", ms(rest), ms(startSdl) + " (SDL)", rest / startSdl, "< 3",
             rest / startSdl < StartAim);
    }

    for (const char* frame : {"menu frame", "deal frame", "fade frame"}) {
        const double cpu = Median(Samples[frame]);
        line(frame, ms(cpu), "16.67 ms (60 Hz)", cpu / FrameBudgetSeconds, "< 0.06", cpu < FrameAimSeconds);
    }
    if (peakSdl > 0)
        line("peak memory, whole game", mib(peakUs), mib(peakSdl) + " (SDL)", peakUs / peakSdl, "< 64 MiB",
             peakUs < PeakAimBytes);
    const double peakX11 = Median(Samples["peak us x11"]), peakSdlX11 = Median(Samples["peak sdl x11"]);
    if (peakX11 > 0 && peakSdlX11 > 0)
        line("  the same on an X window", mib(peakX11), mib(peakSdlX11) + " (SDL)", peakX11 / peakSdlX11,
             "< 40 MiB", peakX11 < PeakX11AimBytes);
    std::printf("(frame ratios: the share of a 60 Hz frame; the 1 ms aim is a share of 0.06)\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Headless unless told otherwise; no waiting for a display's frame.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QZ7_NO_VSYNC", "1", 1);
    if (argc >= 3 && std::strncmp(argv[1], "--child=", 8) == 0) {
        SignalFd = std::atoi(argv[2]);
        return RunChild(argv[1] + 8);
    }
    SelfPath = "/proc/self/exe";
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0)
        SelfPath.assign(path, static_cast<size_t>(n));
    const int status = qz7bench::RunWithRatios(argc, argv);
    Game.reset();
    Units.reset();
    PrintAims();
    return status;
}
