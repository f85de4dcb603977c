#include "game/table/GameSounds.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "game/settings/GamePaths.h"
#include "game/settings/Notices.h"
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

// The sound of one file, or nothing when the file is missing or cannot be
// prepared: either way that effect is silent. A file that is there and
// cannot be played is named to the player once, with the reason.
std::unique_ptr<qz7::TSOUND> LoadSlot(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return nullptr;
    const std::string path = file.string();
    std::string reason;
    try {
        return std::make_unique<qz7::TSOUND>(path);
    } catch (const qz7::EQZ7EXCEPTION& e) {
        reason = e.what();
        if (reason.rfind(path + ": ", 0) == 0)
            reason.erase(0, path.size() + 2);
        else if (reason.empty() || reason == path)
            reason = qz7::ErrorDescription(e.ErrorCode);
    } catch (const std::bad_alloc&) {
        reason = "there is not enough memory for it";
    }
    NoteForPlayer("The sound " + path + " is silent: " + reason);
    return nullptr;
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
    for (int32_t n = 1; n <= GameSoundCount; ++n)
        GameSounds[n] = LoadSlot(SoundDirectory() / GameSoundFiles[n]);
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
