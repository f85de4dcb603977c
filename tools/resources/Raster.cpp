// Shapes and the coverage painter.

#include "tools/resources/Raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace carrowby::resources {
namespace {

constexpr double Degrees = std::numbers::pi / 180.0;

TBOUNDS Grow(TBOUNDS b, double by)
{
    return {b.X1 - by, b.Y1 - by, b.X2 + by, b.Y2 + by};
}

bool InBounds(const TBOUNDS& b, double x, double y)
{
    return x >= b.X1 && x <= b.X2 && y >= b.Y1 && y <= b.Y2;
}

// Returns the squared distance, so Capsule can compare it with a squared radius and needs no
// square root for each test point. The point is projected onto the line through a and b, and t is
// clamped to 0..1 so that beyond either end the distance is measured to that end, which gives the
// round caps. When a and b coincide, len2 is 0 and t stays 0, leaving the distance to a.
double SegmentDistance2(TPOINT a, TPOINT b, double x, double y)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - a.X) * dx + (y - a.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = a.X + t * dx - x, py = a.Y + t * dy - y;
    return px * px + py * py;
}

} // namespace

TBOUNDS TBOUNDS::Union(const TBOUNDS& o) const
{
    return {std::min(X1, o.X1), std::min(Y1, o.Y1), std::max(X2, o.X2), std::max(Y2, o.Y2)};
}

TSHAPE Circle(double cx, double cy, double r)
{
    return Ellipse(cx, cy, r, r);
}

TSHAPE Ellipse(double cx, double cy, double rx, double ry)
{
    return {[=](double x, double y) {
                const double u = (x - cx) / rx, v = (y - cy) / ry;
                return u * u + v * v <= 1.0;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

TSHAPE Box(double x1, double y1, double x2, double y2)
{
    return {[=](double x, double y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }, {x1, y1, x2, y2}};
}

TSHAPE RoundBox(double x1, double y1, double x2, double y2, double radius)
{
    return {[=](double x, double y) {
                if (x < x1 || x > x2 || y < y1 || y > y2)
                    return false;
                // How far the point reaches into a corner zone on each axis, 0 along the straight
                // middle. In a box from 0 to 10 with radius 3, (1, 1) gives dx = dy = 2 and 8 <=
                // 9, inside; (0.5, 0.5) gives 2.5 each and 12.5 > 9, outside. The radius should be
                // at most half the shorter side, or opposite corner zones overlap.
                const double dx = std::max({x1 + radius - x, 0.0, x - (x2 - radius)});
                const double dy = std::max({y1 + radius - y, 0.0, y - (y2 - radius)});
                return dx * dx + dy * dy <= radius * radius;
            },
            {x1, y1, x2, y2}};
}

TSHAPE Polygon(std::vector<TPOINT> points)
{
    // Starts inside out so that the first point replaces all four limits. With no points it stays
    // that way, and Cover then yields an empty plane.
    TBOUNDS b{1e9, 1e9, -1e9, -1e9};
    for (const TPOINT& p : points)
        b = b.Union({p.X, p.Y, p.X, p.Y});
    return {[points = std::move(points)](double x, double y) {
                int32_t winding = 0;
                const size_t n = points.size();
                for (size_t i = 0; i < n; i++) {
                    const TPOINT a = points[i], c = points[(i + 1) % n];
                    // The sign tells on which side of the edge the point lies. Each edge owns its
                    // upper end but not its lower one, so a vertex level with the point is not
                    // counted twice and horizontal edges count for nothing. For the square (0,0),
                    // (4,0), (4,4), (0,4) and the point (2, 1), only the edge from (4,0) to (4,4)
                    // counts, with side = 8, so winding is 1.
                    const double side = (c.X - a.X) * (y - a.Y) - (x - a.X) * (c.Y - a.Y);
                    if (a.Y <= y) {
                        if (c.Y > y && side > 0)
                            winding++;
                    } else if (c.Y <= y && side < 0) {
                        winding--;
                    }
                }
                return winding != 0;
            },
            b};
}

TSHAPE Capsule(TPOINT a, TPOINT b, double radius)
{
    const double r2 = radius * radius;
    return {[=](double x, double y) { return SegmentDistance2(a, b, x, y) <= r2; },
            Grow({std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)}, radius)};
}

TSHAPE Stroke(const std::vector<TPOINT>& points, double radius)
{
    // A single point has no segment and would vanish, so it becomes a dot. Longer lines need no
    // separate joins, since neighbouring capsules share an end point and its round cap.
    if (points.size() == 1)
        return Circle(points[0].X, points[0].Y, radius);
    std::vector<TSHAPE> parts;
    for (size_t i = 0; i + 1 < points.size(); i++)
        parts.push_back(Capsule(points[i], points[i + 1], radius));
    return Union(std::move(parts));
}

// Both ends are included, so there are steps + 1 points: 0 to 90 in 2 steps gives 0, 45 and 90
// degrees. A full turn therefore repeats its first point at the end. steps divides the angle and
// must be at least 1.
std::vector<TPOINT> ArcPoints(double cx, double cy, double rx, double ry, double from, double to,
                              int32_t steps)
{
    std::vector<TPOINT> points;
    for (int32_t i = 0; i <= steps; i++) {
        const double a = (from + (to - from) * i / steps) * Degrees;
        points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return points;
}

TSHAPE Union(std::vector<TSHAPE> shapes)
{
    // Begins with the first shape's box, because a default TBOUNDS sits at (0, 0) and would
    // stretch the result to the origin, making Cover test pixels for nothing.
    TBOUNDS b = shapes.empty() ? TBOUNDS{} : shapes[0].Bounds;
    for (const TSHAPE& s : shapes)
        b = b.Union(s.Bounds);
    return {[shapes = std::move(shapes)](double x, double y) {
                for (const TSHAPE& s : shapes)
                    if (InBounds(s.Bounds, x, y) && s.Inside(x, y))
                        return true;
                return false;
            },
            b};
}

TSHAPE Minus(TSHAPE a, TSHAPE b)
{
    // Cutting b away can only shrink a, so a's box still holds the result, though perhaps loosely.
    // It is copied before a is moved into the lambda.
    const TBOUNDS bounds = a.Bounds;
    return {[a = std::move(a), b = std::move(b)](double x, double y) {
                return a.Inside(x, y) && !(InBounds(b.Bounds, x, y) && b.Inside(x, y));
            },
            bounds};
}

TSHAPE Intersect(TSHAPE a, TSHAPE b)
{
    // For shapes that don't meet, the limits cross (X1 > X2 or Y1 > Y2); InBounds then fails for
    // every point and Cover loops over no pixels.
    const TBOUNDS bounds{std::max(a.Bounds.X1, b.Bounds.X1), std::max(a.Bounds.Y1, b.Bounds.Y1),
                         std::min(a.Bounds.X2, b.Bounds.X2), std::min(a.Bounds.Y2, b.Bounds.Y2)};
    return {
        [a = std::move(a), b = std::move(b)](double x, double y) { return a.Inside(x, y) && b.Inside(x, y); },
        bounds};
}

TSHAPE Place(const TSHAPE& shape, double cx, double cy, double scale, double angle)
{
    const double c = std::cos(angle * Degrees), s = std::sin(angle * Degrees);
    // The bounds of the turned box: its four corners mapped forwards.
    TBOUNDS b{1e9, 1e9, -1e9, -1e9};
    const TBOUNDS o = shape.Bounds;
    for (TPOINT p : {TPOINT{o.X1, o.Y1}, TPOINT{o.X2, o.Y1}, TPOINT{o.X1, o.Y2}, TPOINT{o.X2, o.Y2}}) {
        const double x = cx + scale * (c * p.X - s * p.Y), y = cy + scale * (s * p.X + c * p.Y);
        b = b.Union({x, y, x, y});
    }
    // A test point is mapped backwards into the shape's own space: move, unscale, then turn by the
    // opposite angle. With centre (10, 10), scale 2 and angle 90, the shape's point (1, 0) lands
    // on (10, 12), and (10, 12) gives u = 0, v = 1 and so (1, 0) again. scale must not be 0.
    return {[inside = shape.Inside, cx, cy, scale, c, s](double x, double y) {
                const double u = (x - cx) / scale, v = (y - cy) / scale;
                return inside(c * u + s * v, -s * u + c * v);
            },
            b};
}

TSHAPE TurnAbout(const TSHAPE& shape, double cx, double cy)
{
    const TBOUNDS o = shape.Bounds;
    // The half turn reverses the order along each axis, so the old far edge becomes the new near
    // one: about cx = 50, a span of 10..20 becomes 80..90.
    return {[inside = shape.Inside, cx, cy](double x, double y) { return inside(2 * cx - x, 2 * cy - y); },
            {2 * cx - o.X2, 2 * cy - o.Y2, 2 * cx - o.X1, 2 * cy - o.Y1}};
}

TCOVERAGE::TCOVERAGE(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    : X1(x1), Y1(y1), X2(x2), Y2(y2),
      Values(size_t(std::max(0, x2 - x1 + 1)) * size_t(std::max(0, y2 - y1 + 1)))
{
}

std::unique_ptr<qz7::TALPHAMAP> TCOVERAGE::AlphaMap(double opacity) const
{
    auto map = std::make_unique<qz7::TALPHAMAP>(Width(), Height(), 8);
    for (int32_t y = 0; y < Height(); y++)
        for (int32_t x = 0; x < Width(); x++) {
            const double v = Values[size_t(y) * size_t(Width()) + size_t(x)] * opacity;
            // Clamping comes before scaling so that an opacity above 1 cannot exceed 255. A weight
            // of 0.5 gives 127.5, which rounds to 128.
            map->SetAlpha(x, y, int32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)));
        }
    return map;
}

TCOVERAGE Cover(const TSHAPE& shape, int32_t w, int32_t h, int32_t samples)
{
    const TBOUNDS b = shape.Bounds;
    const int32_t x1 = std::max(0, int32_t(std::floor(b.X1))), y1 = std::max(0, int32_t(std::floor(b.Y1)));
    const int32_t x2 = std::min(w - 1, int32_t(std::floor(b.X2))),
                  y2 = std::min(h - 1, int32_t(std::floor(b.Y2)));
    // Corners are inclusive, so x2 = x1 - 1 means a width of 0. A shape at 150..160 on a picture
    // 100 wide has x1 = 150 and x2 = 99; the plane becomes 150..149 instead of getting a negative
    // width.
    TCOVERAGE c(x1, y1, std::max(x2, x1 - 1), std::max(y2, y1 - 1));
    const double step = 1.0 / samples;
    for (int32_t y = y1; y <= y2; y++)
        for (int32_t x = x1; x <= x2; x++) {
            int32_t hits = 0;
            for (int32_t j = 0; j < samples; j++)
                for (int32_t i = 0; i < samples; i++)
                    hits += shape.Inside(x + (i + 0.5) * step, y + (j + 0.5) * step) ? 1 : 0;
            c.At(x, y) = float(hits) / float(samples * samples);
        }
    return c;
}

void TPAINTER::FillCoverage(const TCOVERAGE& c, qz7::ColorValue colour, double opacity)
{
    // A shape wholly off the picture ends here, before a map without pixels would be made.
    if (c.Width() <= 0 || c.Height() <= 0)
        return;
    const auto map = c.AlphaMap(opacity);
    Target.FillRectAlphaAt(c.X1, c.Y1, c.X2, c.Y2, *map, 0, 0, colour);
}

void TPAINTER::Fill(const TSHAPE& shape, qz7::ColorValue colour, double opacity)
{
    FillCoverage(Cover(shape, Target.Width, Target.Height, Samples), colour, opacity);
}

qz7::TRGB Channels(qz7::ColorValue c)
{
    return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

// Each channel is interpolated and rounded by itself: 0 to 255 at t = 0.5 gives 128. t is not
// clamped and must stay within 0..1 to keep the channels in range.
qz7::ColorValue Mix(qz7::ColorValue a, qz7::ColorValue b, double t)
{
    const qz7::TRGB x = Channels(a), y = Channels(b);
    const auto m = [t](int32_t p, int32_t q) { return uint32_t(std::lround(p + (q - p) * t)); };
    return qz7::MakeRGB(m(x.R, y.R), m(x.G, y.G), m(x.B, y.B));
}

} // namespace carrowby::resources
