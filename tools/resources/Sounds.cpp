// The four game sounds, synthesised: filtered noise for the card's swish and
// the firework's hiss, boom and crackle, added harmonics for the chords.
// Every sound starts and ends at silence and is normalised by ToPCM16.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "tools/resources/Noise.h"
#include "tools/resources/Wave.h"

namespace carrowby::resources {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Rate = SoundRate;

// A band-pass biquad (the "constant 0 dB peak gain" filter of R. Bristow-Johnson's
// audio EQ cookbook) whose centre may move from sample to sample.
class TBANDPASS {
public:
    double Run(double x, double centre, double q)
    {
        const double w = 2 * Pi * centre / Rate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0;
        const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
        const double y = b0 * x + b2 * X2 - a1 * Y1 - a2 * Y2;
        X2 = X1;
        X1 = x;
        Y2 = Y1;
        Y1 = y;
        return y;
    }

private:
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

// A one-pole low-pass filter.
class TLOWPASS {
public:
    double Run(double x, double cutoff)
    {
        const double a = 1 - std::exp(-2 * Pi * cutoff / Rate);
        Y += a * (x - Y);
        return Y;
    }

private:
    double Y = 0;
};

size_t Samples(double seconds)
{
    return size_t(seconds * Rate);
}

// A rise over attack seconds and an exponential fall with time constant decay.
double Strike(double t, double attack, double decay)
{
    if (t < 0)
        return 0;
    if (t < attack)
        return std::sin(0.5 * Pi * t / attack);
    return std::exp(-(t - attack) / decay);
}

// A smooth swell from 0 to 1 between a and b.
double Smooth(double t, double a, double b)
{
    const double x = std::clamp((t - a) / (b - a), 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// A tone of harmonics with amplitude 1/n^tilt up to the audible limit of the rate.
double Harmonics(double phase, double frequency, double tilt, int32_t most)
{
    double v = 0;
    for (int32_t n = 1; n <= most && n * frequency < 0.45 * Rate; n++)
        v += std::sin(n * phase) / std::pow(n, tilt);
    return v;
}

} // namespace

std::vector<double> SynthWhoosh()
{
    // A card swept past the ear: noise through a band that rises and falls
    // with the loudness, peaking a third of the way through.
    const size_t n = Samples(0.34);
    TRANDOM random(1301);
    TBANDPASS band, air;
    std::vector<double> out(n);
    for (size_t i = 0; i < n; i++) {
        const double t = double(i) / double(n);
        const double shape =
            t < 0.35 ? std::sin(0.5 * Pi * t / 0.35) : std::cos(0.5 * Pi * (t - 0.35) / 0.65);
        const double envelope = shape * shape;
        const double noise = random.Range(-1, 1);
        const double centre = 500 + 2600 * envelope;
        out[i] = envelope * (band.Run(noise, centre, 1.4) + 0.25 * air.Run(noise, 5200, 0.8));
    }
    return out;
}

std::vector<double> SynthFirework()
{
    // A rising whistle with its hiss, a boom with a low thump, then the
    // crackle of sparks thinning out.
    const double launchEnd = 0.62;
    const size_t n = Samples(1.9);
    TRANDOM random(2203);
    TBANDPASS hiss, boomBand;
    TLOWPASS boomLow, crackleBody;
    std::vector<double> out(n);
    double phase = 0, thump = 0;
    for (size_t i = 0; i < n; i++) {
        const double t = double(i) / Rate;
        const double noise = random.Range(-1, 1);
        double v = 0;
        if (t < launchEnd) {
            const double k = t / launchEnd;
            const double pitch = 1000 + 1700 * k * k;
            phase += 2 * Pi * pitch / Rate;
            const double level = Smooth(t, 0, 0.12) * (1 - Smooth(t, launchEnd - 0.08, launchEnd));
            v += level * (0.1 * std::sin(phase) + 0.55 * hiss.Run(noise, pitch * 1.5, 2.0));
        }
        const double b = t - launchEnd;
        if (b >= 0) {
            const double boom = Strike(b, 0.006, 0.22);
            v += 2.2 * boom * boomLow.Run(noise, 900 - 500 * std::min(b, 1.0));
            v += 0.9 * boom * boomBand.Run(noise, 180, 0.9);
            thump += 2 * Pi * (70 - 25 * std::min(b / 0.3, 1.0)) / Rate;
            v += 0.8 * Strike(b, 0.004, 0.12) * std::sin(thump);
            // Sparks: sparse short clicks, about 260 a second at first, fewer
            // and fainter as the burst dies away.
            const double density = 260 / Rate * std::exp(-b / 0.5);
            if (b > 0.08 && random.Unit() < density)
                v += random.Range(0.4, 1.0) * std::exp(-b / 0.6) * (random.Unit() < 0.5 ? -1 : 1) * 2.0;
        }
        out[i] = v;
    }
    // The clicks of the sparks are rounded into short pops.
    std::vector<double> smooth(n);
    for (size_t i = 0; i < n; i++)
        smooth[i] = crackleBody.Run(out[i], 4500);
    return smooth;
}

std::vector<double> SynthOminous()
{
    // A low diminished chord (D, F, A flat over a deep D) on a dark, reedy
    // tone that swells in, beats slowly against detuned copies and fades.
    const double notes[] = {36.71, 73.42, 87.31, 103.83};
    const double levels[] = {0.9, 0.8, 0.6, 0.6};
    const size_t n = Samples(1.92);
    std::vector<double> out(n);
    TLOWPASS dark;
    for (size_t i = 0; i < n; i++) {
        const double t = double(i) / Rate;
        double v = 0;
        for (size_t k = 0; k < 4; k++)
            for (double detune : {0.997, 1.003}) {
                const double f = notes[k] * detune;
                v += levels[k] * Harmonics(2 * Pi * f * t, f, 1.3, 14);
            }
        const double envelope = Smooth(t, 0, 0.35) * (1 - Smooth(t, 1.15, 1.9));
        const double tremolo = 1 - 0.18 * (0.5 + 0.5 * std::sin(2 * Pi * 4.2 * t));
        out[i] = envelope * tremolo * dark.Run(v, 320 + 300 * Smooth(t, 0, 0.6));
    }
    return out;
}

std::vector<double> SynthTada()
{
    // A brass fanfare: a short pick-up chord (G, B, D) and then the held major
    // chord (C, E, G, C) that rings out, each note bright as it starts.
    struct TNOTE {
        double Start, Length, Frequency, Level;
    };
    const TNOTE notes[] = {
        {0.00, 0.13, 392.00, 0.8},  {0.00, 0.13, 493.88, 0.6}, {0.00, 0.13, 587.33, 0.6},
        {0.17, 1.05, 523.25, 0.9},  {0.17, 1.05, 659.25, 0.7}, {0.17, 1.05, 783.99, 0.7},
        {0.17, 1.05, 1046.50, 0.5},
    };
    const size_t n = Samples(1.3);
    std::vector<double> out(n);
    std::vector<double> phases(std::size(notes), 0.0);
    for (size_t i = 0; i < n; i++) {
        const double t = double(i) / Rate;
        double v = 0;
        for (size_t k = 0; k < std::size(notes); k++) {
            const TNOTE& note = notes[k];
            const double u = t - note.Start;
            if (u < 0 || u > note.Length)
                continue;
            const double envelope = Smooth(u, 0, 0.025) * (0.65 + 0.35 * std::exp(-u / 0.12)) *
                                    (1 - Smooth(u, note.Length - 0.12, note.Length));
            const double vibrato = 1 + 0.005 * std::sin(2 * Pi * 5.5 * u) * Smooth(u, 0.15, 0.4);
            phases[k] += 2 * Pi * note.Frequency * vibrato / Rate;
            const double brightness = 1.2 + 1.0 * std::exp(-u / 0.15);
            v += note.Level * envelope * Harmonics(phases[k], note.Frequency, 2.6 - brightness, 12);
        }
        out[i] = v;
    }
    return out;
}

} // namespace carrowby::resources
