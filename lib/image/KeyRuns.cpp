/*
 * Builds the span form of a keyed image, decides when it may be used and replays it into a target.
 * TSOURCELOCK comes first, because it moves the image's generation count and carries the form and
 * the keyed-copy mark along; For then compares those counts to return a held form, build one or
 * answer null. Build records what the form belongs to and has BuildRows fill the spans, which Copy
 * later cuts to the clip and hands to the row kernels.
 */
#include "lib/image/KeyRuns.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qz7 {

using kernels::TSPAN;

namespace {

// The bits of a pixel that the keyed comparison looks at, by pixel size.
uint32_t CompareMask(int32_t bytesPerPixel)
{
    // Key and pixels are masked alike, so bits outside the mask neither decide a match nor reach
    // the stored pixels.
    return bytesPerPixel == 1 ? 0xFFu : bytesPerPixel == 2 ? 0xFFFFu : pixelops::RGB32;
}

} // namespace

TSOURCELOCK::TSOURCELOCK(TIMAGE& image) : Image(image)
{
    const uint64_t before = image.PixelGeneration;
    image.Lock();
    // Exactly one step means that this lock alone moved the count; after any other step nothing is
    // carried over, and an older form stays stale.
    CountedLock = image.PixelGeneration == before + 1;
    if (!CountedLock)
        return;
    if (image.KeyRuns && image.KeyRuns->Generation == before)
        image.KeyRuns->Generation = image.PixelGeneration;
    // Without this the lock itself would look like a change, and For would never see a second copy
    // of unchanged pixels.
    if (image.KeyedCopyGeneration == before)
        image.KeyedCopyGeneration = image.PixelGeneration;
}

bool TIMAGE::HoldsKeyRuns() const
{
    return KeyRuns && KeyRuns->InUse(*this);
}

bool TKEYRUNS::Valid(const TIMAGE& image) const
{
    return Generation == image.PixelGeneration && Address == image.Pixels.Address && Width == image.Width &&
           Height == image.Height && Pitch == image.Pitch && BytesPerPixel == image.BytesPerPixel &&
           Key == (image.ColorKey & CompareMask(BytesPerPixel));
}

const TKEYRUNS* TKEYRUNS::For(TIMAGE& source)
{
    // A valid form that does not pay answers null here, which saves building it again for the same
    // verdict.
    if (source.KeyRuns && source.KeyRuns->Valid(source))
        return source.KeyRuns->Pays ? source.KeyRuns.get() : nullptr;
    // With the count at 8 and an older mark, this copy only sets the mark to 8; the next lock
    // moves both to 9, and that copy builds.
    if (source.KeyedCopyGeneration != source.PixelGeneration) {
        source.KeyedCopyGeneration = source.PixelGeneration;
        return nullptr;
    }
    try {
        if (!source.KeyRuns)
            source.KeyRuns = std::make_unique<TKEYRUNS>();
        source.KeyRuns->Build(source);
        if (!source.KeyRuns->Pays)
            return nullptr;
    } catch (const std::bad_alloc&) {
        // Drawing never fails: without room for the form the plain path copies.
        source.KeyRuns.reset();
        // The mark stays as it is, so the next keyed copy of the unchanged image tries to build
        // again.
        return nullptr;
    }
    return source.KeyRuns.get();
}

// A first row of key, key, a, b, key, c gives the spans {2, 2} and {5, 1}, with SpanAt 0 and 2.
template <class PIXEL> void TKEYRUNS::BuildRows(const TIMAGE& image, uint32_t compare)
{
    std::vector<PIXEL> pixels;
    for (int32_t y = 0; y < Height; ++y) {
        RowStart[size_t(y)] = uint32_t(Spans.size());
        const uint8_t* row = image.PixelAddress(0, y);
        int32_t x = 0;
        while (x < Width) {
            while (x < Width && (pixelops::Load<PIXEL>(row + x * sizeof(PIXEL)) & compare) == Key)
                ++x;
            const int32_t start = x;
            for (; x < Width; ++x) {
                const uint32_t v = pixelops::Load<PIXEL>(row + x * sizeof(PIXEL)) & compare;
                if (v == Key)
                    break;
                pixels.push_back(PIXEL(v));
            }
            if (x > start) {
                // The span's pixels are already appended, so its first one lies its own length
                // before the end.
                SpanAt.push_back(uint32_t(pixels.size()) - uint32_t(x - start));
                Spans.push_back(TSPAN{uint16_t(start), uint16_t(x - start)});
            }
        }
    }
    // The extra entry closes the last row, so Copy can read RowStart[y + 1] for it too.
    RowStart[size_t(Height)] = uint32_t(Spans.size());
    Data.resize(pixels.size() * sizeof(PIXEL));
    if (!pixels.empty())
        std::memcpy(Data.data(), pixels.data(), Data.size());
}

void TKEYRUNS::Build(const TIMAGE& image)
{
    // MaxImageSide keeps columns and counts within 16 bits, and the pixels
    // of a row within 32-bit positions.
    Address = image.Pixels.Address;
    Width = image.Width;
    Height = image.Height;
    Pitch = image.Pitch;
    BytesPerPixel = image.BytesPerPixel;
    const uint32_t compare = CompareMask(BytesPerPixel);
    Key = image.ColorKey & compare;
    Generation = image.PixelGeneration;
    RowStart.assign(size_t(Height) + 1, 0);
    Spans.clear();
    SpanAt.clear();
    Data.clear();
    switch (BytesPerPixel) {
    case 1:
        BuildRows<uint8_t>(image, compare);
        break;
    case 2:
        BuildRows<uint16_t>(image, compare);
        break;
    case 4:
        BuildRows<uint32_t>(image, compare);
        break;
    default:
        break;
    }
    // A 64 x 64 image has 4096 pixels and pays with up to 64 spans; 65 would need 4160.
    Pays = int64_t(Spans.size()) * MinPixelsPerSpan <= int64_t(Width) * Height;
    if (!Pays) {
        RowStart = {};
        Spans = {};
        SpanAt = {};
        Data = {};
    }
}

void TKEYRUNS::Copy(TIMAGE& target, const pixelops::TCOPYCLIP& c) const
{
    const bool fromLeft = c.SX1 == 0, toRight = c.SX2 == Width - 1;
    for (int32_t y = c.SY1; y <= c.SY2; ++y) {
        const TSPAN* begin = Spans.data() + RowStart[size_t(y)];
        // A row without spans has equal bounds, and the target row is left untouched.
        const TSPAN* end = Spans.data() + RowStart[size_t(y) + 1];
        // The spans that reach into the copied columns.
        const TSPAN* first = fromLeft ? begin : std::partition_point(begin, end, [&](const TSPAN& s) {
            return s.X + s.Count <= c.SX1;
        });
        const TSPAN* last =
            toRight ? end : std::partition_point(first, end, [&](const TSPAN& s) { return s.X <= c.SX2; });
        if (first == last)
            continue;
        // The two outer spans are cut to the copied columns; the others lie
        // inside them whole.
        const size_t i = size_t(first - Spans.data()), n = size_t(last - first);
        // For a span over columns 4 to 9 and a clip of 6 to 8, cut is 2 and over is 1, leaving {6,
        // 3}.
        const int32_t cut = std::max(c.SX1 - first->X, 0);
        const TSPAN& lastSpan = last[-1];
        const int32_t over = std::max(lastSpan.X + lastSpan.Count - 1 - c.SX2, 0);
        uint8_t* d = target.PixelAddress(c.DX, c.DY + y - c.SY1);
        if (cut == 0 && over == 0) {
            kernels::CopySpans(d, PixelsOf(i, 0), first, int32_t(n), c.SX1, BytesPerPixel);
            continue;
        }
        TSPAN head{uint16_t(first->X + cut), uint16_t(first->Count - cut)};
        if (n == 1) {
            head.Count = uint16_t(head.Count - over);
            kernels::CopySpans(d, PixelsOf(i, cut), &head, 1, c.SX1, BytesPerPixel);
            continue;
        }
        const TSPAN tail{lastSpan.X, uint16_t(lastSpan.Count - over)};
        kernels::CopySpans(d, PixelsOf(i, cut), &head, 1, c.SX1, BytesPerPixel);
        // With two spans the count here is 0, and i + 1 is still a valid index, that of the tail.
        kernels::CopySpans(d, PixelsOf(i + 1, 0), first + 1, int32_t(n - 2), c.SX1, BytesPerPixel);
        kernels::CopySpans(d, PixelsOf(i + n - 1, 0), &tail, 1, c.SX1, BytesPerPixel);
    }
}

} // namespace qz7
