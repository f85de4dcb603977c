/*
 * Exercises the loading, playing and unloading of the four numbered game sounds against real WAV
 * files in a temporary program folder. A test writes its files, calls LoadGameSounds(), starts
 * effects by number, and then either asks the engine what is playing or mixes samples by hand and
 * looks at their values. SoundEnabled, SoundsLoaded, the GameSounds slots and the audio engine are
 * globals shared by the whole process, so the fixture sets them up before a test and clears them
 * after it. Files have to be in place before the load, because a load that finds the sounds
 * already loaded does nothing.
 */
#include "game/table/GameSounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/settings/Notices.h"
#include "game/settings/Settings.h"
#include "lib/core/Errors.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/Qz7Class.h"
#include "lib/platform/WinShell.h"
#include "tests/support/WaveFile.h"

namespace carrowby {
namespace {

namespace fs = std::filesystem;

// A program directory of its own with resource/sound/, a window (the audio
// engine needs one) and SDL's dummy audio device.
class GameSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string; the finished name is read back from it.
        std::string pattern = (fs::temp_directory_path() / "carrowby-soundsXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern;
        fs::create_directories(SoundDir());
        qz7::SetProgramDirectory(Root);
        qz7::StartWindowShellUnit();
        qz7::OpenWindowed(640, 480);
        ASSERT_TRUE(qz7::WindowExists());
        SoundEnabled = true;
    }
    void TearDown() override
    {
        // The sounds and their engine go first, while the window the engine was started with still
        // exists.
        UnloadGameSounds();
        SoundEnabled = false;
        // The environment belongs to the process, so a driver name changed by one test would
        // otherwise reach the next.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        qz7::StopWindowShellUnit();
        qz7::ReleaseAll();
        qz7::SetProgramDirectory({});
        fs::remove_all(Root);
    }

    fs::path SoundDir() const { return Root / "resource" / "sound"; }
    // A sound of n samples of one value under its game name.
    void WriteSound(int32_t number, int16_t value, size_t n = 400)
    {
        qz7::test::TWAVEFILE wave;
        wave.Data = qz7::test::Pcm16(std::vector<int16_t>(n, value));
        qz7::test::WriteBytes(SoundDir() / GameSoundFiles[number], qz7::test::MakeWave(wave));
    }
    // Sound n holds the constant value 1000 * n, so a mixed sample tells which effect is heard:
    // 3000 is the third, and 4000 could be the fourth or two copies of the second.
    void WriteAllSounds()
    {
        for (int32_t n = 1; n <= GameSoundCount; ++n)
            WriteSound(n, static_cast<int16_t>(1000 * n));
    }
    // Call this only after a load that succeeded: the cast must yield an engine before the device
    // is held. Holding it again on later calls is intended to be harmless to the caller, who need
    // not track it.
    static qz7::TDIRECTSOUNDENGINE& Engine()
    {
        auto* engine = dynamic_cast<qz7::TDIRECTSOUNDENGINE*>(qz7::AudioEngine);
        EXPECT_NE(engine, nullptr);
        engine->HoldDevice(true);
        return *engine;
    }
    // Element n - 1 stands for effect n. An empty slot counts as not playing, and the engine is
    // not asked about it.
    static std::vector<bool> Playing()
    {
        std::vector<bool> playing;
        for (int32_t n = 1; n <= GameSoundCount; ++n)
            playing.push_back(GameSounds[n] && Engine().IsPlaying(*GameSounds[n]));
        return playing;
    }

    fs::path Root;
};

TEST_F(GameSoundsTest, LoadsTheFourSoundsOnce)
{
    WriteAllSounds();
    ASSERT_TRUE(LoadGameSounds());
    EXPECT_TRUE(SoundsLoaded);
    EXPECT_TRUE(SoundEnabled);
    ASSERT_NE(qz7::AudioEngine, nullptr);
    // The plain pointers only serve to compare addresses later; the slots keep ownership.
    std::vector<qz7::TSOUND*> loaded;
    for (int32_t n = 1; n <= GameSoundCount; ++n) {
        ASSERT_NE(GameSounds[n], nullptr) << GameSoundFiles[n];
        loaded.push_back(GameSounds[n].get());
    }
    // Effects are numbered from 1, so slot 0 stays empty even after a full load.
    EXPECT_EQ(GameSounds[0], nullptr);
    // Loaded already: nothing is started or loaded again.
    qz7::TSOUNDENGINE* engine = qz7::AudioEngine;
    EXPECT_TRUE(LoadGameSounds());
    EXPECT_EQ(qz7::AudioEngine, engine);
    for (int32_t n = 1; n <= GameSoundCount; ++n)
        EXPECT_EQ(GameSounds[n].get(), loaded[n - 1]);
}

TEST_F(GameSoundsTest, WithSoundSwitchedOffNothingStarts)
{
    WriteAllSounds();
    // The files are all there, so the refusal to load can come only from the switch.
    SoundEnabled = false;
    EXPECT_FALSE(LoadGameSounds());
    EXPECT_FALSE(SoundsLoaded);
    EXPECT_EQ(qz7::AudioEngine, nullptr);
    PlayGameSound(SoundCardPlayed); // silently nothing
    EXPECT_TRUE(UnloadGameSounds());
}

TEST_F(GameSoundsTest, WithoutAnAudioDeviceTheGameGoesOnSilentlyWithSoundOff)
{
    WriteAllSounds();
    // SDL knows no driver of this name, so opening the audio fails although the files are good.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(LoadGameSounds());
    EXPECT_FALSE(SoundEnabled);
    EXPECT_FALSE(SoundsLoaded);
    EXPECT_EQ(qz7::AudioEngine, nullptr);
    // Runs from 0 to 5, one number beyond the valid range at both ends.
    for (int32_t n = 0; n <= GameSoundCount + 1; ++n)
        PlayGameSound(n);
    // Switched on again once there is a device, as the preference screen does.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The failed load cleared the switch, so it must be set again before another load can succeed.
    SoundEnabled = true;
    EXPECT_TRUE(LoadGameSounds());
}

TEST_F(GameSoundsTest, AMissingOrUnplayableFileLeavesItsEffectSilent)
{
    WriteSound(SoundFirework, 2000);
    WriteSound(SoundTada, 4000);
    // whoosh.wav is missing; ominous.wav is refused, its "data" tag spelt "Data".
    qz7::test::TWAVEFILE wave;
    wave.Data = qz7::test::Pcm16(std::vector<int16_t>(100, 3000));
    std::vector<uint8_t> bytes = qz7::test::MakeWave(wave);
    // The tag starts at byte 36: 12 bytes of RIFF header, 8 of format chunk header and 16 of
    // format data. Chunk tags are case-sensitive.
    bytes[36] = 'D';
    qz7::test::WriteBytes(SoundDir() / GameSoundFiles[SoundOminous], bytes);

    ASSERT_TRUE(LoadGameSounds());
    EXPECT_EQ(GameSounds[SoundCardPlayed], nullptr);
    EXPECT_NE(GameSounds[SoundFirework], nullptr);
    EXPECT_EQ(GameSounds[SoundOminous], nullptr);
    EXPECT_NE(GameSounds[SoundTada], nullptr);
    PlayGameSound(SoundCardPlayed);
    PlayGameSound(SoundOminous);
    EXPECT_EQ(Playing(), (std::vector<bool>{false, false, false, false}));
    PlayGameSound(SoundTada);
    EXPECT_EQ(Playing(), (std::vector<bool>{false, false, false, true}));
}

// A sound that is there and cannot be prepared leaves its effect silent, as a
// missing one does, and the player is told once which file and why; the
// common forms of WAV file that the header scan misses are played.
TEST_F(GameSoundsTest, ASoundThatCannotBePreparedIsSilentAndNamedOnce)
{
    using qz7::test::TWAVEFILE;
    // Starts from a playable wave and applies one change, so a case differs from a good file only
    // in what it names.
    const auto wave = [](auto change) {
        TWAVEFILE w;
        w.Data = qz7::test::Pcm16(std::vector<int16_t>(100, 3000));
        change(w);
        return qz7::test::MakeWave(w);
    };
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason; // null: played
    } cases[] = {
        {"24-bit samples", wave([](TWAVEFILE& w) { w.Bits = 24; }), "24-bit samples"},
        {"too long", wave([](TWAVEFILE& w) {
             w.Bits = 8;
             w.Rate = 1000;
             // At one byte a sample and 1000 samples a second, 31004 bytes last 31.004 s, reported
             // as 31 s. 0x80 is the silent midpoint of unsigned 8-bit samples.
             w.Data.assign(31004, 0x80);
         }),
         "the sound lasts 31 s"},
        {"18-byte format chunk", wave([](TWAVEFILE& w) { w.FormatSize = 18; }), nullptr},
        {"extensible PCM", wave([](TWAVEFILE& w) {
             w.FormatTag = qz7::WaveFormatExtensible;
             w.FormatSize = 40;
         }),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAllSounds();
        const fs::path file = SoundDir() / GameSoundFiles[SoundOminous];
        qz7::test::WriteBytes(file, c.file);
        (void)TakePlayerNotes();
        ASSERT_TRUE(LoadGameSounds());
        const std::vector<std::string> notes = TakePlayerNotes();
        EXPECT_NE(GameSounds[SoundTada], nullptr);
        if (!c.reason) {
            EXPECT_NE(GameSounds[SoundOminous], nullptr);
            EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
        } else {
            EXPECT_EQ(GameSounds[SoundOminous], nullptr);
            ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
            // rfind from position 0 matches only at the start, so the note may go on after the
            // reason.
            EXPECT_EQ(notes[0].rfind("The sound " + file.string() + " is silent: " + c.reason, 0), 0u)
                << notes[0];
        }
        PlayGameSound(SoundOminous);
        EXPECT_EQ(Playing()[SoundOminous - 1], c.reason == nullptr);
        // Without this the next pass would find the sounds loaded and never read its own file.
        UnloadGameSounds();
    }
}

TEST_F(GameSoundsTest, AFolderInPlaceOfASoundFileIsMissing)
{
    WriteAllSounds();
    fs::remove(SoundDir() / GameSoundFiles[SoundFirework]);
    // The path still exists, so a check for existence alone would not notice the change.
    fs::create_directory(SoundDir() / GameSoundFiles[SoundFirework]);
    ASSERT_TRUE(LoadGameSounds());
    EXPECT_EQ(GameSounds[SoundFirework], nullptr);
    EXPECT_NE(GameSounds[SoundCardPlayed], nullptr);
}

TEST_F(GameSoundsTest, PlaysOnlyTheNumberedEffects)
{
    WriteAllSounds();
    ASSERT_TRUE(LoadGameSounds());
    qz7::TDIRECTSOUNDENGINE& engine = Engine();
    for (int32_t n : {0, 5, -1, 1000})
        PlayGameSound(n);
    EXPECT_EQ(Playing(), (std::vector<bool>{false, false, false, false}));
    // The buffer starts non-zero to prove that Mix writes silence itself when nothing plays.
    std::vector<int16_t> out(16, 0x5555);
    engine.Mix(out.data(), out.size());
    EXPECT_EQ(out, std::vector<int16_t>(16, 0));

    PlayGameSound(SoundOminous);
    EXPECT_EQ(Playing(), (std::vector<bool>{false, false, true, false}));
    engine.Mix(out.data(), out.size());
    for (int16_t s : out)
        EXPECT_NEAR(s, 3000, 1);
}

TEST_F(GameSoundsTest, TwoFireworksInOneFrameRestartTheSoundInsteadOfDoublingIt)
{
    WriteAllSounds();
    ASSERT_TRUE(LoadGameSounds());
    qz7::TDIRECTSOUNDENGINE& engine = Engine();
    // The 600 samples tell three outcomes apart. A sound that simply carried on would have 796 -
    // 300 = 496 left and end in zeros, copies added together would exceed 2000, and one restarted
    // copy fills the buffer with 2000.
    std::vector<int16_t> out(600);
    PlayGameSound(SoundFirework);
    engine.Mix(out.data(), 300);
    PlayGameSound(SoundFirework);
    PlayGameSound(SoundFirework);
    engine.Mix(out.data(), out.size());
    // One copy from its start: 796 samples (398 stereo frames) of 2000.
    for (int16_t s : out)
        ASSERT_NEAR(s, 2000, 1);
}

TEST_F(GameSoundsTest, UnloadFreesTheSoundsAndTheEngine)
{
    EXPECT_TRUE(UnloadGameSounds()); // nothing loaded: nothing to do
    EXPECT_FALSE(SoundsLoaded);

    WriteAllSounds();
    ASSERT_TRUE(LoadGameSounds());
    const int registered = qz7::AutoReleaseCount();
    EXPECT_TRUE(UnloadGameSounds());
    EXPECT_FALSE(SoundsLoaded);
    EXPECT_EQ(qz7::AudioEngine, nullptr);
    // Four sounds and an engine are freed, yet the count drops by exactly one.
    EXPECT_EQ(qz7::AutoReleaseCount(), registered - 1);
    for (const auto& slot : GameSounds)
        EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(SoundEnabled); // unloading is not switching off
    PlayGameSound(SoundTada);

    // Loaded again, as when the player switches sound back on; the program's
    // stop of the sounds unit unloads them too.
    ASSERT_TRUE(LoadGameSounds());
    EXPECT_NE(GameSounds[SoundTada], nullptr);
    GameSoundsUnit.Stop();
    EXPECT_FALSE(SoundsLoaded);
    EXPECT_EQ(qz7::AudioEngine, nullptr);
}

} // namespace
} // namespace carrowby
