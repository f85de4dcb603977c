// The fireworks: the launch and its draws, the motion of a frame, the
// relaunch once every particle has fallen below the screen, and the drawing.

#include "game/table/Fireworks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/rules/Random.h"
#include "lib/core/Qz7Class.h"
#include "tests/game/table/SoundCounter.h"

namespace carrowby::test {
namespace {

class FireworksTest : public ::testing::Test {
protected:
    void SetUp() override { SeedProgramRandom(Seed); }
    void TearDown() override { qz7::ReleaseAll(); }

    // Every particle at the point with the speed.
    static void PlaceAll(Firework& f, float x, float y, float vx, float vy)
    {
        for (Particle& p : f.Particles)
            p = {x, y, vx, vy, Bright};
    }

    static constexpr uint64_t Seed = 20030831;
    static constexpr qz7::ColorValue Bright = qz7::NativeTag | 0x00FFFF00;
    qz7::TIMAGE Screen{640, 480};
    TFIREWORKSOUND Sound{QZ7_RESOURCE_ROOT};
};

TEST_F(FireworksTest, ALaunchDrawsSpeedHeightPlaceThenEachParticlesSlowingAndColour)
{
    Firework f;
    LaunchFirework(f, Screen);
    EXPECT_EQ(Sound.Plays(), 1);

    // The same draws from a generator of the same seed, in the documented order.
    TRANDOM replica(Seed);
    const int32_t speed = 2 + replica.Below(7);
    const int32_t y = replica.Below(300);
    const int32_t x = 23 + replica.Below(640 - 75);
    for (int32_t i = 1; i <= FireworkParticles; ++i) {
        const Particle& p = f.Particles[static_cast<size_t>(i - 1)];
        SCOPED_TRACE("particle " + std::to_string(i));
        const double angle = 360.0 * i / 3.1415926535897;
        double vx = std::sin(angle) * speed, vy = std::cos(angle) * speed;
        if (i >= 22) {
            vx *= 1 - 0.1 * replica.Below(8);
            vy *= 1 - 0.1 * replica.Below(8);
        }
        const uint32_t green = 255 - static_cast<uint32_t>(replica.Below(160));
        const uint32_t red = 255 - static_cast<uint32_t>(replica.Below(125));
        EXPECT_EQ(p.X, static_cast<float>(x));
        EXPECT_EQ(p.Y, static_cast<float>(y));
        EXPECT_EQ(p.VX, static_cast<float>(vx));
        EXPECT_EQ(p.VY, static_cast<float>(vy));
        EXPECT_EQ(p.Colour, Screen.ToTaggedNative(qz7::MakeRGB(red, green, 0)));
    }
    // Nothing else was drawn: the next draw of both generators agrees.
    EXPECT_EQ(CosmeticRandom().Below(1000000), replica.Below(1000000));
    // And the generator that games take their deals from was not drawn at all.
    EXPECT_EQ(ProgramRandom(), TRANDOM(Seed));
}

TEST_F(FireworksTest, LaunchesStayInsideTheirRanges)
{
    Firework f;
    for (int n = 0; n < 300; ++n) {
        LaunchFirework(f, Screen);
        const Particle& first = f.Particles[0];
        ASSERT_GE(first.X, 23);
        ASSERT_LE(first.X, 23 + 640 - 75 - 1);
        ASSERT_GE(first.Y, 0);
        ASSERT_LE(first.Y, 299);
        // The first 21 particles fly at the launch speed, 2 to 8 pixels a frame.
        const float speed = std::hypot(first.VX, first.VY);
        ASSERT_GE(speed, 2 - 1e-4);
        ASSERT_LE(speed, 8 + 1e-4);
        for (int32_t i = 1; i <= FireworkParticles; ++i) {
            const Particle& p = f.Particles[static_cast<size_t>(i - 1)];
            if (i < 22)
                ASSERT_NEAR(std::hypot(p.VX, p.VY), speed, 1e-4) << i;
            else
                ASSERT_LE(std::hypot(p.VX, p.VY), speed + 1e-4) << i;
            const qz7::ColorValue rgb = Screen.Palette.ToRGB(p.Colour);
            ASSERT_GE((rgb >> 16) & 0xFF, 131u);
            ASSERT_GE((rgb >> 8) & 0xFF, 96u);
            ASSERT_EQ(rgb & 0xFF, 0u);
        }
    }
    EXPECT_EQ(Sound.Plays(), 300);
}

TEST_F(FireworksTest, AFrameMovesThenSlowsAndPullsDown)
{
    Firework f;
    PlaceAll(f, 100, 200, 4, -3);
    EXPECT_FALSE(UpdateFirework(f, Screen));
    for (const Particle& p : f.Particles) {
        EXPECT_FLOAT_EQ(p.X, 104);
        EXPECT_FLOAT_EQ(p.Y, 197);
        EXPECT_FLOAT_EQ(p.VX, 4 * 0.95f);
        EXPECT_FLOAT_EQ(p.VY, -3 + 0.2f);
    }
}

// The firework starts again only when its highest particle, after the
// frame's move and rounded to the nearest pixel, is at or below row 480.
TEST_F(FireworksTest, ItRelaunchesOnlyWhenEveryParticleIsBelowTheScreen)
{
    struct {
        const char* Name;
        float X, Y, VY;     // every particle
        float LastX, LastY; // particle 45, where it differs
        bool Relaunch;
    } cases[] = {
        {"all fall past the bottom", 300, 479.0f, 1.0f, 300, 479.0f, true},
        {"all rounded onto row 480", 300, 479.4f, 0.2f, 300, 479.4f, true},
        {"one still rounded onto row 479", 300, 490, 0.2f, 300, 478.8f, false},
        {"one gone off the left edge, still above the bottom", 300, 490, 0.2f, -200, 300, false},
        {"one gone off the right edge, still above the bottom", 300, 490, 0.2f, 900, 300, false},
        {"all off the right edge above the bottom", 900, 200, 0.2f, 900, 200, false},
        {"all off the right edge below the bottom", 900, 600, 0.2f, 900, 600, true},
        {"all above the top", 300, -300, 0.2f, 300, -300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Firework f;
        PlaceAll(f, c.X, c.Y, 0, c.VY);
        f.Particles.back().X = c.LastX;
        f.Particles.back().Y = c.LastY;
        const int before = Sound.Plays();
        EXPECT_EQ(UpdateFirework(f, Screen), c.Relaunch);
        EXPECT_EQ(Sound.Plays() - before, c.Relaunch ? 1 : 0);
        if (c.Relaunch) {
            // Started again from a point in the upper part of the screen.
            EXPECT_LT(f.Particles[0].Y, 300);
            EXPECT_EQ(f.Particles[0].X, f.Particles.back().X);
            EXPECT_EQ(f.Particles[0].Y, f.Particles.back().Y);
        }
    }
}

TEST_F(FireworksTest, AFireworkLeftToItselfFallsAndStartsAgain)
{
    Firework f;
    LaunchFirework(f, Screen);
    int frames = 0;
    while (!UpdateFirework(f, Screen) && frames < 1000)
        ++frames;
    // At 0.2 pixels a frame of gravity a burst from row 299 at most falls
    // out of the screen within a few seconds of frames.
    EXPECT_LT(frames, 400);
    EXPECT_EQ(Sound.Plays(), 2);
}

TEST_F(FireworksTest, EachParticleIsAFilledSquareInABlackOutline)
{
    const qz7::ColorValue backdrop = Screen.ToTaggedNative(qz7::MakeRGB(0, 0, 68));
    const qz7::ColorValue black = Screen.ToTaggedNative(qz7::MakeRGB(0, 0, 0));
    Screen.Clear(backdrop);
    Firework f;
    PlaceAll(f, 100.4f, 199.6f, 0, 0);
    // Particles partly or wholly off the screen are clipped.
    f.Particles[1].X = -1;
    f.Particles[1].Y = 478;
    f.Particles[2].X = 5000;
    f.Particles[2].Y = -5000;
    DrawFirework(f, Screen);
    const qz7::ColorValue bright = Screen.ToTaggedNative(Bright);
    struct {
        int32_t X, Y;
        qz7::ColorValue Want;
    } pixels[] = {
        {100, 200, bright}, {98, 198, bright},   {102, 202, bright},   {97, 200, black},
        {103, 200, black},  {100, 197, black},   {100, 203, black},    {97, 197, black},
        {103, 203, black},  {96, 200, backdrop}, {104, 200, backdrop}, {100, 196, backdrop},
        {0, 479, bright},   {2, 475, black},     {3, 479, backdrop},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(Screen.GetPixel(p.X, p.Y), p.Want) << p.X << ", " << p.Y;
}

} // namespace
} // namespace carrowby::test
