/*
 * Tests wave files from their header bytes to the samples handed to the audio device. The first
 * tests build files in memory and check which offsets, formats and refusals the header readers
 * report. The next ones mix hand-made voices with no engine, so clipping and voice ends can be
 * checked exactly. The fixture tests write the same kind of files to a temporary folder, start an
 * engine on the dummy device, hold its callback and pull the mix themselves. AudioEngine is shared
 * by all tests, so each must leave it null for the next.
 */
#include "lib/platform/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/core/Errors.h"
#include "tests/lib/platform/ShellFixture.h"
#include "tests/support/WaveFile.h"

namespace qz7 {
namespace {

namespace fs = std::filesystem;
using test::MakeWave;
using test::Pcm16;
using test::TWAVEFILE;

// The scan of a file's bytes, and whether they are played.
WaveInfo Scan(const std::vector<uint8_t>& bytes)
{
    // The scan works on a TMEMORY block, so the bytes are copied into one first. An empty file
    // gives a block of size 0, which the scan has to accept too.
    TMEMORY block;
    EXPECT_TRUE(block.SetSize(static_cast<int32_t>(bytes.size())));
    block.WriteAt(0, static_cast<int32_t>(bytes.size()), bytes.data());
    return ScanWave(block);
}

// Scans the bytes, then judges the result against the file's real length. The length is needed
// because a header can be well formed and still claim samples past the end: with samples at 48 and
// a claimed length of 61 they would end at 109 in a file of 108 bytes.
bool Playable(const std::vector<uint8_t>& bytes)
{
    return PlayableWave(Scan(bytes), static_cast<int64_t>(bytes.size()));
}

std::vector<uint8_t> Bytes(size_t n, uint8_t value = 0x11)
{
    return std::vector<uint8_t>(n, value);
}

// A padding chunk of the given total size (tag, size field and contents) that
// the scan skips: neither its tag nor its contents look like a tag it knows.
std::vector<uint8_t> Padding(size_t total)
{
    // The total counts the 8 bytes of tag and size field, so it must be at least 8: a smaller one
    // would wrap the unsigned subtraction below. Padding(164) writes a size field of 156.
    std::vector<uint8_t> bytes;
    test::PutTag(bytes, "pad ");
    test::PutLE(bytes, static_cast<uint32_t>(total - 8), 4);
    bytes.resize(total, 0x22);
    return bytes;
}

// The base file the cases start from: default format fields and a data chunk of repeated 0x11
// bytes. A row that changes one thing in it fails for that one reason.
TWAVEFILE Plain(size_t dataBytes = 64)
{
    TWAVEFILE wave;
    wave.Data = Bytes(dataBytes);
    return wave;
}

// Lets a table row change a file inside its initialiser. The change receives the wave by reference
// after its data is filled in, so it may override any field, even with sizes that no longer match
// the data.
template <class F> TWAVEFILE With(F change, size_t dataBytes = 64)
{
    TWAVEFILE wave = Plain(dataBytes);
    change(wave);
    return wave;
}

// Replaces the first occurrence of a tag in a file.
std::vector<uint8_t> Retagged(std::vector<uint8_t> bytes, const char* from, const char* to)
{
    // The bound is written as i + 4 <= size so that files shorter than a tag are left alone; size
    // - 4 would wrap for them. The search goes byte by byte and does not know about chunks, so the
    // tag must not occur earlier in other contents.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], from, 4) == 0) {
            std::memcpy(&bytes[i], to, 4);
            break;
        }
    return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    // The size fields in the header keep their old values, so the result looks like a file whose
    // end was lost.
    bytes.resize(size);
    return bytes;
}

// The scan walks the header in 4-byte steps and takes the samples from 4
// bytes into the data chunk. Offsets are of the whole file.
struct TSCANCASE {
    const char* Name;
    std::vector<uint8_t> File;
    // These also decide which offsets are compared: a row's FormatStart counts only with
    // FoundFormat, its DataStart and DataLength only with FoundData.
    bool FoundFormat, FoundData;
    uint32_t FormatStart, DataStart, DataLength;
    bool Playable;
};

TEST(ScanWave, FindsTheFormatAndTheSamplesOrRefusesTheFile)
{
    // In a plain file the form type ends at 12, the fmt tag and its size take 8 bytes, so the
    // record starts at 20. The data tag follows at 36, its contents at 44 and the samples at 48,
    // leaving 64 - 4 = 60 bytes. Anything put before the format chunk shifts all of these: with
    // 164 bytes of padding the data tag is at 200 and the samples start at 212. A data size of 2
    // gives 2 - 4, which wraps to 0xFFFFFFFE.
    const std::vector<TSCANCASE> cases = {
        {"plain 44-byte header", MakeWave(Plain()), true, true, 20, 48, 60, true},
        {"an extra 4 bytes between the form type and fmt",
         MakeWave(With([](auto& w) { w.BeforeFormat = Bytes(4); })), true, true, 24, 52, 60, true},
        // Tag offsets: fmt at 12 + padding, data at 36 + padding.
        {"data tag at offset 200, the last one read",
         MakeWave(With([](auto& w) { w.BeforeFormat = Padding(164); })), true, true, 184, 212, 60, true},
        {"data tag at offset 204, past the scan",
         MakeWave(With([](auto& w) { w.BeforeFormat = Padding(168); })), true, false, 188, 0, 0, false},
        {"no data in the chunk but its 4 skipped bytes", MakeWave(Plain(4)), true, true, 20, 48, 0, true},
        {"data size below 4 wraps and reaches past the end",
         MakeWave(With([](auto& w) { w.DataSize = 2; }, 2)), true, true, 20, 48, 0xFFFFFFFE, false},
        {"data size past the end of the file", MakeWave(With([](auto& w) { w.DataSize = 65; })), true, true,
         20, 48, 61, false},
        {"tags are case-sensitive", Retagged(MakeWave(Plain()), "data", "DATA"), true, false, 20, 0, 0,
         false},
        {"no fmt tag", Retagged(MakeWave(Plain()), "fmt ", "fmtx"), false, true, 0, 48, 60, false},
        {"empty file", {}, false, false, 0, 0, 0, false},
        {"file ends inside the format record", Cut(MakeWave(Plain()), 24), true, false, 20, 0, 0, false},
    };
    for (const TSCANCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        const WaveInfo info = Scan(c.File);
        EXPECT_EQ(info.FoundFormat, c.FoundFormat);
        EXPECT_EQ(info.FoundData, c.FoundData);
        // Offsets of a part that was not found are not checked, so nothing here promises what they
        // hold.
        if (c.FoundFormat) {
            EXPECT_EQ(info.FormatStart, c.FormatStart);
        }
        if (c.FoundData) {
            EXPECT_EQ(info.DataStart, c.DataStart);
            EXPECT_EQ(info.DataLength, c.DataLength);
        }
        EXPECT_EQ(Playable(c.File), c.Playable);
    }
}

TEST(ScanWave, ReadsTheFormatRecordFieldByField)
{
    // Two channels, 8 bits and 22050 Hz make the derived fields predictable: one byte for each of
    // two channels gives a block of 2 bytes, and 22050 * 2 = 44100 bytes a second.
    TWAVEFILE wave = Plain();
    wave.Channels = 2;
    wave.Rate = 22050;
    wave.Bits = 8;
    const TWAVEFORMAT format = Scan(MakeWave(wave)).Format;
    EXPECT_EQ(format.FormatTag, 1);
    EXPECT_EQ(format.Channels, 2);
    EXPECT_EQ(format.SamplesPerSec, 22050u);
    EXPECT_EQ(format.AvgBytesPerSec, 44100u);
    EXPECT_EQ(format.BlockAlign, 2);
    EXPECT_EQ(format.BitsPerSample, 8);
    // The two bytes after a 16-byte format chunk: the start of the "data" tag.
    EXPECT_EQ(format.ExtraSize, 'd' | 'a' << 8);
}

// A LIST chunk of odd length, and the pad byte RIFF puts after it.
std::vector<uint8_t> OddListChunk()
{
    // Makes 14 bytes: 8 of tag and size, 5 of contents and 1 of padding. The size field says 5, so
    // a reader that does not round up to an even offset would look for the next tag one byte too
    // early.
    std::vector<uint8_t> bytes;
    test::PutTag(bytes, "LIST");
    test::PutLE(bytes, 5, 4);
    for (char c : std::string("INFOx"))
        bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
    return bytes;
}

struct TCOMMONCASE {
    const char* Name;
    std::vector<uint8_t> File;
    // Compared only when a data chunk was found. The length is the one the reader reports, which
    // for a refused file may be more than the file holds.
    uint32_t DataStart, DataLength;
    const char* Refusal; // empty: played
};

// Common files the header scan misses are read chunk by chunk, their samples
// the data chunk's whole contents; the files the scan handles keep its reading.
TEST(ReadWaveHeader, ReadsCommonFilesTheScanMisses)
{
    // Read chunk by chunk, the contents of the data chunk start at 28 plus the size of the format
    // chunk plus whatever stands before the data. That gives 28 + 18 = 46, 28 + 16 + 14 = 58 with
    // the LIST chunk, 28 + 40 = 68 for the extensible form and 82 with both. The first row stays
    // at 48 and 60 because the scan already handles it.
    const std::vector<TCOMMONCASE> cases = {
        {"plain 44-byte header, as the scan reads it", MakeWave(Plain()), 48, 60, ""},
        {"18-byte format chunk", MakeWave(With([](auto& w) { w.FormatSize = 18; })), 46, 64, ""},
        {"LIST chunk of odd length before the data",
         MakeWave(With([](auto& w) { w.BeforeData = OddListChunk(); })), 58, 64, ""},
        {"extensible form with PCM samples", MakeWave(With([](auto& w) {
             // The data tag of this file lies at offset 60, where 4-byte steps do reach it, but
             // the format tag is not the PCM one. The expected result is the whole chunk, 64 bytes
             // from 68, and not 60 bytes from 72.
             w.FormatTag = WaveFormatExtensible;
             w.FormatSize = 40;
         })),
         68, 64, ""},
        {"extensible 8-bit stereo with an odd LIST chunk", MakeWave(With([](auto& w) {
             w.FormatTag = WaveFormatExtensible;
             w.FormatSize = 40;
             w.Bits = 8;
             w.Channels = 2;
             w.BeforeData = OddListChunk();
         })),
         82, 64, ""},
        {"extensible form with floating-point samples", MakeWave(With([](auto& w) {
             w.FormatTag = WaveFormatExtensible;
             w.FormatSize = 40;
             // The extensible form names the real sample format in its sub-format. When that is
             // not PCM the refusal quotes the outer tag, 65534, and not the 3 set here.
             w.SubFormat = 3;
             w.Bits = 32;
         })),
         68, 64, "the samples are of format 65534, not PCM; only 8- or 16-bit PCM is played"},
        {"18-byte format chunk of 24-bit samples", MakeWave(With([](auto& w) {
             w.FormatSize = 18;
             w.Bits = 24;
         })),
         46, 64, "24-bit samples; only 8- or 16-bit ones are played"},
        {"a data chunk that claims more than the file holds", MakeWave(With([](auto& w) {
             w.FormatSize = 18;
             // The claimed 1000 bytes are reported as they stand and not cut to the 64 present. It
             // is the refusal that keeps them from being used, since 46 + 1000 is past the file's
             // 110 bytes.
             w.DataSize = 1000;
         })),
         46, 1000, "the data chunk runs past the end of the file"},
        {"no RIFF form", Retagged(MakeWave(With([](auto& w) { w.FormatSize = 18; })), "WAVE", "AVI "), 0, 0,
         "no data chunk was found"},
    };
    for (const TCOMMONCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        TMEMORY block;
        ASSERT_TRUE(block.SetSize(static_cast<int32_t>(c.File.size())));
        block.WriteAt(0, static_cast<int32_t>(c.File.size()), c.File.data());
        const WaveInfo info = ReadWaveHeader(block);
        // The whole text is compared, so an empty refusal in the table also proves that the file
        // is accepted.
        EXPECT_EQ(WaveRefusal(info, block.Size), c.Refusal);
        if (info.FoundData) {
            EXPECT_EQ(info.DataStart, c.DataStart);
            EXPECT_EQ(info.DataLength, c.DataLength);
        }
        // Every file that is played must come out as plain PCM, including the extensible ones, so
        // that code after the header reader has only one tag to know.
        if (std::string(c.Refusal).empty()) {
            EXPECT_EQ(info.Format.FormatTag, WaveFormatPcm);
        }
    }
}

struct TFORMATCASE {
    const char* Name;
    uint16_t Tag, Channels, Bits;
    uint32_t Rate;
    bool Playable;
};

TEST(PlayableWave, TakesOnlyWhatTheConversionTakes)
{
    // The channel and rate limits are tested on both sides: 8 channels pass and 9 do not, and
    // MinSoundRate and MaxSoundRate themselves still pass while the next value beyond each is
    // refused.
    const TFORMATCASE cases[] = {
        {"16-bit mono", 1, 1, 16, 44100, true},
        {"8-bit stereo", 1, 2, 8, 22050, true},
        {"eight channels", 1, 8, 16, 48000, true},
        {"floating-point samples", 3, 1, 32, 44100, false},
        {"24-bit PCM", 1, 1, 24, 44100, false},
        {"no channels", 1, 0, 16, 44100, false},
        {"nine channels", 1, 9, 16, 44100, false},
        {"zero rate", 1, 1, 16, 0, false},
        {"lowest rate", 1, 1, 16, MinSoundRate, true},
        {"below the lowest rate", 1, 1, 16, MinSoundRate - 1, false},
        {"highest rate", 1, 1, 16, MaxSoundRate, true},
        {"above the highest rate", 1, 1, 16, MaxSoundRate + 1, false},
    };
    for (const TFORMATCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        // The data chunk is sound in every row, so a refusal can only come from the format fields
        // set below.
        TWAVEFILE wave = Plain();
        wave.FormatTag = c.Tag;
        wave.Channels = c.Channels;
        wave.Bits = c.Bits;
        wave.Rate = c.Rate;
        EXPECT_EQ(Playable(MakeWave(wave)), c.Playable);
    }
}

// The mixer, fed voices by hand.

TSOUNDBUFFER Voice(std::vector<int16_t> samples, size_t position = 0, bool playing = true)
{
    TSOUNDBUFFER voice;
    voice.Samples = std::move(samples);
    // The position counts samples from the start of the buffer, not bytes.
    voice.Position = position;
    voice.Playing = playing;
    return voice;
}

// Mixes into a buffer filled with 0x5555, so a sample the mixer fails to write shows up instead of
// passing for silence. The voices are taken by reference because mixing moves their positions and
// clears Playing at their end, which the callers check afterwards. The pointers in the list hold
// only while the vector is not resized.
std::vector<int16_t> MixOf(std::vector<TSOUNDBUFFER>& voices, size_t count)
{
    std::vector<TSOUNDBUFFER*> list;
    for (TSOUNDBUFFER& voice : voices)
        list.push_back(&voice);
    std::vector<int16_t> out(count, 0x5555);
    MixVoices(list, out.data(), count);
    return out;
}

struct TMIXCASE {
    const char* Name;
    std::vector<TSOUNDBUFFER> Voices;
    size_t Count;
    std::vector<int16_t> Expected;
    // One entry for each voice, in the same order as Voices.
    std::vector<bool> PlayingAfter;
};

TEST(MixVoices, AddsThePlayingVoicesFromTheirPositionsAndClipsTheSum)
{
    // A voice stops in the very mix that takes its last sample: four samples from position 2 with
    // a count of 2 leave Playing false, without a further call. The row with three voices tells
    // the two ways of clipping apart: 30000 + 30000 - 30000 is 30000 when only the total is
    // clipped, but clipping after the second voice would give 32767 - 30000 = 2767.
    std::vector<TMIXCASE> cases = {
        {"no voices give silence", {}, 3, {0, 0, 0}, {}},
        {"a stopped voice is silent", {Voice({100, 200}, 0, false)}, 2, {0, 0}, {false}},
        {"one voice, then silence after its end", {Voice({1, -2, 3})}, 5, {1, -2, 3, 0, 0}, {false}},
        {"a voice goes on from its position", {Voice({1, 2, 3, 4}, 2)}, 2, {3, 4}, {false}},
        {"a voice with more to play keeps playing", {Voice({1, 2, 3, 4})}, 2, {1, 2}, {true}},
        {"two voices add", {Voice({1000, 2000}), Voice({-10, 20})}, 2, {990, 2020}, {false, false}},
        {"loud sums clip at both ends",
         {Voice({30000, -30000}), Voice({30000, -30000})},
         2,
         {32767, -32768},
         {false, false}},
        {"the sum is clipped once, not voice by voice",
         {Voice({30000}), Voice({30000}), Voice({-30000})},
         1,
         {30000},
         {false, false, false}},
        {"the shorter of two voices ends first",
         {Voice({5, 5, 5}), Voice({1})},
         3,
         {6, 5, 5},
         {false, false}},
    };
    // The loop variable is not const, as the mix changes the voices held in the row.
    for (TMIXCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MixOf(c.Voices, c.Count), c.Expected);
        for (size_t i = 0; i < c.PlayingAfter.size(); ++i)
            EXPECT_EQ(c.Voices[i].Playing, c.PlayingAfter[i]) << "voice " << i;
    }
}

TEST(MixVoices, CarriesEachVoiceAcrossTheMixersBlocks)
{
    // Longer than the mixer's block of sums, with voices of different lengths.
    std::vector<int16_t> ramp(1500), steps(700);
    // The values change from sample to sample, so a voice that repeats or skips samples where one
    // block ends and the next begins gives a wrong sum and not just a shifted equal one.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i);
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = static_cast<int16_t>(-(static_cast<int>(i) % 7));
    std::vector<TSOUNDBUFFER> voices = {Voice(ramp), Voice(steps, 100)};
    const std::vector<int16_t> out = MixOf(voices, 1600);
    for (size_t i = 0; i < out.size(); ++i) {
        // The second voice starts at 100, so output i takes steps[i + 100] and that voice ends
        // after 600 samples. Output 0 is 0 + -(100 % 7) = -2. From 1500 on both voices are over
        // and the last 100 samples must be silent.
        const int expected = (i < ramp.size() ? ramp[i] : 0) + (i + 100 < steps.size() ? steps[i + 100] : 0);
        ASSERT_EQ(out[i], expected) << "sample " << i;
    }
    EXPECT_FALSE(voices[0].Playing);
    EXPECT_FALSE(voices[1].Playing);
}

// Engine access without a window.

TEST(AudioAccess, WithoutAnEngineRaisesTheAudioErrors)
{
    // The test needs to start without an engine. One left registered by an earlier test would make
    // the calls below succeed for the wrong reason.
    ASSERT_EQ(AudioEngine, nullptr);
    try {
        GetAudio();
        FAIL() << "no error";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errAudioNotInitialised);
        EXPECT_STREQ(e.what(), "Sound engine access attempted.");
    }
    try {
        TSOUND sound("resource/sound/whoosh.wav");
        FAIL() << "no error";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errSoundLoadedBeforeAudio);
        EXPECT_STREQ(e.what(), "resource/sound/whoosh.wav");
    }
    StopAudio(); // nothing to stop
    EXPECT_EQ(AudioEngine, nullptr);
}

TEST(AudioAccess, TheDeviceEngineNeedsTheWindow)
{
    ASSERT_FALSE(WindowExists());
    try {
        // A missing window is thrown as an exception, whereas a missing audio device is a code
        // returned by StartAudio. Callers have to handle both ways of failing.
        StartAudio();
        FAIL() << "no error";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errUnknown);
        EXPECT_STREQ(e.what(), "DirectSoundCreate failed\nWinshell not defined.");
    }
    EXPECT_EQ(AudioEngine, nullptr);
}

// The engine on SDL's dummy audio device, under an open window.

class SoundTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        // The shell fixture is set up first, as StartAudio throws without a window.
        ShellTest::SetUp();
        // mkdtemp writes the generated name over the six X characters, so it needs a string it may
        // change, and the folder is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "qz7soundXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override
    {
        // The engine is stopped while the window still exists. The driver is set back to the dummy
        // one for the tests that follow, in case a test that chose another ended before restoring
        // it.
        StopAudio();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::remove_all(Folder);
        ShellTest::TearDown();
    }

    std::string WaveFile(const std::string& name, const TWAVEFILE& wave)
    {
        const fs::path path = Folder / name;
        test::WriteBytes(path, MakeWave(wave));
        return path.string();
    }
    // Writes 16-bit mono samples with the default rate, which is the dummy device's own 44100, so
    // one sample of the file becomes one frame of the device. The first two samples are the 4
    // bytes the scan skips and are never heard.
    std::string MonoFile(const std::string& name, const std::vector<int16_t>& samples)
    {
        TWAVEFILE wave;
        wave.Data = Pcm16(samples);
        return WaveFile(name, wave);
    }
    // Starts a new engine on every call, replacing the one before it, so a test calls it once and
    // before it makes its sounds. A sound made on an earlier engine would lose its buffer.
    TDIRECTSOUNDENGINE& Engine()
    {
        EXPECT_EQ(StartAudio(), 0);
        auto* engine = dynamic_cast<TDIRECTSOUNDENGINE*>(AudioEngine);
        EXPECT_NE(engine, nullptr);
        // The test takes the mix itself; the device's own callback keeps still.
        engine->HoldDevice(true);
        return *engine;
    }
    // Pulls the next count samples of the mix, counted across channels: 300 samples are 150 stereo
    // frames. Each call moves the playing voices on, so the order of calls matters.
    static std::vector<int16_t> Take(TDIRECTSOUNDENGINE& engine, size_t count)
    {
        std::vector<int16_t> out(count, 0x5555);
        engine.Mix(out.data(), count);
        return out;
    }
    // The first count samples of a sound's buffer, silence after its end.
    static std::vector<int16_t> Head(const TSOUND& sound, size_t count)
    {
        // Stopping at the buffer's size lets callers ask for more than the sound has and compare
        // it directly with a mix that has run into silence.
        std::vector<int16_t> head(count, 0);
        for (size_t i = 0; i < count && i < sound.Buffer->Samples.size(); ++i)
            head[i] = sound.Buffer->Samples[i];
        return head;
    }
    static std::vector<int16_t> Ramp(size_t n, int scale)
    {
        std::vector<int16_t> samples(n);
        // Values run from -100 to 99 times the scale and repeat every 200 samples. A scale up to
        // 327 stays within 16 bits; 328 would already give -32800.
        for (size_t i = 0; i < n; ++i)
            samples[i] = static_cast<int16_t>((static_cast<int>(i) % 200 - 100) * scale);
        return samples;
    }

    fs::path Folder;
};

TEST_F(SoundTest, StartAudioOpensTheDeviceAndRegistersTheEngine)
{
    // The count is taken as a difference because the fixture may have registered things of its
    // own.
    const int before = AutoReleaseCount();
    ASSERT_EQ(StartAudio(), 0);
    TSOUNDENGINE* first = AudioEngine;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&GetAudio(), first);
    EXPECT_EQ(AutoReleaseCount(), before + 1);
    auto* engine = dynamic_cast<TDIRECTSOUNDENGINE*>(first);
    ASSERT_NE(engine, nullptr);
    EXPECT_GT(engine->DeviceRate(), 0);
    EXPECT_GT(engine->DeviceChannels(), 0);

    // A second start replaces the engine: still one on the release list.
    ASSERT_EQ(StartAudio(), 0);
    // The address is not compared with the first engine's, since a new object may be given the
    // memory just freed.
    EXPECT_NE(AudioEngine, nullptr);
    EXPECT_EQ(AutoReleaseCount(), before + 1);

    StopAudio();
    EXPECT_EQ(AudioEngine, nullptr);
    EXPECT_EQ(AutoReleaseCount(), before);

    // The library core's release frees an engine left running, and clears it.
    ASSERT_EQ(StartAudio(), 0);
    ReleaseAll();
    EXPECT_EQ(AudioEngine, nullptr);
}

TEST_F(SoundTest, WithoutAnAudioDeviceStartAudioReportsItUnavailable)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const int before = AutoReleaseCount();
    EXPECT_EQ(StartAudio(), errAudioUnavailable);
    EXPECT_EQ(AudioEngine, nullptr);
    // A failed start must leave nothing behind on the release list, or a later ReleaseAll would
    // meet an engine that was never installed.
    EXPECT_EQ(AutoReleaseCount(), before);
    // And the audio comes back once there is a device again.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(StartAudio(), 0);
}

TEST_F(SoundTest, ASoundIsConvertedToTheDevicesFormatAndItsFileBlockEmptied)
{
    TDIRECTSOUNDENGINE& engine = Engine();
    ASSERT_EQ(engine.DeviceRate(), 44100); // the dummy device takes what is asked
    ASSERT_EQ(engine.DeviceChannels(), 2);
    const std::vector<int16_t> source = Ramp(400, 300);
    TSOUND sound(MonoFile("ramp.wav", source));
    EXPECT_EQ(sound.Engine, &engine);
    EXPECT_EQ(sound.DataStart, 48u);
    // 400 samples are 800 bytes, and without the 4 skipped ones 796 remain.
    EXPECT_EQ(sound.DataLength, 2 * source.size() - 4);
    // Once the device's buffer is made, the bytes read from the file are no longer kept.
    EXPECT_EQ(sound.Samples.Size, 0);
    ASSERT_NE(sound.Buffer, nullptr);
    // Mono becomes both channels of every frame, from the third sample of the
    // file (the first 4 bytes of the data chunk are not played), within the
    // rounding of the conversion.
    const std::vector<int16_t>& converted = sound.Buffer->Samples;
    // The 398 samples left become 398 frames of two channels, 796 samples. The count is exact
    // because the file and the device have the same rate.
    ASSERT_EQ(converted.size(), 2 * (source.size() - 2));
    for (size_t i = 0; i + 2 < source.size(); ++i) {
        ASSERT_NEAR(converted[2 * i], source[i + 2], 1) << "frame " << i;
        ASSERT_EQ(converted[2 * i + 1], converted[2 * i]) << "frame " << i;
    }
}

TEST_F(SoundTest, EightBitStereoAndUnevenFilesConvertTheirWholeFrames)
{
    TDIRECTSOUNDENGINE& engine = Engine();
    TWAVEFILE eight;
    eight.Bits = 8;
    // The first four bytes are skipped. The other five are unsigned with their middle at 0x80, so
    // a byte b becomes (b - 0x80) * 256: 0xC0 gives 0x4000, 0x40 gives -0x4000, 0xFF gives 0x7F00
    // and 0x00 gives -0x8000.
    eight.Data = {0, 0, 0, 0, 0x80, 0xC0, 0x40, 0xFF, 0x00};
    TSOUND low(WaveFile("eight.wav", eight));
    const std::vector<int16_t> lowSamples = low.Buffer->Samples;
    const std::vector<int16_t> expected = {0,       0,      0x4000, 0x4000,  -0x4000,
                                           -0x4000, 0x7F00, 0x7F00, -0x8000, -0x8000};
    ASSERT_EQ(lowSamples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(lowSamples[i], expected[i], 2) << i;

    TWAVEFILE stereo;
    stereo.Channels = 2;
    // A trailing half frame (one sample of two) is not played.
    stereo.Data = Pcm16({7, 7, 1000, -1000, 2000, -2000, 3000});
    TSOUND both(WaveFile("stereo.wav", stereo));
    ASSERT_EQ(both.Buffer->Samples.size(), 4u);
    EXPECT_NEAR(both.Buffer->Samples[0], 1000, 1);
    EXPECT_NEAR(both.Buffer->Samples[1], -1000, 1);
    EXPECT_NEAR(both.Buffer->Samples[2], 2000, 1);
    EXPECT_NEAR(both.Buffer->Samples[3], -2000, 1);

    // A mono file whose data ends in half a sample converts its whole samples.
    TWAVEFILE odd;
    odd.Data = Pcm16({0, 0, 500, 600});
    odd.Data.push_back(0x7F);
    TSOUND oddSound(WaveFile("odd.wav", odd));
    // Two whole samples give two frames. Indexes 0 and 2 below are the first channel of each.
    ASSERT_EQ(oddSound.Buffer->Samples.size(), 2u * engine.DeviceChannels());
    EXPECT_NEAR(oddSound.Buffer->Samples[0], 500, 1);
    EXPECT_NEAR(oddSound.Buffer->Samples[2], 600, 1);
}

// Malformed files: refused with errFileTypeUnknown, their name and why, or
// loaded with the samples they hold (Refused false, Samples the device samples).
struct TMALFORMEDCASE {
    const char* Name;
    std::vector<uint8_t> File;
    bool Refused;
    // Counted in the device's buffer, over all channels; it is looked at only when the file loads.
    size_t Samples;
    const char* Reason = ""; // the refusal's words after the file's name
};

TEST_F(SoundTest, MalformedFilesAreRefusedWithTheirNameOrPlayWhatTheyHold)
{
    TDIRECTSOUNDENGINE& engine = Engine();
    TWAVEFILE floating = Plain();
    floating.FormatTag = 3;
    floating.Bits = 32;
    TWAVEFILE lying = Plain();
    // The size field claims a megabyte while the chunk holds 64 bytes.
    lying.DataSize = 1 << 20;
    const std::vector<TMALFORMEDCASE> cases = {
        {"nodata.wav", Retagged(MakeWave(Plain()), "data", "dat_"), true, 0, "no data chunk was found"},
        {"nofmt.wav", Retagged(MakeWave(Plain()), "fmt ", "FMT "), true, 0, "no format chunk was found"},
        {"float.wav", MakeWave(floating), true, 0, "the samples are of format 3, not PCM"},
        {"lying.wav", MakeWave(lying), true, 0, "the data chunk runs past the end of the file"},
        {"empty.wav", {}, true, 0, "no format chunk was found"},
        {"text.wav", {'h', 'e', 'l', 'l', 'o'}, true, 0, "no format chunk was found"},
        // Found by a sweep under the sanitizers: a data chunk with nothing
        // after its 4 skipped bytes copied from a null buffer.
        {"nothing after the skipped bytes.wav", MakeWave(Plain(4)), false, 0},
        {"half a sample after the skipped bytes.wav", MakeWave(Plain(5)), false, 0},
    };
    for (const TMALFORMEDCASE& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = Folder / c.Name;
        test::WriteBytes(path, c.File);
        try {
            TSOUND sound(path.string());
            EXPECT_FALSE(c.Refused) << "not refused";
            ASSERT_NE(sound.Buffer, nullptr);
            EXPECT_EQ(sound.Buffer->Samples.size(), c.Samples);
            // Playing a buffer without samples must be harmless: the mix that follows has to be
            // plain silence.
            sound.Play();
            EXPECT_EQ(Take(engine, 8), std::vector<int16_t>(8, 0));
        } catch (const EQZ7EXCEPTION& e) {
            EXPECT_TRUE(c.Refused) << e.what();
            EXPECT_EQ(e.ErrorCode, errFileTypeUnknown);
            // A search from the end limited to position 0 matches only at the start, so this
            // checks that the message begins with the path and the reason. Words after the reason
            // are left open.
            EXPECT_EQ(std::string(e.what()).rfind(path.string() + ": " + c.Reason, 0), 0u) << e.what();
        }
    }
    // A missing file is the file reader's error, naming the file.
    const std::string missing = (Folder / "missing.wav").string();
    try {
        TSOUND sound(missing);
        ADD_FAILURE() << "no error";
    } catch (const EQZ7EXCEPTION& e) {
        // The code must differ from the one for malformed files, so a caller can tell a file that
        // is not there from one that cannot be played.
        EXPECT_NE(e.ErrorCode, errFileTypeUnknown);
        EXPECT_EQ(e.what(), missing);
    }
}

// A sound is limited to 30 seconds, judged from its header before anything is
// copied or converted: a long sound at a low rate would otherwise become
// gigabytes at the device's. A file too large for any sound is not read.
TEST_F(SoundTest, ASoundOfMoreThanThirtySecondsIsRefusedBeforeItIsConverted)
{
    TDIRECTSOUNDENGINE& engine = Engine();
    // 8-bit mono at 1 kHz; the scan skips the data chunk's first 4 bytes.
    const auto lasting = [](size_t frames) {
        TWAVEFILE wave;
        wave.Bits = 8;
        wave.Rate = MinSoundRate;
        wave.Data = Bytes(frames + 4, 0x80);
        return MakeWave(wave);
    };
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* refusal; // null: prepared
    } cases[] = {
        {"thirty seconds.wav", lasting(30000), nullptr},
        {"a frame more.wav", lasting(30001), "the sound lasts 30 s; sounds of at most 30 s are played"},
        {"six megabytes.wav", lasting(6000000), "the sound lasts 6000 s; sounds of at most 30 s are played"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Folder / c.name;
        test::WriteBytes(path, c.file);
        try {
            TSOUND sound(path.string());
            EXPECT_EQ(c.refusal, nullptr);
            ASSERT_NE(sound.Buffer, nullptr);
            const double seconds =
                double(sound.Buffer->Samples.size()) / engine.DeviceChannels() / engine.DeviceRate();
            EXPECT_NEAR(seconds, 30.0, 0.01);
        } catch (const EQZ7EXCEPTION& e) {
            ASSERT_NE(c.refusal, nullptr) << e.what();
            EXPECT_EQ(e.ErrorCode, errFileTypeUnknown);
            EXPECT_EQ(std::string(e.what()), path.string() + ": " + c.refusal);
        }
    }
    // Larger than any sound may be: refused by its size alone.
    const fs::path huge = Folder / "huge.wav";
    test::WriteBytes(huge, MakeWave(Plain()));
    // Growing the file keeps its valid header at the front, so only the size can be the reason for
    // the refusal.
    fs::resize_file(huge, MaxSoundFileSize + 1);
    try {
        TSOUND sound(huge.string());
        ADD_FAILURE() << "not refused";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(std::string(e.what()).rfind(huge.string() + ": is too large", 0), 0u) << e.what();
    }
}

TEST_F(SoundTest, PlayingAPlayingSoundRestartsItInsteadOfDoublingIt)
{
    TDIRECTSOUNDENGINE& engine = Engine();
    TSOUND sound(MonoFile("ramp.wav", Ramp(1000, 100)));
    EXPECT_FALSE(engine.IsPlaying(sound));
    // Silence taken before the first Play must not move the sound on; the next mix still begins at
    // its first sample.
    EXPECT_EQ(Take(engine, 64), std::vector<int16_t>(64, 0));

    sound.Play();
    EXPECT_TRUE(engine.IsPlaying(sound));
    EXPECT_EQ(Take(engine, 300), Head(sound, 300));
    // Played again halfway: from its start again.
    sound.Play();
    EXPECT_EQ(Take(engine, 300), Head(sound, 300));
    // Played twice in the same frame: one copy, not two added together.
    sound.Play();
    sound.Play();
    EXPECT_EQ(Take(engine, 300), Head(sound, 300));
    // It plays to its end, then stops.
    const size_t length = sound.Buffer->Samples.size();
    // The last 300 samples taken were the sound's start, so length - 300 are left. Its final
    // sample must land at index length - 300 - 1, with silence right after it.
    std::vector<int16_t> rest = Take(engine, length);
    EXPECT_EQ(rest[length - 300 - 1], sound.Buffer->Samples[length - 1]);
    EXPECT_EQ(rest[length - 300], 0);
    EXPECT_FALSE(engine.IsPlaying(sound));
}

TEST_F(SoundTest, TwoSoundsPlayTogether)
{
    TDIRECTSOUNDENGINE& engine = Engine();
    TSOUND quiet(MonoFile("quiet.wav", Ramp(200, 10)));
    TSOUND loud(MonoFile("loud.wav", std::vector<int16_t>(500, 30000)));
    quiet.Play();
    loud.Play();
    // 1200 samples outlast both sounds, which have 2 * 198 = 396 and 2 * 498 = 996, so the end of
    // each falls inside this one mix.
    const std::vector<int16_t> out = Take(engine, 1200);
    const std::vector<int16_t> a = Head(quiet, 1200), b = Head(loud, 1200);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], std::clamp(a[i] + b[i], -32768, 32767)) << "sample " << i;
    EXPECT_FALSE(engine.IsPlaying(quiet));
    EXPECT_FALSE(engine.IsPlaying(loud));
}

TEST_F(SoundTest, AFreedSoundLeavesTheMix)
{
    TDIRECTSOUNDENGINE& engine = Engine();
    TSOUND stays(MonoFile("stays.wav", std::vector<int16_t>(400, 1000)));
    {
        // Destroyed at the end of the block while still playing. The engine has to drop it by
        // then, or the mix would read freed samples; with both sounds left in, the values below
        // would be near 3000.
        TSOUND goes(MonoFile("goes.wav", std::vector<int16_t>(400, 2000)));
        goes.Play();
        stays.Play();
    }
    const std::vector<int16_t> out = Take(engine, 10);
    for (int16_t s : out)
        EXPECT_NEAR(s, 1000, 1);
}

TEST_F(SoundTest, ASoundThatOutlivesItsEngineIsLeftWithout)
{
    Engine();
    TSOUND sound(MonoFile("ramp.wav", Ramp(100, 10)));
    StopAudio();
    // The engine clears these links when it goes, so the sound's destructor later finds no engine
    // to call.
    EXPECT_EQ(sound.Engine, nullptr);
    EXPECT_EQ(sound.Buffer, nullptr);
    try {
        sound.Play();
        FAIL() << "no error";
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errAudioNotInitialised);
        EXPECT_STREQ(e.what(), "");
    }
}

TEST_F(SoundTest, ThePlainEngineKeepsSoundsWithoutPlayingThem)
{
    TSOUNDENGINE plain;
    // Installed by hand, without StartAudio, so that sounds attach to an engine that has no
    // device.
    AudioEngine = &plain;
    {
        TSOUND sound(MonoFile("ramp.wav", Ramp(100, 10)));
        EXPECT_EQ(sound.Engine, &plain);
        EXPECT_EQ(sound.Buffer, nullptr);
        // 100 samples are 200 bytes, less the 4 skipped.
        EXPECT_EQ(sound.Samples.Size, 196); // the samples stay with the sound
        sound.Play();
        plain.ReleaseSound(sound);
        EXPECT_EQ(sound.Engine, nullptr);
    }
    // The engine is a local variable, so the pointer has to be cleared before this test returns.
    // Otherwise TearDown would call StopAudio on an object that no longer exists.
    AudioEngine = nullptr;
}

TEST_F(SoundTest, TheDevicesOwnCallbackPlaysTheSound)
{
    TDIRECTSOUNDENGINE& engine = Engine();
    TSOUND sound(MonoFile("short.wav", std::vector<int16_t>(600, 1000)));
    sound.Play();
    // From here the device's callback takes the mix, so the test must not call Take as well: both
    // would move the same voice on.
    engine.HoldDevice(false);
    // The dummy device calls back every few milliseconds; the sound lasts
    // about 14 ms. A device that never calls back fails after 5 s.
    const uint32_t start = SDL_GetTicks();
    // The ticks are compared by unsigned subtraction, which stays right even if the counter wraps
    // between the two readings.
    while (engine.IsPlaying(sound) && SDL_GetTicks() - start < 5000)
        SDL_Delay(1);
    EXPECT_FALSE(engine.IsPlaying(sound));
    // A finished voice stays at the end of its buffer, which shows that every sample was taken and
    // the sound was not merely stopped.
    EXPECT_EQ(sound.Buffer->Position, sound.Buffer->Samples.size());
}

} // namespace
} // namespace qz7
