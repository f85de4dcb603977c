// Colour reduction by median cut (Heckbert, 1982): the box of colours with the
// largest spread, weighted by pixel count, is split at its median along its
// longest side until the table is full. Ties are broken by the colour values
// themselves, so the result is the same on every run.

#include "tools/resources/Quantise.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

namespace carrowby::resources {
namespace {

using qz7::TRGB;

// Reduces a picture to an indexed one of at most 256 colours. Quantise counts the opaque pixels by
// colour and keeps those colours exactly if they fit; otherwise MedianCut divides them into boxes
// and takes the mean of each. The boxes are ranges of one shared vector, which Split reorders only
// inside the box it divides, so the other ranges stay valid. Each distinct colour is then matched
// to its nearest table entry once, and the key colour for transparent pixels is added after that
// matching.
struct TCOUNTED {
    uint32_t Colour; // 0xRRGGBB
    uint32_t Count;
};

// Axis 0 is red, 1 green and 2 blue: for 0x123456, axis 1 shifts by 8 and gives 0x34.
uint32_t Channel(uint32_t c, int32_t axis)
{
    return (c >> (16 - 8 * axis)) & 0xFF;
}

TRGB ToRGB(uint32_t c)
{
    return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

struct TBOX {
    size_t First;
    size_t Last; // exclusive
    int32_t Axis = 0;
    uint32_t Spread = 0;
    uint64_t Weight = 0;
};

// Must run again whenever First or Last changes, since MedianCut picks boxes by the stored Spread
// and Weight. Of equally wide channels the first wins, in the order red, green, blue.
void Measure(const std::vector<TCOUNTED>& colours, TBOX& box)
{
    std::array<uint32_t, 3> lo{255, 255, 255}, hi{0, 0, 0};
    box.Weight = 0;
    for (size_t i = box.First; i < box.Last; i++) {
        for (int32_t a = 0; a < 3; a++) {
            lo[size_t(a)] = std::min(lo[size_t(a)], Channel(colours[i].Colour, a));
            hi[size_t(a)] = std::max(hi[size_t(a)], Channel(colours[i].Colour, a));
        }
        box.Weight += colours[i].Count;
    }
    box.Spread = 0;
    for (int32_t a = 0; a < 3; a++)
        if (hi[size_t(a)] - lo[size_t(a)] > box.Spread) {
            box.Spread = hi[size_t(a)] - lo[size_t(a)];
            box.Axis = a;
        }
}

// Splits the box at the colour where half of its pixels lie on each side.
bool Split(std::vector<TCOUNTED>& colours, TBOX& box, TBOX& other)
{
    if (box.Last - box.First < 2)
        return false;
    const int32_t axis = box.Axis;
    std::sort(colours.begin() + ptrdiff_t(box.First), colours.begin() + ptrdiff_t(box.Last),
              [axis](const TCOUNTED& a, const TCOUNTED& b) {
                  const uint32_t ca = Channel(a.Colour, axis), cb = Channel(b.Colour, axis);
                  // Comparing the whole colour on a tie gives distinct colours one fixed order,
                  // which std::sort alone does not promise for equal keys.
                  return ca != cb ? ca < cb : a.Colour < b.Colour;
              });
    uint64_t half = box.Weight / 2, running = 0;
    size_t cut = box.First + 1;
    // Stopping before the last colour leaves at least one on each side. Counts 5, 1, 1, 1 give
    // half = 4 and cut after the first colour; counts 1, 1, 1, 5 never reach 4 and cut before the
    // last.
    for (size_t i = box.First; i + 1 < box.Last; i++) {
        running += colours[i].Count;
        cut = i + 1;
        if (running >= half)
            break;
    }
    other = {cut, box.Last};
    box.Last = cut;
    Measure(colours, box);
    Measure(colours, other);
    return true;
}

TRGB Mean(const std::vector<TCOUNTED>& colours, const TBOX& box)
{
    uint64_t sum[3] = {}, n = 0;
    for (size_t i = box.First; i < box.Last; i++) {
        for (int32_t a = 0; a < 3; a++)
            sum[a] += uint64_t(Channel(colours[i].Colour, a)) * colours[i].Count;
        n += colours[i].Count;
    }
    // Adding n / 2 rounds to nearest: one pixel of 10 and one of 11 give (21 + 1) / 2 = 11. A box
    // is never empty here, so n is not zero.
    return {uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n), uint8_t((sum[2] + n / 2) / n)};
}

std::vector<TRGB> MedianCut(std::vector<TCOUNTED> colours, size_t size)
{
    std::vector<TBOX> boxes(1, TBOX{0, colours.size()});
    Measure(colours, boxes[0]);
    while (boxes.size() < size) {
        // An index past the end means that no box can be split.
        size_t best = boxes.size();
        uint64_t bestScore = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            // Weight counts as much as spread: a spread of 10 over 100 pixels scores 1000 and is
            // split before a spread of 200 over 4 pixels, which scores 800.
            const uint64_t score = uint64_t(boxes[i].Spread) * boxes[i].Weight;
            if (boxes[i].Last - boxes[i].First >= 2 && score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        TBOX other{};
        if (best == boxes.size() || !Split(colours, boxes[best], other))
            break;
        boxes.push_back(other);
    }
    std::vector<TRGB> table;
    for (const TBOX& b : boxes)
        table.push_back(Mean(colours, b));
    return table;
}

// A squared distance that weighs green most and blue least. Its largest value, 9 * 255 * 255 =
// 585225, fits easily in 32 bits.
int32_t Distance(TRGB a, TRGB b)
{
    const int32_t dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The strict comparison keeps the lowest index on a tie. The table must hold no more than 256
// entries for the index to fit the result.
uint8_t Nearest(const std::vector<TRGB>& table, TRGB c)
{
    size_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (size_t i = 0; i < table.size(); i++) {
        const int32_t d = Distance(table[i], c);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return uint8_t(best);
}

// A colour far from every colour of the table, tried from a short list of
// colours no picture of the tree uses on purpose.
TRGB KeyColour(const std::vector<TRGB>& table)
{
    // Tried in this order. The test is SameOnDisplay rather than equality, so a key is also
    // refused when it differs from a table colour only in the dropped low bits.
    static const TRGB candidates[] = {{255, 0, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0}, {1, 2, 3}};
    for (TRGB k : candidates)
        if (std::none_of(table.begin(), table.end(), [k](TRGB c) { return SameOnDisplay(c, k); }))
            return k;
    throw std::runtime_error("no colour key fits the picture");
}

} // namespace

// Compares the top 5 bits of red, 6 of green and 5 of blue. Reds 248 and 255 both give 31 and
// count as the same; 247 gives 30 and does not.
bool SameOnDisplay(TRGB a, TRGB b)
{
    return a == b || ((a.R >> 3) == (b.R >> 3) && (a.G >> 2) == (b.G >> 2) && (a.B >> 3) == (b.B >> 3));
}

TINDEXEDPICTURE Quantise(qz7::TIMAGE& image, const std::vector<uint8_t>& transparent)
{
    const size_t n = size_t(image.Width) * size_t(image.Height);
    if (!transparent.empty() && transparent.size() != n)
        throw std::invalid_argument("transparency mask of the wrong size");
    std::vector<uint32_t> pixels(n);
    // An ordered map, so the colours come out in ascending order whatever the order of the pixels.
    std::map<uint32_t, uint32_t> histogram;
    bool anyTransparent = false;
    for (int32_t y = 0; y < image.Height; y++)
        for (int32_t x = 0; x < image.Width; x++) {
            const size_t i = size_t(y) * size_t(image.Width) + size_t(x);
            const qz7::TRGB c = image.Palette.Split(image.GetPixel(x, y));
            pixels[i] = uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B;
            // Masked pixels stay out of the histogram, so the colours hidden beneath them take no
            // table entries.
            if (!transparent.empty() && transparent[i] != 0)
                anyTransparent = true;
            else
                histogram[pixels[i]]++;
        }
    std::vector<TCOUNTED> colours;
    for (const auto& [colour, count] : histogram)
        colours.push_back({colour, count});
    // One entry is held back for the key colour, which keeps the final table within 256 and its
    // index within a byte.
    const size_t room = anyTransparent ? 255 : 256;
    std::vector<TRGB> table;
    if (colours.size() <= room) {
        for (const TCOUNTED& c : colours)
            table.push_back(ToRGB(c.Colour));
    } else {
        table = MedianCut(colours, room);
    }
    // Reached with no colours when all pixels are masked or there are none; the entry keeps the
    // table from being empty.
    if (table.empty())
        table.push_back({0, 0, 0});
    TINDEXEDPICTURE picture{image.Width, image.Height, std::vector<uint8_t>(n), {}, -1};
    std::map<uint32_t, uint8_t> lookup;
    // With an exact table this finds each colour itself at distance 0; after a median cut, several
    // colours may share an entry.
    for (const TCOUNTED& c : colours)
        lookup[c.Colour] = Nearest(table, ToRGB(c.Colour));
    if (anyTransparent) {
        // The size before the push is the index the key will get. The lookup is already filled, so
        // no opaque pixel can be given the key's index.
        picture.Transparent = int32_t(table.size());
        table.push_back(KeyColour(table));
    }
    // The mask is tested first because a colour seen only under masked pixels has no lookup entry,
    // and operator[] would quietly add one with index 0.
    for (size_t i = 0; i < n; i++)
        picture.Indices[i] =
            (!transparent.empty() && transparent[i] != 0) ? uint8_t(picture.Transparent) : lookup[pixels[i]];
    picture.Colours = std::move(table);
    return picture;
}

} // namespace carrowby::resources
