#pragma once
// The root class of every library object and the automatic-release list that
// frees the library's singletons when the library core shuts down.

#include <cstdint>

namespace qz7 {

// Flags bit that marks an object held by the automatic-release list.
inline constexpr uint32_t AutoReleaseFlag = 0x00010000;

class TQZCLASS {
public:
    TQZCLASS() = default;
    // A copy is a new object: it is not on the release list even if the original is.
    TQZCLASS(const TQZCLASS&) : Flags(0) {}
    TQZCLASS& operator=(const TQZCLASS&) { return *this; }
    virtual ~TQZCLASS();

    uint32_t Flags = 0;
};

// Hands ownership of a heap object to the release list; it is deleted by
// ReleaseAll unless somebody deletes it first (its destructor unregisters it).
void RegisterAutoRelease(TQZCLASS* object);
// Takes the first node holding the object off the list; ownership returns to the caller.
void UnregisterAutoRelease(TQZCLASS* object);
// Deletes every registered object in registration order, then empties the list.
void ReleaseAll();
// Number of nodes on the list (for diagnostics and tests).
int AutoReleaseCount();

} // namespace qz7
