#pragma once
// The library's picture and drawing surface.
//
// A TIMAGE is a rectangle of pixels in the display's pixel format, with that
// format and a colour table (its TPALETTE), a colour key, a clip rectangle and,
// on request, a table of the changed span of every row. The video surface is
// a TIMAGE too (it overrides the virtual slots below), so the same drawing
// code draws into off-screen pictures and onto the screen.
//
// Pixel storage: rows top to bottom, pixel (x, y) at y * Pitch + x *
// BytesPerPixel, least significant byte first; 1, 2 or 4 bytes per pixel.
// Every operation that touches pixel memory brackets the access with Lock and
// Unlock through the virtual slots, so that a video surface can map its memory
// for the duration; for a plain image they only count.
//
// Drawing never fails: everything is clipped to the clip rectangle first.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lib/core/Qz7Class.h"
#include "lib/data/Memory.h"
#include "lib/image/AlphaMap.h"
#include "lib/image/Palette.h"

namespace qz7 {

// ImageFlags bits.
inline constexpr uint32_t ifColorKey = 0x1;       // the colour key is active
inline constexpr uint32_t ifTrackChanges = 0x100; // changed spans are recorded
// Left to the video surface: set while its storage is mapped onto the screen.
inline constexpr uint32_t ifSurfaceAttached = 0x1000000;

// The largest width or height an image may have. Larger sizes are refused
// before anything is allocated, so that a crafted file header cannot make the
// program take gigabytes.
inline constexpr int32_t MaxImageSide = 16384;

// One record of the change table: the first and last changed column of a row.
// An empty row has MinX = Width and MaxX = 0. The video surface reads this
// layout (Height records of 8 bytes) to present only the changed spans.
struct TCHANGESPAN {
    int32_t MinX;
    int32_t MaxX;
    bool operator==(const TCHANGESPAN&) const = default;
};

struct TCLIPRECT {
    int32_t X1, Y1, X2, Y2;
};

class TKEYRUNS;
class TSOURCELOCK;

class TIMAGE : public TQZCLASS {
public:
    // Create: an image of that size in the display's format (32-bit without a
    // display surface). The pixels are zero until drawn. Sizes outside
    // 0..MaxImageSide, or storage that cannot be had, raise errOutOfMemory.
    TIMAGE(int32_t width, int32_t height);
    ~TIMAGE() override;
    TIMAGE(const TIMAGE&) = delete;
    TIMAGE& operator=(const TIMAGE&) = delete;

    // CreateCopy: same size, pixels, flags and key as the source.
    static std::unique_ptr<TIMAGE> CreateCopy(TIMAGE& source);
    // CreateFromFile: reads an image file with the reader its name or first
    // bytes select. errFileNotFound / errFileTypeUnknown with the file name as
    // message; a reader's error leaves no half-made image behind.
    static std::unique_ptr<TIMAGE> CreateFromFile(const std::string& fileName);
    // The same for a picture whose sides may be at most maxSide pixels: a
    // larger one is refused (errUnknown, the message naming the file and its
    // size) from its header, before it is decoded.
    static std::unique_ptr<TIMAGE> CreateFromFile(const std::string& fileName, int32_t maxSide);
    // CreateFromGIFData: the first picture of GIF data held in a memory block.
    static std::unique_ptr<TIMAGE> CreateFromGIFData(TMEMORY& data);
    // The same for a picture whose sides may be at most maxSide pixels,
    // refused from its screen descriptor as CreateFromFile refuses a file;
    // name stands for the data in the message.
    static std::unique_ptr<TIMAGE> CreateFromGIFData(TMEMORY& data, const std::string& name, int32_t maxSide);

    // ---- virtual slots, in this order ----
    virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour);
    virtual void Clear(ColorValue colour);
    virtual void Lock();
    virtual void Unlock();
    // Stores the size, depth and pitch, derives BytesPerPixel, PixelShift and
    // DataSize, and sets the clip rectangle to the whole image. Storage is untouched.
    virtual void SetFormat(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t pitch);
    // Sizes Pixels to DataSize bytes, all zero (released when 0);
    // LockCount := 0. Raises errOutOfMemory as the constructor does.
    virtual void AllocatePixels();

    // ---- size and format ----
    // Takes the display's depth and palette (32-bit without a display) and
    // allocates width x height pixels. Every file reader calls it once it
    // knows the picture's size.
    void Reformat(int32_t width, int32_t height);
    // Converts the pixels to the display surface's format when the depths differ.
    void MatchVideoFormat();
    // A new image holding the rectangle, copied with this image's key applied.
    std::unique_ptr<TIMAGE> CopyRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // ---- colours ----
    uint32_t ToNative(ColorValue colour) const;
    uint32_t ToTaggedNative(ColorValue colour) const { return ToNative(colour) | NativeTag; }
    uint32_t RGBToNative(uint32_t r, uint32_t g, uint32_t b) const;

    // ---- colour key and flags ----
    // Stores the key as a tagged native value and activates it.
    void SetColorKey(ColorValue colour);
    void SetImageFlag(uint32_t mask, bool on);
    bool HasColorKey() const { return (ImageFlags & ifColorKey) != 0; }
    // Whether the image holds a run-length form of its pixels under its
    // current key that the next keyed copy from it will use (KeyRuns.h).
    bool HoldsKeyRuns() const;
    bool TracksChanges() const { return (ImageFlags & ifTrackChanges) != 0; }

    // ---- clipping ----
    void SetClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    TCLIPRECT GetClip() const { return {ClipX1, ClipY1, ClipX2, ClipY2}; }
    void ClampToClip(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;
    bool InClip(int32_t x, int32_t y) const
    {
        return x >= ClipX1 && x <= ClipX2 && y >= ClipY1 && y <= ClipY2;
    }

    // ---- pixel access ----
    void PutPixel(int32_t x, int32_t y, ColorValue colour);
    // Tagged native value; 0x01000000 outside the clip rectangle.
    uint32_t GetPixel(int32_t x, int32_t y);
    intptr_t PixelOffset(int32_t x, int32_t y) const
    {
        return static_cast<intptr_t>(y) * Pitch + static_cast<intptr_t>(x) * BytesPerPixel;
    }
    // Writable while the image is locked; the caller keeps (x, y) inside the image.
    uint8_t* PixelAddress(int32_t x, int32_t y) const { return Pixels.Address + PixelOffset(x, y); }
    // The raw native value stored at (x, y), which must lie inside the image.
    uint32_t ReadNative(const uint8_t* p) const;
    void WriteNative(uint8_t* p, uint32_t native) const;

    // Row writers for the file readers: count pixels from (x, y) to the right,
    // clipped to the clip rectangle, locked and change-marked once per row.
    // Native values (tagged or not; the low BytesPerPixel bytes are stored):
    void WriteRowNative(int32_t x, int32_t y, const uint32_t* natives, int32_t count);
    // Colour-table indices looked up in table (256 tagged native values):
    void WriteRowIndexed(int32_t x, int32_t y, const uint8_t* indices, int32_t count, const uint32_t* table);
    // Channel bytes converted to the native format: pixel i's red, green and
    // blue at src[i * step + redAt], src[i * step + greenAt], src[i * step + blueAt].
    void WriteRowChannels(int32_t x, int32_t y, const uint8_t* src, int32_t count, int32_t step,
                          int32_t redAt, int32_t greenAt, int32_t blueAt);
    // Red, green, blue triples.
    void WriteRowRGB(int32_t x, int32_t y, const uint8_t* rgb, int32_t count)
    {
        WriteRowChannels(x, y, rgb, count, 3, 0, 1, 2);
    }
    // Blue, green, red pixels of step bytes (3 or 4), as in BMP and ICO files.
    void WriteRowBGR(int32_t x, int32_t y, const uint8_t* bgr, int32_t count, int32_t step)
    {
        WriteRowChannels(x, y, bgr, count, step, 2, 1, 0);
    }

    // ---- change tracking ----
    void ResetChanges();
    void MarkChanged(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Copies every changed span to target at (dx + MinX, dy + y), resets the
    // table and returns the number of pixels copied (0 without tracking).
    int32_t FlushChanges(TIMAGE& target, int32_t dx, int32_t dy);
    // Record of row y (0 <= y < Height) while tracking is on.
    TCHANGESPAN* ChangeSpans() const
    {
        return ChangeTable ? reinterpret_cast<TCHANGESPAN*>(ChangeTable->Address) : nullptr;
    }

    // ---- fills and lines (operations of the target) ----
    void HLine(int32_t x1, int32_t y, int32_t x2, ColorValue colour);
    void VLine(int32_t x, int32_t y1, int32_t y2, ColorValue colour);
    void BevelRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue topLeft,
                        ColorValue bottomRight);
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour);
    void FillRectTranslucent(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour,
                             int32_t alpha);
    void RectangleTranslucent(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour,
                              int32_t alpha);
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour);
    void Circle(int32_t cx, int32_t cy, int32_t r, ColorValue colour);
    void XorPixel(int32_t x, int32_t y, ColorValue colour);
    void RadialGradient(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py,
                        ColorValue colourNear, ColorValue colourFar);

    // ---- copies (operations of the source; the target is an argument) ----
    void Draw(TIMAGE& target, int32_t x, int32_t y);
    void DrawRegion(TIMAGE& target, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t dx,
                    int32_t dy);
    void DrawTiled(TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawTiledOffset(TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ox,
                         int32_t oy);
    // Nearest-pixel scaling of the whole source; both images in the same format.
    void DrawStretched(TIMAGE& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Both images in the same format.
    void DrawTranslucent(TIMAGE& target, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, int32_t dx,
                         int32_t dy, int32_t alpha);

    // ---- alpha-map fills (operations of the target) ----
    void FillRectAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map,
                       ColorValue colour);
    void FillRectAlphaAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map, int32_t ax,
                         int32_t ay, ColorValue colour);
    void FillRectAlphaTexture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TALPHAMAP& map,
                              int32_t ax, int32_t ay, TIMAGE& texture, int32_t tx, int32_t ty);
    // A new map of the rectangle's grey levels (r + g + b) / 3.
    std::unique_ptr<TALPHAMAP> MakeAlphaMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t depth);

    // ---- text (through the default font) ----
    void TextOut(int32_t x, int32_t y, std::string_view text, ColorValue colour);
    void TextOutShadow(int32_t x, int32_t y, std::string_view text, ColorValue colour,
                       ColorValue shadowColour);

    // ---- saving ----
    // Writes an uncompressed 24-bit BMP file.
    void SaveBMP(const std::string& fileName);

    // ---- fields, in this order ----
    TPALETTE Palette;
    uint32_t ColorKey = 0; // always a tagged native value
    std::unique_ptr<TMEMORY> ChangeTable;
    uint32_t ImageFlags = 0;
    int32_t LockCount = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    int32_t PixelShift = 0;
    int32_t BytesPerPixel = 0;
    int32_t Pitch = 0;
    int32_t DataSize = 0;
    int32_t ClipX1 = 0;
    int32_t ClipY1 = 0;
    int32_t ClipX2 = -1;
    int32_t ClipY2 = -1;
    TMEMORY Pixels;

protected:
    struct TNOSTORAGE {};
    // Initialises the image parts of width x height without allocating
    // storage: for the video surface (whose storage is the screen) and for
    // the file constructors (whose reader allocates through Reformat).
    TIMAGE(int32_t width, int32_t height, TNOSTORAGE);

private:
    friend class TKEYRUNS;
    friend class TSOURCELOCK;

    void Initialise(int32_t width, int32_t height);
    void LoadFile(const std::string& fileName);
    void LoadFile(const std::string& fileName, int32_t maxSide);
    // Storage, size or format replaced: the run-length form is dropped.
    void PixelsReplaced();

    // Moves on at every event that may change the pixels: each Lock, each
    // MarkChanged and each change of format or storage. The run-length form
    // of a keyed image is valid only at the count it was built at.
    uint64_t PixelGeneration = 0;
    // The count at this image's last keyed copy that did not use the form.
    uint64_t KeyedCopyGeneration = UINT64_MAX;
    std::unique_ptr<TKEYRUNS> KeyRuns;
};

// Locks an image for the lifetime of the guard, through the virtual slots.
// It is the one way code outside Image.cpp locks an image: a raised error
// then cannot leave the image locked (a video surface mapped).
class TLOCK {
public:
    explicit TLOCK(TIMAGE& image) : Image(image) { Image.Lock(); }
    ~TLOCK() { Image.Unlock(); }
    TLOCK(const TLOCK&) = delete;
    TLOCK& operator=(const TLOCK&) = delete;

private:
    TIMAGE& Image;
};

// Saves an image's clip rectangle and restores it when the guard goes out of
// scope, so that code which narrows the clip for a while (a GUI element
// drawing itself) cannot leave the image clipped when it returns early or an
// error is raised.
class TCLIPGUARD {
public:
    explicit TCLIPGUARD(TIMAGE& image) : Image(image), Saved(image.GetClip()) {}
    // Saves the clip, then narrows it to its overlap with x1, y1, x2, y2
    // (empty when they do not overlap).
    TCLIPGUARD(TIMAGE& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) : TCLIPGUARD(image)
    {
        Image.ClampToClip(x1, y1, x2, y2);
        Image.SetClip(x1, y1, x2, y2);
    }
    ~TCLIPGUARD() { Image.SetClip(Saved.X1, Saved.Y1, Saved.X2, Saved.Y2); }
    TCLIPGUARD(const TCLIPGUARD&) = delete;
    TCLIPGUARD& operator=(const TCLIPGUARD&) = delete;

private:
    TIMAGE& Image;
    TCLIPRECT Saved;
};

// The image whose pixel format new images adopt (the video surface), or null.
// The video surface sets it to itself when created and back to null when
// destroyed.
TIMAGE* DisplaySurface();
void SetDisplaySurface(TIMAGE* surface);

// Text output seam: the font library installs the drawing function of its
// default font here at start-up. Until one is installed TextOut draws nothing.
using TTEXTOUTFUNCTION = void (*)(TIMAGE& target, int32_t x, int32_t y, std::string_view text,
                                  ColorValue colour);
void SetTextOutFunction(TTEXTOUTFUNCTION function);
TTEXTOUTFUNCTION GetTextOutFunction();

// Reads an image file; when no file of that name exists the program's
// directory is put in front of the name and that file is tried instead.
// errFileNotFound (message: the name) when neither exists.
std::unique_ptr<TIMAGE> LoadImage(const std::string& fileName);
// An 8-bit alpha map of the grey levels of the picture in a file.
std::unique_ptr<TALPHAMAP> LoadAlphaMap(const std::string& fileName);

} // namespace qz7
