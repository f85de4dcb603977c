// The runtime's throw hook: every C++ exception the program throws passes
// through __cxa_throw, which records the stack at the throw beside the
// object's address before the real throw runs. The error report looks the
// record up when the exception reaches the top of the program, long after its
// stack has unwound. (Library errors carry their own stack as well; this is
// for every other exception.)

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <typeinfo>

#include "lib/core/Errors.h"
#include "lib/platform/ErrorReport.h"

namespace qz7 {
namespace {

struct TTHROWN {
    const void* Object = nullptr;
    TRAISESTACK Stack;
};

// The last few throws of each thread: an exception caught and replaced by
// another while it is handled needs more than one.
constexpr size_t ThrownKept = 8;
thread_local std::array<TTHROWN, ThrownKept> Thrown;
thread_local size_t NextThrown = 0;

using TTHROWFUNCTION = void (*)(void*, std::type_info*, void (*)(void*));

TTHROWFUNCTION RealThrow()
{
    static const TTHROWFUNCTION real = reinterpret_cast<TTHROWFUNCTION>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return real;
}

} // namespace

[[gnu::noinline]] void NoteThrow(const void* object)
{
    TTHROWN& slot = Thrown[NextThrown];
    NextThrown = (NextThrown + 1) % ThrownKept;
    slot.Object = object;
    slot.Stack.Capture();
}

const TRAISESTACK* ThrownStack(const void* object)
{
    if (!object)
        return nullptr;
    for (size_t i = 1; i <= ThrownKept; ++i) {
        const TTHROWN& slot = Thrown[(NextThrown + ThrownKept - i) % ThrownKept];
        if (slot.Object == object)
            return &slot.Stack;
    }
    return nullptr;
}

} // namespace qz7

extern "C" [[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*))
{
    qz7::NoteThrow(object);
    const qz7::TTHROWFUNCTION real = qz7::RealThrow();
    if (!real)
        std::abort();
    real(object, type, destructor);
    std::abort(); // the real throw never returns
}
