#pragma once
// The game's four sound effects: loaded when sound is switched on, freed when
// it is switched off, played by number. With no audio device the game goes on
// silently and the sound setting reads off.

#include <array>
#include <cstdint>
#include <memory>

#include "lib/core/Units.h"
#include "lib/platform/Sound.h"

namespace carrowby {

// The numbers of the four effects.
inline constexpr int32_t SoundCardPlayed = 1; // "whoosh.wav": a card goes to the trick
inline constexpr int32_t SoundFirework = 2;   // "firework.wav": a firework is launched
inline constexpr int32_t SoundOminous = 3;    // "ominous.wav": the hand ends badly for the player's side
inline constexpr int32_t SoundTada = 4;       // "tada.wav": the hand ends well for the player's side
inline constexpr int32_t GameSoundCount = 4;

// The file of each effect under resource/sound/, index = number (0 unused).
inline constexpr std::array<const char*, GameSoundCount + 1> GameSoundFiles = {
    "", "whoosh.wav", "firework.wav", "ominous.wav", "tada.wav"};

// The four slots, index = number (0 unused); a slot is empty when its file is
// missing or cannot be played.
inline std::array<std::unique_ptr<qz7::TSOUND>, GameSoundCount + 1> GameSounds;
inline bool SoundsLoaded = false;

// Starts the audio and loads the sounds when SoundEnabled is on: true when
// they are loaded. Without an audio device SoundEnabled is switched off and
// the result is false.
bool LoadGameSounds();
// Frees the sounds and the audio engine, if they are loaded; always true.
bool UnloadGameSounds();
// Plays effect n (1-4) when it is loaded; anything else does nothing.
void PlayGameSound(int32_t n);

// The sounds as a unit of the program (after the audio unit): its stop
// unloads them, so that no sound outlives the engine.
void StopGameSoundsUnit();
inline constexpr qz7::TUNIT GameSoundsUnit{"sounds", nullptr, StopGameSoundsUnit};

} // namespace carrowby
