#include "lib/platform/Sound.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <system_error>

#include "lib/core/Errors.h"
#include "lib/core/SafeFile.h"
#include "lib/platform/WinShell.h"

namespace qz7 {

TSOUNDENGINE* AudioEngine = nullptr;

// SDL's record of a device's sample format, rate and channels.
using TDEVICEFORMAT = SDL_AudioSpec;

struct TAUDIODEVICE {
    SDL_AudioDeviceID Id = 0;
    TDEVICEFORMAT Obtained{};
    // What the callback mixes; changed only under the audio lock.
    std::vector<TSOUNDBUFFER*> Voices;
    // The sounds prepared on this device, so that the engine can let go of
    // them if it goes first. Only the game thread touches it.
    std::vector<TSOUND*> Sounds;
};

void TAUDIODEVICEDELETER::operator()(TAUDIODEVICE* device) const
{
    // Closing the device waits for a callback that is running and stops
    // further ones, so nothing reads the voices afterwards.
    if (device->Id != 0)
        SDL_CloseAudioDevice(device->Id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete device;
}

namespace {

constexpr int DeviceRequestRate = 44100;
constexpr int DeviceRequestChannels = 2;
constexpr int DeviceRequestFrames = 1024;
// Samples summed at a time before clipping; the sums live on the stack of the
// audio thread, which must not allocate.
constexpr size_t MixBlock = 512;
// The header scan stops after this offset.
constexpr int32_t ScanLimit = 200;

constexpr uint32_t Tag(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

// Holds the device's lock for a scope, so that the callback neither runs nor
// sees a half-made change.
class TAUDIOLOCK {
public:
    explicit TAUDIOLOCK(SDL_AudioDeviceID id) : Id(id) { SDL_LockAudioDevice(Id); }
    ~TAUDIOLOCK() { SDL_UnlockAudioDevice(Id); }
    TAUDIOLOCK(const TAUDIOLOCK&) = delete;
    TAUDIOLOCK& operator=(const TAUDIOLOCK&) = delete;

private:
    SDL_AudioDeviceID Id;
};

TWAVEFORMAT ReadFormat(const TMEMORY& file, int32_t at)
{
    TWAVEFORMAT format;
    format.FormatTag = file.GetWord(at);
    format.Channels = file.GetWord(at + 2);
    format.SamplesPerSec = file.GetDWord(at + 4);
    format.AvgBytesPerSec = file.GetDWord(at + 8);
    format.BlockAlign = file.GetWord(at + 12);
    format.BitsPerSample = file.GetWord(at + 14);
    format.ExtraSize = file.GetWord(at + 16);
    return format;
}

// Adds up to n samples of a playing voice into the sums and moves it on.
void AddVoice(TSOUNDBUFFER& voice, int32_t* sums, size_t n)
{
    if (!voice.Playing)
        return;
    const size_t size = voice.Samples.size();
    const size_t from = std::min(voice.Position, size);
    const size_t take = std::min(n, size - from);
    const int16_t* samples = voice.Samples.data() + from;
    for (size_t i = 0; i < take; ++i)
        sums[i] += samples[i];
    voice.Position = from + take;
    if (voice.Position >= size)
        voice.Playing = false;
}

void AudioCallback(void* userdata, Uint8* stream, int length)
{
    auto* device = static_cast<TAUDIODEVICE*>(userdata);
    MixVoices(device->Voices, reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2);
}

// The default output device in signed 16-bit samples, at whatever rate and
// channel count it prefers; null when there is none.
std::unique_ptr<TAUDIODEVICE, TAUDIODEVICEDELETER> OpenDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    std::unique_ptr<TAUDIODEVICE, TAUDIODEVICEDELETER> device(new TAUDIODEVICE);
    TDEVICEFORMAT wanted{};
    wanted.freq = DeviceRequestRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = DeviceRequestChannels;
    wanted.samples = DeviceRequestFrames;
    wanted.callback = AudioCallback;
    wanted.userdata = device.get();
    device->Id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &device->Obtained,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device->Id == 0)
        return nullptr;
    SDL_PauseAudioDevice(device->Id, 0);
    return device;
}

[[noreturn]] void RaiseBufferError(const std::string& detail)
{
    RaiseLibraryError("directsoundengine error: \nCreateSoundBuffer failed\n" + detail);
}

// The conversion from the sound's WAV format to the device's.
SDL_AudioCVT Conversion(const TWAVEFORMAT& format, const TDEVICEFORMAT& device)
{
    // WAV keeps 8-bit samples unsigned and 16-bit samples signed, little-endian.
    const SDL_AudioFormat from = format.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(format.Channels),
                          static_cast<int>(format.SamplesPerSec), AUDIO_S16SYS, device.channels,
                          device.freq) < 0)
        RaiseBufferError(SDL_GetError());
    return cvt;
}

// The sound's sample bytes converted to the device's format. Only whole
// sample frames are converted.
std::vector<int16_t> ConvertSamples(const TSOUND& sound, const TDEVICEFORMAT& device)
{
    SDL_AudioCVT cvt = Conversion(sound.Format, device);
    const size_t frame = size_t(sound.Format.Channels) * (sound.Format.BitsPerSample / 8);
    const size_t bytes = static_cast<size_t>(std::max(sound.Samples.Size, 0)) / frame * frame;
    const size_t room = bytes * static_cast<size_t>(std::max(cvt.len_mult, 1));
    if (room > static_cast<size_t>(INT_MAX))
        RaiseBufferError("The sound is too long for the device's format.");
    std::vector<uint8_t> work(room);
    if (bytes > 0)
        std::memcpy(work.data(), sound.Samples.AddressOf(), bytes);
    size_t converted = bytes;
    if (cvt.needed && bytes > 0) {
        cvt.buf = work.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) < 0)
            RaiseBufferError(SDL_GetError());
        converted = static_cast<size_t>(cvt.len_cvt);
    }
    // A device sample is 2 bytes; only whole device frames are kept.
    const size_t channels = device.channels;
    std::vector<int16_t> samples(converted / 2 / channels * channels);
    if (!samples.empty())
        std::memcpy(samples.data(), work.data(), samples.size() * 2);
    return samples;
}

} // namespace

namespace {

// The rest of the sub-format GUID of PCM samples, after its first four bytes
// (the format tag, 1): KSDATAFORMAT_SUBTYPE_PCM.
constexpr uint8_t PcmSubFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                          0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Where the sub-format stands in an extensible format chunk's contents.
constexpr int32_t SubFormatOffset = 24;
constexpr uint32_t ExtensibleFormatSize = 40;

// The format chunk's record. Its extra size exists only in a chunk of 18
// bytes or more; the extensible form names its samples' kind in its
// sub-format, and PCM there is plain PCM here.
TWAVEFORMAT ChunkFormat(const TMEMORY& file, int32_t at, uint32_t size)
{
    TWAVEFORMAT format = ReadFormat(file, at);
    if (size < 18)
        format.ExtraSize = 0;
    if (format.FormatTag != WaveFormatExtensible || size < ExtensibleFormatSize || format.ExtraSize < 22)
        return format;
    bool pcm = file.GetDWord(at + SubFormatOffset) == WaveFormatPcm;
    for (int32_t i = 0; i < 12 && pcm; ++i)
        pcm = file.GetByte(at + SubFormatOffset + 4 + i) == PcmSubFormatTail[i];
    if (pcm)
        format.FormatTag = WaveFormatPcm;
    return format;
}

} // namespace

WaveInfo WalkWaveChunks(const TMEMORY& file)
{
    WaveInfo info;
    if (file.Size < 12 || file.GetDWord(0) != Tag("RIFF") || file.GetDWord(8) != Tag("WAVE"))
        return info;
    int64_t pos = 12;
    while (pos + 8 <= file.Size && !(info.FoundFormat && info.FoundData)) {
        const uint32_t tag = file.GetDWord(int32_t(pos));
        const uint32_t size = file.GetDWord(int32_t(pos + 4));
        const int64_t contents = pos + 8;
        if (tag == Tag("fmt ") && size >= 16 && !info.FoundFormat) {
            info.FormatStart = uint32_t(contents);
            info.Format = ChunkFormat(file, int32_t(contents), size);
            info.FoundFormat = true;
        } else if (tag == Tag("data") && !info.FoundData) {
            info.DataStart = uint32_t(contents);
            info.DataLength = size;
            info.FoundData = true;
        }
        // A chunk of odd length is followed by a pad byte.
        pos = contents + int64_t(size) + (size & 1);
    }
    return info;
}

WaveInfo ReadWaveHeader(const TMEMORY& file)
{
    const WaveInfo scanned = ScanWave(file);
    if (PlayableWave(scanned, file.Size))
        return scanned;
    const WaveInfo walked = WalkWaveChunks(file);
    return walked.FoundFormat && walked.FoundData ? walked : scanned;
}

WaveInfo ScanWave(const TMEMORY& file)
{
    WaveInfo info;
    int32_t pos = 0;
    do {
        const uint32_t tag = file.GetDWord(pos);
        pos += 4;
        if (tag == Tag("RIFF")) {
            pos += 4;
        } else if (tag == Tag("fmt ")) {
            info.FormatStart = static_cast<uint32_t>(pos + 4);
            info.Format = ReadFormat(file, pos + 4);
            info.FoundFormat = true;
            pos += 16;
        } else if (tag == Tag("data")) {
            info.DataLength = file.GetDWord(pos) - 4;
            info.DataStart = static_cast<uint32_t>(pos + 8);
            info.FoundData = true;
            pos = file.Size;
        }
    } while (pos <= ScanLimit && pos < file.Size);
    return info;
}

std::string WaveRefusal(const WaveInfo& info, int64_t fileSize)
{
    const TWAVEFORMAT& format = info.Format;
    if (!info.FoundFormat)
        return "no format chunk was found";
    if (!info.FoundData)
        return "no data chunk was found";
    if (int64_t(info.DataStart) + info.DataLength > fileSize)
        return "the data chunk runs past the end of the file";
    if (format.FormatTag != WaveFormatPcm)
        return "the samples are of format " + std::to_string(format.FormatTag) +
               ", not PCM; only 8- or 16-bit PCM is played";
    if (format.BitsPerSample != 8 && format.BitsPerSample != 16)
        return std::to_string(format.BitsPerSample) + "-bit samples; only 8- or 16-bit ones are played";
    if (format.Channels < 1 || format.Channels > MaxSoundChannels)
        return std::to_string(format.Channels) + " channels; 1 to " + std::to_string(MaxSoundChannels) +
               " are played";
    if (format.SamplesPerSec < MinSoundRate || format.SamplesPerSec > MaxSoundRate)
        return "a rate of " + std::to_string(format.SamplesPerSec) + " Hz; " + std::to_string(MinSoundRate) +
               " to " + std::to_string(MaxSoundRate) + " Hz are played";
    return {};
}

bool PlayableWave(const WaveInfo& info, int64_t fileSize)
{
    return WaveRefusal(info, fileSize).empty();
}

void MixVoices(const std::vector<TSOUNDBUFFER*>& voices, int16_t* out, size_t count)
{
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(MixBlock, count - done);
        int32_t sums[MixBlock] = {};
        for (TSOUNDBUFFER* voice : voices)
            AddVoice(*voice, sums, n);
        for (size_t i = 0; i < n; ++i)
            out[done + i] = static_cast<int16_t>(std::clamp(sums[i], INT16_MIN + 0, INT16_MAX + 0));
        done += n;
    }
}

// The plain engine.

TSOUNDENGINE::~TSOUNDENGINE()
{
    if (AudioEngine == this)
        AudioEngine = nullptr;
}

void TSOUNDENGINE::PrepareSound(TSOUND& sound)
{
    sound.Engine = this;
    sound.Buffer.reset();
}

void TSOUNDENGINE::PlaySound(TSOUND&) {}

void TSOUNDENGINE::ReleaseSound(TSOUND& sound)
{
    sound.Engine = nullptr;
    sound.Buffer.reset();
}

// The engine on the audio device.

TDIRECTSOUNDENGINE::TDIRECTSOUNDENGINE()
{
    if (!WindowExists())
        RaiseLibraryError("DirectSoundCreate failed\nWinshell not defined.");
    Device = OpenDevice();
}

TDIRECTSOUNDENGINE::~TDIRECTSOUNDENGINE()
{
    if (AudioEngine == this)
        AudioEngine = nullptr;
    if (!Device)
        return;
    const std::vector<TSOUND*> sounds = std::move(Device->Sounds);
    Device.reset();
    // Sounds that outlive their engine are left without one: playing them
    // raises errAudioNotInitialised instead of reaching a freed engine.
    for (TSOUND* sound : sounds)
        TSOUNDENGINE::ReleaseSound(*sound);
}

void TDIRECTSOUNDENGINE::PrepareSound(TSOUND& sound)
{
    TSOUNDENGINE::PrepareSound(sound);
    if (!Device)
        return;
    auto buffer = std::make_unique<TSOUNDBUFFER>();
    buffer->Samples = ConvertSamples(sound, Device->Obtained);
    sound.Samples.Release();
    {
        TAUDIOLOCK lock(Device->Id);
        Device->Voices.push_back(buffer.get());
    }
    Device->Sounds.push_back(&sound);
    sound.Buffer = std::move(buffer);
}

void TDIRECTSOUNDENGINE::PlaySound(TSOUND& sound)
{
    if (!Device || !sound.Buffer)
        return;
    TAUDIOLOCK lock(Device->Id);
    sound.Buffer->Position = 0;
    sound.Buffer->Playing = true;
}

void TDIRECTSOUNDENGINE::ReleaseSound(TSOUND& sound)
{
    if (Device) {
        {
            TAUDIOLOCK lock(Device->Id);
            std::erase(Device->Voices, sound.Buffer.get());
        }
        std::erase(Device->Sounds, &sound);
    }
    TSOUNDENGINE::ReleaseSound(sound);
}

int32_t TDIRECTSOUNDENGINE::DeviceRate() const
{
    return Device ? Device->Obtained.freq : 0;
}

int32_t TDIRECTSOUNDENGINE::DeviceChannels() const
{
    return Device ? Device->Obtained.channels : 0;
}

void TDIRECTSOUNDENGINE::HoldDevice(bool held)
{
    if (Device)
        SDL_PauseAudioDevice(Device->Id, held ? 1 : 0);
}

void TDIRECTSOUNDENGINE::Mix(int16_t* out, size_t count)
{
    if (!Device) {
        std::fill(out, out + count, int16_t(0));
        return;
    }
    TAUDIOLOCK lock(Device->Id);
    MixVoices(Device->Voices, out, count);
}

bool TDIRECTSOUNDENGINE::IsPlaying(const TSOUND& sound) const
{
    if (!Device || !sound.Buffer)
        return false;
    TAUDIOLOCK lock(Device->Id);
    return sound.Buffer->Playing;
}

// The sound.

namespace {

[[noreturn]] void RaiseUnplayable(const std::string& fileName, const std::string& reason)
{
    RaiseLibraryError(fileName + ": " + reason, errFileTypeUnknown);
}

// The whole file, refused before it is read when it is larger than a sound
// can usefully be, or not a regular file.
void ReadSoundFile(const std::string& fileName, TMEMORY& file)
{
    try {
        CheckInputFile(fileName, MaxSoundFileSize);
    } catch (const EQZ7FILEERROR& e) {
        if (e.code() == std::errc::no_such_file_or_directory)
            RaiseLibraryError(fileName);
        RaiseUnplayable(fileName, e.what() + fileName.size() + 2);
    }
    if (!file.LoadFromFile(fileName))
        RaiseLibraryError(fileName);
}

} // namespace

TSOUND::TSOUND(const std::string& fileName)
{
    if (!AudioEngine)
        RaiseLibraryError(fileName, errSoundLoadedBeforeAudio);
    TMEMORY file;
    ReadSoundFile(fileName, file);
    const WaveInfo info = ReadWaveHeader(file);
    if (const std::string refusal = WaveRefusal(info, file.Size); !refusal.empty())
        RaiseUnplayable(fileName, refusal);
    // The length is judged from the header, before a sample is copied or
    // converted: its length in seconds is its length at any rate.
    const uint32_t frame = info.Format.Channels * (info.Format.BitsPerSample / 8u);
    const uint64_t frames = info.DataLength / frame;
    if (frames > uint64_t(MaxSoundSeconds) * info.Format.SamplesPerSec)
        RaiseUnplayable(fileName, "the sound lasts " + std::to_string(frames / info.Format.SamplesPerSec) +
                                      " s; sounds of at most " + std::to_string(MaxSoundSeconds) +
                                      " s are played");
    DataStart = info.DataStart;
    DataLength = info.DataLength;
    FormatStart = info.FormatStart;
    Format = info.Format;
    const auto length = static_cast<int32_t>(DataLength);
    if (!Samples.SetSize(length))
        RaiseLibraryError(fileName, errOutOfMemory);
    file.CopyTo(static_cast<int32_t>(DataStart), length, Samples, 0);
    file.Release();
    AudioEngine->PrepareSound(*this);
}

TSOUND::~TSOUND()
{
    if (Engine)
        Engine->ReleaseSound(*this);
}

void TSOUND::Play()
{
    if (!Engine)
        RaiseLibraryError("", errAudioNotInitialised);
    Engine->PlaySound(*this);
}

// Engine access.

int32_t StartAudio()
{
    StopAudio();
    auto engine = std::make_unique<TDIRECTSOUNDENGINE>();
    if (!engine->HasDevice())
        return errAudioUnavailable;
    AudioEngine = engine.release();
    RegisterAutoRelease(AudioEngine);
    return 0;
}

void StopAudio()
{
    // The engine's destructor takes itself off the release list and clears AudioEngine.
    std::unique_ptr<TSOUNDENGINE> engine(AudioEngine);
    AudioEngine = nullptr;
}

TSOUNDENGINE& GetAudio()
{
    if (!AudioEngine)
        RaiseLibraryError("Sound engine access attempted.", errAudioNotInitialised);
    return *AudioEngine;
}

} // namespace qz7
