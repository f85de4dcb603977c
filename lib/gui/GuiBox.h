#pragma once
// A box over the program's own frame that tells the player something (OK)
// or asks (OK or Cancel), drawn with the GUI's widgets on the video surface
// and answered by the mouse or the keys alike: Tab or the arrows move a
// visible focus between the buttons, Enter or Space presses the focused one
// (Enter alone presses OK), Escape cancels. The frame under the box comes
// back when it closes.
//
// The window shell's own boxes (the quit confirmation, the notices) become
// such boxes once a program asks for them with UseGuiBoxes; the error report,
// which closes the video first, and a program without a real display keep
// the window system's boxes.

#include <string>

#include "lib/gui/GuiPaint.h"

namespace qz7 {

class TFONT;

struct TGUIBOXLOOK {
    // The buttons' and labels' style; its label text colours the message.
    const GuiStyle* Style = &DefaultGuiStyle;
    // Null for the default font.
    TFONT* Font = nullptr;
    PaintRecord Panel = SolidPaint(0x02888888);
    PaintRecord PanelFrame = CustomPaint(DoubleBevel, 0x02FFFFFF, 0x02000000);
};

// Runs the box on the video surface until it is answered; true for OK (a
// box without Cancel always answers OK). A box asked for while another is
// open (the window closed a second time while the first asks) answers
// Cancel at once.
bool RunGuiBox(const std::string& caption, const std::string& text, bool okCancel,
               const TGUIBOXLOOK& look = {});

// The shell's boxes shown as GUI boxes in this look while the video is open,
// until UseNativeBoxes. The look's style and font must outlive that.
void UseGuiBoxes(const TGUIBOXLOOK& look);
void UseNativeBoxes();

} // namespace qz7
