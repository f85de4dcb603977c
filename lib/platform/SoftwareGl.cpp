// Whether the window's graphics library would draw on the processor, known
// before any of it is loaded.
//
// A GL renderer on Mesa's llvmpipe draws every frame on the processor through
// a detour, at several times the cost of SDL's own software renderer, and
// the first GL context already loads LLVM and starts one rasteriser thread a
// core that stay for the rest of the process (some 60 MiB and 30 threads on
// a virtual X server). Asking the GL renderer for its name comes too late for
// that, so the window system is asked first: Mesa reaches the graphics
// hardware of an X server only through its DRI3 or DRI2 extension, and the
// vendor driver that has neither announces its own NV-GLX. A server with none
// of them (Xvfb, a VNC server) gets GL from llvmpipe alone. The environment's
// own request for software GL counts as well.

#include <cstdlib>
#include <cstring>

#include "lib/platform/ShellInternal.h"

// Xlib's macros (None, Bool, Status) would rewrite names in the headers
// above, so the window system's header comes last.
#include <SDL_syswm.h>

namespace qz7 {
namespace {

bool EnvironmentAsksSoftwareGl()
{
    const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (always && *always && std::strcmp(always, "0") != 0 && std::strcmp(always, "false") != 0)
        return true;
    const char* gallium = std::getenv("GALLIUM_DRIVER");
    if (!gallium)
        return false;
    for (const char* software : {"llvmpipe", "softpipe", "swr"})
        if (std::strcmp(gallium, software) == 0)
            return true;
    return false;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// The server's extensions, asked through the Xlib that SDL's X11 driver has
// loaded already (the program links no Xlib of its own).
bool X11ServerLacksGpuPath(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib)
        return false;
    using TQUERYEXTENSION = int (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<TQUERYEXTENSION>(SDL_LoadFunction(xlib, "XQueryExtension"));
    bool lacks = false;
    if (query) {
        int opcode = 0, event = 0, error = 0;
        lacks = true;
        for (const char* name : {"DRI3", "DRI2", "NV-GLX"})
            if (query(info.info.x11.display, name, &opcode, &event, &error))
                lacks = false;
    }
    SDL_UnloadObject(xlib);
    return lacks;
}
#else
bool X11ServerLacksGpuPath(SDL_Window*)
{
    return false;
}
#endif

} // namespace

bool WindowGlIsSoftware(SDL_Window* window)
{
    return window && (EnvironmentAsksSoftwareGl() || X11ServerLacksGpuPath(window));
}

} // namespace qz7
