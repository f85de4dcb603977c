#pragma once
// The fireworks of the winning celebration: bursts of 45 particles that fly
// out from a random point, slow down and fall, and are launched again
// somewhere else once every particle has dropped below the screen.
//
// The motion is per frame, not per second: each frame of the celebration
// moves every particle one step, so the speed follows the display's frame
// rate.

#include <array>
#include <cstdint>

#include "lib/image/Image.h"

namespace carrowby {

// One spark: its screen position and its speed in pixels per frame, and its
// colour as a tagged native value of the screen's format.
struct Particle {
    float X = 0, Y = 0;
    float VX = 0, VY = 0;
    qz7::ColorValue Colour = 0;
};

inline constexpr int32_t FireworkParticles = 45;
inline constexpr int32_t CelebrationFireworks = 7;

// Particle i (from 1) of the burst is Particles[i - 1].
struct Firework {
    std::array<Particle, FireworkParticles> Particles;
};

// Plays the firework sound and starts a new burst at a random point of the
// upper part of the screen, with a random speed and random yellow to orange
// sparks. The draws from the program's generator are made in a fixed order
// (speed, height, place, then each particle's slowing and colour), so a seed
// gives the same fireworks every time.
void LaunchFirework(Firework& firework, qz7::TIMAGE& screen);

// Moves every particle one frame (drag sideways, gravity downwards). When
// the highest particle, rounded to the nearest pixel, is at or below the
// bottom edge the firework is launched again and true is returned.
bool UpdateFirework(Firework& firework, qz7::TIMAGE& screen);

// Each particle as a 5 x 5 square in its colour inside a black outline.
void DrawFirework(const Firework& firework, qz7::TIMAGE& screen);

} // namespace carrowby
