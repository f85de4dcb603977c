#pragma once
// A sound engine that plays nothing and counts what it is asked to play, with
// the firework effect of the build's resource tree loaded on it as game
// sound 2: a test sees every launch of a firework as one more play.

#include <filesystem>
#include <memory>

#include "game/table/GameSounds.h"
#include "lib/platform/Sound.h"

namespace carrowby::test {

class TCOUNTINGENGINE : public qz7::TSOUNDENGINE {
public:
    void PlaySound(qz7::TSOUND&) override { ++Plays; }
    int Plays = 0;
};

class TFIREWORKSOUND {
public:
    explicit TFIREWORKSOUND(const std::filesystem::path& resourceRoot)
    {
        qz7::AudioEngine = &Engine;
        GameSounds[SoundFirework] =
            std::make_unique<qz7::TSOUND>((resourceRoot / "resource" / "sound" / "firework.wav").string());
        SoundsLoaded = true;
    }
    ~TFIREWORKSOUND()
    {
        SoundsLoaded = false;
        GameSounds[SoundFirework].reset();
        // The engine's destructor clears AudioEngine.
    }
    TFIREWORKSOUND(const TFIREWORKSOUND&) = delete;
    TFIREWORKSOUND& operator=(const TFIREWORKSOUND&) = delete;

    int Plays() const { return Engine.Plays; }

private:
    TCOUNTINGENGINE Engine;
};

} // namespace carrowby::test
