#include "game/table/Fireworks.h"

#include <cmath>

#include "game/rules/Random.h"
#include "game/table/GameSounds.h"
#include "lib/image/Palette.h"

namespace carrowby {

namespace {

// The launch point's x runs from LaunchMargin to the screen width less
// LaunchInset, its y over the top LaunchHeight rows.
constexpr int32_t LaunchMargin = 23;
constexpr int32_t LaunchInset = 75;
constexpr int32_t LaunchHeight = 300;
// The particles of the first half keep the launch speed; from this one on
// each axis is slowed by a random tenth of up to seven tenths.
constexpr int32_t FirstSlowedParticle = 22;
constexpr double Pi = 3.1415926535897;
constexpr float Drag = 0.95f;
constexpr float Gravity = 0.2f;

int32_t RoundToPixel(float v)
{
    return static_cast<int32_t>(std::lround(v));
}

// Every draw of the fireworks is from the cosmetic generator, so that a
// celebration never changes the deals of the game that follows it.

// One of the random slowings: 1, 0.9, ... 0.3.
double Slowing()
{
    return 1.0 - 0.1 * CosmeticRandom().Below(8);
}

} // namespace

void LaunchFirework(Firework& firework, qz7::TIMAGE& screen)
{
    PlayGameSound(SoundFirework);
    const int32_t speed = 2 + CosmeticRandom().Below(7);
    const int32_t y = CosmeticRandom().Below(LaunchHeight);
    const int32_t x = LaunchMargin + CosmeticRandom().Below(screen.Width - LaunchInset);
    for (int32_t i = 1; i <= FireworkParticles; ++i) {
        Particle& p = firework.Particles[static_cast<size_t>(i - 1)];
        // The angles 360 i / pi radians scatter the 45 sparks round the circle
        // in no visible order.
        const double angle = 360.0 * i / Pi;
        double vx = std::sin(angle) * speed;
        double vy = std::cos(angle) * speed;
        if (i >= FirstSlowedParticle) {
            vx *= Slowing();
            vy *= Slowing();
        }
        p.VX = static_cast<float>(vx);
        p.VY = static_cast<float>(vy);
        const int32_t green = 255 - CosmeticRandom().Below(160);
        const int32_t red = 255 - CosmeticRandom().Below(125);
        p.Colour =
            screen.ToTaggedNative(qz7::MakeRGB(static_cast<uint32_t>(red), static_cast<uint32_t>(green), 0));
        p.X = static_cast<float>(x);
        p.Y = static_cast<float>(y);
    }
}

bool UpdateFirework(Firework& firework, qz7::TIMAGE& screen)
{
    int32_t highest = screen.Height;
    for (Particle& p : firework.Particles) {
        p.X += p.VX;
        p.Y += p.VY;
        p.VX *= Drag;
        p.VY += Gravity;
        const int32_t y = RoundToPixel(p.Y);
        if (y < highest)
            highest = y;
    }
    if (highest < screen.Height)
        return false;
    LaunchFirework(firework, screen);
    return true;
}

void DrawFirework(const Firework& firework, qz7::TIMAGE& screen)
{
    const qz7::ColorValue black = qz7::MakeRGB(0, 0, 0);
    for (const Particle& p : firework.Particles) {
        const int32_t x = RoundToPixel(p.X);
        const int32_t y = RoundToPixel(p.Y);
        screen.FillRect(x - 2, y - 2, x + 2, y + 2, p.Colour);
        screen.Rectangle(x - 3, y - 3, x + 3, y + 3, black);
    }
}

} // namespace carrowby
