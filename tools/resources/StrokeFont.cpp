// The stroke glyphs. Coordinates are in a box one unit high, y downwards;
// arcs are angles in degrees with 0 to the right and 90 downwards.

#include "tools/resources/StrokeFont.h"

#include <map>

namespace carrowby::resources {
namespace {

using TSTROKE = std::vector<TPOINT>;

// Characters are kept as centre lines in a table built on first use, and become shapes only when
// text is laid out. TextShape looks up each character, scales and shifts its points, gives every
// stroke its thickness through Stroke and joins the lot with Union. TextWidth walks the text with
// the same advances, so the two must change together. Arcs are cut into 20 straight pieces.
TSTROKE Arc(double cx, double cy, double rx, double ry, double from, double to)
{
    return ArcPoints(cx, cy, rx, ry, from, to, 20);
}

// Makes one stroke of two, so that Stroke also draws the straight piece from the last point of a
// to the first of b. The 2 gets its diagonal this way.
TSTROKE Join(TSTROKE a, const TSTROKE& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Half a turn within the glyph's own box: with width 0.62, the point (0.1, 0.2) goes to (0.52,
// 0.8).
TGLYPH Turned(const TGLYPH& g)
{
    TGLYPH t{g.Width, {}};
    for (const TSTROKE& s : g.Strokes) {
        TSTROKE r;
        for (const TPOINT& p : s)
            r.push_back({g.Width - p.X, 1 - p.Y});
        t.Strokes.push_back(r);
    }
    return t;
}

std::map<char, TGLYPH> MakeGlyphs()
{
    std::map<char, TGLYPH> g;
    g['0'] = {0.6, {Arc(0.3, 0.5, 0.3, 0.5, 0, 360)}};
    g['1'] = {0.4, {{{0.02, 0.2}, {0.3, 0.0}, {0.3, 1.0}}}};
    g['2'] = {0.62, {Join(Arc(0.3, 0.3, 0.29, 0.29, 170, 380), {{0.0, 1.0}, {0.62, 1.0}})}};
    g['3'] = {0.6, {Arc(0.29, 0.26, 0.27, 0.25, 200, 450), Arc(0.29, 0.74, 0.31, 0.26, 270, 520)}};
    g['4'] = {0.66, {{{0.48, 1.0}, {0.48, 0.0}, {0.0, 0.7}, {0.66, 0.7}}}};
    g['5'] = {0.62, {Join({{0.58, 0.0}, {0.1, 0.0}, {0.05, 0.45}}, Arc(0.3, 0.68, 0.31, 0.32, 225, 500))}};
    g['6'] = {0.62, {Arc(0.31, 0.68, 0.3, 0.32, 0, 360), Arc(0.58, 0.7, 0.56, 0.7, 180, 262)}};
    g['7'] = {0.62, {{{0.0, 0.0}, {0.62, 0.0}, {0.2, 1.0}}}};
    g['8'] = {0.6, {Arc(0.3, 0.25, 0.25, 0.25, 0, 360), Arc(0.3, 0.74, 0.3, 0.26, 0, 360)}};
    // Must come after the 6 is set; before that, g['6'] would create an empty glyph and the 9
    // would be blank.
    g['9'] = Turned(g['6']);
    g['A'] = {0.68, {{{0.0, 1.0}, {0.34, 0.0}, {0.68, 1.0}}, {{0.13, 0.64}, {0.55, 0.64}}}};
    g['E'] = {0.55, {{{0.55, 0.0}, {0.0, 0.0}, {0.0, 1.0}, {0.55, 1.0}}, {{0.0, 0.5}, {0.45, 0.5}}}};
    g['F'] = {0.55, {{{0.55, 0.0}, {0.0, 0.0}, {0.0, 1.0}}, {{0.0, 0.5}, {0.45, 0.5}}}};
    // A single upright line has no width of its own; its thickness comes from the stroke radius
    // alone.
    g['I'] = {0.0, {{{0.0, 0.0}, {0.0, 1.0}}}};
    g['J'] = {0.55, {Join({{0.55, 0.0}, {0.55, 0.7}}, Arc(0.28, 0.7, 0.27, 0.3, 0, 165))}};
    g['K'] = {0.62, {{{0.0, 0.0}, {0.0, 1.0}}, {{0.62, 0.0}, {0.0, 0.62}}, {{0.2, 0.46}, {0.64, 1.0}}}};
    g['N'] = {0.64, {{{0.0, 1.0}, {0.0, 0.0}, {0.64, 1.0}, {0.64, 0.0}}}};
    g['O'] = {0.72, {Arc(0.36, 0.5, 0.36, 0.5, 0, 360)}};
    g['Q'] = {0.72, {Arc(0.36, 0.5, 0.36, 0.5, 0, 360), {{0.42, 0.7}, {0.76, 1.04}}}};
    g['R'] = {0.6,
              {Join({{0.0, 1.0}, {0.0, 0.0}, {0.32, 0.0}},
                    Join(Arc(0.32, 0.26, 0.26, 0.26, 270, 450), {{0.0, 0.52}})),
               {{0.3, 0.52}, {0.62, 1.0}}}};
    // The first arc runs backwards, from the upper right over the top and down the left to the
    // middle; the second goes on forwards round the right and the bottom.
    g['S'] = {0.6, {Join(Arc(0.3, 0.26, 0.28, 0.24, 340, 90), Arc(0.3, 0.74, 0.3, 0.26, 270, 520))}};
    g['T'] = {0.66, {{{0.0, 0.0}, {0.66, 0.0}}, {{0.33, 0.0}, {0.33, 1.0}}}};
    g['W'] = {0.9, {{{0.0, 0.0}, {0.22, 1.0}, {0.45, 0.3}, {0.68, 1.0}, {0.9, 0.0}}}};
    return g;
}

const std::map<char, TGLYPH>& Glyphs()
{
    // The table is not changed once built, so the pointers Glyph hands out stay good while the
    // program runs.
    static const std::map<char, TGLYPH> glyphs = MakeGlyphs();
    return glyphs;
}

} // namespace

const TGLYPH* Glyph(char c)
{
    const auto it = Glyphs().find(c);
    return it == Glyphs().end() ? nullptr : &it->second;
}

// Spacing goes between characters, not after the last: "10" at height 10 and spacing 0.2 gives 4 +
// 2 + 6 = 12. The stroke radius is not included, so painted text can reach past this width on both
// sides.
double TextWidth(std::string_view text, double height, double spacing)
{
    double w = 0;
    for (size_t i = 0; i < text.size(); i++) {
        const TGLYPH* g = Glyph(text[i]);
        w += (g ? g->Width : 0.4) * height + (i + 1 < text.size() ? spacing * height : 0);
    }
    return w;
}

TSHAPE TextShape(std::string_view text, double x, double y, double height, double radius, double spacing)
{
    std::vector<TSHAPE> parts;
    for (char c : text) {
        const TGLYPH* g = Glyph(c);
        if (g) {
            for (const TSTROKE& s : g->Strokes) {
                TSTROKE placed;
                for (const TPOINT& p : s)
                    placed.push_back({x + p.X * height, y + p.Y * height});
                parts.push_back(Stroke(placed, radius));
            }
        }
        // A character without a glyph, such as a space, draws nothing but still moves on by 0.4 of
        // the height, as in TextWidth.
        x += ((g ? g->Width : 0.4) + spacing) * height;
    }
    return Union(std::move(parts));
}

} // namespace carrowby::resources
