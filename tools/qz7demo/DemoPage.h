#pragma once
// A page of qz7demo: one picture that shows a part of the library at work.
// A page draws its whole screen when it is shown and, each frame, only what
// moved, so that the video layer's change tracking shows just that (an idle
// page costs almost nothing).
//
// A new page is a source file in this folder that defines its factory, and
// one line in the page table of main.cpp.

#include <cstdint>
#include <memory>

#include "lib/image/Image.h"

class TDEMOPAGE {
public:
    virtual ~TDEMOPAGE() = default;
    // Draws the whole screen.
    virtual void Open(qz7::TIMAGE& screen) = 0;
    // Draws what changed in this frame (frames count from 0 after Open).
    virtual void Frame(qz7::TIMAGE& screen, long frame) = 0;
    // A key the demo itself does not use; true when the page used it.
    virtual bool Key(int32_t) { return false; }
};

using TDEMOPAGEFACTORY = std::unique_ptr<TDEMOPAGE> (*)();

struct TDEMOPAGEENTRY {
    const char* Name;    // selects it: "--page NAME"
    const char* Summary; // one line for --help
    TDEMOPAGEFACTORY Make;
};

// The pages of this folder.
std::unique_ptr<TDEMOPAGE> MakePlatformPage();
std::unique_ptr<TDEMOPAGE> MakeFontPage();
