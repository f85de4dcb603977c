// The program's entry: starts the units in their fixed order, seeds the
// random generator, creates the game object and runs it.

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "game/app/ErrorGuard.h"
#include "game/app/MainGame.h"
#include "game/rules/Random.h"
#include "game/settings/Settings.h"
#include "game/table/GameSounds.h"
#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"
#include "lib/core/Units.h"
#include "lib/font/FontUnits.h"
#include "lib/platform/PlatformUnits.h"

namespace {

using namespace carrowby;

void StartSettingsUnit()
{
    DefaultNames();
}

void StopSettingsUnit()
{
    for (std::string& name : PlayerNames)
        name.clear();
}

// The units in start order after the library core, first the library's, then
// the game's; they stop in reverse, the library core last.
constexpr qz7::TUNIT Units[] = {
    qz7::FontEngineUnit,  qz7::FontUnit,
    qz7::VideoUnit,       qz7::WindowShellUnit,
    qz7::ErrorReportUnit, {"settings", StartSettingsUnit, StopSettingsUnit},
    qz7::TimerUnit,       qz7::AudioUnit,
    GameSoundsUnit,       {"game", StartGameUnit, StopGameUnit},
};

// The millisecond tick, or CARROWBY_SEED from the environment so that a game
// can be replayed.
uint64_t StartSeed()
{
    if (const char* text = std::getenv("CARROWBY_SEED")) {
        // Only decimal digits: no sign, no spaces, nothing the conversion
        // would quietly wrap (a minus sign) or saturate (too many digits).
        const std::string_view digits(text);
        uint64_t seed = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
        const bool plain =
            !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (plain && error == std::errc() && end == digits.data() + digits.size())
            return seed;
        std::cerr << "carrowby: CARROWBY_SEED is not a number (decimal digits, at most 2^64 - 1); "
                     "seeding from the clock\n";
    }
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Creates the game object and runs the main menu inside the error guard. An
// error leaves the game object as it is for the report (it stays reachable
// through TheGame); the quit path frees it like a normal end.
int RunGame(const std::vector<std::string>& arguments)
{
    SeedProgramRandom(StartSeed());
    std::unique_ptr<TMAINGAME> game;
    try {
        RunGuarded([&] {
            game = std::make_unique<TMAINGAME>(arguments);
            TheGame = game.get();
            TheGame->RunMainMenu();
        });
    } catch (const qz7::EQZ7EXCEPTION&) {
        (void)game.release();
        throw;
    }
    TheGame = nullptr;
    game.reset();
    return 0;
}

constexpr const char* UsageText =
    "Usage: carrowby [window | fullscreen]\n"
    "       carrowby --help | --version\n"
    "\n"
    "Five Hundred for one player against three computer players.\n"
    "  window       play in a 640 x 480 window (remembered for the next start)\n"
    "  fullscreen   play full screen (remembered for the next start)\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "Any other argument is ignored (the game says which and starts).\n"
    "\n"
    "CARROWBY_SEED=N in the environment replays the deals of seed N.\n";

// Help and version end the program before any unit starts; every other
// argument lets the game start. The first argument "window" or "fullscreen"
// chooses the display (the table reads it); anything else is ignored, and
// said so on one line, because a player who mistyped the mode should still
// get a game rather than an exit. Returns the exit status, or -1 to go on and
// play.
int HandleCommandLine(int argc, char** argv)
{
    if (argc < 2)
        return -1;
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        std::cout << UsageText;
        return 0;
    }
    if (first == "--version") {
        std::cout << "carrowby " << CARROWBY_VERSION << "\n";
        return 0;
    }
    const int firstIgnored = first == "window" || first == "fullscreen" ? 2 : 1;
    if (firstIgnored < argc) {
        // The arguments are echoed escaped: they come from outside and could
        // hold a line break or a terminal's escape sequence.
        std::string names;
        for (int i = firstIgnored; i < argc; ++i)
            names += (names.empty() ? "'" : ", '") + qz7::EscapeControlBytes(argv[i]) + "'";
        std::cerr << "carrowby: ignoring " << (argc - firstIgnored == 1 ? "the argument " : "the arguments ")
                  << names << " (see carrowby --help)\n";
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = HandleCommandLine(argc, argv); status >= 0)
        return status;
    qz7::TUNITSEQUENCE units(Units);
    // Closing the window and the error report end the program by unwinding to
    // here, so every unit's shutdown runs.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return qz7::RunProgram([&] { return RunGame(arguments); });
}
