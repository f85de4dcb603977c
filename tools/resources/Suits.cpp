// Suit signs. The heart is the classic sextic (x^2 + y^2 - 1)^3 = x^2 y^3;
// the spade is that heart upside down on a flared stem; the club three
// circles on the same stem; the diamond a rhombus with slightly drawn-in sides.

#include "tools/resources/Suits.h"

#include <cmath>

namespace carrowby::resources {
namespace {

// The heart curve spans x in [-1.14, 1.14] and y in [-1, 1.24] (y upwards).
bool InHeart(double x, double y)
{
    const double a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}

TSHAPE Heart()
{
    return {[](double u, double v) { return InHeart(u * 2.24, -v * 2.24 + 0.12); }, {-0.52, -0.5, 0.52, 0.5}};
}

TSHAPE Stem()
{
    // A stem that flares into a foot, with drawn-in sides.
    std::vector<TPOINT> p = {{-0.04, 0.0}, {0.04, 0.0}};
    for (int32_t i = 0; i <= 8; i++) {
        const double t = i / 8.0;
        p.push_back({0.04 + 0.2 * t * t, 0.08 + 0.42 * t});
    }
    for (int32_t i = 8; i >= 0; i--) {
        const double t = i / 8.0;
        p.push_back({-0.04 - 0.2 * t * t, 0.08 + 0.42 * t});
    }
    return Polygon(p);
}

TSHAPE Spade()
{
    TSHAPE body{[](double u, double v) { return InHeart(u * 2.5, v * 2.87 + 0.435); },
                {-0.47, -0.5, 0.47, 0.3}};
    return Union({body, Stem()});
}

TSHAPE Club()
{
    return Union({Circle(0.0, -0.25, 0.245), Circle(-0.255, 0.08, 0.245), Circle(0.255, 0.08, 0.245),
                  Circle(0.0, 0.02, 0.14), Stem()});
}

TSHAPE Diamond()
{
    return {[](double u, double v) {
                return std::pow(std::fabs(u) / 0.4, 0.88) + std::pow(std::fabs(v) / 0.5, 0.88) <= 1.0;
            },
            {-0.4, -0.5, 0.4, 0.5}};
}

} // namespace

TSHAPE SuitShape(TSUIT suit)
{
    switch (suit) {
    case TSUIT::Spades:
        return Spade();
    case TSUIT::Clubs:
        return Club();
    case TSUIT::Diamonds:
        return Diamond();
    case TSUIT::Hearts:
        break;
    }
    return Heart();
}

bool IsRed(TSUIT suit)
{
    return suit == TSUIT::Diamonds || suit == TSUIT::Hearts;
}

TSHAPE Pip(TSUIT suit, double cx, double cy, double size, bool turned)
{
    return Place(SuitShape(suit), cx, cy, size, turned ? 180 : 0);
}

} // namespace carrowby::resources
