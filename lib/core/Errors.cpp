/*
 * Turns the library's numeric error codes into exceptions and descriptive text. The
 * RaiseLibraryError overloads throw an EQZ7EXCEPTION, which either captures the current stack or
 * takes over the stack of the error that caused it. ErrorDescription looks a code up in the
 * constant table separately: raising never consults the table, so the message of an exception is
 * whatever its caller passed.
 */
#include "lib/core/Errors.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
// Defined only where the execinfo.h header exists; without it Capture compiles to a version that
// records no frames.
#define QZ7_HAVE_EXECINFO 1
#endif

namespace qz7 {
namespace {

// The texts are the library's own, spelling included: callers and reports
// compare against them.
constexpr TERRORENTRY Table[ErrorTableSize] = {
    {errUnknown, "errUnknown", "Unknown qz7suite error."},
    {errSelfNotAssigned, "errSelfNotAssigned", "The \"Self\" referenced class has not been assigned."},
    {errTargetNotAssigned, "errTargetNotAssigned", "The \"Target\" referenced clsas has not been assigned."},
    {errAudioUnavailable, "errAudioUnavailable", "Audio output not available/supported."},
    {errAudioNotInitialised, "errAudioNotInitialised",
     "Audio engine access attempted when audio has not been initialised."},
    {errSoundLoadedBeforeAudio, "errSoundLoadedBeforeAudio",
     "Sounds must not be loaded into audio has been initialised\n"
     "This allows sounds to be optimised for each audio format."},
    {errFileNotFound, "errFileNotFound", "The specified file could not be found."},
    {errFileTypeUnknown, "errFileTypeUnknown", "The specified file is of an unrecognised type."},
    {errVideoModeUnsupported, "errVideoModeUnsupported",
     "The specified video mode is not supported by the display hardware."},
    {errVideoNotInitialised, "errVideoNotInitialised",
     "Video access attempted when video mode has not been initialised."},
    {errFramebufferDenied, "errFramebufferDenied",
     "Application denied access to Linear Framebuffer Video under Windows 2000/XP\n"
     "This operating system prevents direct access to video memory from DOS boxes."},
    {errGraphicsUnknown, "errGraphicsUnknown",
     "An unknown error has occured in the qz7suite graphics subsystem.\n"
     "Please report this error to the author of this application"},
    {errWindowedModeUnavailable, "errWindowedModeUnavailable",
     "Application attempted to open a Windowed application when not utilising\n"
     "qz7suite DirectX GUI mode, or from an operating system other than Windows."},
    {errVideoDriverMissing, "errVideoDriverMissing",
     "Required graphical driver support not found or accessible.\n"
     "Check video card drivers, or operating system compatibility."},
    {errDesktopNotHighColour, "errDesktopNotHighColour",
     "The application attempted to create a DirectX display on the desktop,\n"
     "but the desktop is not presently in High or True-colour mode."},
    {errImageInvalidated, "errImageInvalidated",
     "The image memory has been marked as invalidated, and there is no handler\n"
     "installed by the image to re-validate the memory."},
    {errOutOfMemory, "errOutOfMemory", "The memory allocation request failed; check available memory."},
    {errBadAddress, "errBadAddress",
     "The specified URI (Uniform Resource Locator) is invalid.\n"
     "Ensure the URI is a full address (e.g. http://www.example.com/index.html)"},
    {errSocketLibrary, "errSocketLibrary", "Unable to open compatible version of Winsock socket library."},
    {errHostNotResolved, "errHostNotResolved",
     "Unable to resolve the host name. The host name may be invalid, or there\n"
     "may be a problem connecting to the DNS. (check Internet connection)"},
    {errSocketOpen, "errSocketOpen",
     "There was an error attempting to open the specified socket.\n"
     "Check to ensure the socket is not already open, or disabled."},
    {errConnectFailed, "errConnectFailed",
     "Unable to establish a connection to the host.\n"
     "There may be a network problem, or the host may be unavailable or busy."},
    {errRequestSendFailed, "errRequestSendFailed", "Unable to send transfer request to the host."},
    {errUnexpectedReply, "errUnexpectedReply", "The server returned unexpected information,"},
};

} // namespace

// The pointer leads to ErrorTableSize entries with no end marker, so callers must bound their
// loops by that constant. The table is static and constant, so the pointer stays valid and must
// not be freed.
const TERRORENTRY* ErrorTable()
{
    return Table;
}

// Kept out of line so that it has a stack frame of its own. If it were inlined, the first recorded
// address would belong to the caller, and a reader that skips one frame for Capture would lose a
// real one.
[[gnu::noinline]] void TRAISESTACK::Capture()
{
#ifdef QZ7_HAVE_EXECINFO
    void* raw[Capacity];
    // backtrace writes at most Capacity addresses and returns how many it wrote. On a deeper stack
    // the outermost callers are dropped and the innermost 48 kept.
    Count = backtrace(raw, Capacity);
    for (int i = 0; i < Count; ++i)
        Frames[static_cast<size_t>(i)] = reinterpret_cast<uintptr_t>(raw[i]);
#else
    // A count of zero makes ToVector return an empty vector, so code that reads the stack needs no
    // separate case for this platform.
    Count = 0;
#endif
}

EQZ7EXCEPTION::EQZ7EXCEPTION(const std::string& message, int32_t code)
    : std::runtime_error(message), ErrorCode(code)
{
    // Runs in the constructor, before the throw unwinds anything, so the callers that led to the
    // error are still on the stack.
    RaisedAt.Capture();
}

// Capture is deliberately not called here: it would overwrite the copied frames with those of the
// handler that raises the error again. Only the stack is taken from the cause; its message and
// code are dropped unless the caller works them into the new ones.
EQZ7EXCEPTION::EQZ7EXCEPTION(const std::string& message, int32_t code, const EQZ7EXCEPTION& cause)
    : std::runtime_error(message), ErrorCode(code), RaisedAt(cause.RaisedAt)
{
}

void RaiseLibraryError(const std::string& message, int32_t code)
{
    throw EQZ7EXCEPTION(message, code);
}

void RaiseLibraryError(const std::string& message, int32_t code, const EQZ7EXCEPTION& cause)
{
    throw EQZ7EXCEPTION(message, code, cause);
}

void RaiseLibraryError(const std::string& message)
{
    RaiseLibraryError(message, errUnknown);
}

// A linear search is enough for a table this short. Codes are compared whole, so 0x00040007 finds
// nothing even though other codes share its upper half.
std::string ErrorDescription(int32_t code)
{
    for (const TERRORENTRY& entry : Table)
        if (entry.Code == code)
            return entry.Description;
    return "No error description available.";
}

} // namespace qz7
