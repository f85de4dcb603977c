#pragma once
// The GUI toolkit's factory functions: each creates an element, hands it to
// its parent (which owns it from then on) and returns it. A root made by
// NewGui (image) belongs to the caller. FreeGui (GuiElement.h) frees either.
//
// A frame of a program with a GUI: the mouse state to the root's MouseEvent,
// each key read from the keyboard to its KeyPress, the root's Update, the
// present, then TakeEvent (evReleased for a click, evEnter for Enter) on the
// elements the program cares about.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/gui/GuiElement.h"
#include "lib/gui/GuiPaint.h"
#include "lib/gui/GuiWidgets.h"

namespace qz7 {

// A root over the image (by default the display surface).
std::unique_ptr<TGUI> NewGui(TIMAGE* image = nullptr);
// A root over the image that is also a child of another element: a panel
// the parent's Update draws and its MouseEvent and KeyPress reach.
TGUI* NewGui(TGUI_ELEMENT& parent, TIMAGE* image = nullptr);
TGUI_SURFACE* NewSurface(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
TGUI_LABEL* NewLabel(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const std::string& text);
TGUI_BUTTON* NewButton(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       const std::string& caption);
TGUI_EDITBOX* NewEditBox(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         const std::string& text);
TGUI_NUMBERBOX* NewNumberBox(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t minimum, int32_t maximum, int32_t value);
TGUI_PROGRESSBAR* NewProgressBar(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t position, int32_t maximum);
TGUI_TITLEBAR* NewTitleBar(TGUI_ELEMENT& parent, const std::string& caption);

} // namespace qz7
