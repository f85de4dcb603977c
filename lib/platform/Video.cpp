#include "lib/platform/Video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/core/Errors.h"
#include "lib/core/Helpers.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/PlatformUnits.h"
#include "lib/platform/ShellInternal.h"
#include "lib/platform/Timer.h"
#include "lib/platform/VideoCursor.h"
#include "lib/platform/WinShell.h"

namespace qz7 {

TFRAMESCALING FrameScaling = TFRAMESCALING::FrameFit;

namespace {

// Owning pointer: StartVideo releases the new surface into it and registers the surface for
// automatic release, so CloseVideo has to unregister it before deleting it.
TVIDEO* CurrentVideo = nullptr;
TSINGLETON<TDIRECTDRAW> Device;
TSINGLETON<TVIDEOMODELIST> ModeList;
bool RestartPending = false;

// Storage a surface draws into while the screen cannot be mapped (video is
// being shut down): drawing then lands nowhere instead of at a null address.
std::vector<uint8_t> Scratch;

bool NoVsyncFromEnvironment()
{
    const char* value = std::getenv("QZ7_NO_VSYNC");
    return value && std::strcmp(value, "1") == 0;
}

std::string Hex8(uintptr_t value)
{
    // Eight digits are the minimum and not the limit, so a 64-bit address prints in full.
    // RaiseDirectXError narrows its code to 32 bits first, which makes -1 read FFFFFFFF.
    char text[32];
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(value));
    return text;
}

// The frame's rectangle inside an area, scaled with its aspect kept and
// centred, as the scaling asks.
SDL_Rect FitFrame(int32_t frameW, int32_t frameH, int32_t areaW, int32_t areaH)
{
    if (frameW <= 0 || frameH <= 0 || areaW <= 0 || areaH <= 0)
        return SDL_Rect{0, 0, frameW, frameH};
    if (const int32_t scale = std::min(areaW / frameW, areaH / frameH);
        FrameScaling == TFRAMESCALING::FrameSharp && scale >= 1)
        return SDL_Rect{(areaW - scale * frameW) / 2, (areaH - scale * frameH) / 2, scale * frameW,
                        scale * frameH};
    int64_t w = areaW, h = areaH;
    if (int64_t(areaW) * frameH > int64_t(areaH) * frameW)
        w = int64_t(frameW) * areaH / frameH;
    else
        h = int64_t(frameH) * areaW / frameW;
    return SDL_Rect{static_cast<int>((areaW - w) / 2), static_cast<int>((areaH - h) / 2), static_cast<int>(w),
                    static_cast<int>(h)};
}

// The depth the surface's storage has for a mode's depth. Only 8, 15, 16 and
// 32 bits have a pixel format of their own; every other depth (a packed
// 24-bit mode above all) is stored in 32 bits, so that the back buffer, the
// front copy and the texture all hold 4 bytes a pixel.
int32_t StorageDepth(int32_t depth)
{
    return depth == 8 || depth == 15 || depth == 16 ? depth : 32;
}

uint32_t SdlFormatOf(int32_t depth)
{
    switch (StorageDepth(depth)) {
    case 15:
        return SDL_PIXELFORMAT_RGB555;
    case 16:
        return SDL_PIXELFORMAT_RGB565;
    default:
        return SDL_PIXELFORMAT_RGB888; // 32-bit storage, and the display of 8-bit frames
    }
}

int32_t DepthOfSdlFormat(uint32_t format)
{
    // The storage size decides before the bit count does: SDL counts 24 bits for a format such as
    // RGB888, although each of its pixels takes 4 bytes.
    if (SDL_BYTESPERPIXEL(format) == 4)
        return 32;
    return static_cast<int32_t>(SDL_BITSPERPIXEL(format));
}

// True for a renderer on a graphics library that is itself software (Mesa's
// llvmpipe and its kin, as on a virtual X server): it draws every frame on
// the processor through a detour, at several times the cost of SDL's own
// software renderer. A render driver the environment names is kept.
bool RendersThroughSoftwareGl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using TGETSTRING = const unsigned char* (*)(unsigned int);
    // The function is looked up at run time and may be absent. Without it, or without a name from
    // it, the answer is false and the renderer is kept.
    const auto getString = reinterpret_cast<TGETSTRING>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(GlRenderer)) : nullptr;
    if (!name)
        return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strstr(name, software))
            return true;
    return false;
}

// The 3:3:2 colour of an 8-bit pixel as the display shows it.
uint32_t Rgb332(uint8_t i)
{
    // Repeating a field's bits down the byte makes the full field come out as 255. For i = 0xE0
    // red is 0xE0 | 0x1C | 0x03 = 0xFF, and for i = 0x40 it is 0x40 | 0x08 | 0x01 = 0x49.
    const uint32_t r = (i & 0xE0) | ((i & 0xE0) >> 3) | ((i & 0xE0) >> 6);
    const uint32_t g = ((i & 0x1C) << 3) | (i & 0x1C) | ((i & 0x1C) >> 2);
    // Blue has two bits and so needs four copies to fill the byte: a field of 2 gives 0x80 | 0x20
    // | 0x08 | 0x02 = 0xAA.
    const uint32_t b = ((i & 3) << 6) | ((i & 3) << 4) | ((i & 3) << 2) | (i & 3);
    return (r << 16) | (g << 8) | b;
}

void UnmapCurrentSurface()
{
    if (CurrentVideo)
        CurrentVideo->SetSurfaceLock(false);
}

void MarkWholeSurface()
{
    // Without change tracking a present uploads the whole surface anyway, so there is nothing to
    // mark.
    if (CurrentVideo && CurrentVideo->TracksChanges())
        CurrentVideo->MarkChanged(0, 0, CurrentVideo->Width - 1, CurrentVideo->Height - 1);
}

void RepaintCurrent()
{
    // The marks make the next tracked present upload the whole frame; until then the device shows
    // again what the texture already holds.
    MarkWholeSurface();
    if (TDIRECTDRAW* device = Device.Existing())
        device->Repaint();
}

// The desktop changed its format while the window is up: video starts again
// with the same settings at the end of the next PresentVideo, so that no
// surface is freed while one of its own operations runs.
void NoteDisplayChange()
{
    RestartPending = true;
}

void FreeDirectDraw()
{
    Device.Free();
}

void NoteRenderTargetsLost()
{
    // Sets a flag and does no more: the texture is rebuilt at the next CopyToWindow, and Present
    // does not take its shortcut for unchanged frames while the flag is up.
    if (TDIRECTDRAW* device = Device.Existing())
        device->SurfaceLost = true;
}

void ShutVideoBeforeWindowCloses()
{
    // The surface goes before the device it draws on. Closing the surface frees the device as
    // well, so the second call is for a device that exists without a surface, as after the mode
    // list alone was read.
    CloseVideo();
    FreeDirectDraw();
}

} // namespace

// ---- TDIRECTDRAW ----

struct TDIRECTDRAW::TSDL {
    struct TRENDERERDELETER {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    struct TTEXTUREDELETER {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    // Declared before Texture so that it is destroyed after it. SDL_DestroyRenderer also frees the
    // renderer's textures, and the other order would free the texture twice.
    std::unique_ptr<SDL_Renderer, TRENDERERDELETER> Renderer;
    std::unique_ptr<SDL_Texture, TTEXTUREDELETER> Texture;
    // The window the renderer was made for. CreateRenderer compares it with the present window, so
    // that a renderer is not reused for a window that has since been replaced.
    SDL_Window* RendererWindow = nullptr;
    uint32_t Format = 0;
};

TDIRECTDRAW::TDIRECTDRAW() : Sdl(std::make_unique<TSDL>())
{
    CreateDevice();
}

TDIRECTDRAW::~TDIRECTDRAW()
{
    ReleaseDevice();
    Device.Forget(this);
}

void TDIRECTDRAW::RaiseDirectXError(const std::string& message, int32_t result)
{
    // SDL gives an empty string when it has recorded no error, hence the fallback text below.
    const char* detail = SDL_GetError();
    RaiseLibraryError(message + "\nCode: $" + Hex8(static_cast<uint32_t>(result)) + " - " +
                          (detail && *detail ? detail : "Unrecognized Error"),
                      errUnknown);
}

void TDIRECTDRAW::CreateDevice()
{
    // Without a display there is nothing to draw on: the driver error, with
    // the reason, rather than a window nobody sees.
    if (!EnsureSdlVideo())
        RaiseLibraryError("DirectDrawCreate Failed\n" + VideoUnavailableReason(), errVideoDriverMissing);
    DeviceCreated = true;
    Pacing = !NoVsyncFromEnvironment();
    // Both hooks stay set after the device is gone, so the functions behind them have to cope with
    // finding no surface and no device.
    BeforeWindowDestroyed = ShutVideoBeforeWindowCloses;
    RenderTargetsLost = NoteRenderTargetsLost;
}

void TDIRECTDRAW::ReleaseDevice()
{
    ReleaseSurfaces();
    Sdl->Renderer.reset();
    Sdl->RendererWindow = nullptr;
    DeviceCreated = false;
}

void TDIRECTDRAW::CreateRenderer()
{
    SDL_Window* window = ShellWindow();
    if (Sdl->Renderer && Sdl->RendererWindow == window)
        return;
    Sdl->Texture.reset();
    Sdl->Renderer.reset();
    if (!window)
        RaiseDirectXError("SetCooperativeLevel Failed. \nDirectDraw: $" +
                              Hex8(reinterpret_cast<uintptr_t>(this)) + ", winshellhandle: $" + Hex8(0),
                          -1);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const uint32_t vsync = (Pacing && VsyncWanted) ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Software GL is best never loaded: once a GL context has existed, its
    // library and threads stay with the process. A render driver the
    // environment names is kept.
    SDL_Renderer* renderer = nullptr;
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && WindowGlIsSoftware(window))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    else
        renderer = SDL_CreateRenderer(window, -1, vsync);
    // A software GL that the window system did not betray is still found
    // by its name, and gives way, late as that is.
    if (renderer && RendersThroughSoftwareGl(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        // The window's own frame buffer, not one emulated on top of GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer)
        RaiseDirectXError("SetCooperativeLevel Failed", -1);
    Sdl->Renderer.reset(renderer);
    Sdl->RendererWindow = window;
    SDL_RendererInfo info{};
    // The software renderer reports vsync but never waits for the display.
    Vsync = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
            (info.flags & SDL_RENDERER_SOFTWARE) == 0;
}

void TDIRECTDRAW::CreateTexture()
{
    // A failure leaves Texture null without an error of its own; both callers test for that and
    // raise one with their own message.
    Sdl->Texture.reset(SDL_CreateTexture(Sdl->Renderer.get(), Sdl->Format, SDL_TEXTUREACCESS_STREAMING,
                                         DisplayWidth, DisplayHeight));
}

void TDIRECTDRAW::CreateSurfaces(int32_t depth)
{
    Sdl->Format = SdlFormatOf(depth);
    CreateTexture();
    if (!Sdl->Texture)
        RaiseDirectXError(
            FullScreenFlag ? "CreateSurface Failed" : "Failed to create primary Windowed surface.", -1);
    // An 8-bit frame keeps one byte a pixel in Back and Front although its texture has four.
    // ShowFrontRect makes the colours in Staging on the way, which is why Staging has a size for
    // that depth alone.
    BytesPerPixelValue = depth == 8 ? 1 : static_cast<int32_t>(SDL_BYTESPERPIXEL(Sdl->Format));
    const size_t size = size_t(DisplayWidth) * size_t(DisplayHeight) * size_t(BytesPerPixelValue);
    Back.assign(size, 0);
    Front.assign(size, 0);
    Staging.assign(depth == 8 ? size_t(DisplayWidth) * size_t(DisplayHeight) : 0, 0);
    SurfacesExist = true;
    SurfaceLocked = false;
    // A new texture's contents are undefined until written, so the zeroed buffers are uploaded at
    // once.
    UploadRect(0, 0, DisplayWidth, DisplayHeight);
    // Mouse positions that arrive before the first frame is shown already
    // need the frame's place in the window.
    PlaceFrame();
}

void TDIRECTDRAW::InitFullScreen(int32_t width, int32_t height, int32_t depth, bool backBuffer)
{
    if (!DeviceCreated)
        CreateDevice();
    // The old buffers go before the display size changes, because row offsets into them are
    // computed from DisplayWidth.
    ReleaseSurfaces();
    OpenFullScreen();
    DisplayWidth = width;
    DisplayHeight = height;
    DisplayDepth = StorageDepth(depth);
    BackBufferFlag = backBuffer;
    FullScreenFlag = true;
    CreateRenderer();
    CreateSurfaces(DisplayDepth);
}

void TDIRECTDRAW::InitWindowed(int32_t width, int32_t height)
{
    if (!DeviceCreated)
        CreateDevice();
    ReleaseSurfaces();
    OpenWindowed(width, height);
    // The back buffer has the frame's size: the window's client area is
    // exactly that, so nothing of a screen-sized buffer could ever be shown.
    DisplayWidth = width;
    DisplayHeight = height;
    BackBufferFlag = true;
    FullScreenFlag = false;
    CreateRenderer();
    // A window takes its depth from the desktop and not from the caller: 15 and 16 are kept, 24
    // and 32 both become 32, and 8 or less is refused.
    int32_t depth = DesktopBitsPerPixel();
    if (depth <= 8)
        RaiseLibraryError(
            "DirectDraw Windowed mode requires a High-Colour (or better) desktop\nCurrent bit-depth: " +
                std::to_string(depth) + ", required: 16",
            errUnknown);
    if (depth != 15 && depth != 16)
        depth = 32;
    DisplayDepth = depth;
    CreateSurfaces(depth);
}

// Drops the buffers and the texture but keeps the renderer, which CreateRenderer can use again for
// the same window.
void TDIRECTDRAW::ReleaseSurfaces()
{
    // Has to come while SurfacesExist is still set, since UnlockSurface does nothing without it
    // and LockedAddress would go on pointing into the freed buffer.
    if (SurfaceLocked)
        UnlockSurface();
    Sdl->Texture.reset();
    Back.clear();
    Back.shrink_to_fit();
    Front.clear();
    Front.shrink_to_fit();
    Staging.clear();
    SurfacesExist = false;
}

TDIRECTDRAW::TSURFACEFORMAT TDIRECTDRAW::GetSurfaceFormat()
{
    TSURFACEFORMAT f;
    if (!SurfacesExist)
        RaiseDirectXError("GetSurfaceDesc Failed", -1);
    f.Pitch = DisplayWidth * BytesPerPixelValue;
    // These are the fields Rgb332 reads: red in bits 5 to 7, green in bits 2 to 4, blue in bits 0
    // and 1. The texture's own format would be wrong here, as it describes the converted colours.
    if (DisplayDepth == 8) {
        f.BitsPerPixel = 8;
        f.RedShift = 5, f.RedBits = 3, f.GreenShift = 2, f.GreenBits = 3, f.BlueShift = 0, f.BlueBits = 2;
        return f;
    }
    int bpp = 0;
    uint32_t r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(Sdl->Format, &bpp, &r, &g, &b, &a) != SDL_TRUE)
        return f;
    f.BitsPerPixel = DepthOfSdlFormat(Sdl->Format);
    // A channel's place follows from its mask. In RGB565 the red mask is 0xF800: its lowest set
    // bit is 11 and its highest is 15, so the shift is 11 and the width 16 - 11 = 5.
    f.RedShift = LowestSetBit(r), f.RedBits = BitLength(r) - f.RedShift;
    f.GreenShift = LowestSetBit(g), f.GreenBits = BitLength(g) - f.GreenShift;
    f.BlueShift = LowestSetBit(b), f.BlueBits = BitLength(b) - f.BlueShift;
    return f;
}

void TDIRECTDRAW::LockSurface()
{
    if (!SurfacesExist || SurfaceLocked)
        return;
    // The back buffer is plain memory, so a lock just publishes its address and pitch. Locks do
    // not nest at this level: a second one is ignored and the first unlock ends it. The counting
    // is done in TVIDEO_DIRECTX.
    SurfaceLocked = true;
    LockedAddress = Back.data();
    LockedPitch = DisplayWidth * BytesPerPixelValue;
}

void TDIRECTDRAW::UnlockSurface()
{
    if (!SurfacesExist || !SurfaceLocked)
        return;
    SurfaceLocked = false;
    LockedAddress = nullptr;
}

void TDIRECTDRAW::ColourFill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t native)
{
    if (!SurfacesExist)
        return;
    // Both corners belong to the rectangle, hence the - 1 at the far edges. One that lies wholly
    // outside the frame ends up with its corners crossed and is dropped by the test below.
    x1 = MaxInt(x1, 0);
    y1 = MaxInt(y1, 0);
    x2 = MinInt(x2, DisplayWidth - 1);
    y2 = MinInt(y2, DisplayHeight - 1);
    if (x1 > x2 || y1 > y2)
        return;
    const size_t pitch = size_t(DisplayWidth) * BytesPerPixelValue;
    for (int32_t y = y1; y <= y2; ++y) {
        uint8_t* p = Back.data() + size_t(y) * pitch + size_t(x1) * BytesPerPixelValue;
        // Writes the native value lowest byte first, so one loop serves pixels of 1, 2 and 4
        // bytes: at 16 bits, 0xF800 is stored as 00 and then F8.
        for (int32_t x = x1; x <= x2; ++x, p += BytesPerPixelValue)
            for (int32_t i = 0; i < BytesPerPixelValue; ++i)
                p[i] = static_cast<uint8_t>(native >> (8 * i));
    }
}

void TDIRECTDRAW::UploadRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The rectangle is not clipped here, so callers must pass one that lies inside the frame.
    // Front is brought up to date before the texture because RestoreLostSurface fills a new
    // texture from it.
    const size_t pitch = size_t(DisplayWidth) * BytesPerPixelValue;
    const size_t offset = size_t(y) * pitch + size_t(x) * BytesPerPixelValue;
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(Front.data() + offset + row * pitch, Back.data() + offset + row * pitch,
                    size_t(w) * BytesPerPixelValue);
    ShowFrontRect(x, y, w, h);
}

void TDIRECTDRAW::ShowFrontRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!Sdl->Texture)
        return;
    const size_t pitch = size_t(DisplayWidth) * BytesPerPixelValue;
    const size_t offset = size_t(y) * pitch + size_t(x) * BytesPerPixelValue;
    const SDL_Rect rect{x, y, w, h};
    if (DisplayDepth != 8) {
        // SDL wants the address of the rectangle's first pixel and the distance between rows,
        // which is the pitch of the whole frame and not the rectangle's width.
        SDL_UpdateTexture(Sdl->Texture.get(), &rect, Front.data() + offset, static_cast<int>(pitch));
        return;
    }
    // Converts just the rectangle's pixels. Staging has the layout of a full frame of 4-byte
    // colours, so its rows are DisplayWidth * 4 bytes apart.
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col)
            Staging[size_t(y + row) * DisplayWidth + x + col] = Rgb332(Front[offset + row * pitch + col]);
    SDL_UpdateTexture(Sdl->Texture.get(), &rect, Staging.data() + size_t(y) * DisplayWidth + x,
                      DisplayWidth * 4);
}

void TDIRECTDRAW::WaitForPace()
{
    // A request to wait is used up by one call, so a flip and the copy that follows it wait once
    // between them, and a repaint after that is shown without delay.
    const bool wait = WaitNext;
    WaitNext = false;
    if (!wait || !Pacing)
        return;
    // Frames never come faster than 60 a second, whatever the display's
    // refresh: the game times its animations in frames. The wait sleeps to
    // an absolute deadline on the library timer's clock, so that the time a
    // frame took to draw is not added to the period. With vsync it ends a
    // little early and the display's blank does the rest, so that no blank
    // is missed. A frame that came late starts the count afresh instead of
    // letting the next ones catch up in a burst.
    const int64_t frequency = PerformanceFrequency();
    // On the nanosecond clock the period is 1000000000 / 60 = 16666666 ticks, and the early margin
    // with vsync is 2000000 ticks, or 2 ms.
    const int64_t period = frequency / 60;
    const int64_t early = Vsync ? frequency / 500 : 0;
    const int64_t now = ReadPerformanceCounter();
    // A NextFrameDue of 0 means that no frame has been paced yet, so the first one goes out at
    // once.
    if (NextFrameDue != 0 && now < NextFrameDue - early)
        SleepUntilCounter(NextFrameDue - early);
    // Counts on from the due time when the frame was early and from now when it was late: with a
    // frame due at 1000, arriving at 990 makes the next one due at 1000 + period, and arriving at
    // 1500 makes it 1500 + period.
    NextFrameDue = std::max(NextFrameDue, now) + period;
}

// The frame is placed in the renderer's pixels, which on a high-density
// display are more than the window's points; the mouse reports points, so
// the shell is given the same rectangle in points.
void TDIRECTDRAW::PlaceFrame()
{
    SDL_Window* window = ShellWindow();
    if (!window)
        return;
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window, &winW, &winH);
    if (!Sdl->Renderer || SDL_GetRendererOutputSize(Sdl->Renderer.get(), &outW, &outH) != 0 || outW <= 0 ||
        outH <= 0)
        outW = winW, outH = winH;
    const SDL_Rect pixels = FitFrame(DisplayWidth, DisplayHeight, outW, outH);
    if (outW == winW && outH == winH) {
        SetFramePlacement(DisplayWidth, DisplayHeight, pixels);
        return;
    }
    const auto toPoints = [](int v, int points, int total) {
        return static_cast<int>(int64_t(v) * points / std::max(total, 1));
    };
    SetFramePlacement(DisplayWidth, DisplayHeight,
                      SDL_Rect{toPoints(pixels.x, winW, outW), toPoints(pixels.y, winH, outH),
                               toPoints(pixels.w, winW, outW), toPoints(pixels.h, winH, outH)});
}

void TDIRECTDRAW::ShowFront()
{
    SDL_Renderer* renderer = Sdl->Renderer.get();
    if (!renderer || !Sdl->Texture || !ShellWindow())
        return;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const SDL_Rect target = FitFrame(DisplayWidth, DisplayHeight, outW, outH);
    PlaceFrame();
    // Whole multiples and the frame's own size copy pixels as they are; the
    // smooth scaling filters, and so does any other size in sharp scaling,
    // where only a window smaller than the frame leads.
    const bool whole = target.w % DisplayWidth == 0 && target.h % DisplayHeight == 0 &&
                       target.w / DisplayWidth == target.h / DisplayHeight;
    const bool filtered =
        FrameScaling == TFRAMESCALING::FrameSmooth || (FrameScaling == TFRAMESCALING::FrameSharp && !whole);
    SDL_SetTextureScaleMode(Sdl->Texture.get(), filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, Sdl->Texture.get(), nullptr, &target);
    WaitForPace();
    SDL_RenderPresent(renderer);
    ++PresentCount;
}

void TDIRECTDRAW::PaceUnchangedFrame(bool wait)
{
    if (SurfaceLocked)
        UnlockSurface();
    WaitNext = wait;
    WaitForPace();
}

void TDIRECTDRAW::FlipSurfaces(bool wait)
{
    if (!SurfacesExist || !BackBufferFlag)
        return;
    if (SurfaceLocked)
        UnlockSurface();
    // The wish to wait is just noted here; the waiting itself happens in the CopyToWindow that
    // shows the frame.
    WaitNext = wait;
    // In full screen the flip shows the whole back buffer; in a window it only
    // waits, and the copy to the window follows.
    if (FullScreenFlag)
        CopyToWindow(nullptr, 0);
}

// A texture whose contents the renderer dropped is made again and filled
// from the front copy; the copy that follows then adds the changed spans.
void TDIRECTDRAW::RestoreLostSurface()
{
    SurfaceLost = false;
    if (!Sdl->Renderer)
        return;
    CreateTexture();
    if (!Sdl->Texture)
        RaiseDirectXError("tdirectdraw.copytowindow() Surface__Restore failed", -1);
    ShowFrontRect(0, 0, DisplayWidth, DisplayHeight);
}

int32_t TDIRECTDRAW::CopyToWindow(const TCHANGESPAN* table, int32_t rows)
{
    if (!SurfacesExist)
        return 0;
    // Remembered because RestoreLostSurface clears the flag, and a rebuilt texture has to be
    // presented even when no span has changed.
    const bool restored = SurfaceLost;
    if (SurfaceLost)
        RestoreLostSurface();
    int32_t copied = 0;
    if (!table) {
        UploadRect(0, 0, DisplayWidth, DisplayHeight);
        copied = DisplayWidth * DisplayHeight;
    } else {
        // Neighbouring rows with the same span are joined into one upload. If rows 10 to 19 all
        // have the span 5 to 24, the call is UploadRect(5, 10, 20, 10) and copied grows by 200.
        rows = MinInt(rows, DisplayHeight);
        for (int32_t y = 0; y < rows;) {
            const int32_t x1 = MaxInt(table[y].MinX, 0);
            const int32_t x2 = MinInt(table[y].MaxX, DisplayWidth - 1);
            // An untouched row has its MinX above its MaxX, and a span wholly outside the frame
            // ends up the same way after clamping.
            if (x2 < x1) {
                ++y;
                continue;
            }
            int32_t y2 = y;
            // The next row's raw span is compared with the clamped one, so a row that reaches past
            // the edge is not joined and gets an upload of its own.
            while (y2 + 1 < rows && table[y2 + 1].MinX == x1 && table[y2 + 1].MaxX == x2)
                ++y2;
            UploadRect(x1, y, x2 - x1 + 1, y2 - y + 1);
            copied += (x2 - x1 + 1) * (y2 - y + 1);
            y = y2 + 1;
        }
    }
    // A frame in which nothing changed shows what the window shows already:
    // it is only paced, not presented (a repaint presents on its own).
    if (copied > 0 || restored)
        ShowFront();
    else
        WaitForPace();
    return copied;
}

int32_t TDIRECTDRAW::SyncBackBuffer(const TCHANGESPAN* table, int32_t rows)
{
    if (!SurfacesExist)
        return 0;
    // Runs UploadRect's copy the other way, from front to back, and leaves the texture alone. A
    // null table stands for the whole frame, as in CopyToWindow.
    const size_t pitch = size_t(DisplayWidth) * BytesPerPixelValue;
    if (!table) {
        Back = Front;
        return DisplayWidth * DisplayHeight;
    }
    int32_t copied = 0;
    rows = MinInt(rows, DisplayHeight);
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t x1 = MaxInt(table[y].MinX, 0);
        const int32_t x2 = MinInt(table[y].MaxX, DisplayWidth - 1);
        if (x2 < x1)
            continue;
        const size_t offset = size_t(y) * pitch + size_t(x1) * BytesPerPixelValue;
        std::memcpy(Back.data() + offset, Front.data() + offset, size_t(x2 - x1 + 1) * BytesPerPixelValue);
        copied += x2 - x1 + 1;
    }
    return copied;
}

void TDIRECTDRAW::WaitVerticalBlank()
{
    WaitNext = true;
    WaitForPace();
}

void TDIRECTDRAW::Repaint()
{
    // Shows the texture as it was last uploaded, so drawing that has not been presented yet stays
    // out of sight.
    if (SurfacesExist)
        ShowFront();
}

std::vector<TDIRECTDRAW::TMODE> TDIRECTDRAW::EnumerateModes()
{
    if (!DeviceCreated)
        CreateDevice();
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0)
        RaiseDirectXError("Enumerate Display Modes Failed", count);
    // Modes that differ just in refresh rate stay in the list as repeats. That does not disturb a
    // search, as FindMode takes the first one that has the depth asked for.
    std::vector<TMODE> modes;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0 && mode.format != 0)
            modes.push_back({mode.w, mode.h, DepthOfSdlFormat(mode.format)});
    }
    // Full screen shows the frame scaled to the display, so the usual frame
    // sizes are always available, in both high-colour depths.
    for (const TMODE standard : {TMODE{640, 480, 16}, TMODE{640, 480, 32}, TMODE{800, 600, 16},
                                 TMODE{800, 600, 32}, TMODE{1024, 768, 16}, TMODE{1024, 768, 32}}) {
        const bool listed = std::any_of(modes.begin(), modes.end(), [&](const TMODE& m) {
            return m.Width == standard.Width && m.Height == standard.Height && m.Depth == standard.Depth;
        });
        if (!listed)
            modes.push_back(standard);
    }
    return modes;
}

TDIRECTDRAW& GetDirectDraw()
{
    return Device.Get();
}

// ---- TVIDEO ----

TVIDEO::TVIDEO(int32_t width, int32_t height) : TIMAGE(width, height, TNOSTORAGE{}) {}

TVIDEO::~TVIDEO()
{
    // CloseVideo clears both pointers itself. These tests serve a surface destroyed in another
    // way, such as one whose constructor threw after it had made itself the display surface.
    if (CurrentVideo == this)
        CurrentVideo = nullptr;
    if (DisplaySurface() == this)
        SetDisplaySurface(nullptr);
}

// ---- TVIDEO_DIRECTX ----

TVIDEO_DIRECTX::TVIDEO_DIRECTX(int32_t width, int32_t height, int32_t depth, uint32_t modeWord)
    : TVIDEO(width, height)
{
    SetDisplaySurface(this);
    // Tracking needs a back buffer, and tracking replaces full sync. The order counts: a request
    // for both without a back buffer loses tracking first and so keeps vmFullSync. InitDisplay
    // adds vmBackBuffer for a window too late for this test, so a caller who wants tracking there
    // must pass that flag as well.
    if (!(modeWord & vmBackBuffer))
        modeWord &= ~vmTrackChanges;
    if (modeWord & vmTrackChanges)
        modeWord &= ~vmFullSync;
    // The inner try turns a failure into a library error, and the outer one closes the display.
    // That has to happen here, because a destructor does not run for an object whose constructor
    // throws.
    try {
        try {
            InitDisplay(width, height, depth, modeWord);
        } catch (const EQZ7EXCEPTION& e) {
            RaiseLibraryError(e.what(), e.ErrorCode, e);
        } catch (const std::exception&) {
            RaiseLibraryError("Error initialising video", errGraphicsUnknown);
        }
    } catch (...) {
        CloseDisplay();
        throw;
    }
    // The pointer starts in the middle with no button down, at 320, 240 in a 640x480 frame. The
    // range's corners are inclusive, hence the - 1.
    if (ModeWord & vmMouse) {
        TMOUSE& mouse = GetMouse();
        mouse.ResetMouse();
        mouse.SetMouseRange(0, 0, width - 1, height - 1);
        mouse.SetMousePosition(width / 2, height / 2);
        mouse.SetMouseState(width / 2, height / 2, 0);
    }
    if (ModeWord & vmSoftCursor) {
        Cursor = std::make_unique<TVIDEOCURSOR>(this);
        Cursor->LoadArrow();
    }
}

TVIDEO_DIRECTX::~TVIDEO_DIRECTX()
{
    // The screen goes first, so a cursor still drawn has nothing to restore.
    if (Cursor)
        Cursor->Target = nullptr;
    if (!DisplayClosed)
        CloseDisplay();
    Cursor.reset();
}

void TVIDEO_DIRECTX::InitDisplay(int32_t width, int32_t height, int32_t depth, uint32_t modeWord)
{
    ModeWord = modeWord;
    TDIRECTDRAW& device = GetDirectDraw();
    // Must be set before either Init call, since CreateRenderer reads it when it makes the
    // renderer.
    device.VsyncWanted = (modeWord & vmNoVSync) == 0;
    if (modeWord & vmWindowed) {
        if (DesktopBitsPerPixel() < 15)
            RaiseLibraryError("", errDesktopNotHighColour);
        device.InitWindowed(width, height);
        // A windowed surface has a back buffer whatever the caller asked for. Recording it here
        // also lets TVIDEOSTORAGE see it when it restarts video.
        ModeWord |= vmBackBuffer;
    } else {
        device.InitFullScreen(width, height, depth, (modeWord & vmBackBuffer) != 0);
    }
    // The format comes from the device and not from the arguments, because a window takes the
    // desktop's depth and a 24-bit mode is stored in 32 bits.
    const TDIRECTDRAW::TSURFACEFORMAT format = device.GetSurfaceFormat();
    SetFormat(width, height, format.BitsPerPixel, format.Pitch);
    if (format.BitsPerPixel == 8)
        Palette.SetRGB332Cube();
    else
        Palette.SetFormat(format.RedShift, format.RedBits, format.GreenShift, format.GreenBits,
                          format.BlueShift, format.BlueBits);
    DriverKind = DriverKindDirectDraw;
    ImageFlags &= ~ifSurfaceAttached;
    if (ModeWord & vmTrackChanges)
        SetImageFlag(ifTrackChanges, true);
    // The hooks are functions without an object, so those that touch the surface go through
    // CurrentVideo, which StartVideo sets after this constructor has returned.
    OnPump = UnmapCurrentSurface;
    OnAppActivated = MarkWholeSurface;
    OnErrorReport = OnBeforeMessageBox = OnQuit = CloseVideo;
    RepaintFromFrame = RepaintCurrent;
    FullScreenExposed = MarkWholeSurface;
    RestartVideoForDisplayChange = NoteDisplayChange;
    DisplayClosed = false;
}

void TVIDEO_DIRECTX::CloseDisplay()
{
    // Comes first, because the attached pixels point into the back buffer that is released below.
    SetSurfaceLock(false);
    // OnErrorReport, OnBeforeMessageBox and OnQuit are left pointing at CloseVideo, which returns
    // at once when there is no surface.
    OnPump = OnActivate = OnAppActivated = nullptr;
    RepaintFromFrame = nullptr;
    FullScreenExposed = nullptr;
    RestartVideoForDisplayChange = nullptr;
    ClearFramePlacement();
    if (TDIRECTDRAW* device = Device.Existing()) {
        device->ReleaseSurfaces();
        FreeDirectDraw();
    }
    DisplayClosed = true;
}

bool TVIDEO_DIRECTX::IsSurfaceLocked()
{
    const TDIRECTDRAW* device = Device.Existing();
    return device && device->SurfaceLocked;
}

void TVIDEO_DIRECTX::SetSurfaceLock(bool on)
{
    if (on) {
        TDIRECTDRAW* device = Device.Existing();
        if (device && !device->SurfaceLocked)
            device->LockSurface();
        // The lock is tested again after it was asked for, because LockSurface does nothing while
        // no surfaces exist. Drawing then goes to Scratch, sized by the last known DataSize.
        if (device && device->SurfaceLocked) {
            if (device->LockedPitch != 0) {
                Pitch = device->LockedPitch;
                DataSize = Pitch * Height;
            }
            Pixels.Attach(device->LockedAddress, DataSize);
        } else {
            Scratch.assign(size_t(DataSize > 0 ? DataSize : 0), 0);
            Pixels.Attach(Scratch.data(), DataSize);
        }
        ImageFlags |= ifSurfaceAttached;
        return;
    }
    // Runs to the end even when the device holds no lock, as the pixels may be attached to
    // Scratch.
    ImageFlags &= ~ifSurfaceAttached;
    if (TDIRECTDRAW* device = Device.Existing(); device && device->SurfaceLocked)
        device->UnlockSurface();
    Pixels.Release();
}

void TVIDEO_DIRECTX::Lock()
{
    // Calls nest, but the attached flag and not the count decides on mapping: Present and the
    // message hook can unmap the surface while the count is above 0, and the next Lock then maps
    // it again.
    ++LockCount;
    if (!SurfaceAttached())
        SetSurfaceLock(true);
}

void TVIDEO_DIRECTX::Unlock()
{
    // A surplus Unlock leaves the count at 0, so it cannot cancel a later Lock. With vmKeepLocked
    // the surface stays mapped until something else, such as Present, unmaps it.
    if (LockCount > 0)
        --LockCount;
    if (LockCount <= 0 && SurfaceAttached() && !(ModeWord & vmKeepLocked))
        SetSurfaceLock(false);
}

void TVIDEO_DIRECTX::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorValue colour)
{
    // Clipping here first makes the marked area equal to the filled one; ColourFill by itself
    // would clip to the frame and not to the clip rectangle. The fill writes to the back buffer
    // directly and needs no lock.
    ClampToClip(x1, y1, x2, y2);
    if (x1 > x2 || y1 > y2)
        return;
    if (TDIRECTDRAW* device = Device.Existing())
        device->ColourFill(x1, y1, x2, y2, ToNative(colour));
    MarkChanged(x1, y1, x2, y2);
}

void TVIDEO_DIRECTX::Clear(ColorValue colour)
{
    // Covers the whole surface and, unlike FillRect, takes no notice of the clip rectangle.
    if (TDIRECTDRAW* device = Device.Existing())
        device->ColourFill(0, 0, Width - 1, Height - 1, ToNative(colour));
    MarkChanged(0, 0, Width - 1, Height - 1);
}

bool TVIDEO_DIRECTX::AnyChange() const
{
    const TCHANGESPAN* spans = ChangeSpans();
    // Without a table nothing is known about the changes, so the frame counts as changed.
    if (!spans)
        return true;
    // Limited by what the table holds as well as by the height, so that the loop cannot read past
    // the table's end.
    const int32_t rows = MinInt(Height, ChangeTable->Size / int32_t(sizeof(TCHANGESPAN)));
    for (int32_t y = 0; y < rows; ++y)
        if (spans[y].MinX <= spans[y].MaxX)
            return true;
    return false;
}

// The shown frame keeps the pointer where it was last drawn. When it is to be
// drawn elsewhere (the mouse moved, or the picture or hotspot changed), the
// old place is marked so that it is shown again without it; true then.
bool TVIDEO_DIRECTX::NoteCursorMove()
{
    // An empty rectangle, which stands for a pointer without a picture. The corners are inclusive:
    // a picture 32 wide drawn at x = 100 covers 100 to 131.
    TCLIPRECT rect{0, 0, -1, -1};
    if (Cursor->CursorPicture) {
        rect.X1 = GetMouse().X() + Cursor->HotspotX;
        rect.Y1 = GetMouse().Y() + Cursor->HotspotY;
        rect.X2 = rect.X1 + Cursor->CursorPicture->Width - 1;
        rect.Y2 = rect.Y1 + Cursor->CursorPicture->Height - 1;
    }
    // The first call counts as a move, since the pointer has yet to be drawn, but it has no old
    // place to mark.
    const bool moved = !CursorShown || rect.X1 != CursorRect.X1 || rect.Y1 != CursorRect.Y1 ||
                       rect.X2 != CursorRect.X2 || rect.Y2 != CursorRect.Y2;
    if (moved && CursorShown)
        MarkChanged(CursorRect.X1, CursorRect.Y1, CursorRect.X2, CursorRect.Y2);
    CursorShown = true;
    CursorRect = rect;
    return moved;
}

void TVIDEO_DIRECTX::Present()
{
    // Kept so that RelockAfterPresent can put the lock back, which lets a caller present while it
    // holds one.
    const int32_t lockCount = LockCount;
    if (IsSurfaceLocked())
        SetSurfaceLock(false);
    PumpMessages();
    // Handling messages may run CloseVideo, which deletes this object. The device is therefore
    // asked for first: closing the display frees it, and the test then returns without reading a
    // member.
    if (!Device.Existing() || DisplayClosed)
        return;
    TDIRECTDRAW& device = *Device.Existing();
    const bool wait = (ModeWord & vmNoVSync) == 0;
    const bool cursor = (ModeWord & vmMouse) && Cursor;
    const bool tracked = (ModeWord & vmTrackChanges) && ChangeTable && TracksChanges();
    if (tracked) {
        // Has to come before AnyChange, because a move marks the pointer's old place. A lost
        // texture rules out the shortcut as well, since the rebuilding happens in CopyToWindow.
        const bool moved = cursor && NoteCursorMove();
        if (!moved && !AnyChange() && !device.SurfaceLost) {
            // Nothing to show: the frame costs its pace and no more.
            LastCopied = 0;
            device.PaceUnchangedFrame(wait);
            RelockAfterPresent(lockCount);
            return;
        }
    }
    if (cursor) {
        // The pointer is drawn into the back buffer itself, and so it reaches the screen with the
        // frame. HideCursor takes it out again after the copy, which keeps it out of later
        // drawing.
        SetSurfaceLock(true);
        Cursor->ShowCursorAt(GetMouse().X(), GetMouse().Y());
        SetSurfaceLock(false);
    }
    if (ModeWord & vmWindowed) {
        device.FlipSurfaces(wait);
        if (ModeWord & vmTrackChanges) {
            LastCopied = device.CopyToWindow(ChangeSpans(), Height);
            ResetChanges();
        } else {
            LastCopied = device.CopyToWindow(nullptr, 0);
        }
    } else if (device.BackBufferFlag) {
        device.FlipSurfaces(wait);
        // A full-screen flip uploads the whole frame whatever has changed, so the count is the
        // full size; the spans serve just to sync the back buffer.
        LastCopied = Width * Height;
        if (ModeWord & vmFullSync) {
            device.SyncBackBuffer(nullptr, 0);
        } else if (tracked) {
            device.SyncBackBuffer(ChangeSpans(), Height);
            ResetChanges();
        }
    } else {
        // FlipSurfaces would return at once without a back buffer, so the wait is made here. It
        // uses up WaitNext, and the copy then presents without waiting a second time.
        if (wait)
            device.WaitVerticalBlank();
        LastCopied = device.CopyToWindow(nullptr, 0);
    }
    if (cursor) {
        SetSurfaceLock(true);
        Cursor->HideCursor();
        SetSurfaceLock(false);
        // Taking the pointer out of the surface is no change to the shown
        // frame, which keeps it until it moves (NoteCursorMove).
        if (tracked)
            ResetChanges();
    }
    RelockAfterPresent(lockCount);
}

void TVIDEO_DIRECTX::RelockAfterPresent(int32_t lockCount)
{
    if (lockCount > 0) {
        // SetSurfaceLock leaves LockCount alone, so the caller's count is written back separately
        // and its later Unlock calls still balance.
        SetSurfaceLock(true);
        LockCount = lockCount;
    }
}

// ---- mode list ----

TVIDEOMODELIST::~TVIDEOMODELIST()
{
    ModeList.Forget(this);
}

void TVIDEOMODELIST::RefreshModes()
{
    Modes.clear();
    for (const TDIRECTDRAW::TMODE& mode : GetDirectDraw().EnumerateModes())
        Modes.push_back(VideoMode{mode.Width, mode.Height, mode.Depth, DriverKindDirectDraw, 0});
}

const VideoMode* TVIDEOMODELIST::FindMode(int32_t width, int32_t height, int32_t depth) const
{
    // A depth other than 0 must match exactly, otherwise the result is null. Depth 0 takes the
    // deepest mode of that size: of 16 and 32 bits, the one with 32.
    const VideoMode* best = nullptr;
    for (const VideoMode& mode : Modes) {
        if (mode.Width != width || mode.Height != height)
            continue;
        if (depth != 0 && mode.Depth == depth)
            return &mode;
        if (depth == 0 && (!best || mode.Depth > best->Depth))
            best = &mode;
    }
    return best;
}

TVIDEOMODELIST& GetModeList()
{
    // The first use reads the modes and creates the device where there is none. Later calls return
    // the stored list until RefreshModes is called again.
    if (!ModeList.Existing())
        ModeList.Get().RefreshModes();
    return ModeList.Get();
}

// ---- module operations ----

namespace {

std::string ModeText(int32_t width, int32_t height, int32_t depth)
{
    return std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
}

} // namespace

int32_t StartVideo(int32_t width, int32_t height, int32_t depth, uint32_t modeWord)
{
    if (CurrentVideo)
        CloseVideo();
    // Depth 0 asks for the desktop's depth. In full screen an 8-bit desktop gives 16; for a window
    // the low depth is passed on, and InitDisplay refuses it.
    if (depth == 0) {
        depth = DesktopBitsPerPixel();
        if (depth < 15 && !(modeWord & vmWindowed))
            depth = 16;
    }
    // Chooses how a failure is told: by a raised library error, or by its code as the return
    // value, where 0 means success.
    const bool raise = (modeWord & vmRaiseErrors) != 0;
    std::unique_ptr<TVIDEO> surface;
    try {
        if (modeWord & vmWindowed) {
            surface = std::make_unique<TVIDEO_DIRECTX>(width, height, depth, modeWord);
        } else {
            const VideoMode* mode = GetModeList().FindMode(width, height, depth);
            // A second search accepts another depth of the same size: 800x600x8, where that mode
            // is not listed, becomes 800x600x32.
            if (!mode && (modeWord & vmAnyDepth))
                mode = GetModeList().FindMode(width, height, 0);
            if (!mode) {
                if (raise)
                    RaiseLibraryError(ModeText(width, height, depth), errVideoModeUnsupported);
                return errVideoModeUnsupported;
            }
            if (mode->DriverKind == DriverKindDirectDraw)
                surface = std::make_unique<TVIDEO_DIRECTX>(mode->Width, mode->Height, mode->Depth, modeWord);
        }
    } catch (const EQZ7EXCEPTION& e) {
        if (raise)
            RaiseLibraryError(e.what(), e.ErrorCode, e);
        return e.ErrorCode;
    }
    if (!surface) {
        if (raise)
            RaiseLibraryError(ModeText(width, height, depth), errVideoModeUnsupported);
        return errVideoModeUnsupported;
    }
    CurrentVideo = surface.release();
    RegisterAutoRelease(CurrentVideo);
    return 0;
}

void CloseVideo()
{
    if (!CurrentVideo)
        return;
    TVIDEO* surface = CurrentVideo;
    UnregisterAutoRelease(surface);
    if (DisplaySurface() == surface)
        SetDisplaySurface(nullptr);
    // Cleared before the delete, so that a hook that calls CloseVideo while the surface is being
    // destroyed finds nothing to close and does not delete it twice.
    CurrentVideo = nullptr;
    delete surface;
}

TVIDEO& GetVideo()
{
    if (!CurrentVideo)
        RaiseLibraryError("", errVideoNotInitialised);
    return *CurrentVideo;
}

bool VideoExists()
{
    return CurrentVideo != nullptr;
}

void PresentVideo()
{
    if (CurrentVideo)
        CurrentVideo->Present();
    if (RestartPending && CurrentVideo) {
        // Cleared before the restart, so that a display change noted while it runs asks for
        // another one. The picture is not saved, and the surface is replaced by a new object, so a
        // reference taken earlier from GetVideo no longer holds.
        RestartPending = false;
        TVIDEOSTORAGE restart(false);
        restart.Restore();
    }
}

void StopVideoUnit()
{
    CloseVideo();
    FreeDirectDraw();
}

// ---- TVIDEOSTORAGE ----

TVIDEOSTORAGE::TVIDEOSTORAGE(bool savePicture)
{
    if (!CurrentVideo)
        return;
    TVIDEO& video = *CurrentVideo;
    // Made even when no picture is to be saved, because it carries the size and because Restore
    // takes a null Picture to mean that there was no video to restore.
    Picture = std::make_unique<TIMAGE>(video.Width, video.Height);
    SavedDepth = video.BitsPerPixel;
    // Records that the pointer was aimed at this surface, so that Restore aims it at the new one.
    if (video.Cursor && video.Cursor->Target == &video)
        SavedFlags |= 1;
    if (savePicture) {
        const uint32_t flags = video.ImageFlags;
        // With the colour key on, pixels of the key colour would be skipped and be absent from the
        // saved picture.
        video.ImageFlags &= ~ifColorKey;
        video.Draw(*Picture, 0, 0);
        video.ImageFlags = flags;
        SavedFlags |= 2;
    }
    SavedModeWord = video.ModeWord;
    // Taken out before CloseVideo, which would destroy the pointer together with the surface that
    // owns it.
    SavedCursor = std::move(video.Cursor);
    CloseVideo();
}

TVIDEOSTORAGE::~TVIDEOSTORAGE()
{
    try {
        Restore();
    } catch (const std::exception&) {
        // Only reached while another error unwinds past the storage: that
        // error is the one the program reports.
    }
}

int32_t TVIDEOSTORAGE::Restore()
{
    if (!Picture)
        return 0;
    // Moving the picture out first makes Restore work once: a later call, the destructor's
    // included, returns 0 even if StartVideo fails or raises below.
    const std::unique_ptr<TIMAGE> picture = std::move(Picture);
    const int32_t result = StartVideo(picture->Width, picture->Height, SavedDepth, SavedModeWord);
    if (result != 0 || !CurrentVideo)
        return result;
    TVIDEO& video = *CurrentVideo;
    if (SavedCursor) {
        if (SavedFlags & 1)
            SavedCursor->Target = &video;
        // Replaces the pointer that StartVideo made for a mode with vmSoftCursor, so the program
        // keeps the picture and hotspot it had set.
        video.Cursor = std::move(SavedCursor);
    }
    if (SavedFlags & 2) {
        picture->Draw(video, 0, 0);
        // With a back buffer the picture is presented straight away and then drawn again, so that
        // the surface also holds it when the next frame is drawn.
        if (SavedModeWord & vmBackBuffer) {
            PresentVideo();
            picture->Draw(video, 0, 0);
        }
    }
    return 0;
}

} // namespace qz7
