#include "lib/image/Image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"
#include "lib/image/KeyRuns.h"
#include "lib/image/PixelOps.h"

namespace qz7 {
namespace {

// Not owned. While it is null, new and reformatted images are 32 bits deep.
TIMAGE* CurrentDisplaySurface = nullptr;
TTEXTOUTFUNCTION CurrentTextOut = nullptr;

[[noreturn]] void RaiseTooLarge(int32_t width, int32_t height)
{
    RaiseLibraryError("Cannot allocate an image of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels",
                      errOutOfMemory);
}

// Zero is allowed: an image without pixels is valid and holds no storage.
bool SizeAllowed(int32_t width, int32_t height)
{
    return width >= 0 && height >= 0 && width <= MaxImageSide && height <= MaxImageSide;
}

} // namespace

TIMAGE* DisplaySurface()
{
    return CurrentDisplaySurface;
}

void SetDisplaySurface(TIMAGE* surface)
{
    CurrentDisplaySurface = surface;
}

void SetTextOutFunction(TTEXTOUTFUNCTION function)
{
    CurrentTextOut = function;
}

TTEXTOUTFUNCTION GetTextOutFunction()
{
    return CurrentTextOut;
}

// ---- construction ----

TIMAGE::TIMAGE(int32_t width, int32_t height)
{
    Initialise(width, height);
    AllocatePixels();
}

// The size limits hold here too, but no pixel memory is obtained.
TIMAGE::TIMAGE(int32_t width, int32_t height, TNOSTORAGE)
{
    Initialise(width, height);
}

TIMAGE::~TIMAGE()
{
    // The display surface clears this itself; an image that dies while still
    // named here must not leave a dangling reference for the next image.
    if (CurrentDisplaySurface == this)
        CurrentDisplaySurface = nullptr;
}

void TIMAGE::Initialise(int32_t width, int32_t height)
{
    if (!SizeAllowed(width, height))
        RaiseTooLarge(width, height);
    ChangeTable.reset();
    // The key's kind 0xFF reads as a native value: the key becomes 0x01FFFF00,
    // and it is switched off again at once.
    SetColorKey(0xFFFFFF00);
    // Cleared before SetFormat runs, which would otherwise build a change table for an image still
    // being set up.
    ImageFlags = 0;
    LockCount = 0;
    int32_t depth = 32;
    if (const TIMAGE* display = DisplaySurface()) {
        depth = display->BitsPerPixel;
        Palette.Assign(display->Palette);
    } else {
        Palette.SetDefaultFormat();
    }
    // Rows are packed without padding: 15 bits and width 10 give (15 + 7) / 8 = 2 bytes per pixel
    // and a pitch of 20.
    SetFormat(width, height, depth, ((depth + 7) / 8) * width);
}

std::unique_ptr<TIMAGE> TIMAGE::CreateCopy(TIMAGE& source)
{
    // The copy takes the display's depth, or 32 bits, whatever the depth of the source.
    auto copy = std::make_unique<TIMAGE>(source.Width, source.Height);
    copy->SetImageFlag(source.ImageFlags, true);
    copy->SetColorKey(source.ColorKey);
    // Every pixel is copied, key-coloured ones included: the source's key is
    // switched off for the copy and its flags word put back untouched.
    const uint32_t flags = source.ImageFlags;
    source.ImageFlags &= ~ifColorKey;
    source.Draw(*copy, 0, 0);
    source.ImageFlags = flags;
    return copy;
}

// ---- virtual slots ----

void TIMAGE::Clear(ColorValue colour)
{
    FillRect(0, 0, Width - 1, Height - 1, colour);
}

void TIMAGE::Lock()
{
    // Whoever locks an image may write its pixels.
    ++PixelGeneration;
    ++LockCount;
}

void TIMAGE::Unlock()
{
    // An Unlock without a matching Lock is ignored, so the count stays at zero or above.
    if (LockCount > 0)
        --LockCount;
}

void TIMAGE::SetFormat(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t pitch)
{
    Width = width;
    Height = height;
    BitsPerPixel = bitsPerPixel;
    Pitch = pitch;
    BytesPerPixel = (bitsPerPixel + 7) / 8;
    PixelShift = (BytesPerPixel * 8) / 16;
    // A size whose storage cannot be counted in 32 bits is marked -1, which
    // AllocatePixels refuses.
    const int64_t size = int64_t(pitch) * height;
    DataSize = (size < 0 || size > INT32_MAX) ? -1 : static_cast<int32_t>(size);
    SetClip(0, 0, width - 1, height - 1);
    PixelsReplaced();
    // While changes are tracked the table must keep one record per row, or
    // marking the rows of a taller image would write past its end.
    if (TracksChanges())
        SetImageFlag(ifTrackChanges, true);
}

void TIMAGE::AllocatePixels()
{
    if (!SizeAllowed(Width, Height) || DataSize < 0)
        RaiseTooLarge(Width, Height);
    if (DataSize == 0)
        Pixels.Release();
    else if (!Pixels.SetSize(DataSize))
        RaiseTooLarge(Width, Height);
    // Fresh storage is zero, never left-over heap: pixels a reader's data
    // does not reach (rows cut short, depths it does not convert) must not
    // carry old memory into a picture or a saved file.
    Pixels.Fill(0, Pixels.Size, 0);
    LockCount = 0;
    PixelsReplaced();
}

void TIMAGE::PixelsReplaced()
{
    ++PixelGeneration;
    KeyRuns.reset();
}

// ---- size and format ----

void TIMAGE::Reformat(int32_t width, int32_t height)
{
    // Refused before anything changes, so an image asked for an impossible size keeps its old
    // format and pixels.
    if (!SizeAllowed(width, height))
        RaiseTooLarge(width, height);
    const TIMAGE* display = DisplaySurface();
    const int32_t depth = display ? display->BitsPerPixel : 32;
    SetFormat(width, height, depth, ((depth + 7) / 8) * width);
    AllocatePixels();
    // Without a display the image keeps the palette it has, whereas Initialise would set the
    // default one.
    if (display)
        Palette.Assign(display->Palette);
}

void TIMAGE::MatchVideoFormat()
{
    const TIMAGE* display = DisplaySurface();
    if (!display || display->BitsPerPixel == BitsPerPixel)
        return;
    // Takes the display's depth on construction, so drawing into it does the conversion. The
    // pixels wait there because Reformat clears this image's storage.
    TIMAGE converted(Width, Height);
    const uint32_t flags = ImageFlags;
    // With the key on, key-coloured pixels would be left out of the conversion. The way back needs
    // no such step, as the temporary image starts with no flags.
    ImageFlags &= ~ifColorKey;
    Draw(converted, 0, 0);
    ImageFlags = flags;
    Reformat(Width, Height);
    converted.Draw(*this, 0, 0);
}

std::unique_ptr<TIMAGE> TIMAGE::CopyRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Both corners are inclusive: columns 2 to 5 make a width of 4. A right edge more than one
    // pixel left of x1 gives a negative width, which the constructor refuses.
    auto region = std::make_unique<TIMAGE>(x2 - x1 + 1, y2 - y1 + 1);
    DrawRegion(*region, x1, y1, x2, y2, 0, 0);
    return region;
}

// ---- colours, key and flags ----

uint32_t TIMAGE::ToNative(ColorValue colour) const
{
    // A tagged value is already in the pixel format and only loses its tag; running it through the
    // palette would convert it twice.
    if (IsTaggedNative(colour))
        return colour & NativeMask;
    return Palette.ToNative(colour);
}

uint32_t TIMAGE::RGBToNative(uint32_t r, uint32_t g, uint32_t b) const
{
    return Palette.Pack(r, g, b);
}

void TIMAGE::SetColorKey(ColorValue colour)
{
    ColorKey = ToTaggedNative(colour);
    // Setting the colour also switches keying on; a caller that wants it off must clear the flag
    // afterwards.
    SetImageFlag(ifColorKey, true);
}

void TIMAGE::SetImageFlag(uint32_t mask, bool on)
{
    if (on)
        ImageFlags |= mask;
    else
        ImageFlags &= ~mask;
    // Runs whichever flag was changed, so the table exists exactly while tracking is on.
    if (!TracksChanges()) {
        ChangeTable.reset();
        return;
    }
    if (!ChangeTable)
        ChangeTable = std::make_unique<TMEMORY>();
    const int64_t size = int64_t(Height > 0 ? Height : 0) * int64_t(sizeof(TCHANGESPAN));
    // An unchanged size keeps the records, so setting other flags while tracking does not lose
    // pending changes.
    if (ChangeTable->Size == size)
        return;
    if (!ChangeTable->SetSize(static_cast<int32_t>(size))) {
        // Tracking is switched off before the error leaves, so the flag never stands without a
        // table.
        ChangeTable.reset();
        ImageFlags &= ~ifTrackChanges;
        RaiseTooLarge(Width, Height);
    }
    // The spans must be emptied first because marking only widens what is there. Marking the whole
    // image then makes the first flush draw all of it.
    ResetChanges();
    MarkChanged(0, 0, Width - 1, Height - 1);
}

// ---- clipping ----

void TIMAGE::SetClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Kept inside the image, so that a pixel within the clip also lies within the storage: on a
    // width of 100, -5 to 120 becomes 0 to 99.
    ClipX1 = MaxInt(x1, 0);
    ClipY1 = MaxInt(y1, 0);
    ClipX2 = MinInt(x2, Width - 1);
    ClipY2 = MinInt(y2, Height - 1);
}

void TIMAGE::ClampToClip(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
{
    // Nothing visible shows as x1 > x2 or y1 > y2; the caller has to test for it.
    x1 = MaxInt(x1, ClipX1);
    y1 = MaxInt(y1, ClipY1);
    x2 = MinInt(x2, ClipX2);
    y2 = MinInt(y2, ClipY2);
}

// ---- pixel access ----

uint32_t TIMAGE::ReadNative(const uint8_t* p) const
{
    switch (BytesPerPixel) {
    case 1:
        return *p;
    case 2: {
        // Copied bytewise because a pixel address need not be aligned for a wider read.
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

void TIMAGE::WriteNative(uint8_t* p, uint32_t native) const
{
    switch (BytesPerPixel) {
    case 1:
        *p = static_cast<uint8_t>(native);
        break;
    case 2: {
        const uint16_t v = static_cast<uint16_t>(native);
        std::memcpy(p, &v, 2);
        break;
    }
    case 4:
        std::memcpy(p, &native, 4);
        break;
    // Other sizes, three bytes among them, write nothing, just as ReadNative yields 0 for them.
    default:
        break;
    }
}

void TIMAGE::PutPixel(int32_t x, int32_t y, ColorValue colour)
{
    if (!InClip(x, y))
        return;
    Lock();
    WriteNative(PixelAddress(x, y), ToNative(colour));
    Unlock();
    if (TracksChanges())
        MarkChanged(x, y, x, y);
}

uint32_t TIMAGE::GetPixel(int32_t x, int32_t y)
{
    uint32_t value = 0;
    Lock();
    if (InClip(x, y))
        value = ReadNative(PixelAddress(x, y));
    Unlock();
    // The tag lets the result go back into PutPixel without conversion. Outside the clip the
    // result is a tagged 0, which looks the same as a pixel whose native value is 0.
    return (value & NativeMask) | NativeTag;
}

// ---- row writers ----

namespace {

// The part of a row of count pixels from x that lies in the clip rectangle,
// as the index of its first pixel (the origin moved with the left edge) and
// its length (0 when nothing is visible).
struct TROWCLIP {
    int32_t First;
    int32_t Length;
};

TROWCLIP ClipRow(const TIMAGE& image, int32_t x, int32_t y, int32_t count)
{
    // The right edge is computed in 64 bits so that a large x plus count cannot overflow. With x =
    // -3, count = 10 and a clip from 0 to 99, columns -3 to 6 become 0 to 6: First is 3 and Length
    // 7.
    const pixelops::TCLIPPED c =
        pixelops::ClipTo(image, pixelops::TCLIPPED{{x, y, int64_t(x) + count - 1, y}});
    if (c.Empty())
        return {0, 0};
    return {static_cast<int32_t>(c.OX), static_cast<int32_t>(c.Rect.X2 - c.Rect.X1 + 1)};
}

} // namespace

// The shared loop of the row writers. pixelOf receives an index into the caller's row, not a
// screen column, and is called for visible pixels only.
template <class PIXELOF>
static void WriteRow(TIMAGE& image, int32_t x, int32_t y, int32_t count, PIXELOF pixelOf)
{
    const TROWCLIP clip = ClipRow(image, x, y, count);
    if (clip.Length == 0)
        return;
    const int32_t x1 = x + clip.First;
    image.Lock();
    uint8_t* p = image.PixelAddress(x1, y);
    const int32_t step = image.BytesPerPixel;
    // Counting from clip.First skips the source pixels cut off at the left, so the rest keep their
    // columns.
    for (int32_t i = 0; i < clip.Length; ++i, p += step)
        image.WriteNative(p, pixelOf(clip.First + i));
    image.Unlock();
    image.MarkChanged(x1, y, x1 + clip.Length - 1, y);
}

void TIMAGE::WriteRowNative(int32_t x, int32_t y, const uint32_t* natives, int32_t count)
{
    WriteRow(*this, x, y, count, [natives](int32_t i) { return natives[i] & NativeMask; });
}

void TIMAGE::WriteRowIndexed(int32_t x, int32_t y, const uint8_t* indices, int32_t count,
                             const uint32_t* table)
{
    // The table must reach as far as the largest index among the visible pixels; there is no range
    // check.
    WriteRow(*this, x, y, count, [indices, table](int32_t i) { return table[indices[i]] & NativeMask; });
}

void TIMAGE::WriteRowChannels(int32_t x, int32_t y, const uint8_t* src, int32_t count, int32_t step,
                              int32_t redAt, int32_t greenAt, int32_t blueAt)
{
    const TPALETTE& pal = Palette;
    WriteRow(*this, x, y, count, [&](int32_t i) {
        // Step is the distance in bytes between source pixels, and the three offsets lie within
        // one: pixel 2 with step 3 and redAt 2 reads byte 8. The wider type keeps the product from
        // overflowing.
        const uint8_t* s = src + intptr_t(i) * step;
        return pal.Pack(s[redAt], s[greenAt], s[blueAt]) & NativeMask;
    });
}

// ---- change tracking ----

void TIMAGE::ResetChanges()
{
    TCHANGESPAN* spans = ChangeSpans();
    if (!TracksChanges() || !spans)
        return;
    const int32_t rows = ChangeTable->Size / int32_t(sizeof(TCHANGESPAN));
    for (int32_t y = 0; y < rows; ++y)
        spans[y] = {Width, 0};
}

void TIMAGE::MarkChanged(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Every drawing operation reports here what it changed, whether or not
    // the changes are recorded.
    ++PixelGeneration;
    TCHANGESPAN* spans = ChangeSpans();
    if (!TracksChanges() || !spans)
        return;
    const int32_t rows = ChangeTable->Size / int32_t(sizeof(TCHANGESPAN));
    x1 = MaxInt(x1, 0);
    y1 = MaxInt(y1, 0);
    x2 = MinInt(x2, Width - 1);
    y2 = MinInt(y2, MinInt(Height, rows) - 1);
    for (int32_t y = y1; y <= y2; ++y) {
        spans[y].MinX = MinInt(spans[y].MinX, x1);
        spans[y].MaxX = MaxInt(spans[y].MaxX, x2);
    }
}

int32_t TIMAGE::FlushChanges(TIMAGE& target, int32_t dx, int32_t dy)
{
    TCHANGESPAN* spans = ChangeSpans();
    if (!TracksChanges() || !spans)
        return 0;
    const int32_t rows = MinInt(Height, ChangeTable->Size / int32_t(sizeof(TCHANGESPAN)));
    int32_t count = 0;
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t x1 = MaxInt(spans[y].MinX, 0);
        const int32_t x2 = MinInt(spans[y].MaxX, Width - 1);
        if (x1 > x2)
            continue;
        // Each span keeps its place relative to (dx, dy), where the image's top left corner falls
        // on the target.
        DrawRegion(target, x1, y, x2, y, dx + x1, dy + y);
        // Counts the pixels of the spans, whether or not the target's clip shows them.
        count += x2 - x1 + 1;
    }
    ResetChanges();
    return count;
}

// ---- text ----

void TIMAGE::TextOut(int32_t x, int32_t y, std::string_view text, ColorValue colour)
{
    if (CurrentTextOut)
        CurrentTextOut(*this, x, y, text, colour);
}

void TIMAGE::TextOutShadow(int32_t x, int32_t y, std::string_view text, ColorValue colour,
                           ColorValue shadowColour)
{
    // The shadow goes first, one pixel right and down, so that the text covers it where they
    // overlap.
    TextOut(x + 1, y + 1, text, shadowColour);
    TextOut(x, y, text, colour);
}

} // namespace qz7
