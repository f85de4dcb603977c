#pragma once
// The video layer: the screen as a TIMAGE.
//
// TVIDEO is an image whose pixel storage is the screen's back buffer, mapped
// while the surface is locked, so every drawing operation of the library
// draws onto the next frame exactly as it draws into an off-screen picture.
// TVIDEO_DIRECTX is the flip-chain display of this library; its TDIRECTDRAW
// owns the window's rendering: the back buffer in the surface's pixel format,
// the front copy of what the window shows, and the renderer that shows it
// (scaled to the display with its aspect kept in full screen). Present draws
// the software cursor into the frame, shows the frame (whole, or only the
// changed spans) and takes the cursor out again.
//
// Pace: presenting waits for the display's vertical blank where the renderer
// has vsync, and otherwise paces frames to 60 a second (sleeping to each
// frame's deadline on the library timer's clock), so that animations timed by
// frames run at the same speed everywhere. vmNoVSync presents at once; so
// does every present while the environment has QZ7_NO_VSYNC=1 (for tests and
// benchmarks). With change tracking a frame in which nothing changed is paced
// but not handed to the display at all; repaints of the window still are.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/core/Qz7Class.h"
#include "lib/image/Image.h"

namespace qz7 {

class TVIDEOCURSOR;

inline constexpr uint32_t vmBackBuffer = 0x00000002;
inline constexpr uint32_t vmFullSync = 0x00000004;
inline constexpr uint32_t vmTrackChanges = 0x00000008;
inline constexpr uint32_t vmNoVSync = 0x00000100;
inline constexpr uint32_t vmMouse = 0x00001000;
inline constexpr uint32_t vmSoftCursor = 0x00002000;
inline constexpr uint32_t vmKeepLocked = 0x08000000;
inline constexpr uint32_t vmAnyDepth = 0x10000000;
inline constexpr uint32_t vmRaiseErrors = 0x20000000;
inline constexpr uint32_t vmWindowed = 0x40000000;

// How the frame is shown in a window or a screen larger (or smaller) than
// itself, always centred with its aspect kept and black around it:
// FrameFit fills the area's width or height, each window pixel showing the
// nearest frame pixel (the library's way, also for a frame-sized window);
// FrameSharp shows it at the largest whole multiple that fits, so that every
// frame pixel is a square of equal window pixels (scaled down to fit only
// in an area smaller than the frame); FrameSmooth fills the area like
// FrameFit, filtered.
enum class TFRAMESCALING { FrameFit, FrameSharp, FrameSmooth };
extern TFRAMESCALING FrameScaling;

// The game's two words.
inline constexpr uint32_t GameWindowedMode = 0x6000100A;
inline constexpr uint32_t GameFullScreenMode = 0x3800300A;

inline constexpr int32_t DriverKindDirectDraw = 3;

// The abstract video surface.
class TVIDEO : public TIMAGE {
public:
    ~TVIDEO() override;

    void AllocatePixels() override {}
    virtual void SetSurfaceLock(bool) {}
    virtual void Present() = 0;
    virtual void InitDisplay(int32_t width, int32_t height, int32_t depth, uint32_t modeWord) = 0;
    virtual void CloseDisplay() = 0;
    virtual bool IsSurfaceLocked() { return true; }

    bool SurfaceAttached() const { return (ImageFlags & ifSurfaceAttached) != 0; }

    uint32_t ModeWord = 0;
    int32_t DriverKind = 0;
    std::unique_ptr<TVIDEOCURSOR> Cursor;

protected:
    TVIDEO(int32_t width, int32_t height);
};

class TVIDEO_DIRECTX : public TVIDEO {
public:
    TVIDEO_DIRECTX(int32_t width, int32_t height, int32_t depth, uint32_t modeWord);
    ~TVIDEO_DIRECTX() override;

    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour) override;
    void Clear(ColorValue colour) override;
    void Lock() override;
    void Unlock() override;
    void SetSurfaceLock(bool on) override;
    void Present() override;
    void InitDisplay(int32_t width, int32_t height, int32_t depth, uint32_t modeWord) override;
    void CloseDisplay() override;
    bool IsSurfaceLocked() override;

    // Pixels shown by the last present (windowed: copied to the window).
    int32_t LastCopied = 0;

private:
    bool AnyChange() const;
    bool NoteCursorMove();
    void RelockAfterPresent(int32_t lockCount);

    bool DisplayClosed = false;
    // Where the software cursor was last drawn into a shown frame.
    bool CursorShown = false;
    TCLIPRECT CursorRect{0, 0, -1, -1};
};

// The display device: one per program.
class TDIRECTDRAW : public TQZCLASS {
public:
    TDIRECTDRAW();
    ~TDIRECTDRAW() override;

    void CreateDevice();
    void ReleaseDevice();
    void InitFullScreen(int32_t width, int32_t height, int32_t depth, bool backBuffer);
    void InitWindowed(int32_t width, int32_t height);
    void ReleaseSurfaces();
    void FlipSurfaces(bool wait);
    // Shows the back buffer (whole without a table, else its changed spans)
    // and returns the number of pixels copied.
    int32_t CopyToWindow(const TCHANGESPAN* table, int32_t rows);
    // Copies what the window shows back into the back buffer (whole, or the
    // spans of the table); returns the number of pixels copied.
    int32_t SyncBackBuffer(const TCHANGESPAN* table, int32_t rows);
    void WaitVerticalBlank();
    void LockSurface();
    void UnlockSurface();
    struct TSURFACEFORMAT {
        int32_t Pitch = 0, BitsPerPixel = 0;
        int32_t RedShift = 0, RedBits = 0, GreenShift = 0, GreenBits = 0, BlueShift = 0, BlueBits = 0;
    };
    TSURFACEFORMAT GetSurfaceFormat();
    void ColourFill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t native);
    struct TMODE {
        int32_t Width, Height, Depth;
    };
    std::vector<TMODE> EnumerateModes();
    // Shows the front copy again (a repaint of the window).
    void Repaint();
    // A frame with nothing to show: only the pace of a flip (wait) is kept.
    void PaceUnchangedFrame(bool wait);
    [[noreturn]] static void RaiseDirectXError(const std::string& message, int32_t result);

    // The front copy: the pixels the window shows, in the surface's format
    // (for repaints, and for tests that read what was shown).
    const std::vector<uint8_t>& FrontPixels() const { return Front; }
    // Whether presenting waits for the display (vsync or 60 fps pacing).
    bool PacesFrames() const { return Pacing; }

    // Frames handed to the display since the device was created.
    int64_t PresentCount = 0;
    bool DeviceCreated = false;
    bool SurfacesExist = false;
    bool SurfaceLocked = false;
    uint8_t* LockedAddress = nullptr;
    int32_t LockedPitch = 0;
    int32_t DisplayWidth = 0, DisplayHeight = 0, DisplayDepth = 0;
    bool BackBufferFlag = false;
    bool FullScreenFlag = false;
    // Set by the surface before an init: the word asks for the display's wait.
    bool VsyncWanted = true;
    // The renderer lost what it showed; the next copy to the window restores
    // the texture and shows the whole front copy again.
    bool SurfaceLost = false;

private:
    struct TSDL;
    void CreateRenderer();
    void CreateSurfaces(int32_t depth);
    void CreateTexture();
    void RestoreLostSurface();
    // Copies a rectangle of the back buffer into the front copy and the texture.
    void UploadRect(int32_t x, int32_t y, int32_t w, int32_t h);
    // Puts a rectangle of the front copy into the texture.
    void ShowFrontRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ShowFront();
    // Tells the shell where the frame sits in the window.
    void PlaceFrame();
    void WaitForPace();

    std::unique_ptr<TSDL> Sdl;
    std::vector<uint8_t> Back;
    std::vector<uint8_t> Front;
    std::vector<uint32_t> Staging; // 8-bit frames converted for the display
    int32_t BytesPerPixelValue = 0;
    bool Pacing = true;
    bool Vsync = false;
    bool WaitNext = false;
    int64_t NextFrameDue = 0; // on the library timer's counter; 0 before the first paced frame
};

TDIRECTDRAW& GetDirectDraw();

struct VideoMode {
    int32_t Width, Height, Depth, DriverKind, Reserved;
};

class TVIDEOMODELIST : public TQZCLASS {
public:
    ~TVIDEOMODELIST() override;
    void RefreshModes();
    // The entry of that size and depth; with depth 0 the deepest of that size.
    const VideoMode* FindMode(int32_t width, int32_t height, int32_t depth) const;
    int32_t Count() const { return static_cast<int32_t>(Modes.size()); }
    const VideoMode& Entry(int32_t index) const
    {
        return Modes.at(static_cast<size_t>(index - 1));
    } // 1-based
    void Append(const VideoMode& mode) { Modes.push_back(mode); }
    void Clear() { Modes.clear(); }

private:
    std::vector<VideoMode> Modes;
};

TVIDEOMODELIST& GetModeList();

// Shuts video down, keeping the picture if asked, and starts it again in the
// same mode with Restore, or when destroyed. Restore reports a failed start as
// the saved word says: raised with vmRaiseErrors, else returned as the code.
// The destructor restores only what Restore has not (it runs then because an
// error is passing, and cannot raise a second one), so the owner calls
// Restore.
class TVIDEOSTORAGE : public TQZCLASS {
public:
    explicit TVIDEOSTORAGE(bool savePicture);
    ~TVIDEOSTORAGE() override;

    // Starts video again and puts the saved cursor and picture back; 0, or the
    // error code of the failed start without vmRaiseErrors. Once only: later
    // calls return 0.
    int32_t Restore();

private:
    std::unique_ptr<TIMAGE> Picture;
    uint32_t SavedModeWord = 0;
    uint32_t SavedFlags = 0; // bit 0: the cursor drew on the closed surface; bit 1: the picture was saved
    std::unique_ptr<TVIDEOCURSOR> SavedCursor;
    int32_t SavedDepth = 0;
};

// Starts video; returns 0 or an error code (raised instead with vmRaiseErrors).
int32_t StartVideo(int32_t width, int32_t height, int32_t depth, uint32_t modeWord);
void CloseVideo();
TVIDEO& GetVideo();
bool VideoExists();
void PresentVideo();

} // namespace qz7
