/*
 * Shows frames and turns the left button's held state into single presses by remembering whether
 * it was up before.
 */
#include "game/table/Waiting.h"

#include "game/settings/Settings.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Timer.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"

namespace carrowby {

void PresentAndPump()
{
    qz7::PresentVideo();
    qz7::PumpMessages();
}

void WaitOrClick(float seconds)
{
    qz7::TTIMER timer;
    timer.ResetTimer();
    bool wasUp = !qz7::MouseLeftDown();
    for (;;) {
        PresentAndPump();
        const bool down = qz7::MouseLeftDown();
        if (down && wasUp)
            return;
        if (!down)
            wasUp = true;
        // The factor is read afresh each round; at a pace of 2, 1.5 seconds become 3.
        if (timer.ElapsedSeconds() > seconds * PaceFactor())
            return;
    }
}

TFRESHPRESS::TFRESHPRESS() : WasUp(!qz7::MouseLeftDown()) {}

bool TFRESHPRESS::Take()
{
    const bool down = qz7::MouseLeftDown();
    const bool fresh = down && WasUp;
    // Stored on every look, so up, down, down, up, down yields two presses.
    WasUp = !down;
    return fresh;
}

} // namespace carrowby
