// The card backs: the default back with the maker's emblem, the three seat
// backs and more designs, some 64 x 90 (drawn inside the white card frame)
// and some 69 x 94 (edge to edge inside the thin outline, with transparent
// rounded corners of their own).
//
// Each back is a pattern computed per pixel (averaged over 3 x 3 points for
// smooth edges) with a border and, for some, shapes drawn over it.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "tools/resources/Emblem.h"
#include "tools/resources/Noise.h"
#include "tools/resources/Raster.h"
#include "tools/resources/Suits.h"
#include "tools/resources/Tree.h"

namespace carrowby::resources {
namespace {

using qz7::ColorValue;
using qz7::MakeRGB;

// Builds the card back pictures in memory and returns them with their file names. Each design
// function gets a blank picture from Back, fills it through PaintPattern with a function from
// position to colour, and then draws borders and shapes on top with a TPAINTER. That order
// matters, since PaintPattern overwrites every pixel. The corner mask made by Back is kept apart
// from the colours, so later painting leaves it alone. Width 69 is what marks an edge-to-edge
// back.
constexpr double Pi = std::numbers::pi;

using TPATTERN = std::function<ColorValue(double x, double y)>;

// Per-pixel pattern, supersampled.
void PaintPattern(qz7::TIMAGE& image, const TPATTERN& pattern)
{
    for (int32_t y = 0; y < image.Height; y++)
        for (int32_t x = 0; x < image.Width; x++) {
            int32_t r = 0, g = 0, b = 0;
            for (int32_t j = 0; j < 3; j++)
                for (int32_t i = 0; i < 3; i++) {
                    // The samples sit 1/6, 1/2 and 5/6 into the pixel, so all nine share the same
                    // floor(x) and floor(y). Patterns that switch on whole pixels therefore stay
                    // sharp, while other edges are averaged: three white samples on black give 765
                    // / 9 = 85.
                    const qz7::TRGB c = Channels(pattern(x + (i + 0.5) / 3, y + (j + 0.5) / 3));
                    r += c.R, g += c.G, b += c.B;
                }
            image.PutPixel(x, y, MakeRGB(uint32_t(r / 9), uint32_t(g / 9), uint32_t(b / 9)));
        }
}

// A border band: inside, a light line one pixel in from the edge.
void Border(TPAINTER& p, int32_t w, int32_t h, ColorValue line, double inset)
{
    // The line is what remains of a box after one a pixel smaller on each side is taken out. Inset
    // 0 marks the outermost pixels; inset 4.5 covers 4.5 to 5.5, half of each of two pixels.
    p.Fill(Minus(Box(inset, inset, w - inset, h - inset),
                 Box(inset + 1, inset + 1, w - inset - 1, h - inset - 1)),
           line);
}

TPICTURE Back(int32_t w, int32_t h)
{
    TPICTURE back = NewPicture(w, h, MakeRGB(0, 0, 0));
    if (w == 69) {
        // Edge-to-edge backs have the card's rounded corners.
        const TCOVERAGE c = Cover(RoundBox(0, 0, w, h, 4), w, h);
        back.Transparent.assign(size_t(w * h), 0);
        // The mask knows only opaque or transparent, so a pixel less than half covered by the
        // rounded box is cut away. Pixel (0, 0) lies wholly outside a corner of radius 4, as even
        // its inner corner is 4.24 from the centre (4, 4).
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                back.Transparent[size_t(y * w + x)] = c.Get(x, y) < 0.5f ? 1 : 0;
    }
    return back;
}

double Band(double v, double width)
{
    // 1 within width/2 of an integer, falling to 0 over a short soft edge.
    const double f = std::fabs(v - std::floor(v + 0.5));
    // f is the distance to the nearest integer, at most 0.5. With width 0.16 the result is 1 up to
    // f = 0.06, 0.5 at 0.08 and 0 from 0.10 on. Both the width and the soft edge are in units of
    // v, so the caller's divisor scales them in pixels.
    return std::clamp((width / 2 - f) / 0.04 + 0.5, 0.0, 1.0);
}

TPICTURE LogoBack()
{
    TPICTURE back = Back(64, 90);
    PaintPattern(*back.Image, [](double x, double y) {
        const double u = (x + y) / 8, v = (x - y) / 8;
        const double line = std::max(Band(u, 0.16), Band(v, 0.16));
        return Mix(MakeRGB(22, 38, 98), MakeRGB(70, 100, 180), line);
    });
    TPAINTER p(*back.Image);
    Border(p, 64, 90, MakeRGB(230, 190, 80), 2);
    // A disc in the ground colour blanks the lattice, and has to come before the emblem or it
    // would cover it.
    p.Fill(Circle(32, 45, 19), MakeRGB(22, 38, 98));
    DrawEmblem(p, 32, 45, 34);
    return back;
}

TPICTURE CrosshatchBack(ColorValue ground, ColorValue ink, ColorValue line)
{
    TPICTURE back = Back(64, 90);
    PaintPattern(*back.Image, [=](double x, double y) {
        const double u = (x + y) / 6, v = (x - y) / 6;
        // A single line gives 0.6 and the middle of a crossing 0.6 + 0.4 = 1, so the full ink
        // colour shows only where lines meet.
        const double t = 0.6 * std::max(Band(u, 0.22), Band(v, 0.22)) + 0.4 * Band(u, 0.08) * Band(v, 0.08);
        return Mix(ground, ink, std::min(1.0, t));
    });
    TPAINTER p(*back.Image);
    Border(p, 64, 90, line, 2);
    Border(p, 64, 90, line, 4.5);
    return back;
}

// A globe of meridians and parallels, lit from the upper left, on a fine
// green ground.
TPICTURE GlobeBack()
{
    TPICTURE back = Back(64, 90);
    const double cx = 32, cy = 45, r = 24, tilt = 0.35;
    PaintPattern(*back.Image, [=](double x, double y) {
        const double dx = (x - cx) / r, dy = (y - cy) / r;
        const double d2 = dx * dx + dy * dy;
        if (d2 > 1) {
            const double u = (x + y) / 5, v = (x - y) / 5;
            return Mix(MakeRGB(14, 70, 40), MakeRGB(30, 110, 64), 0.6 * std::max(Band(u, 0.2), Band(v, 0.2)));
        }
        // Points with d2 above 1 have already returned, so the root is real. dz is the height of
        // the sphere towards the viewer, 1 at the centre and 0 at the rim.
        const double dz = std::sqrt(1 - d2);
        // Turn the sphere towards the viewer by tilt about the horizontal axis.
        const double y2 = dy * std::cos(tilt) - dz * std::sin(tilt),
                     z2 = dy * std::sin(tilt) + dz * std::cos(tilt);
        // y grows downwards, hence -y2 for latitude. The clamp keeps rounding from pushing asin
        // out of its range. At the centre y2 is -sin(0.35), so the view is centred on latitude
        // 0.35, about 20 degrees.
        const double latitude = std::asin(std::clamp(-y2, -1.0, 1.0)), longitude = std::atan2(dx, z2);
        // Parallels are 20 degrees apart and meridians 30. Dividing by dz, and for meridians also
        // by cos(latitude), widens the bands where the surface turns away or the meridians crowd
        // together; the lower bounds cap both widths at 0.4 of the spacing.
        const double grid =
            std::max(Band(latitude / (Pi / 9), 0.12 / std::max(dz, 0.3)),
                     Band(longitude / (Pi / 6), 0.1 / std::max(dz * std::cos(latitude), 0.25)));
        // The light uses dx, dy and dz from before the tilt, so it stays fixed to the viewer. The
        // centre gets 0.35 + 0.65 * 0.75, about 0.84, and the dark lower right is held at 0.2.
        const double light = std::clamp(0.35 + 0.65 * (-0.45 * dx - 0.5 * dy + 0.75 * dz), 0.2, 1.0);
        const ColorValue sea = Mix(MakeRGB(10, 40, 90), MakeRGB(60, 150, 200), light);
        return Mix(sea, MakeRGB(236, 226, 180), 0.85 * grid);
    });
    TPAINTER p(*back.Image);
    p.Fill(Minus(Circle(cx, cy, r + 1.2), Circle(cx, cy, r)), MakeRGB(236, 226, 180));
    Border(p, 64, 90, MakeRGB(236, 226, 180), 2);
    return back;
}

TPICTURE WaveBack(int32_t w, int32_t h, ColorValue deep, ColorValue crest, double period)
{
    TPICTURE back = Back(w, h);
    PaintPattern(*back.Image, [=](double x, double y) {
        // The sine moves the rows up and down by 2.5 pixels over a length of 16. Crests lie where
        // wave is a multiple of period, and the cube below narrows them: halfway, 0.5 becomes
        // 0.125.
        const double wave = y + 2.5 * std::sin(2 * Pi * x / 16);
        const double t = 0.5 + 0.5 * std::cos(2 * Pi * wave / period);
        return Mix(deep, crest, std::pow(t, 3.0));
    });
    TPAINTER p(*back.Image);
    Border(p, w, h, Mix(crest, MakeRGB(255, 255, 255), 0.5), w == 69 ? 3 : 2);
    return back;
}

TPICTURE TartanBack()
{
    TPICTURE back = Back(69, 94);
    PaintPattern(*back.Image, [](double x, double y) {
        const auto stripe = [](double v) {
            // One repeat is 8 green, 2 yellow, 8 blue and 6 red. The callers add 2, which shifts
            // the start, so x = 6 gives 8 and begins the yellow; the argument stays positive, as
            // fmod needs here.
            const double m = std::fmod(v, 24.0);
            if (m < 8)
                return 0; // green
            if (m < 10)
                return 1; // yellow
            if (m < 18)
                return 2; // blue
            return 3;     // red
        };
        const ColorValue colours[] = {MakeRGB(20, 90, 50), MakeRGB(230, 200, 70), MakeRGB(24, 40, 110),
                                      MakeRGB(170, 30, 40)};
        // The weave: alternate threads show the warp and the weft.
        const bool warp = (int32_t(std::floor(x)) + int32_t(std::floor(y))) % 2 == 0;
        const ColorValue a = colours[stripe(x + 2)], b = colours[stripe(y + 2)];
        // The thread on top gives 70 percent of the colour and the one below 30. Where both
        // stripes have the same colour the cloth looks solid.
        return Mix(warp ? a : b, warp ? b : a, 0.3);
    });
    TPAINTER p(*back.Image);
    Border(p, 69, 94, MakeRGB(240, 230, 200), 3);
    return back;
}

TPICTURE CheckBack()
{
    TPICTURE back = Back(64, 90);
    PaintPattern(*back.Image, [](double x, double y) {
        const bool on = (int32_t(std::floor(x / 4)) + int32_t(std::floor(y / 4))) % 2 == 0;
        return on ? MakeRGB(180, 24, 40) : MakeRGB(250, 240, 230);
    });
    TPAINTER p(*back.Image);
    Border(p, 64, 90, MakeRGB(120, 10, 24), 0);
    return back;
}

TPICTURE RosetteBack()
{
    TPICTURE back = Back(69, 94);
    PaintPattern(*back.Image, [](double x, double y) {
        const double dx = x - 34.5, dy = y - 47;
        const double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        // The two cosines add up to 2 * cos(r / 2.2) * cos(6 * sin(3 * a)), which repeats every 60
        // degrees and gives six-fold symmetry. Their sum lies in -2..2, so t stays in 0..1 and the
        // fractional power is defined.
        const double g1 = std::cos(r / 2.2 + 6 * std::sin(3 * a)),
                     g2 = std::cos(r / 2.2 - 6 * std::sin(3 * a));
        const double t = 0.5 + 0.25 * (g1 + g2);
        return Mix(MakeRGB(96, 20, 40), MakeRGB(236, 196, 120), std::pow(t, 2.2));
    });
    TPAINTER p(*back.Image);
    Border(p, 69, 94, MakeRGB(236, 196, 120), 3);
    return back;
}

TPICTURE StarBack()
{
    TPICTURE back = Back(64, 90);
    PaintPattern(*back.Image, [](double, double y) {
        const double t = y / 90;
        return Mix(MakeRGB(10, 14, 48), MakeRGB(40, 30, 96), t);
    });
    TPAINTER p(*back.Image);
    TRANDOM random(77);
    for (int32_t k = 0; k < 34; k++) {
        // Each star takes four numbers in the order x, y, radius, opacity. Adding, dropping or
        // moving a call changes the stars after it.
        const double x = random.Range(4, 60), y = random.Range(4, 86), r = random.Range(0.4, 1.1);
        p.Fill(Circle(x, y, r), MakeRGB(255, 250, 220), random.Range(0.6, 1.0));
    }
    // A crescent moon.
    p.Fill(Minus(Circle(40, 28, 9), Circle(44, 25, 8)), MakeRGB(250, 230, 150));
    Border(p, 64, 90, MakeRGB(200, 190, 240), 2);
    return back;
}

TPICTURE MosaicBack()
{
    TPICTURE back = Back(69, 94);
    PaintPattern(*back.Image, [](double x, double y) {
        const TCELLDISTANCE d = TileCells(x / 69, y / 94, 9, 31);
        // A point almost equally far from its two nearest cell points lies on a joint, so the
        // mortar follows the cell edges.
        const double mortar = d.Second - d.Nearest < 0.006 ? 1.0 : 0.0;
        const ColorValue tiles[] = {MakeRGB(22, 146, 150), MakeRGB(226, 170, 40), MakeRGB(192, 30, 52),
                                    MakeRGB(40, 70, 172), MakeRGB(240, 232, 210)};
        // A CellValue of 0.7 picks tile 3; a value of exactly 1 would give 5, which the remainder
        // brings back to 0.
        const ColorValue tile = tiles[int32_t(d.CellValue * 5) % 5];
        return Mix(tile, MakeRGB(40, 36, 44), mortar);
    });
    TPAINTER p(*back.Image);
    Border(p, 69, 94, MakeRGB(40, 36, 44), 1);
    return back;
}

TPICTURE LatticeBack()
{
    TPICTURE back = Back(64, 90);
    PaintPattern(*back.Image, [](double x, double y) {
        const double u = x / 10, v = y / 10;
        // Each family of lines is bent by up to 0.22 of a 10 pixel cell, 2.2 pixels, depending on
        // the other coordinate. The bend is zero at whole u and v, so the crossings stay on the
        // regular grid.
        const double a = Band(u + 0.22 * std::sin(2 * Pi * v), 0.12),
                     b = Band(v + 0.22 * std::sin(2 * Pi * u), 0.12);
        return Mix(MakeRGB(100, 16, 30), MakeRGB(232, 186, 70), std::max(a, b));
    });
    TPAINTER p(*back.Image);
    Border(p, 64, 90, MakeRGB(232, 186, 70), 2);
    return back;
}

TPICTURE SuitsBack()
{
    TPICTURE back = Back(69, 94);
    PaintPattern(*back.Image, [](double, double) { return MakeRGB(236, 230, 214); });
    TPAINTER p(*back.Image);
    const TSUIT suits[] = {TSUIT::Spades, TSUIT::Hearts, TSUIT::Clubs, TSUIT::Diamonds};
    for (int32_t row = 0; row < 8; row++)
        for (int32_t col = 0; col < 6; col++) {
            // The array alternates black and red suits, so neighbours in a row differ in colour.
            // Each row starts one suit later, and odd rows are shifted by half a column.
            const TSUIT s = suits[(row + col) % 4];
            const double x = 7 + col * 11 + (row % 2) * 5.5, y = 8 + row * 11.2;
            p.Fill(Pip(s, x, y, 7), IsRed(s) ? MakeRGB(200, 40, 50) : MakeRGB(40, 40, 60));
        }
    Border(p, 69, 94, MakeRGB(40, 40, 60), 3);
    return back;
}

} // namespace

std::vector<TNAMEDPICTURE> MakeCardBacks()
{
    std::vector<TNAMEDPICTURE> backs;
    backs.push_back({"1logo.gif", LogoBack()});
    backs.push_back({"buf_oru.gif",
                     CrosshatchBack(MakeRGB(150, 20, 30), MakeRGB(236, 120, 110), MakeRGB(250, 220, 200))});
    backs.push_back({"buf_welt.gif", GlobeBack()});
    backs.push_back({"buf_numa.gif", WaveBack(64, 90, MakeRGB(56, 24, 96), MakeRGB(170, 130, 230), 7)});
    backs.push_back({"tartan.gif", TartanBack()});
    backs.push_back({"checks.gif", CheckBack()});
    backs.push_back({"rosette.gif", RosetteBack()});
    backs.push_back({"stars.gif", StarBack()});
    // The same function as for buf_numa.gif, but the width of 69 also brings the cut corners and a
    // border inset of 3 instead of 2.
    backs.push_back({"seawaves.gif", WaveBack(69, 94, MakeRGB(8, 70, 90), MakeRGB(120, 220, 220), 6)});
    backs.push_back({"mosaic.gif", MosaicBack()});
    backs.push_back({"lattice.gif", LatticeBack()});
    backs.push_back({"suits.gif", SuitsBack()});
    return backs;
}

} // namespace carrowby::resources
