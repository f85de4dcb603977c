#include "game/table/GameSounds.h"

#include <filesystem>
#include <system_error>

#include "game/settings/GamePaths.h"
#include "game/settings/Settings.h"
#include "lib/core/Errors.h"

namespace carrowby {
namespace fs = std::filesystem;

namespace {

fs::path SoundDirectory()
{
    return ResourceDirectory() / "sound";
}

void FreeSlots()
{
    for (auto& slot : GameSounds)
        slot.reset();
}

// The sound of one file, or nothing when the file is missing or refused as
// unplayable: either way that effect is silent.
std::unique_ptr<qz7::TSOUND> LoadSlot(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return nullptr;
    try {
        return std::make_unique<qz7::TSOUND>(file.string());
    } catch (const qz7::EQZ7EXCEPTION& e) {
        if (e.ErrorCode != qz7::errFileTypeUnknown)
            throw;
        return nullptr;
    }
}

} // namespace

bool LoadGameSounds()
{
    if (SoundsLoaded)
        return true;
    if (!SoundEnabled)
        return false;
    if (qz7::StartAudio() != 0) {
        SoundEnabled = false;
        return false;
    }
    try {
        for (int32_t n = 1; n <= GameSoundCount; ++n)
            GameSounds[n] = LoadSlot(SoundDirectory() / GameSoundFiles[n]);
    } catch (...) {
        // A sound that failed on the device: nothing stays half loaded.
        FreeSlots();
        qz7::StopAudio();
        throw;
    }
    SoundsLoaded = true;
    return true;
}

bool UnloadGameSounds()
{
    if (SoundsLoaded) {
        FreeSlots();
        qz7::StopAudio();
        SoundsLoaded = false;
    }
    return true;
}

void PlayGameSound(int32_t n)
{
    if (SoundsLoaded && n >= 1 && n <= GameSoundCount && GameSounds[n])
        GameSounds[n]->Play();
}

void StopGameSoundsUnit()
{
    UnloadGameSounds();
}

} // namespace carrowby
