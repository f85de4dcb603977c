#pragma once
// The audio layer: an abstract sound engine, the engine that plays through the
// platform's audio device, and the sound that loads a WAV file and plays it
// from its start on request.
//
// The program has one engine at a time, reached through GetAudio. A sound is
// prepared by the engine that exists when it is loaded, which converts its
// samples to the device's format once; playing it never waits. Each sound is
// one voice: playing a sound that is still playing starts it again from its
// start instead of adding a second copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/core/Qz7Class.h"
#include "lib/core/Units.h"
#include "lib/data/Memory.h"

namespace qz7 {

class TSOUND;

// The WAV format record, field for field as it stands in the file.
struct TWAVEFORMAT {
    uint16_t FormatTag = 0;
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint32_t AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
    uint16_t ExtraSize = 0;
};

// The format tag of plain integer samples, and of the extensible form, whose
// sub-format says what the samples are.
inline constexpr uint16_t WaveFormatPcm = 1;
inline constexpr uint16_t WaveFormatExtensible = 0xFFFE;
// The sample rates a sound may have. A rate far below the device's would make
// a few bytes of file convert into megabytes of samples.
inline constexpr uint32_t MinSoundRate = 1000;
inline constexpr uint32_t MaxSoundRate = 384000;
// The most channels the conversion to the device's format takes.
inline constexpr uint16_t MaxSoundChannels = 8;
// The longest sound prepared: a game's effects last a few seconds, and a
// longer one would cost its length at the device's rate in memory.
inline constexpr uint32_t MaxSoundSeconds = 30;
// The largest WAV file read: 30 s of eight 16-bit channels at 96 kHz fit.
inline constexpr int64_t MaxSoundFileSize = 64 * 1024 * 1024;

// What ScanWave found in a file. FoundFormat and FoundData tell whether the
// "fmt " and "data" tags were met; without them the other fields mean nothing.
struct WaveInfo {
    uint32_t DataStart = 0;
    uint32_t DataLength = 0;
    uint32_t FormatStart = 0;
    TWAVEFORMAT Format;
    bool FoundFormat = false;
    bool FoundData = false;
};

// Walks the header of a whole WAV file held in the block in 4-byte steps, up
// to offset 200: "RIFF" skips its size, "fmt " gives the format record (a
// 16-byte format chunk is expected), "data" gives the samples, starting 4
// bytes into the chunk's contents and running to its end. Tags are compared
// exactly.
WaveInfo ScanWave(const TMEMORY& file);
// Walks a WAV file chunk by chunk as RIFF lays it out: "RIFF", its size and
// "WAVE", then chunks of a tag, a size and contents padded to an even length.
// The format chunk may be 16, 18 or more bytes long; the extensible form
// (WaveFormatExtensible) with the PCM sub-format is taken as PCM. The data
// chunk's samples are its whole contents.
WaveInfo WalkWaveChunks(const TMEMORY& file);
// What a sound is read with: the header scan above for the files it handles
// (its result playable), else the chunk walk.
WaveInfo ReadWaveHeader(const TMEMORY& file);
// Why the sounds of this library cannot play what a scan found in a file of
// fileSize bytes, in a few words ("24-bit samples; only 8- or 16-bit ones are
// played"); empty when they can.
std::string WaveRefusal(const WaveInfo& info, int64_t fileSize);
// Whether the sounds of this library can play what the scan found in a file
// of fileSize bytes: both tags found, the data inside the file, 8- or 16-bit
// PCM with 1 to MaxSoundChannels channels and a rate between MinSoundRate and
// MaxSoundRate.
bool PlayableWave(const WaveInfo& info, int64_t fileSize);

// A sound's samples in the device's format (signed 16-bit, interleaved in the
// device's channel count) and where its playing has got to. The device's
// callback reads and advances it on the audio thread; the engine changes it
// only while it holds the audio lock.
struct TSOUNDBUFFER {
    std::vector<int16_t> Samples;
    size_t Position = 0;
    bool Playing = false;
};

// Mixes count samples of every playing voice into out, each from its own
// position, adding them and clipping the sum to 16 bits; silence where none
// plays. A voice that reaches its end stops. This is the whole work of the
// device's callback.
void MixVoices(const std::vector<TSOUNDBUFFER*>& voices, int16_t* out, size_t count);

class TSOUNDENGINE : public TQZCLASS {
public:
    // Clears AudioEngine when it is this engine.
    ~TSOUNDENGINE() override;

    // Makes this engine the sound's engine, with no buffer.
    virtual void PrepareSound(TSOUND& sound);
    // Does nothing: the plain engine has no device.
    virtual void PlaySound(TSOUND& sound);
    // Takes the sound's engine and buffer away.
    virtual void ReleaseSound(TSOUND& sound);
};

// The device, its callback's voices and the sounds prepared on it; defined
// where the engine is realised, on SDL's audio.
struct TAUDIODEVICE;
struct TAUDIODEVICEDELETER {
    void operator()(TAUDIODEVICE* device) const;
};

// The engine that plays through the platform's audio device: one device, its
// callback mixing every sound that is playing.
class TDIRECTSOUNDENGINE : public TSOUNDENGINE {
public:
    // Needs the window shell's window. Opens the default audio device; when
    // there is none the engine has no device (HasDevice is false) and
    // StartAudio reports the audio as unavailable.
    TDIRECTSOUNDENGINE();
    ~TDIRECTSOUNDENGINE() override;
    TDIRECTSOUNDENGINE(const TDIRECTSOUNDENGINE&) = delete;
    TDIRECTSOUNDENGINE& operator=(const TDIRECTSOUNDENGINE&) = delete;

    // Converts the sound's samples into a buffer of the device's format and
    // empties its sample block.
    void PrepareSound(TSOUND& sound) override;
    // Starts the sound from its start, also when it is playing.
    void PlaySound(TSOUND& sound) override;
    void ReleaseSound(TSOUND& sound) override;

    bool HasDevice() const { return Device != nullptr; }
    // The device's format: samples per second and channels (0 without a device).
    int32_t DeviceRate() const;
    int32_t DeviceChannels() const;
    // Holds or resumes the device's callback. While it is held the device
    // plays silence and nothing advances, so that a test can take the mix
    // itself with Mix.
    void HoldDevice(bool held);
    // Mixes count samples of the playing sounds into out, exactly as the
    // device's callback does, under the audio lock.
    void Mix(int16_t* out, size_t count);
    // Whether the sound's voice is playing (under the audio lock).
    bool IsPlaying(const TSOUND& sound) const;

    // The platform's audio device (owned).
    std::unique_ptr<TAUDIODEVICE, TAUDIODEVICEDELETER> Device;
};

class TSOUND : public TQZCLASS {
public:
    // Loads the WAV file and has the engine prepare it. Raises
    // errSoundLoadedBeforeAudio without an engine, and errFileTypeUnknown
    // with the file name, a colon and the reason for a file whose samples
    // cannot be played, which includes one longer than MaxSoundSeconds and a
    // file larger than MaxSoundFileSize. A missing file raises with its name.
    explicit TSOUND(const std::string& fileName);
    ~TSOUND() override;
    TSOUND(const TSOUND&) = delete;
    TSOUND& operator=(const TSOUND&) = delete;

    // Plays the sound from its start; raises errAudioNotInitialised without an engine.
    void Play();

    TSOUNDENGINE* Engine = nullptr;
    std::unique_ptr<TSOUNDBUFFER> Buffer;
    uint32_t DataStart = 0;
    uint32_t DataLength = 0;
    uint32_t FormatStart = 0;
    TWAVEFORMAT Format;
    // The sample bytes until the engine has taken them into its buffer.
    TMEMORY Samples;
};

// The one engine of the program, or null.
extern TSOUNDENGINE* AudioEngine;

// Destroys an existing engine, then opens a new one on the platform's device:
// 0, or errAudioUnavailable when there is no device.
int32_t StartAudio();
// Frees the engine, if there is one.
void StopAudio();
// The engine; raises errAudioNotInitialised when there is none.
TSOUNDENGINE& GetAudio();

// The audio as a unit of the program: its stop frees the engine.
inline constexpr TUNIT AudioUnit{"audio", nullptr, StopAudio};

} // namespace qz7
