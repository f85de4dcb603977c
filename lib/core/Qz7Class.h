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

// The slot of a library singleton, the one way they are all made: the getter
// makes the object on first use and hands it to the release list; the
// object's destructor (run by ReleaseAll, or by an owner that frees it
// earlier) calls Forget, so that the next use makes a new one. A slot is a
// constant-initialised static: nothing runs before the program's units start.
template <class T> class TSINGLETON {
public:
    constexpr TSINGLETON() = default;
    TSINGLETON(const TSINGLETON&) = delete;
    TSINGLETON& operator=(const TSINGLETON&) = delete;

    // The object; made as a Made (T or a class derived from it) and
    // registered for automatic release when there is none.
    template <class Made = T> T& Get()
    {
        if (!Object) {
            Object = new Made();
            RegisterAutoRelease(Object);
        }
        return *Object;
    }
    // The object, or null when none exists.
    T* Existing() const { return Object; }
    // Frees the object now, if there is one.
    void Free()
    {
        if (T* object = Object) {
            UnregisterAutoRelease(object);
            delete object;
        }
    }
    // For T's destructor: the slot no longer holds the object.
    void Forget(const T* object)
    {
        if (Object == object)
            Object = nullptr;
    }

private:
    T* Object = nullptr;
};

} // namespace qz7
