// The optimised drawing operations held against the plain reference versions
// on random pictures, rectangles and clip rectangles, in every pixel format:
// the same pixels bit for bit, the same change table, balanced locks, and no
// changed pixel outside the rows' marked spans.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "lib/image/DrawReference.h"
#include "lib/image/Image.h"
#include "tests/lib/image/ImageTestSupport.h"

namespace qz7 {
namespace {

using testing::TCOUNTINGIMAGE;
using testing::TFORMAT;

constexpr int Trials = 300;

// One seeded engine supplies all the choices of a test, so a run can be repeated and a trial
// number in a failure message points to the same case again. Adding, removing or reordering a draw
// changes all the cases after it.
class TRANDOM {
public:
    explicit TRANDOM(uint32_t seed) : Engine(seed) {}
    int32_t Between(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(Engine); }
    bool OneIn(int32_t n) { return Between(1, n) == 1; }
    uint32_t Bits() { return Engine(); }
    std::mt19937& Engine32() { return Engine; }

    // Alpha values with the edges that have their own rules well represented.
    int32_t Alpha()
    {
        // -5 and 300 lie outside 0 to 255 on purpose: both versions have to treat such alphas
        // alike.
        static const int32_t edges[] = {0, 1, 2, 3, 4, 127, 128, 129, 252, 253, 254, 255, -5, 300};
        return OneIn(2) ? edges[Between(0, 13)] : Between(0, 255);
    }

    // A colour of any kind, tagged natives with arbitrary bits included.
    ColorValue Colour()
    {
        switch (Between(0, 4)) {
        case 0:
            return NativeTag | (Bits() & NativeMask);
        case 1:
            return MakeRGB(Bits(), Bits(), Bits());
        case 2:
            return 0x04000000u | (Bits() & 0xFF);
        case 3:
            return Bits() & 0xFF; // an index
        default:
            return MakeRGB(OneIn(2) ? 0 : 255, OneIn(2) ? 0 : 255, OneIn(2) ? 0 : 255);
        }
    }

private:
    std::mt19937 Engine;
};

// Fast is drawn on by the image's own methods and Plain by the functions in the reference
// namespace. The comparison means something only if both start with the same pixels, key, flags
// and clip rectangle.
struct TPAIR {
    std::unique_ptr<TCOUNTINGIMAGE> Fast;
    std::unique_ptr<TCOUNTINGIMAGE> Plain;
};

// A random picture (random bytes, or a few colours so that keys occur), a
// random clip rectangle and, sometimes, an active key; twice, identical.
TPAIR RandomPair(TRANDOM& random, const TFORMAT& f, int32_t maxW = 40, int32_t maxH = 30)
{
    const int32_t w = random.Between(1, maxW), h = random.Between(1, maxH);
    TPAIR pair{testing::MakeImage<TCOUNTINGIMAGE>(f, w, h), testing::MakeImage<TCOUNTINGIMAGE>(f, w, h)};
    TIMAGE& a = *pair.Fast;
    if (random.OneIn(2)) {
        testing::Randomise(a, random.Engine32());
    } else {
        // The values are masked to the pixel's width: two bytes give (1 << 16) - 1 = 0xFFFF. 32
        // bits need their own case because shifting a 32-bit one by 32 is undefined.
        std::vector<uint32_t> few;
        for (int i = 0; i < 3; ++i)
            few.push_back(random.Bits() &
                          (f.BitsPerPixel == 32 ? 0xFFFFFFFFu : (1u << (a.BytesPerPixel * 8)) - 1));
        testing::RandomiseFew(a, random.Engine32(), few);
        // The key is one of the three values the picture is made of, so keyed copies meet pixels
        // to skip.
        a.SetColorKey(few[0] | NativeTag);
    }
    // This may replace the key set above, and the new one may match no pixel at all.
    if (random.OneIn(3))
        a.SetColorKey(random.Colour());
    // Switches the flag off while the key value stays stored, so a copy that looks at the value
    // alone would differ from the reference.
    if (random.OneIn(2))
        a.SetImageFlag(ifColorKey, false);
    // The second corner can lie before the first, and either can lie outside the picture, so empty
    // and overhanging clip rectangles are tried as well.
    if (!random.OneIn(3))
        a.SetClip(random.Between(-3, w), random.Between(-3, h), random.Between(-1, w + 3),
                  random.Between(-1, h + 3));
    TIMAGE& b = *pair.Plain;
    // The raw bytes are copied, spare bits and row padding included, because ExpectSame compares
    // raw bytes too.
    std::memcpy(b.Pixels.Address, a.Pixels.Address, size_t(a.DataSize));
    // The fields are assigned directly, so the second image gets the stored key and flags rather
    // than a second conversion of the original colour.
    b.ColorKey = a.ColorKey;
    b.ImageFlags = a.ImageFlags;
    b.SetClip(a.ClipX1, a.ClipY1, a.ClipX2, a.ClipY2);
    // Tracking starts after the setup, with an empty table, so that the spans compared later come
    // from the tested operation alone. It must follow the copying of the flags, which would
    // otherwise overwrite it.
    for (TIMAGE* image : {&a, &b}) {
        image->SetImageFlag(ifTrackChanges, true);
        image->ResetChanges();
    }
    return pair;
}

// Checks the fast target against the plain one, and against its own
// picture from before the operation.
void ExpectSame(const TPAIR& target, const std::vector<uint8_t>& before, const std::string& what)
{
    const TIMAGE& a = *target.Fast;
    // A failed ASSERT leaves this function only, not the calling test. A caller that wants to stop
    // its trials has to ask HasFatalFailure itself.
    ASSERT_EQ(testing::Bytes(a), testing::Bytes(*target.Plain)) << what;
    ASSERT_EQ(testing::Spans(a), testing::Spans(*target.Plain)) << what;
    EXPECT_EQ(a.LockCount, 0) << what;
    // LockCount alone would miss an operation that unlocks too often and then locks again; the
    // totals must agree as well.
    EXPECT_EQ(target.Fast->Locks, target.Fast->Unlocks) << what;
    const std::vector<TCHANGESPAN> spans = testing::Spans(a);
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x) {
            const intptr_t at = a.PixelOffset(x, y);
            // The check runs one way only: a changed pixel must lie in its row's span, but a span
            // may also hold pixels that kept their value, such as skipped key pixels or a fill
            // with the colour already there.
            if (std::memcmp(&before[size_t(at)], a.Pixels.Address + at, size_t(a.BytesPerPixel)) != 0) {
                ASSERT_TRUE(x >= spans[size_t(y)].MinX && x <= spans[size_t(y)].MaxX)
                    << what << " unmarked change at " << x << "," << y;
            }
        }
}

struct TRECT {
    int32_t X1, Y1, X2, Y2;
};

TRECT RandomRect(TRANDOM& random, const TIMAGE& image)
{
    // Coordinates reach half the size plus 3 beyond each side: for a width of 40 they run from -23
    // to 63. That gives rectangles inside, across and wholly outside the picture.
    auto coordinate = [&](int32_t size) { return random.Between(-size / 2 - 3, size + size / 2 + 3); };
    TRECT r{coordinate(image.Width), coordinate(image.Height), coordinate(image.Width),
            coordinate(image.Height)};
    // Five rectangles in six get their corners sorted. The sixth is left as drawn and may be
    // inverted, which both versions must handle in the same way.
    if (!random.OneIn(6)) {
        if (r.X1 > r.X2)
            std::swap(r.X1, r.X2);
        if (r.Y1 > r.Y2)
            std::swap(r.Y1, r.Y2);
    }
    return r;
}

std::string Describe(const TFORMAT& f, int trial, const TRECT& r)
{
    // The trial number and the rectangle identify the failing case within the fixed sequence of
    // its test.
    return std::string(f.Name) + " trial " + std::to_string(trial) + " rect " + std::to_string(r.X1) + "," +
           std::to_string(r.Y1) + "," + std::to_string(r.X2) + "," + std::to_string(r.Y2);
}

class Differential : public ::testing::TestWithParam<TFORMAT> {};

TEST_P(Differential, FillRect)
{
    // Each test has its own fixed seed, so changing the draws in one test leaves the cases of the
    // others as they were.
    TRANDOM random(1);
    for (int trial = 0; trial < Trials; ++trial) {
        TPAIR t = RandomPair(random, GetParam());
        // The copy must be taken before the operation; ExpectSame uses it to find which pixels
        // changed.
        const auto before = testing::Bytes(*t.Fast);
        const TRECT r = RandomRect(random, *t.Fast);
        // Random values are drawn once and handed to both versions. Drawing inside the two calls
        // would give them different arguments.
        const ColorValue colour = random.Colour();
        t.Fast->FillRect(r.X1, r.Y1, r.X2, r.Y2, colour);
        reference::FillRect(*t.Plain, r.X1, r.Y1, r.X2, r.Y2, colour);
        ExpectSame(t, before, Describe(GetParam(), trial, r));
    }
}

TEST_P(Differential, FillRectTranslucent)
{
    TRANDOM random(2);
    for (int trial = 0; trial < Trials; ++trial) {
        TPAIR t = RandomPair(random, GetParam());
        const auto before = testing::Bytes(*t.Fast);
        const TRECT r = RandomRect(random, *t.Fast);
        const ColorValue colour = random.Colour();
        const int32_t alpha = random.Alpha();
        t.Fast->FillRectTranslucent(r.X1, r.Y1, r.X2, r.Y2, colour, alpha);
        reference::FillRectTranslucent(*t.Plain, r.X1, r.Y1, r.X2, r.Y2, colour, alpha);
        ExpectSame(t, before, Describe(GetParam(), trial, r) + " alpha " + std::to_string(alpha));
    }
}

// Runs a copy from a random source (in the given format) into a random target.
void RunCopies(int seed, const TFORMAT& targetFormat, const std::function<TFORMAT(TRANDOM&)>& sourceFormat,
               const std::function<void(TRANDOM&, TPAIR&, TPAIR&, const TRECT&)>& copy)
{
    TRANDOM random{uint32_t(seed)};
    for (int trial = 0; trial < Trials; ++trial) {
        // Sources are at most 30 by 20 and targets at most 40 by 30, so a source can be smaller or
        // larger than its target. Both sides carry their own random clip rectangle and key.
        TPAIR source = RandomPair(random, sourceFormat(random), 30, 20);
        TPAIR target = RandomPair(random, targetFormat);
        const auto before = testing::Bytes(*target.Fast);
        // Kept to show that a copy leaves its source untouched, pixel for pixel.
        const auto sourceBefore = testing::Bytes(*source.Fast);
        // This rectangle is measured against the source. Operations whose rectangle lies on the
        // target ignore it and draw another one.
        const TRECT r = RandomRect(random, *source.Fast);
        copy(random, source, target, r);
        ExpectSame(target, before, Describe(targetFormat, trial, r));
        EXPECT_EQ(testing::Bytes(*source.Fast), sourceBefore);
        EXPECT_EQ(source.Fast->LockCount, 0);
        EXPECT_EQ(source.Fast->Locks, source.Fast->Unlocks);
        // Stops after the first mismatch; otherwise each of the remaining trials could add its own
        // failure.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TFORMAT SameFormat(const TFORMAT& f)
{
    return f;
}

TEST_P(Differential, DrawRegion)
{
    const TFORMAT f = GetParam();
    RunCopies(
        3, f, [f](TRANDOM&) { return SameFormat(f); },
        [](TRANDOM& random, TPAIR& s, TPAIR& t, const TRECT& r) {
            // The destination ranges from 20 pixels before the target to 5 past its far edge, so
            // some copies miss it altogether.
            const int32_t dx = random.Between(-20, t.Fast->Width + 5),
                          dy = random.Between(-20, t.Fast->Height + 5);
            s.Fast->DrawRegion(*t.Fast, r.X1, r.Y1, r.X2, r.Y2, dx, dy);
            reference::DrawRegion(*s.Plain, *t.Plain, r.X1, r.Y1, r.X2, r.Y2, dx, dy);
        });
}

TEST_P(Differential, DrawRegionBetweenFormats)
{
    const TFORMAT f = GetParam();
    RunCopies(
        4, f,
        [f](TRANDOM& random) {
            TFORMAT other;
            // Draws again until the pixel sizes differ, which forces a converting copy. The loop
            // ends only because the four formats do not all share one BitsPerPixel.
            do
                other = testing::AllFormats[random.Between(0, 3)];
            while (other.BitsPerPixel == f.BitsPerPixel);
            return other;
        },
        [](TRANDOM& random, TPAIR& s, TPAIR& t, const TRECT& r) {
            const int32_t dx = random.Between(-20, t.Fast->Width), dy = random.Between(-20, t.Fast->Height);
            s.Fast->DrawRegion(*t.Fast, r.X1, r.Y1, r.X2, r.Y2, dx, dy);
            reference::DrawRegion(*s.Plain, *t.Plain, r.X1, r.Y1, r.X2, r.Y2, dx, dy);
        });
}

TEST_P(Differential, DrawTiledOffset)
{
    const TFORMAT f = GetParam();
    RunCopies(
        5, f, [f](TRANDOM&) { return SameFormat(f); },
        [](TRANDOM& random, TPAIR& s, TPAIR& t, const TRECT&) {
            const TRECT r = RandomRect(random, *t.Fast);
            // Offsets up to 50 either way exceed a source of at most 30 by 20, so the phase has to
            // wrap by more than one tile and from negative values.
            const int32_t ox = random.Between(-50, 50), oy = random.Between(-50, 50);
            s.Fast->DrawTiledOffset(*t.Fast, r.X1, r.Y1, r.X2, r.Y2, ox, oy);
            reference::DrawTiledOffset(*s.Plain, *t.Plain, r.X1, r.Y1, r.X2, r.Y2, ox, oy);
        });
}

TEST_P(Differential, DrawStretched)
{
    const TFORMAT f = GetParam();
    RunCopies(
        6, f, [f](TRANDOM&) { return SameFormat(f); },
        [](TRANDOM& random, TPAIR& s, TPAIR& t, const TRECT&) {
            // The rectangle gives the stretched size and may overhang the target or its clip
            // rectangle. Clipping must then cut the result without changing the scale.
            const TRECT r = RandomRect(random, *t.Fast);
            s.Fast->DrawStretched(*t.Fast, r.X1, r.Y1, r.X2, r.Y2);
            reference::DrawStretched(*s.Plain, *t.Plain, r.X1, r.Y1, r.X2, r.Y2);
        });
}

TEST_P(Differential, DrawTranslucent)
{
    const TFORMAT f = GetParam();
    RunCopies(
        7, f, [f](TRANDOM&) { return SameFormat(f); },
        [](TRANDOM& random, TPAIR& s, TPAIR& t, const TRECT& r) {
            const int32_t dx = random.Between(-20, t.Fast->Width), dy = random.Between(-20, t.Fast->Height);
            // Drawn outside both calls, since it can be one of the out-of-range edge values and
            // must be the same for both.
            const int32_t alpha = random.Alpha();
            s.Fast->DrawTranslucent(*t.Fast, r.X1, r.Y1, r.X2, r.Y2, dx, dy, alpha);
            reference::DrawTranslucent(*s.Plain, *t.Plain, r.X1, r.Y1, r.X2, r.Y2, dx, dy, alpha);
        });
}

std::unique_ptr<TALPHAMAP> RandomMap(TRANDOM& random)
{
    // 8 stands twice, so about half of the maps have that depth.
    static const int32_t depths[] = {1, 4, 8, 8};
    auto map = std::make_unique<TALPHAMAP>(random.Between(1, 12), random.Between(1, 12),
                                           depths[random.Between(0, 3)]);
    // About a third of the weights are 0, a third 255 and a third arbitrary, so skipped, fully
    // covered and blended pixels lie next to each other. Lower depths then round what is stored.
    for (int32_t y = 0; y < map->Height; ++y)
        for (int32_t x = 0; x < map->Width; ++x)
            map->SetAlpha(x, y, random.OneIn(3) ? 0 : random.OneIn(2) ? 255 : random.Between(0, 255));
    return map;
}

TEST_P(Differential, FillRectAlphaAt)
{
    TRANDOM random(8);
    for (int trial = 0; trial < Trials; ++trial) {
        TPAIR t = RandomPair(random, GetParam());
        const auto before = testing::Bytes(*t.Fast);
        const TRECT r = RandomRect(random, *t.Fast);
        const auto map = RandomMap(random);
        // Maps are at most 12 by 12, so origins up to 30 either way make the map wrap several
        // times.
        const int32_t ax = random.Between(-30, 30), ay = random.Between(-30, 30);
        const ColorValue colour = random.Colour();
        t.Fast->FillRectAlphaAt(r.X1, r.Y1, r.X2, r.Y2, *map, ax, ay, colour);
        reference::FillRectAlphaAt(*t.Plain, r.X1, r.Y1, r.X2, r.Y2, *map, ax, ay, colour);
        ExpectSame(t, before, Describe(GetParam(), trial, r) + " depth " + std::to_string(map->Depth));
    }
}

TEST_P(Differential, FillRectAlphaTexture)
{
    const TFORMAT f = GetParam();
    RunCopies(
        9, f,
        [f](TRANDOM& random) { return random.OneIn(3) ? testing::AllFormats[random.Between(0, 3)] : f; },
        [](TRANDOM& random, TPAIR& s, TPAIR& t, const TRECT&) {
            // The source serves as the texture here, so the target is the object called, unlike in
            // the copying tests. One texture in three takes its format at random, which may still
            // turn out to be the target's own.
            const TRECT r = RandomRect(random, *t.Fast);
            const auto map = RandomMap(random);
            const int32_t ax = random.Between(-30, 30), ay = random.Between(-30, 30);
            const int32_t tx = random.Between(-40, 40), ty = random.Between(-40, 40);
            t.Fast->FillRectAlphaTexture(r.X1, r.Y1, r.X2, r.Y2, *map, ax, ay, *s.Fast, tx, ty);
            reference::FillRectAlphaTexture(*t.Plain, r.X1, r.Y1, r.X2, r.Y2, *map, ax, ay, *s.Plain, tx, ty);
        });
}

// Glyph-like maps, whose rows the 32-bit fill takes in blocks of four: runs
// of 0 (left alone) and of 255 (stored) at the starts and ends of rows, odd
// widths, rows of exactly two or four blocks, rows shorter than a
// block, a last block overlapping the one before it, the five weights of
// smoothed text and the weights next to the edges. In a map row '.' is 0,
// '1' to '3' are 0x40, 0x80 and 0xC0, '#' is 255, and 'a' to 'f' are 1, 2,
// 127, 128, 253 and 254. The map has three rows: the row, the row reversed,
// and the row with 0 and 255 swapped.
std::unique_ptr<TALPHAMAP> GlyphMap(const std::string& row)
{
    // A row may hold only the characters listed in symbols, and the two tables must keep the same
    // order. For another character find returns npos, which is no valid index into weights.
    const auto weight = [](char c) {
        static const std::string symbols = ".123#abcdef";
        static const int32_t weights[] = {0, 0x40, 0x80, 0xC0, 255, 1, 2, 127, 128, 253, 254};
        return weights[symbols.find(c)];
    };
    const int32_t w = int32_t(row.size());
    auto map = std::make_unique<TALPHAMAP>(w, 3, 8);
    for (int32_t x = 0; x < w; ++x) {
        const int32_t a = weight(row[size_t(x)]);
        map->SetAlpha(x, 0, a);
        map->SetAlpha(w - 1 - x, 1, a);
        map->SetAlpha(x, 2, a == 0 ? 255 : a == 255 ? 0 : a);
    }
    return map;
}

TEST_P(Differential, GlyphMapRuns)
{
    // The lengths matter as much as the weights. A row of 7 such as "#......" can be covered by
    // blocks of four at 0 and 3, which share pixel 3; blending that pixel twice would show up
    // against the reference.
    static const char* const rows[] = {
        "................",
        "################",
        "####.............",
        "...........######",
        "......#",
        "#......",
        "..123#321..#",
        "#",
        "1#",
        "#.2",
        "3..#",
        "#...#",
        "####.####",
        "....####1111####....",
        "abcdef#.fedcba",
        "##.##.##.##.##.##.##.",
        "..#####..#####..#####",
        "#3#3#3#3#3#3#",
        "3#.12#.3",
        "a#b.c#d.e#f.1#2.",
        "#######.########",
        "........#######",
        "#.......#######.",
    };
    // Rectangle (relative to the map placed at 5,2), map origin, clip.
    struct TPLACE {
        // The offsets of the first corner count from the map's first pixel, those of the second
        // from one past its last, so -1 there means the last pixel.
        const char* Name;
        int32_t DX1, DY1, DX2, DY2, AX, AY;
        TRECT Clip;
    };
    // Short maps turn some places into edge cases of their own: for the one-pixel row "#", the
    // inner part runs from x 6 to 4 and is empty, and clipping the right pixel leaves nothing to
    // draw.
    static const TPLACE places[] = {
        {"whole", 0, 0, -1, -1, 0, 0, {0, 0, 63, 9}},
        {"left pixel clipped", 0, 0, -1, -1, 0, 0, {6, 0, 63, 9}},
        {"right pixel clipped", 0, 0, -1, -1, 0, 0, {0, 0, -1, 9}},
        {"top row clipped", 0, 0, -1, -1, 0, 0, {0, 3, 63, 9}},
        {"inner part", 1, 1, -2, -1, 1, 1, {0, 0, 63, 9}},
        {"repeated along rows", 0, 0, 30, 3, 0, 0, {0, 0, 63, 9}},
        {"repeated from an offset", 0, 0, 17, 0, 5, 2, {0, 0, 63, 9}},
        {"left edge of the image", -7, 0, -1, -1, 0, 0, {0, 0, 63, 9}},
    };
    TRANDOM random(11);
    const TFORMAT f = GetParam();
    for (const char* row : rows) {
        const auto map = GlyphMap(row);
        for (const TPLACE& p : places) {
            // The images are built here rather than by RandomPair because these cases need a known
            // size and clip rectangle. At 64 by 10 there is room around the shorter maps, where a
            // write past the rectangle would show.
            TPAIR t{testing::MakeImage<TCOUNTINGIMAGE>(f, 64, 10),
                    testing::MakeImage<TCOUNTINGIMAGE>(f, 64, 10)};
            testing::Randomise(*t.Fast, random.Engine32());
            std::memcpy(t.Plain->Pixels.Address, t.Fast->Pixels.Address, size_t(t.Fast->DataSize));
            // A clip rectangle whose right edge is -1 ends one pixel short of the map.
            const int32_t clipX2 = p.Clip.X2 < 0 ? 5 + map->Width - 2 : p.Clip.X2;
            // The clip is set before the change table is emptied, so the table starts blank for
            // the operation.
            for (TIMAGE* image : {static_cast<TIMAGE*>(t.Fast.get()), static_cast<TIMAGE*>(t.Plain.get())}) {
                image->SetClip(p.Clip.X1, p.Clip.Y1, clipX2, p.Clip.Y2);
                image->SetImageFlag(ifTrackChanges, true);
                image->ResetChanges();
            }
            const auto before = testing::Bytes(*t.Fast);
            // For the row "#......", 7 wide, the whole map covers x 5 to 11 and y 2 to 4, both
            // ends included.
            const TRECT r{5 + p.DX1, 2 + p.DY1, 5 + map->Width + p.DX2, 2 + map->Height + p.DY2};
            const ColorValue colour = random.Colour();
            t.Fast->FillRectAlphaAt(r.X1, r.Y1, r.X2, r.Y2, *map, p.AX, p.AY, colour);
            reference::FillRectAlphaAt(*t.Plain, r.X1, r.Y1, r.X2, r.Y2, *map, p.AX, p.AY, colour);
            ExpectSame(t, before, std::string(f.Name) + " row \"" + row + "\" " + p.Name);
        }
    }
}

// An image drawn onto itself reads each source row whole before writing it.
TEST_P(Differential, OntoItself)
{
    TRANDOM random(10);
    for (int trial = 0; trial < Trials; ++trial) {
        TPAIR t = RandomPair(random, GetParam(), 30, 20);
        // Source and target are one image here, so this copy is the only record of the pixels
        // before the operation.
        const auto before = testing::Bytes(*t.Fast);
        const TRECT r = RandomRect(random, *t.Fast);
        // The destination often overlaps the source rectangle, and there the order of reading and
        // writing decides the result.
        const int32_t dx = random.Between(-10, t.Fast->Width), dy = random.Between(-10, t.Fast->Height);
        const int32_t alpha = random.Alpha();
        // The three operations take turns, 100 trials each. The alpha is drawn in all trials, even
        // where it is not used.
        switch (trial % 3) {
        case 0:
            t.Fast->DrawRegion(*t.Fast, r.X1, r.Y1, r.X2, r.Y2, dx, dy);
            reference::DrawRegion(*t.Plain, *t.Plain, r.X1, r.Y1, r.X2, r.Y2, dx, dy);
            break;
        case 1:
            t.Fast->DrawTranslucent(*t.Fast, r.X1, r.Y1, r.X2, r.Y2, dx, dy, alpha);
            reference::DrawTranslucent(*t.Plain, *t.Plain, r.X1, r.Y1, r.X2, r.Y2, dx, dy, alpha);
            break;
        default:
            t.Fast->DrawStretched(*t.Fast, r.X1, r.Y1, r.X2, r.Y2);
            reference::DrawStretched(*t.Plain, *t.Plain, r.X1, r.Y1, r.X2, r.Y2);
            break;
        }
        ExpectSame(t, before, Describe(GetParam(), trial, r));
    }
}

// Each test above runs once per format. The format's name becomes part of the test name, so names
// must be unique and made of letters, digits and underscores, as the framework demands.
INSTANTIATE_TEST_SUITE_P(EveryFormat, Differential, ::testing::ValuesIn(testing::AllFormats),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qz7
