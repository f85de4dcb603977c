#pragma once
// The run-length form of a keyed image: for every row, the spans of pixels
// that differ from the key, and those pixels one after the other as the
// copy stores them (32-bit ones with their top byte 0). A keyed copy
// through it copies the spans whole from one compact stream and never looks
// at the key-coloured pixels or reads the target, which is most of the work
// of a sprite with transparent parts. Not part of the library's interface.
//
// The form describes the pixels as they were when it was built and is worth
// only as long as they stay so. The image counts every event that may change
// them (each Lock, each MarkChanged, each change of storage or format) and
// the form remembers the count it was built at; a copy uses it only while the
// count still matches and the key, the size and the storage are the ones it
// was built for. A copy locks its source as well, and that lock alone must
// not throw the form away: the copies lock their source with TSOURCELOCK,
// which carries a valid form over its own lock.
//
// An image is put into this form on its second keyed copy with no change in
// between, not on its first: a picture that is redrawn before every copy
// would pay for the form each time and never use it twice.
//
// The form is used only where it pays. Each span costs a call of the block
// copy, while the plain keyed copy tests every pixel with vector
// instructions at a small fraction of a cycle each and reads the picture as
// one stream; measured on sprites, the two break even at about fifty pixels
// of picture (key pixels included) per span. A form whose spans are shorter
// than MinPixelsPerSpan on average is kept as a verdict without its spans,
// so that the plain path copies the picture until it changes.

#include <cstdint>
#include <vector>

#include "lib/image/Image.h"
#include "lib/image/PixelOps.h"
#include "lib/image/RowKernels.h"

namespace qz7 {

class TKEYRUNS {
public:
    // The form of the locked source for a keyed copy now: the one held when
    // it is still valid, one built now when the pixels have not changed since
    // the last keyed copy, otherwise null (that copy takes the plain path).
    // Null too when the form cannot be had (no storage for it).
    static const TKEYRUNS* For(TIMAGE& source);
    // Whether the form describes the image's present pixels under its key.
    bool Valid(const TIMAGE& image) const;
    // Whether a keyed copy from the image now goes through the form.
    bool InUse(const TIMAGE& image) const { return Valid(image) && Pays; }
    // The keyed copy of the clipped rectangle c of the image the form was
    // built from: the same pixels as the plain keyed copy.
    void Copy(TIMAGE& target, const pixelops::TCOPYCLIP& c) const;

    static constexpr int64_t MinPixelsPerSpan = 64;

private:
    friend class TSOURCELOCK;

    void Build(const TIMAGE& image);
    template <class PIXEL> void BuildRows(const TIMAGE& image, uint32_t compare);
    // The pixels of span i, cut columns in.
    const uint8_t* PixelsOf(size_t i, int32_t cut) const
    {
        return Data.data() + (size_t(SpanAt[i]) + size_t(cut)) * size_t(BytesPerPixel);
    }

    uint64_t Generation = 0;
    // What the form was built for.
    const uint8_t* Address = nullptr;
    int32_t Width = 0, Height = 0, Pitch = 0, BytesPerPixel = 0;
    uint32_t Key = 0;  // masked to the bits the comparison uses
    bool Pays = false; // the spans are long enough to copy them
    // Spans[RowStart[y]] .. Spans[RowStart[y + 1] - 1]: row y's spans, left
    // to right, neither touching nor overlapping. Span i's pixels start at
    // pixel SpanAt[i] of Data, and the spans' pixels follow each other.
    std::vector<uint32_t> RowStart;
    std::vector<kernels::TSPAN> Spans;
    std::vector<uint32_t> SpanAt;
    std::vector<uint8_t> Data;
};

// The lock of an image that an operation reads but does not write: the
// source of a copy. It moves the image's count on like every lock, and when
// nothing else moved it since the form was last valid, the form stays valid.
class TSOURCELOCK {
public:
    explicit TSOURCELOCK(TIMAGE& image);
    ~TSOURCELOCK() { Image.Unlock(); }
    TSOURCELOCK(const TSOURCELOCK&) = delete;
    TSOURCELOCK& operator=(const TSOURCELOCK&) = delete;
    // Whether the lock was counted: an image whose Lock does not go through
    // TIMAGE's (a video surface that maps its memory itself) may change in
    // ways the count does not see, and is never copied through a form.
    bool Counted() const { return CountedLock; }

private:
    TIMAGE& Image;
    bool CountedLock = false;
};

} // namespace qz7
