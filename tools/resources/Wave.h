#pragma once
// WAV files of the builder's own synthesis: 16-bit PCM, one channel, the
// canonical 44-byte header with a 16-byte "fmt " chunk.

#include <cstdint>
#include <vector>

#include "tools/resources/Output.h"

namespace carrowby::resources {

// The rate of every game sound: the audio device is opened at 44.1 kHz, and a
// sound at the device's own rate plays without a resampling step, whose
// images of the spectrum above the lower rate's limit would be heard as hiss.
inline constexpr int32_t SoundRate = 44100;

// The file for the samples at the given rate.
TBYTES EncodeWAV(const std::vector<int16_t>& samples, int32_t rate);

// A synthesised signal (any scale) as 16-bit samples: scaled so its largest
// magnitude is peak of full scale, with short fades at both ends so that
// playback neither starts nor stops with a step.
std::vector<int16_t> ToPCM16(const std::vector<double>& signal, double peak, int32_t fadeSamples);

// The four game sounds, each under two seconds at SoundRate.
std::vector<double> SynthWhoosh();
std::vector<double> SynthFirework();
std::vector<double> SynthOminous();
std::vector<double> SynthTada();

} // namespace carrowby::resources
