/*
 * Builds GUI elements with their parent already set, so the base constructor can copy the parent's
 * font, vertical offset and style, and then has AddChild put them in the parent's list, which owns
 * them.
 */
#include "lib/gui/Gui.h"

namespace qz7 {

// With a null image the constructor takes the display surface; if there is none, the bounds become
// 0,0,-1,-1, which contain no point, so the mouse never hits the root.
std::unique_ptr<TGUI> NewGui(TIMAGE* image)
{
    return std::make_unique<TGUI>(image);
}

TGUI* NewGui(TGUI_ELEMENT& parent, TIMAGE* image)
{
    // The new panel's bounds start at 0,0, so it lies at the parent's origin until moved, but it
    // paints on its own image rather than inheriting the parent's canvas.
    return parent.AddChild(std::make_unique<TGUI>(image, &parent));
}

TGUI_SURFACE* NewSurface(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Coordinates are relative to the parent: x1 = 10 under a parent at screen x 100 appears at
    // 110.
    return parent.AddChild(std::make_unique<TGUI_SURFACE>(&parent, MakeRect(x1, y1, x2, y2)));
}

TGUI_LABEL* NewLabel(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const std::string& text)
{
    return parent.AddChild(std::make_unique<TGUI_LABEL>(&parent, MakeRect(x1, y1, x2, y2), text));
}

TGUI_BUTTON* NewButton(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       const std::string& caption)
{
    return parent.AddChild(std::make_unique<TGUI_BUTTON>(&parent, MakeRect(x1, y1, x2, y2), caption));
}

TGUI_EDITBOX* NewEditBox(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         const std::string& text)
{
    return parent.AddChild(std::make_unique<TGUI_EDITBOX>(&parent, MakeRect(x1, y1, x2, y2), text));
}

TGUI_NUMBERBOX* NewNumberBox(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t minimum, int32_t maximum, int32_t value)
{
    return parent.AddChild(
        std::make_unique<TGUI_NUMBERBOX>(&parent, MakeRect(x1, y1, x2, y2), minimum, maximum, value));
}

// Position precedes maximum here, while NewNumberBox takes its limits first; swapped arguments
// still compile.
TGUI_PROGRESSBAR* NewProgressBar(TGUI_ELEMENT& parent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t position, int32_t maximum)
{
    return parent.AddChild(
        std::make_unique<TGUI_PROGRESSBAR>(&parent, MakeRect(x1, y1, x2, y2), position, maximum));
}

TGUI_TITLEBAR* NewTitleBar(TGUI_ELEMENT& parent, const std::string& caption)
{
    return parent.AddChild(std::make_unique<TGUI_TITLEBAR>(&parent, caption));
}

} // namespace qz7
