/*
 * Loads four sound files into fixed slots and plays them by key. A slot stays null when the audio
 * did not start or its file was missing or refused, and PlayForKey relies on that to stay silent.
 */
#include "tools/qz7demo/DemoSounds.h"

#include <iostream>
#include <system_error>

#include "lib/core/Errors.h"
#include "lib/core/ProgramDir.h"

namespace {

constexpr const char* SoundFiles[] = {"whoosh.wav", "firework.wav", "ominous.wav", "tada.wav"};

} // namespace

TDEMOSOUNDS::TDEMOSOUNDS()
{
    if (qz7::StartAudio() != 0) {
        std::cerr << "qz7demo: no audio device, the keys 1-4 stay silent\n";
        return;
    }
    const auto folder = qz7::ProgramDirectory() / "resource" / "sound";
    for (size_t i = 0; i < Sounds.size(); ++i) {
        const auto file = folder / SoundFiles[i];
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
            std::cerr << "qz7demo: " << file.string() << " is missing\n";
            continue;
        }
        try {
            Sounds[i] = std::make_unique<qz7::TSOUND>(file.string());
        } catch (const qz7::EQZ7EXCEPTION& e) {
            std::cerr << "qz7demo: " << file.string() << " cannot be played: " << e.what() << "\n";
        }
    }
}

TDEMOSOUNDS::~TDEMOSOUNDS()
{
    // Members would be destroyed after this body, too late for StopAudio, so the sounds are freed
    // by hand first.
    for (auto& sound : Sounds)
        sound.reset();
    qz7::StopAudio();
}

bool TDEMOSOUNDS::PlayForKey(int32_t key) const
{
    if (key < '1' || key > '4')
        return false;
    // Key '3' gives slot 2, ominous.wav; an empty slot still counts as a used key.
    if (const auto& sound = Sounds[static_cast<size_t>(key - '1')])
        sound->Play();
    return true;
}
