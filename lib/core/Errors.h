#pragma once
// The library's exception, its error codes and their descriptions.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qz7 {

// Upper 16 bits name the area, lower 16 bits number the error within it.
inline constexpr int32_t errUnknown = 0x10000000;
inline constexpr int32_t errSelfNotAssigned = 0x00000001;
inline constexpr int32_t errTargetNotAssigned = 0x00000002;
inline constexpr int32_t errAudioUnavailable = 0x00010000;
inline constexpr int32_t errAudioNotInitialised = 0x00010001;
inline constexpr int32_t errSoundLoadedBeforeAudio = 0x00010002;
inline constexpr int32_t errFileNotFound = 0x00020000;
inline constexpr int32_t errFileTypeUnknown = 0x00020001;
inline constexpr int32_t errVideoModeUnsupported = 0x00040000;
inline constexpr int32_t errVideoNotInitialised = 0x00040001;
inline constexpr int32_t errFramebufferDenied = 0x00040002;
inline constexpr int32_t errGraphicsUnknown = 0x00040006;
inline constexpr int32_t errWindowedModeUnavailable = 0x00040003;
inline constexpr int32_t errVideoDriverMissing = 0x00040004;
inline constexpr int32_t errDesktopNotHighColour = 0x00040005;
inline constexpr int32_t errImageInvalidated = 0x00080000;
inline constexpr int32_t errOutOfMemory = 0x00100000;
inline constexpr int32_t errBadAddress = 0x00800001;
inline constexpr int32_t errSocketLibrary = 0x00800002;
inline constexpr int32_t errHostNotResolved = 0x00800003;
inline constexpr int32_t errSocketOpen = 0x00800004;
inline constexpr int32_t errConnectFailed = 0x00800005;
inline constexpr int32_t errRequestSendFailed = 0x00800006;
inline constexpr int32_t errUnexpectedReply = 0x00800007;

// The return addresses of the stack at the moment an error was raised,
// innermost first. The error report is built long after the stack has
// unwound, so the place that raised travels with the error. A fixed array:
// copying an error never allocates.
struct TRAISESTACK {
    static constexpr int Capacity = 48;
    std::array<uintptr_t, Capacity> Frames{};
    int Count = 0;

    // Records the calling thread's stack, this function's own frame first.
    void Capture();
    std::vector<uintptr_t> ToVector() const
    {
        return std::vector<uintptr_t>(Frames.begin(), Frames.begin() + Count);
    }
};

// A library error: a message and a numeric code. It derives from
// std::runtime_error so that generic handlers still see its message, and is
// a type of its own so that it can be caught apart from other errors. It
// records the stack where it is made.
class EQZ7EXCEPTION : public std::runtime_error {
public:
    EQZ7EXCEPTION(const std::string& message, int32_t code);
    // The same error raised again with other words or code: it keeps the
    // place where it was first raised.
    EQZ7EXCEPTION(const std::string& message, int32_t code, const EQZ7EXCEPTION& cause);

    int32_t ErrorCode;
    TRAISESTACK RaisedAt;
};

struct TERRORENTRY {
    int32_t Code;
    const char* Name;
    const char* Description;
};

// The fixed table, in lookup order (the first match wins).
inline constexpr int ErrorTableSize = 24;
const TERRORENTRY* ErrorTable();

[[noreturn]] void RaiseLibraryError(const std::string& message, int32_t code);
[[noreturn]] void RaiseLibraryError(const std::string& message);
// Raises a library error again with other words or code, keeping where the
// cause was raised (for handlers that add their explanation and pass it on).
[[noreturn]] void RaiseLibraryError(const std::string& message, int32_t code, const EQZ7EXCEPTION& cause);

// The table text for a code, or "No error description available.".
std::string ErrorDescription(int32_t code);

} // namespace qz7
