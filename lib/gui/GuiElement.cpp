#include "lib/gui/GuiElement.h"

#include <algorithm>

#include "lib/font/Font.h"
#include "lib/platform/Keyboard.h"
#include "lib/platform/Video.h"

namespace qz7 {

namespace {

TIMAGE* CurrentVideo()
{
    return VideoExists() ? &GetVideo() : nullptr;
}

constexpr int32_t KeyTab = 9;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;

void CollectFocusable(TGUI_ELEMENT& element, std::vector<TGUI_ELEMENT*>& found)
{
    if (element.HasState(esFocusable))
        found.push_back(&element);
    for (int32_t i = 1; i <= element.ChildCount(); ++i)
        CollectFocusable(*element.Child(i), found);
}

} // namespace

// ---- construction and the tree ----

TGUI_ELEMENT::TGUI_ELEMENT(const TGUIRECT& bounds, TGUI_ELEMENT* parent) : Bounds(bounds), Parent(parent)
{
    if (parent) {
        Font = parent->Font;
        VerticalOffset = parent->VerticalOffset;
        Style = parent->Style;
    }
}

TGUI_ELEMENT::~TGUI_ELEMENT()
{
    if (Parent) {
        auto it = std::find_if(Parent->Children.begin(), Parent->Children.end(),
                               [this](const auto& child) { return child.get() == this; });
        if (it != Parent->Children.end()) {
            // The element is being destroyed already; the parent only lets go of it.
            it->release();
            Parent->Children.erase(it);
        }
        Parent->MarkForRepaint();
    }
    for (auto& child : Children)
        child->Parent = nullptr;
    Children.clear();
}

TGUI_ELEMENT* TGUI_ELEMENT::Child(int32_t index) const
{
    if (index < 1 || index > ChildCount())
        return nullptr;
    return Children[static_cast<size_t>(index - 1)].get();
}

// A child handed over while another parent still lists it is taken off that
// list first; one handed over twice stays where it is (the pointer passed in
// is then the list's own, and must not free it).
void TGUI_ELEMENT::Adopt(std::unique_ptr<TGUI_ELEMENT> child)
{
    if (!child)
        return;
    if (child->Parent && child->Parent != this)
        child->Parent->RemoveChild(child.get()).release();
    if (std::any_of(Children.begin(), Children.end(),
                    [&](const auto& c) { return c.get() == child.get(); })) {
        child.release();
        return;
    }
    child->Parent = this;
    Children.push_back(std::move(child));
}

std::unique_ptr<TGUI_ELEMENT> TGUI_ELEMENT::RemoveChild(TGUI_ELEMENT* child)
{
    auto it =
        std::find_if(Children.begin(), Children.end(), [child](const auto& c) { return c.get() == child; });
    if (it == Children.end())
        return nullptr;
    std::unique_ptr<TGUI_ELEMENT> owned = std::move(*it);
    Children.erase(it);
    owned->Parent = nullptr;
    MarkForRepaint();
    return owned;
}

TGUI_ELEMENT& TGUI_ELEMENT::Root()
{
    TGUI_ELEMENT* e = this;
    while (e->Parent)
        e = e->Parent;
    return *e;
}

// ---- geometry ----

TGUIRECT TGUI_ELEMENT::ScreenRect() const
{
    if (!Parent)
        return Bounds;
    const TGUIRECT origin = Parent->ScreenRect();
    return {Bounds.X1 + origin.X1, Bounds.Y1 + origin.Y1, Bounds.X2 + origin.X1, Bounds.Y2 + origin.Y1};
}

bool TGUI_ELEMENT::ContainsPoint(int32_t x, int32_t y) const
{
    const TGUIRECT r = ScreenRect();
    return x >= r.X1 && x < r.X2 && y >= r.Y1 && y < r.Y2;
}

// ---- canvas ----

TIMAGE* TGUI_ELEMENT::GetCanvas() const
{
    if (CanvasFlags & cfVideoSurface)
        return CurrentVideo();
    if (Canvas)
        return Canvas;
    if (Parent)
        return Parent->GetCanvas();
    return CurrentVideo();
}

void TGUI_ELEMENT::SetCanvas(TIMAGE* image)
{
    if (image != OwnedCanvas.get()) {
        OwnedCanvas.reset();
        SetState(esOwnsCanvas, false);
    }
    Canvas = image;
    const bool video = image && image == CurrentVideo();
    CanvasFlags = video ? (CanvasFlags | cfVideoSurface) : (CanvasFlags & ~cfVideoSurface);
    MarkForRepaint();
}

void TGUI_ELEMENT::SetOwnedCanvas(std::unique_ptr<TIMAGE> image)
{
    TIMAGE* raw = image.get();
    SetCanvas(raw);
    CanvasFlags &= ~cfVideoSurface;
    OwnedCanvas = std::move(image);
    SetState(esOwnsCanvas, raw != nullptr);
}

TFONT& TGUI_ELEMENT::GetFont() const
{
    return Font ? *Font : DefaultFont();
}

// ---- state, events and focus ----

void TGUI_ELEMENT::SetState(uint32_t bits, bool on)
{
    ElementState = on ? (ElementState | bits) : (ElementState & ~bits);
}

bool TGUI_ELEMENT::TakeEvent(uint32_t bits)
{
    const bool all = HasEvent(bits);
    ElementEvents &= ~bits;
    return all;
}

void TGUI_ELEMENT::SetEvent(uint32_t bits, bool on)
{
    ElementEvents = on ? (ElementEvents | bits) : (ElementEvents & ~bits);
}

TGUI_ELEMENT* TGUI_ELEMENT::FocusedElement()
{
    if (HasState(esFocused))
        return this;
    for (auto& child : Children)
        if (TGUI_ELEMENT* found = child->FocusedElement())
            return found;
    return nullptr;
}

// An element that loses the focus is marked as its options say, so that it
// no longer looks focused (an edit box drops its caret) when it is next drawn.
void TGUI_ELEMENT::ClearFocusBelow()
{
    SetFocused(false);
    for (auto& child : Children)
        child->ClearFocusBelow();
}

void TGUI_ELEMENT::SetFocused(bool on)
{
    if (on) {
        if (!HasState(esFocusable) || HasState(esFocused))
            return;
        Root().ClearFocusBelow();
        SetState(esFocused, true);
        RepaintOn(roFocus);
    } else if (HasState(esFocused)) {
        SetState(esFocused, false);
        RepaintOn(roFocus);
    }
}

// ---- focus by keys ----

bool TGUI_ELEMENT::KeyFocusShown() const
{
    const TGUI_ELEMENT* e = this;
    while (e->Parent)
        e = e->Parent;
    return e->HasState(esKeyFocusShown);
}

// The outline is drawn as part of the focused element, so whichever element
// has the focus is painted again when the outline comes or goes.
void TGUI_ELEMENT::ShowKeyFocus(bool on)
{
    TGUI_ELEMENT& root = Root();
    if (root.HasState(esKeyFocusShown) == on)
        return;
    root.SetState(esKeyFocusShown, on);
    if (TGUI_ELEMENT* focused = root.FocusedElement())
        focused->MarkForRepaint();
}

bool TGUI_ELEMENT::MoveFocus(bool forward)
{
    std::vector<TGUI_ELEMENT*> focusable;
    CollectFocusable(*this, focusable);
    if (focusable.empty())
        return false;
    const auto n = static_cast<int64_t>(focusable.size());
    const auto at = std::find(focusable.begin(), focusable.end(), FocusedElement()) - focusable.begin();
    int64_t next = forward ? 0 : n - 1;
    if (at < n)
        next = forward ? (at + 1) % n : (at + n - 1) % n;
    ShowKeyFocus(true);
    TGUI_ELEMENT* target = focusable[static_cast<size_t>(next)];
    target->SetFocused(true);
    target->MarkForRepaint();
    return true;
}

bool TGUI_ELEMENT::FocusKey(int32_t key)
{
    if (key == KeyTab || key == KeyDown || key == KeyRight)
        return MoveFocus(true);
    if (key == KeyUp || key == KeyLeft)
        return MoveFocus(false);
    if (key != KeyEnter && key != KeySpace)
        return false;
    TGUI_ELEMENT* focused = FocusedElement();
    if (!focused || !KeyFocusShown() || !focused->Activate())
        return false;
    // Enter goes on to the focused element, which latches its Enter event as
    // it always has; Space is used up.
    return key == KeySpace;
}

// ---- virtual slots ----

void TGUI_ELEMENT::Paint()
{
    SetState(esNeedsRepaint, false);
    for (auto& child : Children)
        child->MarkForRepaint();
}

void TGUI_ELEMENT::MoveTo(int32_t x, int32_t y)
{
    if (x == Bounds.X1 && y == Bounds.Y1)
        return;
    const int32_t dx = x - Bounds.X1, dy = y - Bounds.Y1;
    SetBounds({Bounds.X1 + dx, Bounds.Y1 + dy, Bounds.X2 + dx, Bounds.Y2 + dy});
}

void TGUI_ELEMENT::SetBounds(const TGUIRECT& bounds)
{
    Bounds = bounds;
    MarkForRepaint();
    if (Parent)
        Parent->MarkForRepaint();
}

// Each element paints with its canvas clipped to its own rectangle, so that
// no widget draws over its neighbours whatever its font or painters do.
void TGUI_ELEMENT::Update()
{
    if (NeedsRepaint()) {
        if (TIMAGE* canvas = GetCanvas()) {
            const TGUIRECT r = ScreenRect();
            TCLIPGUARD clip(*canvas, r.X1, r.Y1, r.X2, r.Y2);
            Paint();
            if (HasState(esFocused) && KeyFocusShown())
                PaintKeyFocus(r, *canvas);
        } else {
            Paint();
        }
    }
    for (size_t i = 0; i < Children.size(); ++i)
        Children[i]->Update();
}

void TGUI_ELEMENT::KeyPress(int32_t key)
{
    if (!HasState(esFocused)) {
        if (TGUI_ELEMENT* focused = FocusedElement())
            focused->KeyPress(key);
        return;
    }
    if (key == 13)
        SetEvent(evEnter, true);
}

void TGUI_ELEMENT::MouseEvent(int32_t x, int32_t y, int32_t buttons)
{
    const bool left = (buttons & 1) == 1;
    const bool inside = ContainsPoint(x, y) && (!Parent || Parent->ContainsPoint(x, y));
    if (inside) {
        if (HasState(esHoverSensitive) && !HasState(esHovered)) {
            SetState(esHovered, true);
            RepaintOn(roHover);
        }
        if (HasState(esPressed) != left) {
            if (left)
                ShowKeyFocus(false);
            SetEvent(left ? evPressed : evReleased, true);
            SetState(esPressed, left);
            SetFocused(true);
            RepaintOn(roPressed);
        }
    } else if (ElementState & (esHovered | esPressed)) {
        // Leaving the element forgets the press: releasing outside is no click.
        SetState(esHovered | esPressed, false);
        MarkForRepaint();
    }
    for (size_t i = 0; i < Children.size(); ++i)
        Children[i]->MouseEvent(x, y, buttons);
}

void TGUI_ELEMENT::SetStyle(const GuiStyle* style)
{
    Style = style ? style : &DefaultGuiStyle;
    MarkForRepaint();
}

// ---- TGUI_SURFACE ----

TGUI_SURFACE::TGUI_SURFACE(TGUI_ELEMENT* parent, const TGUIRECT& bounds) : TGUI_ELEMENT(bounds, parent)
{
    TGUI_SURFACE::SetStyle(Style);
}

// A surface made to cover its parent takes the parent's size at the parent's
// own origin, so that it lies exactly over the parent wherever that sits.
TGUI_SURFACE::TGUI_SURFACE(TGUI_ELEMENT* parent)
    : TGUI_SURFACE(parent, parent ? TGUIRECT{0, 0, parent->Bounds.X2 - parent->Bounds.X1,
                                             parent->Bounds.Y2 - parent->Bounds.Y1}
                                  : TGUIRECT{})
{
}

void TGUI_SURFACE::SetStyle(const GuiStyle* style)
{
    TGUI_ELEMENT::SetStyle(style);
    Background = (*Style)[gsSurfaceBackground];
    Frame = PaintRecord{};
}

void TGUI_SURFACE::SetBackground(const PaintRecord& record)
{
    Background = record;
    MarkForRepaint();
}

void TGUI_SURFACE::SetFrame(const PaintRecord& record)
{
    Frame = record;
    MarkForRepaint();
}

void TGUI_SURFACE::Paint()
{
    TGUI_ELEMENT::Paint();
    TIMAGE* canvas = GetCanvas();
    if (!canvas)
        return;
    const TGUIRECT r = ScreenRect();
    PaintArea(Background, r, *canvas);
    PaintFrame(Frame, r, *canvas);
}

// ---- TGUI ----

namespace {

TGUIRECT ImageBounds(const TIMAGE* image)
{
    return image ? TGUIRECT{0, 0, image->Width - 1, image->Height - 1} : TGUIRECT{0, 0, -1, -1};
}

} // namespace

TGUI::TGUI(TIMAGE* image, TGUI_ELEMENT* parent)
    : TGUI_SURFACE(parent, ImageBounds(image ? image : DisplaySurface()))
{
    SetCanvas(image ? image : DisplaySurface());
}

} // namespace qz7
