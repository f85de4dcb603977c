#pragma once
// Hands played headless by the computer rules and recorded as the game
// records them, for the screens that show recorded hands.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/Engine.h"
#include "game/records/HandRecords.h"
#include "game/rules/Contracts.h"
#include "lib/image/Image.h"

namespace carrowby::test {

class TTEXTSINK : public TRECORDSINK {
public:
    std::string All;
    int32_t Hands = 0;
    void AppendHand(std::string_view lines, bool) override
    {
        All.append(lines);
        ++Hands;
    }
};

// The record of the first hands of game number `game` from the seed, as the
// record file holds it (the game's first line, each hand's lines); fewer
// when the game ends before.
inline std::string RecordedGameText(uint64_t seed, int32_t hands, int64_t game = 1, int64_t time = 1767225600)
{
    TENGINE engine;
    engine.Random = TRANDOM(seed);
    engine.NewGame();
    TTEXTSINK sink;
    THANDRECORDER recorder(sink);
    TGAMEINFO info;
    info.Seed = seed;
    info.Time = time;
    recorder.StartGame(info, game);
    engine.Watcher = &recorder;
    engine.PlayGame({.StopWhen = [&](const GAMESTATE&) { return sink.Hands >= hands; }});
    return sink.All;
}

// The lines of the first played (not thrown-in) hand of the seed's game.
inline std::vector<std::string> FirstPlayedHand(uint64_t seed)
{
    for (const TRECORDEDHAND& hand : ParseRecord(RecordedGameText(seed, 3)).Hands)
        if (!hand.Mulligan)
            return hand.Lines;
    return {};
}

// Saves the screen as a picture when CARROWBY_TEST_SHOTS names a folder, for
// a person to look at what a screen test drew.
inline void KeepShot(qz7::TIMAGE& screen, const std::string& name)
{
    if (const char* folder = std::getenv("CARROWBY_TEST_SHOTS"))
        screen.SaveBMP(std::string(folder) + "/" + name + ".bmp");
}

} // namespace carrowby::test
