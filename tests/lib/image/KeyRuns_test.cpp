// The keyed copy through the run-length form of its source, held against the
// plain reference copy: when the form is made and used, that every way of
// changing the picture or its key ends it while reading the picture does not,
// and that copies cut at every edge give the reference's pixels and change
// table.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "lib/image/DrawReference.h"
#include "lib/image/Image.h"
#include "tests/lib/image/ImageTestSupport.h"

namespace qz7 {
namespace {

using testing::TCOUNTINGIMAGE;
using testing::TFORMAT;

uint32_t CompareMask(const TIMAGE& image)
{
    return image.BytesPerPixel == 1 ? 0xFFu : image.BytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFu;
}

// A sprite whose rows hold at most two spans of picture (so that the form
// pays): whole rows of picture, whole rows of key, and key at the start, the
// end or in the middle, in turn. Picture pixels are random bytes, top bytes
// of 32-bit pixels included, and never equal the key; key pixels carry
// random top bytes too, which the comparison ignores.
struct TSPRITE {
    std::unique_ptr<TCOUNTINGIMAGE> Image;
    std::unique_ptr<TIMAGE> Twin; // the same picture and key, for the reference copy
    uint32_t Key = 0;
};

// A copy of the image's pixels, flags and key in the image's format.
std::unique_ptr<TIMAGE> TwinOf(TIMAGE& image, const TFORMAT& f)
{
    testing::TDISPLAYFORMAT display(f);
    return TIMAGE::CreateCopy(image);
}

TSPRITE MakeSprite(const TFORMAT& f, int32_t w, int32_t h, std::mt19937& random)
{
    TSPRITE s{testing::MakeImage<TCOUNTINGIMAGE>(f, w, h), nullptr, 0};
    TIMAGE& image = *s.Image;
    testing::Randomise(image, random);
    const uint32_t compare = CompareMask(image);
    s.Key = random() & compare;
    for (int32_t y = 0; y < h; ++y) {
        int32_t a = int32_t(random() % uint32_t(w)), b = int32_t(random() % uint32_t(w));
        if (a > b)
            std::swap(a, b);
        const int32_t kind = y % 5;
        const int32_t from = kind == 0 ? w : kind == 1 ? 0 : kind == 2 ? 0 : kind == 3 ? b : a;
        const int32_t to = kind == 0 ? w : kind == 1 ? w : kind == 2 ? b : kind == 3 ? w : b;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = image.PixelAddress(x, y);
            const uint32_t v = image.ReadNative(p);
            if (x >= from && x < to)
                image.WriteNative(p, (v & ~compare) | s.Key);
            else if ((v & compare) == s.Key)
                image.WriteNative(p, v ^ 1);
        }
    }
    image.SetColorKey(s.Key | NativeTag);
    s.Twin = TwinOf(image, f);
    return s;
}

// A target of random pixels that records its changes; twice, identical.
struct TTARGETS {
    std::unique_ptr<TCOUNTINGIMAGE> Fast;
    std::unique_ptr<TIMAGE> Plain;
};

TTARGETS MakeTargets(const TFORMAT& f, int32_t w, int32_t h, std::mt19937& random)
{
    TTARGETS t{testing::MakeImage<TCOUNTINGIMAGE>(f, w, h), testing::MakeImage(f, w, h)};
    testing::Randomise(*t.Fast, random);
    std::memcpy(t.Plain->Pixels.Address, t.Fast->Pixels.Address, size_t(t.Fast->DataSize));
    for (TIMAGE* image : {static_cast<TIMAGE*>(t.Fast.get()), t.Plain.get()}) {
        image->SetImageFlag(ifTrackChanges, true);
        image->ResetChanges();
    }
    return t;
}

void SetBothClips(TTARGETS& t, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    t.Fast->SetClip(x1, y1, x2, y2);
    t.Plain->SetClip(x1, y1, x2, y2);
}

// One keyed copy each way, then the two targets compared.
void CopyAndCompare(TSPRITE& s, TTARGETS& t, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t dx,
                    int32_t dy, const std::string& what)
{
    s.Image->DrawRegion(*t.Fast, sx1, sy1, sx2, sy2, dx, dy);
    reference::DrawRegion(*s.Twin, *t.Plain, sx1, sy1, sx2, sy2, dx, dy);
    ASSERT_EQ(testing::Bytes(*t.Fast), testing::Bytes(*t.Plain)) << what;
    ASSERT_EQ(testing::Spans(*t.Fast), testing::Spans(*t.Plain)) << what;
    ASSERT_EQ(s.Image->LockCount, 0) << what;
    ASSERT_EQ(s.Image->Locks, s.Image->Unlocks) << what;
    ASSERT_EQ(t.Fast->Locks, t.Fast->Unlocks) << what;
}

// Two whole keyed copies, after which the sprite holds its form.
void Prime(TSPRITE& s, TTARGETS& t)
{
    CopyAndCompare(s, t, 0, 0, s.Image->Width - 1, s.Image->Height - 1, 0, 0, "priming");
    CopyAndCompare(s, t, 0, 0, s.Image->Width - 1, s.Image->Height - 1, 0, 0, "priming");
    ASSERT_TRUE(s.Image->HoldsKeyRuns());
}

class KeyRuns : public ::testing::TestWithParam<TFORMAT> {};

TEST_P(KeyRuns, AreMadeOnTheSecondUnchangedCopyAndKept)
{
    std::mt19937 random(1);
    TSPRITE s = MakeSprite(GetParam(), 130, 10, random);
    TTARGETS t = MakeTargets(GetParam(), 150, 14, random);
    EXPECT_FALSE(s.Image->HoldsKeyRuns());
    CopyAndCompare(s, t, 0, 0, 129, 9, 3, 2, "first copy");
    EXPECT_FALSE(s.Image->HoldsKeyRuns());
    for (int copy = 2; copy <= 4; ++copy) {
        CopyAndCompare(s, t, 0, 0, 129, 9, copy, 1, "copy " + std::to_string(copy));
        EXPECT_TRUE(s.Image->HoldsKeyRuns()) << "copy " << copy;
    }
}

// Every source column range and every position across the target's clip
// edges, with the form in use for each copy.
TEST_P(KeyRuns, CopiesCutAtEveryEdgeMatchThePlainCopy)
{
    std::mt19937 random(2);
    TSPRITE s = MakeSprite(GetParam(), 130, 10, random);
    TTARGETS t = MakeTargets(GetParam(), 140, 12, random);
    Prime(s, t);
    for (int32_t sx1 = -2; sx1 < 132; ++sx1)
        for (int32_t sx2 = sx1; sx2 < 132; sx2 += 1 + (sx2 - sx1) / 8) {
            ASSERT_TRUE(s.Image->HoldsKeyRuns());
            CopyAndCompare(s, t, sx1, 1, sx2, 8, sx1 % 7, 1,
                           "columns " + std::to_string(sx1) + ".." + std::to_string(sx2));
        }
    SetBothClips(t, 5, 2, 120, 9);
    for (int32_t dy = -11; dy <= 12; ++dy)
        for (int32_t dx = -131; dx <= 141; ++dx) {
            ASSERT_TRUE(s.Image->HoldsKeyRuns());
            CopyAndCompare(s, t, 0, 0, 129, 9, dx, dy, "at " + std::to_string(dx) + "," + std::to_string(dy));
        }
}

// Random sprites, source rectangles, positions and target clips.
TEST_P(KeyRuns, RandomCopiesMatchThePlainCopy)
{
    std::mt19937 random(3);
    auto between = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    for (int trial = 0; trial < 150; ++trial) {
        TSPRITE s = MakeSprite(GetParam(), between(128, 220), between(1, 12), random);
        TTARGETS t = MakeTargets(GetParam(), between(1, 240), between(1, 16), random);
        Prime(s, t);
        const int32_t w = s.Image->Width, h = s.Image->Height, tw = t.Fast->Width, th = t.Fast->Height;
        for (int copy = 0; copy < 4; ++copy) {
            SetBothClips(t, between(-3, tw), between(-3, th), between(-1, tw + 3), between(-1, th + 3));
            const int32_t sx1 = between(-5, w), sy1 = between(-3, h);
            const int32_t sx2 = between(sx1 - 1, w + 5), sy2 = between(sy1 - 1, h + 3);
            const int32_t dx = between(-w, tw), dy = between(-h, th);
            ASSERT_TRUE(s.Image->HoldsKeyRuns());
            CopyAndCompare(s, t, sx1, sy1, sx2, sy2, dx, dy,
                           std::string(GetParam().Name) + " trial " + std::to_string(trial));
        }
    }
}

// Each way of changing the picture or its key ends the form; the next copy
// shows the change, and two copies later the form is back.
TEST_P(KeyRuns, EndWhenThePictureOrTheKeyChanges)
{
    const TFORMAT f = GetParam();
    struct TCASE {
        const char* Name;
        std::function<void(TIMAGE& sprite, uint32_t key)> Change;
    };
    const TCASE cases[] = {
        {"a fill into it", [](TIMAGE& s, uint32_t) { s.FillRect(5, 2, 60, 4, 0x02123456); }},
        {"a key-coloured fill", [](TIMAGE& s, uint32_t key) { s.FillRect(0, 0, 40, 9, key | NativeTag); }},
        {"a pixel put", [](TIMAGE& s, uint32_t) { s.PutPixel(64, 1, 0x02FFFFFF); }},
        {"a translucent fill",
         [](TIMAGE& s, uint32_t) { s.FillRectTranslucent(0, 0, 129, 9, 0x02808080, 99); }},
        {"another picture drawn into it",
         [f](TIMAGE& s, uint32_t) {
             auto other = testing::MakeImage(f, 20, 6);
             other->Clear(0x020000FF);
             other->Draw(s, 30, 2);
         }},
        {"a copy onto itself", [](TIMAGE& s, uint32_t) { s.DrawRegion(s, 0, 0, 70, 6, 40, 3); }},
        {"a write under Lock",
         [](TIMAGE& s, uint32_t key) {
             s.Lock();
             s.WriteNative(s.PixelAddress(7, 0), key);
             s.WriteNative(s.PixelAddress(8, 3), ~key);
             s.Unlock();
         }},
        {"a write under a lock guard",
         [](TIMAGE& s, uint32_t key) {
             TLOCK lock(s);
             for (int32_t x = 0; x < 130; x += 40)
                 s.WriteNative(s.PixelAddress(x, 5), x % 2 ? key : 0x3C);
         }},
        {"a lock alone", [](TIMAGE& s, uint32_t) { TLOCK lock(s); }},
        {"a new key", [](TIMAGE& s, uint32_t key) { s.SetColorKey((key ^ 0x21) | NativeTag); }},
        {"a key stored directly", [](TIMAGE& s, uint32_t key) { s.ColorKey = (key ^ 0x5) | NativeTag; }},
        {"new storage", [](TIMAGE& s, uint32_t) { s.AllocatePixels(); }},
    };
    for (const TCASE& c : cases) {
        std::mt19937 random(4);
        TSPRITE s = MakeSprite(f, 130, 10, random);
        TTARGETS t = MakeTargets(f, 140, 12, random);
        Prime(s, t);
        c.Change(*s.Image, s.Key);
        c.Change(*s.Twin, s.Key);
        EXPECT_FALSE(s.Image->HoldsKeyRuns()) << c.Name;
        ASSERT_EQ(testing::Bytes(*s.Image), testing::Bytes(*s.Twin)) << c.Name;
        for (int copy = 0; copy < 3; ++copy)
            CopyAndCompare(s, t, 0, 0, 129, 9, copy, 1,
                           std::string(c.Name) + " copy " + std::to_string(copy));
        EXPECT_TRUE(s.Image->HoldsKeyRuns()) << c.Name;
    }
}

// Reading the sprite as the source of any copy keeps its form.
TEST_P(KeyRuns, OutliveCopiesFromThePicture)
{
    const TFORMAT f = GetParam();
    struct TCASE {
        const char* Name;
        std::function<void(TIMAGE& sprite, TIMAGE& other)> Read;
    };
    const TCASE cases[] = {
        {"a copy", [](TIMAGE& s, TIMAGE& o) { s.Draw(o, -3, 2); }},
        {"a copy with the key off",
         [](TIMAGE& s, TIMAGE& o) {
             s.SetImageFlag(ifColorKey, false);
             s.Draw(o, 1, 1);
             s.SetImageFlag(ifColorKey, true);
         }},
        {"a translucent copy", [](TIMAGE& s, TIMAGE& o) { s.DrawTranslucent(o, 0, 0, 129, 9, 2, 2, 77); }},
        {"a stretched copy", [](TIMAGE& s, TIMAGE& o) { s.DrawStretched(o, 0, 0, 139, 11); }},
        {"tiles", [](TIMAGE& s, TIMAGE& o) { s.DrawTiledOffset(o, 0, 0, 139, 11, 5, 3); }},
        {"a copy of the image", [](TIMAGE& s, TIMAGE&) { TIMAGE::CreateCopy(s); }},
    };
    for (const TCASE& c : cases) {
        std::mt19937 random(5);
        TSPRITE s = MakeSprite(f, 130, 10, random);
        TTARGETS t = MakeTargets(f, 140, 12, random);
        Prime(s, t);
        auto other = testing::MakeImage(f, 140, 12);
        c.Read(*s.Image, *other);
        EXPECT_TRUE(s.Image->HoldsKeyRuns()) << c.Name;
        CopyAndCompare(s, t, 0, 0, 129, 9, 4, 1, c.Name);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, KeyRuns, ::testing::ValuesIn(testing::AllFormats),
                         [](const auto& info) { return std::string(info.param.Name); });

// Rows that change between key and picture every pixel or two: copying such
// short spans costs more than testing every pixel, so the plain copy stays.
TEST(KeyRunsUse, ShortSpansKeepThePlainCopy)
{
    std::mt19937 random(6);
    TSPRITE s = MakeSprite(testing::Format32, 130, 10, random);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = y % 2; x < 130; x += 2 + (x % 3 == 0))
            s.Image->WriteNative(s.Image->PixelAddress(x, y), s.Key);
    s.Twin = TwinOf(*s.Image, testing::Format32);
    TTARGETS t = MakeTargets(testing::Format32, 140, 12, random);
    for (int copy = 0; copy < 3; ++copy)
        CopyAndCompare(s, t, 0, 0, 129, 9, copy, 1, "short spans");
    EXPECT_FALSE(s.Image->HoldsKeyRuns());
}

// An image whose Lock maps its memory without TIMAGE's own Lock (as a video
// surface does) could change in ways that are not counted; it is never
// copied through a form.
TEST(KeyRunsUse, NotForAnImageWhoseLockIsNotCounted)
{
    class TMAPPEDIMAGE : public TCOUNTINGIMAGE {
    public:
        using TCOUNTINGIMAGE::TCOUNTINGIMAGE;
        void Lock() override
        {
            ++Locks;
            ++LockCount;
        }
    };
    std::mt19937 random(7);
    TSPRITE s = MakeSprite(testing::Format565, 130, 10, random);
    auto mapped = testing::MakeImage<TMAPPEDIMAGE>(testing::Format565, 130, 10);
    std::memcpy(mapped->Pixels.Address, s.Image->Pixels.Address, size_t(s.Image->DataSize));
    mapped->SetColorKey(s.Key | NativeTag);
    TTARGETS t = MakeTargets(testing::Format565, 140, 12, random);
    for (int copy = 0; copy < 3; ++copy) {
        mapped->Draw(*t.Fast, 0, 0);
        EXPECT_FALSE(mapped->HoldsKeyRuns());
    }
    reference::DrawRegion(*s.Twin, *t.Plain, 0, 0, 129, 9, 0, 0);
    EXPECT_EQ(testing::Bytes(*t.Fast), testing::Bytes(*t.Plain));
    EXPECT_EQ(mapped->LockCount, 0);
}

} // namespace
} // namespace qz7
