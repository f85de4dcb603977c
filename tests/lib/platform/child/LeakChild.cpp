// A program of the platform that loses a block of its own before it ends:
// the leak checker must still report it, whatever the platform suppresses.

#include <cstdlib>

#include "lib/platform/WinShell.h"

int main()
{
    // Kept in a volatile pointer that is then cleared, so that no optimiser
    // can drop the allocation and nothing still points at it at exit.
    void* volatile lost = std::malloc(4096);
    lost = nullptr;
    return qz7::WindowExists() || lost ? 1 : 0;
}
