#pragma once
// The demo's sounds: the game's four effects from resource/sound/ beside the
// program, played with the keys 1 to 4.

#include <array>
#include <cstdint>
#include <memory>

#include "lib/platform/Sound.h"

class TDEMOSOUNDS {
public:
    // Starts the audio and loads the four files; what is missing or cannot be
    // played is named on standard error and that key stays silent.
    TDEMOSOUNDS();
    // Frees the sounds, then the audio engine.
    ~TDEMOSOUNDS();
    TDEMOSOUNDS(const TDEMOSOUNDS&) = delete;
    TDEMOSOUNDS& operator=(const TDEMOSOUNDS&) = delete;

    // Plays the sound of the key '1' to '4'; false for any other key.
    bool PlayForKey(int32_t key) const;

private:
    std::array<std::unique_ptr<qz7::TSOUND>, 4> Sounds;
};
