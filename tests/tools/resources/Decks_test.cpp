// The decks beside the classic faces, as the build wrote them: each a
// package of the same 43 entries; the four-colour deck's suit inks told
// apart under simulated red-green colour blindness; the large index seen in
// the strip of a card that the next card of a hand leaves in sight.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/data/FilePackage.h"
#include "lib/image/Image.h"
#include "tools/resources/Tree.h"

using namespace carrowby::resources;

namespace {

const std::string Tree = QZ7_RESOURCE_TREE;

using TFACES = std::vector<std::unique_ptr<qz7::TIMAGE>>;

TFACES LoadDeck(TDECK deck)
{
    qz7::TFILEPACKAGE package;
    package.LoadFromFile(Tree + "/misc/" + DeckPackage(deck));
    TFACES faces;
    for (int32_t card = 0; card <= 42; card++) {
        const int32_t i = package.IndexOf(FaceEntryName(card));
        faces.push_back(i == 0 ? nullptr : qz7::TIMAGE::CreateFromGIFData(*package.Blocks(i)));
    }
    return faces;
}

uint32_t Rgb(qz7::TIMAGE& image, int32_t x, int32_t y)
{
    return image.GetPixel(x, y) & 0xFFFFFF;
}

bool IsKey(qz7::TIMAGE& image, int32_t x, int32_t y)
{
    return image.HasColorKey() && Rgb(image, x, y) == (image.ColorKey & 0xFFFFFF);
}

// ---- colour ----

using TVEC = std::array<double, 3>;
using TMATRIX = std::array<TVEC, 3>;

// The simulation of dichromacy of Machado, Oliveira and Fernandes, "A
// Physiologically-based Model for Simulation of Color Vision Deficiency",
// IEEE Transactions on Visualization and Computer Graphics 15(6), 2009:
// their matrices for protanopia and deuteranopia at severity 1.0, applied
// to linear RGB.
constexpr TMATRIX Protanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr TMATRIX Deuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr TMATRIX Normal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

double Linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// sRGB (0-255) to linear RGB, through the matrix, clamped to the gamut.
TVEC SeenLinear(uint32_t rgb, const TMATRIX& m)
{
    const TVEC l = {Linear(((rgb >> 16) & 255) / 255.0), Linear(((rgb >> 8) & 255) / 255.0),
                    Linear((rgb & 255) / 255.0)};
    TVEC out{};
    for (size_t i = 0; i < 3; i++)
        out[i] = std::clamp(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2], 0.0, 1.0);
    return out;
}

// CIELAB under D65 of a linear RGB colour.
TVEC Lab(const TVEC& l)
{
    const double x = (0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2]) / 0.95047;
    const double y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
    const double z = (0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Degrees(double radians)
{
    const double d = radians * 180 / M_PI;
    return d < 0 ? d + 360 : d;
}
double Radians(double degrees)
{
    return degrees * M_PI / 180;
}

// The CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double DeltaE2000(const TVEC& lab1, const TVEC& lab2)
{
    const auto [l1, a1, b1] = lab1;
    const auto [l2, a2, b2] = lab2;
    const double cMean = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
    const double g = 0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + std::pow(25.0, 7))));
    const double a1p = (1 + g) * a1, a2p = (1 + g) * a2;
    const double c1p = std::hypot(a1p, b1), c2p = std::hypot(a2p, b2);
    const double h1p = c1p == 0 ? 0 : Degrees(std::atan2(b1, a1p));
    const double h2p = c2p == 0 ? 0 : Degrees(std::atan2(b2, a2p));
    double dh = h2p - h1p;
    if (c1p * c2p == 0)
        dh = 0;
    else if (dh > 180)
        dh -= 360;
    else if (dh < -180)
        dh += 360;
    const double dL = l2 - l1, dC = c2p - c1p;
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2));
    const double lMean = (l1 + l2) / 2, cpMean = (c1p + c2p) / 2;
    double hMean = h1p + h2p;
    if (c1p * c2p != 0)
        hMean =
            std::abs(h1p - h2p) <= 180 ? hMean / 2 : (hMean < 360 ? (hMean + 360) / 2 : (hMean - 360) / 2);
    const double t = 1 - 0.17 * std::cos(Radians(hMean - 30)) + 0.24 * std::cos(Radians(2 * hMean)) +
                     0.32 * std::cos(Radians(3 * hMean + 6)) - 0.20 * std::cos(Radians(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cpMean, 7) / (std::pow(cpMean, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

TEST(ColourDifference, MatchesPublishedPairs)
{
    // Pairs 1, 7 and 17 of Sharma, Wu and Dalal's test data for CIEDE2000.
    EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    EXPECT_NEAR(DeltaE2000({50, 0, 0}, {50, -1, 2}), 2.3669, 1e-4);
    EXPECT_NEAR(DeltaE2000({50, 2.5, 0}, {73, 25, -18}), 27.1492, 1e-4);
    // The simulations keep white white and black black.
    for (const TMATRIX* m : {&Protanopia, &Deuteranopia}) {
        EXPECT_NEAR(Lab(SeenLinear(0xFFFFFF, *m))[0], 100, 0.1);
        EXPECT_NEAR(Lab(SeenLinear(0x000000, *m))[0], 0, 0.1);
    }
    // And they merge what they should: pure red and a green of its lightness.
    EXPECT_LT(DeltaE2000(Lab(SeenLinear(0xC81E1E, Deuteranopia)), Lab(SeenLinear(0x008C32, Deuteranopia))),
              10);
}

// The ink of a suit in a deck: the commonest colour of its number cards
// other than the card's white and its outline.
uint32_t SuitInk(TFACES& faces, int32_t firstCard, int32_t lastCard)
{
    std::map<uint32_t, int32_t> counts;
    for (int32_t card = firstCard; card <= lastCard; card++) {
        qz7::TIMAGE& f = *faces[size_t(card)];
        const uint32_t edge = Rgb(f, 35, 0);
        for (int32_t y = 0; y < f.Height; y++)
            for (int32_t x = 0; x < f.Width; x++)
                if (const uint32_t c = Rgb(f, x, y); c != 0xFFFFFF && c != edge && !IsKey(f, x, y))
                    counts[c]++;
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

// Every pair of suit colours, seen with normal vision and under both kinds
// of red-green colour blindness, differs by at least this much (CIEDE2000):
// well beyond the few units at which two colours side by side are told
// apart, as a small suit sign seen at a glance needs.
constexpr double SuitColourDistance = 20;

TEST(Decks, TheFourColourSuitsStayApartUnderRedGreenColourBlindness)
{
    TFACES faces = LoadDeck(TDECK::FourColour);
    ASSERT_TRUE(std::all_of(faces.begin(), faces.end(), [](auto& f) { return f != nullptr; }));
    struct {
        const char* Name;
        uint32_t Ink;
    } suits[] = {{"spades", SuitInk(faces, 0, 5)},
                 {"clubs", SuitInk(faces, 10, 15)},
                 {"diamonds", SuitInk(faces, 20, 26)},
                 {"hearts", SuitInk(faces, 31, 37)}};
    // As asked: spades black, clubs green, diamonds blue, hearts red.
    const auto channel = [](uint32_t c, int shift) { return int32_t((c >> shift) & 255); };
    EXPECT_LT(channel(suits[0].Ink, 16) + channel(suits[0].Ink, 8) + channel(suits[0].Ink, 0), 120);
    EXPECT_GT(channel(suits[1].Ink, 8), std::max(channel(suits[1].Ink, 16), channel(suits[1].Ink, 0)));
    EXPECT_GT(channel(suits[2].Ink, 0), std::max(channel(suits[2].Ink, 16), channel(suits[2].Ink, 8)));
    EXPECT_GT(channel(suits[3].Ink, 16), std::max(channel(suits[3].Ink, 8), channel(suits[3].Ink, 0)));
    const struct {
        const char* Name;
        const TMATRIX& Matrix;
    } visions[] = {{"normal", Normal}, {"protanopia", Protanopia}, {"deuteranopia", Deuteranopia}};
    for (const auto& v : visions)
        for (size_t a = 0; a < 4; a++)
            for (size_t b = a + 1; b < 4; b++) {
                const double d = DeltaE2000(Lab(SeenLinear(suits[a].Ink, v.Matrix)),
                                            Lab(SeenLinear(suits[b].Ink, v.Matrix)));
                EXPECT_GE(d, SuitColourDistance)
                    << suits[a].Name << " and " << suits[b].Name << " under " << v.Name;
            }
}

TEST(Decks, EachHoldsTheFortyThreeFacesShapedAsTheClassicOnes)
{
    TFACES classic = LoadDeck(TDECK::Classic);
    for (const TDECK deck : {TDECK::FourColour, TDECK::LargeIndex}) {
        TFACES faces = LoadDeck(deck);
        for (int32_t card = 0; card <= 42; card++) {
            ASSERT_NE(faces[size_t(card)], nullptr) << DeckPackage(deck) << " " << card;
            qz7::TIMAGE& f = *faces[size_t(card)];
            ASSERT_EQ(f.Width, 71);
            ASSERT_EQ(f.Height, 96);
            for (auto [x, y] : {std::pair{0, 0}, {70, 0}, {0, 95}, {70, 95}})
                EXPECT_TRUE(IsKey(f, x, y)) << DeckPackage(deck) << " " << card;
            int32_t differ = 0;
            for (int32_t y = 0; y < 96; y++)
                for (int32_t x = 0; x < 71; x++)
                    differ += Rgb(f, x, y) != Rgb(*classic[size_t(card)], x, y);
            // The four-colour spades keep their black, and the large-index
            // deck keeps the classic joker, which has no index.
            const bool same =
                (deck == TDECK::FourColour && card < 10) || (deck == TDECK::LargeIndex && card == 42);
            if (same)
                EXPECT_EQ(differ, 0) << DeckPackage(deck) << " " << card;
            else
                EXPECT_GT(differ, 40) << DeckPackage(deck) << " " << card;
        }
    }
}

// The pixels of a face's left strip that the next card of the player's hand
// leaves in sight (20 of its 71 columns) that are neither the card's white
// nor its outline.
std::vector<uint32_t> Strip(qz7::TIMAGE& f)
{
    std::vector<uint32_t> p;
    for (int32_t y = 0; y < 96; y++)
        for (int32_t x = 0; x < 20; x++)
            p.push_back(Rgb(f, x, y));
    return p;
}
// The heights of the top-left index's rank and suit sign: the first two
// runs of rows with ink left of where the classic deck's pips and court
// frames begin.
std::vector<int32_t> IndexHeights(qz7::TIMAGE& f)
{
    const uint32_t edge = Rgb(f, 35, 0);
    std::vector<int32_t> runs;
    int32_t run = 0;
    for (int32_t y = 1; y <= 45 && runs.size() < 2; y++) {
        bool ink = false;
        for (int32_t x = 1; x < 14; x++)
            ink = ink || (Rgb(f, x, y) != 0xFFFFFF && Rgb(f, x, y) != edge && !IsKey(f, x, y));
        if (ink)
            run++;
        else if (run > 0)
            runs.push_back(run), run = 0;
    }
    runs.resize(2);
    return runs;
}

TEST(Decks, TheLargeIndexNamesEveryCardInTheStripAnOverlappingCardLeaves)
{
    TFACES classic = LoadDeck(TDECK::Classic), large = LoadDeck(TDECK::LargeIndex);
    for (int32_t card = 0; card < 42; card++) {
        // A rank of at least 17 rows and a suit sign of at least 14 (the
        // classic ones take 14 and 9; the rank's rows begin with the
        // card's rounded corner), and the strip alone tells the card from
        // every other.
        const std::vector<int32_t> big = IndexHeights(*large[size_t(card)]);
        const std::vector<int32_t> small = IndexHeights(*classic[size_t(card)]);
        EXPECT_GE(big[0], 17) << card;
        EXPECT_GE(big[1], 14) << card;
        EXPECT_LE(small[0], 14) << card;
        EXPECT_LE(small[1], 10) << card;
        for (int32_t other = card + 1; other < 42; other++)
            EXPECT_NE(Strip(*large[size_t(card)]), Strip(*large[size_t(other)])) << card << " " << other;
    }
}

} // namespace
