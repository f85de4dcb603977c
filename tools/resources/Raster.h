#pragma once
// Anti-aliased shapes drawn through the image library.
//
// A shape is a test of whether a point lies inside it, with a bounding box.
// The painter measures how much of each pixel a shape covers by testing a
// grid of points within the pixel, makes an 8-bit alpha map of the coverage
// and fills it onto the picture with the library's alpha fill (a colour or a
// texture). Pixel (x, y) covers the square from (x, y) to (x + 1, y + 1).

#include <functional>
#include <memory>
#include <vector>

#include "lib/image/AlphaMap.h"
#include "lib/image/Image.h"

namespace carrowby::resources {

struct TPOINT {
    double X = 0;
    double Y = 0;
};

struct TBOUNDS {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TBOUNDS Union(const TBOUNDS& o) const;
};

struct TSHAPE {
    std::function<bool(double, double)> Inside;
    TBOUNDS Bounds;
};

// Elementary shapes.
TSHAPE Circle(double cx, double cy, double r);
TSHAPE Ellipse(double cx, double cy, double rx, double ry);
TSHAPE Box(double x1, double y1, double x2, double y2);
TSHAPE RoundBox(double x1, double y1, double x2, double y2, double radius);
// A filled polygon (non-zero winding).
TSHAPE Polygon(std::vector<TPOINT> points);
// A thick line with round ends.
TSHAPE Capsule(TPOINT a, TPOINT b, double radius);
// A thick polyline: capsules along the points.
TSHAPE Stroke(const std::vector<TPOINT>& points, double radius);
// The points of an elliptical arc, angles in degrees, 0 to the right and 90
// downwards (screen coordinates).
std::vector<TPOINT> ArcPoints(double cx, double cy, double rx, double ry, double from, double to,
                              int32_t steps = 24);

// Combinations.
TSHAPE Union(std::vector<TSHAPE> shapes);
TSHAPE Minus(TSHAPE a, TSHAPE b);
TSHAPE Intersect(TSHAPE a, TSHAPE b);
// The shape under the map p -> centre + scale * rotate(angle) * p, angle in degrees.
TSHAPE Place(const TSHAPE& shape, double cx, double cy, double scale, double angle = 0);
// The shape turned by half a circle about (cx, cy), as the lower half of a card.
TSHAPE TurnAbout(const TSHAPE& shape, double cx, double cy);

// A plane of pixel coverage (0..1) over a rectangle of the picture.
class TCOVERAGE {
public:
    TCOVERAGE(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    float& At(int32_t x, int32_t y) { return Values[size_t(y - Y1) * size_t(Width()) + size_t(x - X1)]; }
    float At(int32_t x, int32_t y) const { return Values[size_t(y - Y1) * size_t(Width()) + size_t(x - X1)]; }
    // The coverage of any pixel: 0 outside the rectangle.
    float Get(int32_t x, int32_t y) const { return x < X1 || x > X2 || y < Y1 || y > Y2 ? 0.0f : At(x, y); }
    int32_t Width() const { return X2 - X1 + 1; }
    int32_t Height() const { return Y2 - Y1 + 1; }
    // The coverage as an 8-bit alpha map, each weight scaled by opacity.
    std::unique_ptr<qz7::TALPHAMAP> AlphaMap(double opacity) const;

    int32_t X1, Y1, X2, Y2;
    std::vector<float> Values;
};

// Coverage of a shape over the pixels its bounds touch, clipped to w x h,
// with samples x samples test points per pixel.
TCOVERAGE Cover(const TSHAPE& shape, int32_t w, int32_t h, int32_t samples = 6);

class TPAINTER {
public:
    explicit TPAINTER(qz7::TIMAGE& target, int32_t samples = 6) : Target(target), Samples(samples) {}
    void Fill(const TSHAPE& shape, qz7::ColorValue colour, double opacity = 1.0);
    void FillCoverage(const TCOVERAGE& c, qz7::ColorValue colour, double opacity = 1.0);

    qz7::TIMAGE& Target;
    int32_t Samples;
};

// A colour between a and b (t = 0 gives a).
qz7::ColorValue Mix(qz7::ColorValue a, qz7::ColorValue b, double t);
// The channels of an RGB colour value.
qz7::TRGB Channels(qz7::ColorValue c);

} // namespace carrowby::resources
