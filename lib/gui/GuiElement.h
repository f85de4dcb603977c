#pragma once
// The GUI element tree: rectangular elements drawn by the program's own loop.
//
// There is no message queue and no retained window system. Each frame the
// program hands the mouse state and the typed keys to the root, asks the root
// to Update (repaint whatever is marked), presents the frame, and then asks
// the elements it cares about whether something happened (TakeEvent). Every
// change only marks an element for repainting; Update paints a marked element
// and then updates its children, so a repainted parent repaints everything
// on top of it.
//
// Ownership: a parent owns its children, in creation order. Freeing an
// element detaches it from its parent and frees its own children with it.

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/core/Qz7Class.h"
#include "lib/gui/GuiPaint.h"
#include "lib/image/Image.h"

namespace qz7 {

class TFONT;

// ElementState bits.
inline constexpr uint32_t esFocused = 0x00000001;
inline constexpr uint32_t esHovered = 0x00000100;
inline constexpr uint32_t esPressed = 0x00000200;
inline constexpr uint32_t esHoverSensitive = 0x02000000;
inline constexpr uint32_t esFocusable = 0x04000000;
inline constexpr uint32_t esOwnsCanvas = 0x08000000;
inline constexpr uint32_t esNeedsRepaint = 0x10000000;
// Held by the root of a tree: the keyboard has moved the focus, so the
// focused element shows an outline. A press of the mouse hides it again,
// so that a player who only clicks never sees one.
inline constexpr uint32_t esKeyFocusShown = 0x00010000;

// ElementEvents bits, latched until taken.
inline constexpr uint32_t evPressed = 0x01;  // the left button went down over the element
inline constexpr uint32_t evReleased = 0x02; // it came up over the element: the click
inline constexpr uint32_t evEnter = 0x10;    // Enter reached the element while it had the focus

// RepaintOptions bits: which state changes repaint the element.
inline constexpr uint32_t roHover = 0x1;
inline constexpr uint32_t roPressed = 0x2;
inline constexpr uint32_t roFocus = 0x4;

// Canvas flags.
inline constexpr uint32_t cfVideoSurface = 0x1; // the canvas is the video surface, looked up on each use

class TGUI_ELEMENT : public TQZCLASS {
public:
    // Bounds are relative to the parent's top-left corner (for a root:
    // canvas coordinates). With a parent the element takes the parent's font,
    // text offset and style; it joins the parent's children when handed to
    // AddChild (the factory functions do both).
    TGUI_ELEMENT(const TGUIRECT& bounds, TGUI_ELEMENT* parent);
    ~TGUI_ELEMENT() override;
    TGUI_ELEMENT(const TGUI_ELEMENT&) = delete;
    TGUI_ELEMENT& operator=(const TGUI_ELEMENT&) = delete;

    // ---- virtual slots, in this order ----
    virtual void Paint();
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void SetBounds(const TGUIRECT& bounds);
    virtual void Update();
    virtual void KeyPress(int32_t key);
    // Canvas coordinates; buttons as the mouse reports them (1 left, 2 right, 4 middle).
    virtual void MouseEvent(int32_t x, int32_t y, int32_t buttons);
    virtual void SetStyle(const GuiStyle* style);
    // The keyboard presses the focused element (Enter or Space while its
    // outline shows): true when that does something, as a button's click.
    virtual bool Activate() { return false; }

    // ---- tree ----
    int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }
    // 1-based; null outside 1..ChildCount.
    TGUI_ELEMENT* Child(int32_t index) const;
    // Appends the element to the children and returns it.
    template <class T> T* AddChild(std::unique_ptr<T> child)
    {
        T* raw = child.get();
        Adopt(std::unique_ptr<TGUI_ELEMENT>(std::move(child)));
        return raw;
    }
    // Detaches the child, marks this element for repainting and hands the
    // child back (null when it is not a child of this element).
    std::unique_ptr<TGUI_ELEMENT> RemoveChild(TGUI_ELEMENT* child);
    TGUI_ELEMENT* GetParent() const { return Parent; }
    TGUI_ELEMENT& Root();

    // ---- geometry ----
    const TGUIRECT& GetBounds() const { return Bounds; }
    // Bounds in canvas coordinates.
    TGUIRECT ScreenRect() const;
    // x1 <= x < x2 and y1 <= y < y2 of the screen rectangle.
    bool ContainsPoint(int32_t x, int32_t y) const;

    // ---- canvas and font ----
    // The own canvas (the current video surface when flagged so), else the
    // parent's, else the current video surface; null when none exists.
    TIMAGE* GetCanvas() const;
    // Draws on the image, not owned; the canvas flag follows whether it is
    // the current video surface.
    void SetCanvas(TIMAGE* image);
    // Draws on an image of its own, freed with the element.
    void SetOwnedCanvas(std::unique_ptr<TIMAGE> image);
    // The element's font, or the default font when it has none.
    TFONT& GetFont() const;
    // Null gives the element the default font. Not owned.
    void SetFont(TFONT* font)
    {
        Font = font;
        MarkForRepaint();
    }
    bool HasOwnFont() const { return Font != nullptr; }
    const GuiStyle* GetStyle() const { return Style; }

    // ---- state and events ----
    bool HasState(uint32_t bits) const { return (ElementState & bits) == bits; }
    void SetState(uint32_t bits, bool on);
    void MarkForRepaint() { ElementState |= esNeedsRepaint; }
    bool NeedsRepaint() const { return HasState(esNeedsRepaint); }
    // True when all the bits were set; clears them in any case.
    bool TakeEvent(uint32_t bits);
    void SetEvent(uint32_t bits, bool on);
    bool HasEvent(uint32_t bits) const { return (ElementEvents & bits) == bits; }

    // ---- focus ----
    // This element when focused, else the first focused descendant, depth-first.
    TGUI_ELEMENT* FocusedElement();
    void SetFocused(bool on);

    // ---- focus by keys ----
    // Moves the focus to the next (or the previous) focusable element of this
    // subtree in tree order, wrapping round, and shows it; the first move
    // from none goes to the first (or the last). False when the subtree
    // holds no focusable element.
    bool MoveFocus(bool forward);
    // The keys that move and press the focus within this subtree: Tab, Down
    // and Right the next element, Up and Left the one before, Enter or Space
    // presses the focused one while its outline shows (Activate). True when
    // the key is used up; Enter, having pressed, is not, so that it goes on
    // to KeyPress and latches the Enter event as every Enter does. A program
    // that moves the focus by keys offers each key here first:
    //     if (!root.FocusKey(key)) root.KeyPress(key);
    // KeyPress alone keeps the keys as they always were (Tab and the arrows
    // do nothing in an edit box).
    bool FocusKey(int32_t key);
    // Whether the tree's focused element shows its outline.
    bool KeyFocusShown() const;
    void ShowKeyFocus(bool on);

    // ---- fields ----
    TGUIRECT Bounds;
    int32_t VerticalOffset = 0; // vertical text offset, copied from the parent (0 in this library)
    uint32_t ElementState = esNeedsRepaint;
    uint32_t ElementEvents = 0;
    uint32_t RepaintOptions = 0;
    uint32_t CanvasFlags = 0;

protected:
    // Marks for repainting when the option is among RepaintOptions.
    void RepaintOn(uint32_t option)
    {
        if (RepaintOptions & option)
            MarkForRepaint();
    }
    // Clears the focus of this element and of every descendant.
    void ClearFocusBelow();

    const GuiStyle* Style = &DefaultGuiStyle;

private:
    void Adopt(std::unique_ptr<TGUI_ELEMENT> child);

    TGUI_ELEMENT* Parent = nullptr;
    TIMAGE* Canvas = nullptr;
    std::unique_ptr<TIMAGE> OwnedCanvas;
    std::vector<std::unique_ptr<TGUI_ELEMENT>> Children;
    TFONT* Font = nullptr;
};

// An element with a background and a frame.
class TGUI_SURFACE : public TGUI_ELEMENT {
public:
    TGUI_SURFACE(TGUI_ELEMENT* parent, const TGUIRECT& bounds);
    // As large as the parent (in the parent's coordinates: its screen rectangle).
    explicit TGUI_SURFACE(TGUI_ELEMENT* parent);

    void Paint() override;
    void SetStyle(const GuiStyle* style) override;

    void SetBackground(const PaintRecord& record);
    void SetFrame(const PaintRecord& record);
    const PaintRecord& GetBackground() const { return Background; }
    const PaintRecord& GetFrame() const { return Frame; }

protected:
    PaintRecord Background;
    PaintRecord Frame;
};

// The root of a tree: a surface over a whole image.
class TGUI : public TGUI_SURFACE {
public:
    // The image defaults to the display surface. A root may itself be given
    // a parent (a panel over another root); its bounds are still the image's.
    explicit TGUI(TIMAGE* image = nullptr, TGUI_ELEMENT* parent = nullptr);
};

// Frees the element held in the variable and sets the variable to null. A
// root is owned by its unique_ptr; an element in a tree is owned by its
// parent, which lets go of it here (and is marked for repainting). A raw
// pointer to an element without a parent names nothing the tree owns: only
// the variable is cleared.
template <class T> void FreeGui(std::unique_ptr<T>& variable)
{
    variable.reset();
}
template <class T> void FreeGui(T*& variable)
{
    if (variable && variable->GetParent())
        variable->GetParent()->RemoveChild(variable).reset();
    variable = nullptr;
}

} // namespace qz7
