/*
 * Drives trees of GUI elements with mouse states, keys and calls, then reads back the event bits,
 * the focus, the paint order and the pixels. A parent owns its children, while the tests hold raw
 * pointers that are good only until the tree is rebuilt or the child is freed. Events stay latched
 * on an element until TakeEvent clears them, and repaint marks stay until Update paints, so many
 * tests call Update first to start from a tree with no marks. Mouse hits leave out a rectangle's
 * right and bottom edges, but painting includes them, so the two groups of tests expect different
 * results for the same x2 and y2.
 */
#include "lib/gui/GuiElement.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lib/font/Font.h"
#include "lib/gui/Gui.h"
#include "lib/platform/Keyboard.h"
#include "tests/lib/gui/GuiTestSupport.h"

namespace qz7::test {
namespace {

// ---- the mouse ----

struct TMOUSESTATE {
    // Buttons is a set of bits: the cases use 1 for the left button, 2 for the right one and add 4
    // as a further button held with the left.
    int32_t X, Y, Buttons;
};

// Two clickable elements side by side on a root over a 200 x 100 picture:
// A covers x 10..49 and B x 60..99 (the right edge x2 is just outside), both
// y 10..29.
class MouseTest : public ::testing::Test {
protected:
    // Also called by the tests themselves to start over in the middle of a loop. Assigning Root
    // destroys the former tree, so A and B must be set again here and any other pointer into that
    // tree is dead.
    void SetUp() override
    {
        Root = std::make_unique<TGUI>(&Canvas);
        A = AddNew<TGUI_SURFACE>(*Root, Root.get(), MakeRect(10, 10, 50, 30));
        B = AddNew<TGUI_SURFACE>(*Root, Root.get(), MakeRect(60, 10, 100, 30));
        for (TGUI_ELEMENT* e : {A, B}) {
            e->SetState(esFocusable | esHoverSensitive, true);
            // All three options are on, so a change of hover, press or focus each marks the
            // element. Tests that look at one option alone overwrite this.
            e->RepaintOptions = roHover | roPressed | roFocus;
        }
    }
    // The root gets whole states, not clicks: a press or a release exists only as the difference
    // from the state before, so the order of the list matters.
    void Feed(const std::vector<TMOUSESTATE>& states)
    {
        for (const TMOUSESTATE& s : states)
            Root->MouseEvent(s.X, s.Y, s.Buttons);
    }

    // Declared before Root, so it is destroyed after the elements that draw on it.
    TIMAGE Canvas{200, 100};
    std::unique_ptr<TGUI> Root;
    TGUI_SURFACE* A = nullptr;
    TGUI_SURFACE* B = nullptr;
};

struct TMOUSECASE {
    const char* Name;
    std::vector<TMOUSESTATE> States;
    // The complete event masks after the last state. Nothing takes events in between, so they hold
    // whatever was latched on the way, and an unexpected extra bit fails the case too.
    uint32_t EventsA, EventsB;
    bool PressedA;
};

// A release counts only if the element was still pressed in the state before it. Leaving with the
// button held drops the press, and coming back in with it held makes a new one.
TEST_F(MouseTest, SuccessiveStatesGiveTheEventsOfTheClickRule)
{
    // For example, 20,20 held, then 20,50 held, then 20,20 released: the second state unpresses A,
    // and the third is already a release, so evReleased never comes. With one more held state at
    // 20,20 before it, A is pressed again and the release counts.
    const TMOUSECASE cases[] = {
        {"press and release inside",
         {{20, 20, 0}, {20, 20, 1}, {20, 20, 0}},
         evPressed | evReleased,
         0,
         false},
        {"held", {{20, 20, 1}}, evPressed, 0, true},
        {"press, move out, release outside", {{20, 20, 1}, {20, 50, 1}, {20, 50, 0}}, evPressed, 0, false},
        {"press, move out, release back inside",
         {{20, 20, 1}, {20, 50, 1}, {20, 20, 0}},
         evPressed,
         0,
         false},
        {"press, out and back in held, release",
         {{20, 20, 1}, {20, 50, 1}, {20, 20, 1}, {20, 20, 0}},
         evPressed | evReleased,
         0,
         false},
        {"press on A, release on B", {{20, 20, 1}, {70, 20, 0}}, evPressed, 0, false},
        // Entering B with the button held is a press over B by the rule.
        {"press on A, drag to B, release there",
         {{20, 20, 1}, {70, 20, 1}, {70, 20, 0}},
         evPressed,
         evPressed | evReleased,
         false},
        {"right button", {{20, 20, 2}, {20, 20, 0}}, 0, 0, false},
        {"left among other buttons", {{20, 20, 1 | 4}, {20, 20, 4}}, evPressed | evReleased, 0, false},
        {"released on the right edge x2", {{20, 20, 1}, {50, 20, 0}}, evPressed, 0, false},
        {"released on the bottom edge y2", {{20, 20, 1}, {20, 30, 0}}, evPressed, 0, false},
        {"pressed on the left and top edges", {{10, 10, 1}}, evPressed, 0, true},
        {"pressed on the right edge", {{50, 20, 1}}, 0, 0, false},
    };
    for (const TMOUSECASE& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh tree for each case, since latched events, the pressed state and the last mouse
        // state would otherwise carry over from the case before.
        SetUp();
        Feed(c.States);
        EXPECT_EQ(A->ElementEvents, c.EventsA);
        EXPECT_EQ(B->ElementEvents, c.EventsB);
        EXPECT_EQ(A->HasState(esPressed), c.PressedA);
    }
}

TEST_F(MouseTest, TakeEventIsTrueOncePerClick)
{
    Feed({{20, 20, 1}, {20, 20, 0}});
    EXPECT_TRUE(A->TakeEvent(evReleased));
    EXPECT_FALSE(A->TakeEvent(evReleased));
    EXPECT_TRUE(A->TakeEvent(evPressed)); // each bit is taken on its own
    // Events are bits and not counters, so a caller that looks too rarely sees several clicks as a
    // single one.
    Feed({{20, 20, 1}, {20, 20, 0}, {20, 20, 1}, {20, 20, 0}});
    EXPECT_TRUE(A->TakeEvent(evReleased)); // two clicks before a look are one
    EXPECT_FALSE(A->TakeEvent(evReleased));
}

// The answer is true only if all the bits asked for are set, but those bits are cleared either
// way. Asking for two events at once can therefore lose the one that did come.
TEST_F(MouseTest, TakeEventNeedsAllBitsAndClearsThemAnyway)
{
    A->SetEvent(evPressed, true);
    EXPECT_FALSE(A->TakeEvent(evPressed | evReleased));
    EXPECT_EQ(A->ElementEvents, 0u);
}

TEST_F(MouseTest, LeavingWhilePressedRepaintsUnpressedWithoutAnEvent)
{
    Feed({{20, 20, 1}});
    // Clears the mark that the press itself made, so that the mark found below can come only from
    // leaving.
    Root->Update();
    ASSERT_FALSE(A->NeedsRepaint());
    // Takes the press event away, so that the zero mask at the end shows that leaving latched
    // nothing.
    A->TakeEvent(evPressed);
    // A point outside both A and B, with the button still down.
    Feed({{150, 80, 1}});
    EXPECT_FALSE(A->HasState(esPressed));
    EXPECT_FALSE(A->HasState(esHovered));
    EXPECT_TRUE(A->NeedsRepaint());
    EXPECT_EQ(A->ElementEvents, 0u);
}

TEST_F(MouseTest, HoverAndPressRepaintOnlyUnderTheirOptions)
{
    struct TCASE {
        uint32_t Options;
        std::vector<TMOUSESTATE> States;
        bool Repaint;
    };
    const TCASE cases[] = {
        {roHover, {{20, 20, 0}}, true},   {0, {{20, 20, 0}}, false},
        {roPressed, {{20, 20, 1}}, true}, {roHover, {{20, 20, 0}, {20, 20, 1}}, false},
        {0, {{20, 20, 1}}, false},
    };
    for (const TCASE& c : cases) {
        SetUp();
        // Without focus in play, a press can mark A only through its hover and press options.
        A->SetState(esFocusable, false);
        A->RepaintOptions = c.Options;
        // A new element starts out marked for repaint, so without this the cases that expect no
        // repaint would fail.
        Root->Update();
        Feed({c.States.front()});
        if (c.States.size() > 1) {
            // In the case of two states the hover has marked A by now. Painting here leaves only
            // the effect of the press to be measured, and under roHover alone that is none.
            Root->Update();
            Feed({c.States.back()});
        }
        EXPECT_EQ(A->NeedsRepaint(), c.Repaint) << c.Options << " " << c.States.size();
    }
}

TEST_F(MouseTest, OnlyHoverSensitiveElementsHover)
{
    A->SetState(esHoverSensitive, false);
    Feed({{20, 20, 0}, {70, 20, 0}});
    EXPECT_FALSE(A->HasState(esHovered));
    EXPECT_TRUE(B->HasState(esHovered));
}

// A starts at 10,10, so C covers x 40..69 and y 10..19 on the screen, while A ends before x 50.
// The point 45,12 is in both; 55,12 is in C but outside A, and so does not press C.
TEST_F(MouseTest, AChildCountsAsInsideOnlyWithinItsParent)
{
    // C sticks out of A to the right; its grandparent (the root) is not asked.
    auto* c = AddNew<TGUI_SURFACE>(*A, A, MakeRect(30, 0, 60, 10));
    auto* g = AddNew<TGUI_SURFACE>(*c, c, MakeRect(0, 0, 200, 200));
    Feed({{45, 12, 1}});
    EXPECT_TRUE(c->HasState(esPressed));
    SetUp();
    c = AddNew<TGUI_SURFACE>(*A, A, MakeRect(30, 0, 60, 10));
    Feed({{55, 12, 1}});
    EXPECT_FALSE(c->HasState(esPressed));
    // The grandchild reaches past the root's picture; only c's rectangle limits it.
    g = AddNew<TGUI_SURFACE>(*c, c, MakeRect(0, 0, 200, 200));
    // The first state lets go of the button held since the last Feed, so the second is a plain new
    // press. The grandchild starts at 40,10 on the screen, and the point lies in it, in c and in
    // A.
    Feed({{45, 15, 0}, {45, 15, 1}});
    EXPECT_TRUE(g->HasState(esPressed));
}

TEST_F(MouseTest, PressingFocusesAFocusableElementAndDropsTheOldFocus)
{
    Feed({{20, 20, 1}, {20, 20, 0}});
    EXPECT_TRUE(A->HasState(esFocused));
    // Drops A's marks from its own click, so the one checked below comes from the step over to B.
    Root->Update();
    Feed({{70, 20, 1}});
    EXPECT_TRUE(B->HasState(esFocused));
    EXPECT_FALSE(A->HasState(esFocused));
    EXPECT_TRUE(A->NeedsRepaint()); // it must be drawn unfocused again
    EXPECT_EQ(Root->FocusedElement(), B);
}

// ---- focus and keys ----

TEST(GuiFocus, SetFocusedKeepsOneFocusInTheTree)
{
    TIMAGE canvas(100, 100);
    TGUI root(&canvas);
    auto* panel = AddNew<TGUI_SURFACE>(root, &root, MakeRect(0, 0, 50, 50));
    auto* a = AddNew<TGUI_SURFACE>(*panel, panel, MakeRect(0, 0, 10, 10));
    auto* b = AddNew<TGUI_SURFACE>(root, &root, MakeRect(60, 0, 70, 10));
    auto* plain = AddNew<TGUI_SURFACE>(root, &root, MakeRect(80, 0, 90, 10));
    a->SetState(esFocusable, true);
    b->SetState(esFocusable, true);
    a->RepaintOptions = roFocus;

    // An element without esFocusable ignores the request, and the tree stays without a focus.
    plain->SetFocused(true);
    EXPECT_EQ(root.FocusedElement(), nullptr);
    a->SetFocused(true);
    EXPECT_EQ(root.FocusedElement(), a);
    // FocusedElement searches from the element it is called on downwards: the panel finds its
    // child a, and b, in another branch, finds nothing.
    EXPECT_EQ(panel->FocusedElement(), a);
    EXPECT_EQ(b->FocusedElement(), nullptr);
    root.Update();
    // Giving b the focus must take it from a, though a sits one level deeper in another branch.
    // Only a has roFocus, so only a is marked.
    b->SetFocused(true);
    EXPECT_EQ(root.FocusedElement(), b);
    EXPECT_TRUE(a->NeedsRepaint());
    EXPECT_FALSE(b->NeedsRepaint()); // b has no focus option
    b->SetFocused(false);
    EXPECT_EQ(root.FocusedElement(), nullptr);
}

// Counts the keys that reach it.
class TKEYELEMENT : public TGUI_ELEMENT {
public:
    using TGUI_ELEMENT::TGUI_ELEMENT;
    void KeyPress(int32_t key) override
    {
        // The base class decides whether Enter latches evEnter, so it must be called. The key is
        // recorded in either case.
        TGUI_ELEMENT::KeyPress(key);
        Keys.push_back(key);
    }
    std::vector<int32_t> Keys;
};

TEST(GuiFocus, KeysGoToTheFocusedElementAndEnterLatches)
{
    TIMAGE canvas(100, 100);
    TGUI root(&canvas);
    auto* panel = AddNew<TGUI_SURFACE>(root, &root, MakeRect(0, 0, 50, 50));
    // The rectangle comes before the parent here, because TKEYELEMENT inherits the constructors of
    // TGUI_ELEMENT; TGUI_SURFACE takes the parent first.
    auto* a = AddNew<TKEYELEMENT>(*panel, MakeRect(0, 0, 10, 10), panel);
    auto* b = AddNew<TKEYELEMENT>(root, MakeRect(60, 0, 70, 10), &root);
    a->SetState(esFocusable, true);
    b->SetState(esFocusable, true);

    root.KeyPress('x');
    EXPECT_TRUE(a->Keys.empty());
    a->SetFocused(true);
    root.KeyPress('x');
    root.KeyPress(13);
    EXPECT_EQ(a->Keys, (std::vector<int32_t>{'x', 13}));
    EXPECT_TRUE(a->TakeEvent(evEnter));
    // Has to stand before the direct call below, which does add a key to b's list.
    EXPECT_TRUE(b->Keys.empty());
    b->KeyPress(13); // handed to b directly while a has the focus: b's subtree has none
    EXPECT_FALSE(b->HasEvent(evEnter));
}

// ---- repainting ----

class RepaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root = std::make_unique<TLOGGEDELEMENT>(MakeRect(0, 0, 99, 99), nullptr, "root", Log);
        Root->SetCanvas(&Canvas);
        Panel = AddNew<TLOGGEDELEMENT>(*Root, MakeRect(10, 10, 80, 80), Root.get(), "panel", Log);
        // All three lie on the same spot, which shows that overlapping siblings are not repainted
        // just because one of them is marked.
        for (const char* name : {"a", "b", "c"})
            Kids.push_back(AddNew<TLOGGEDELEMENT>(*Panel, MakeRect(0, 0, 5, 5), Panel, name, Log));
        // Paints everything once, then empties the log, so a test sees only the paints it causes
        // itself.
        Root->Update();
        Log.clear();
    }

    TIMAGE Canvas{100, 100};
    // Handed to each logged element by name, so it is declared before Root and outlives the tree.
    std::vector<std::string> Log;
    std::unique_ptr<TLOGGEDELEMENT> Root;
    TLOGGEDELEMENT* Panel = nullptr;
    std::vector<TLOGGEDELEMENT*> Kids;
};

TEST_F(RepaintTest, UpdatePaintsOnlyWhatIsMarkedParentsFirst)
{
    using V = std::vector<std::string>;
    EXPECT_TRUE(Log.empty());
    Root->Update();
    EXPECT_EQ(Log, V{});
    Kids[1]->MarkForRepaint();
    Root->Update();
    EXPECT_EQ(Log, V{"b"});
    Log.clear();
    // A mark on a parent takes its whole subtree along, since the parent's painting covers what
    // its children drew. A mark on a child, as above, goes no further up.
    Root->MarkForRepaint();
    Root->Update();
    EXPECT_EQ(Log, (V{"root", "panel", "a", "b", "c"}));
}

TEST_F(RepaintTest, MovingAChildRepaintsItsParentAndSiblings)
{
    using V = std::vector<std::string>;
    // The panel must be painted again to cover the place the child left, and that brings all its
    // children with it. The root is not touched.
    Kids[0]->MoveTo(20, 20);
    EXPECT_EQ(Kids[0]->GetBounds(), MakeRect(20, 20, 25, 25));
    Root->Update();
    EXPECT_EQ(Log, (V{"panel", "a", "b", "c"}));
    Log.clear();
    Kids[0]->MoveTo(20, 20); // no move, no repaint
    Root->Update();
    EXPECT_EQ(Log, V{});
}

TEST_F(RepaintTest, RemovingOrFreeingAChildRepaintsTheParent)
{
    using V = std::vector<std::string>;
    // RemoveChild hands the ownership to the caller, so the element lives on without a parent
    // until b is reset.
    std::unique_ptr<TGUI_ELEMENT> b = Panel->RemoveChild(Kids[1]);
    ASSERT_EQ(b.get(), Kids[1]);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(Panel->ChildCount(), 2);
    Root->Update();
    EXPECT_EQ(Log, (V{"panel", "a", "c"}));
    Log.clear();
    EXPECT_EQ(Panel->RemoveChild(b.get()), nullptr); // no longer a child
    b.reset();
    std::unique_ptr<TGUI_ELEMENT> owned = Panel->RemoveChild(Kids[2]);
    // Put back at the end of the list, the element is a normal child again. The Update after it
    // clears the marks this made, so only the effect of FreeGui is logged below.
    Panel->AddChild(std::move(owned));
    Root->Update();
    Log.clear();
    // Frees the element, takes it out of its parent and sets the pointer passed in to null.
    FreeGui(Kids[0]);
    EXPECT_EQ(Kids[0], nullptr);
    Root->Update();
    EXPECT_EQ(Log, (V{"panel", "c"}));
}

TEST(GuiTree, ChildrenKeepCreationOrderAndDieWithTheirParent)
{
    std::vector<std::string> log;
    int destroyed = 0;
    struct TCOUNTED : TGUI_ELEMENT {
        TCOUNTED(TGUI_ELEMENT* p, int& n) : TGUI_ELEMENT({}, p), Count(n) {}
        ~TCOUNTED() override { ++Count; }
        // Refers to the test's own counter, so the count can still be read after the elements are
        // gone.
        int& Count;
    };
    auto root = std::make_unique<TGUI_ELEMENT>(MakeRect(0, 0, 9, 9), nullptr);
    auto* first = AddNew<TCOUNTED>(*root, root.get(), destroyed);
    auto* second = AddNew<TCOUNTED>(*root, root.get(), destroyed);
    AddNew<TCOUNTED>(*first, first, destroyed);
    // Children are numbered from 1, and a number outside the range gives null.
    EXPECT_EQ(root->Child(1), first);
    EXPECT_EQ(root->Child(2), second);
    EXPECT_EQ(root->Child(0), nullptr);
    EXPECT_EQ(root->Child(3), nullptr);
    EXPECT_EQ(&first->Child(1)->Root(), root.get());
    root.reset();
    // The two children and the grandchild below the first.
    EXPECT_EQ(destroyed, 3);
}

TEST(GuiTree, AnElementJoinsTheParentItIsHandedTo)
{
    TIMAGE canvas(50, 50);
    TGUI first(&canvas), second(&canvas);
    // Made with the first as its parent (its font and style), handed to the second.
    auto* moved = second.AddChild(std::make_unique<TGUI_SURFACE>(&first, MakeRect(1, 1, 5, 5)));
    EXPECT_EQ(moved->GetParent(), &second);
    // Naming a parent in the constructor does not make the element its child; AddChild does that
    // and sets GetParent to the new owner.
    EXPECT_EQ(first.ChildCount(), 0);
    // Moved on from the second to the first through RemoveChild.
    first.AddChild(second.RemoveChild(moved));
    EXPECT_EQ(moved->GetParent(), &first);
    EXPECT_EQ(first.Child(1), moved);
    EXPECT_EQ(second.ChildCount(), 0);
}

TEST(GuiTree, ScreenRectAddsEveryParentsOrigin)
{
    TGUI_ELEMENT root(MakeRect(5, 5, 300, 300), nullptr);
    auto* panel = AddNew<TGUI_ELEMENT>(root, MakeRect(10, 20, 110, 120), &root);
    auto* button = AddNew<TGUI_ELEMENT>(*panel, MakeRect(3, 4, 13, 14), panel);
    // Left is 5 + 10 + 3 = 18 and top is 5 + 20 + 4 = 29; the size of 10 by 10 gives 28 and 39,
    // which are the first column and row outside for ContainsPoint.
    EXPECT_EQ(button->ScreenRect(), MakeRect(18, 29, 28, 39));
    EXPECT_TRUE(button->ContainsPoint(18, 29));
    EXPECT_FALSE(button->ContainsPoint(28, 30));
    EXPECT_FALSE(button->ContainsPoint(20, 39));
}

TEST(GuiTree, ANewElementTakesItsParentsFontOffsetAndStyle)
{
    GuiStyle style = DefaultGuiStyle;
    style[gsSurfaceBackground] = SolidPaint(0x02123456);
    TIMAGE canvas(50, 50);
    TGUI root(&canvas);
    root.SetStyle(&style);
    // A font of its own cell size (it has no glyphs, and nothing is drawn here).
    std::unique_ptr<TFONT_BITMAP> font = TFONT_BITMAP::CreateFromFile("cell-only", 10, 20);
    root.SetFont(font.get());
    root.VerticalOffset = 3;
    auto* panel = AddNew<TGUI_SURFACE>(root, &root);
    EXPECT_EQ(panel->GetStyle(), &style);
    EXPECT_EQ(&panel->GetFont(), font.get());
    // This is the panel's own field, so the value was taken over when the panel was made; the
    // root's must be set before that.
    EXPECT_EQ(panel->VerticalOffset, 3);
    EXPECT_EQ(panel->GetBackground(), SolidPaint(0x02123456));
    // Without a rectangle the surface takes the parent's full area. For a picture of 50 x 50 that
    // ends at 49, the last pixel.
    EXPECT_EQ(panel->GetBounds(), MakeRect(0, 0, 49, 49));
    // With no parent to take from, the surface falls back to the default style and font.
    TGUI_SURFACE lone(nullptr, MakeRect(0, 0, 1, 1));
    EXPECT_EQ(lone.GetStyle(), &DefaultGuiStyle);
    EXPECT_EQ(lone.ElementState, esNeedsRepaint);
    EXPECT_EQ(&lone.GetFont(), &DefaultFont());
    EXPECT_FALSE(lone.HasOwnFont());
}

TEST(GuiTree, ASurfaceOverAnInnerParentLiesExactlyOverIt)
{
    TIMAGE canvas(100, 100);
    TGUI root(&canvas);
    auto* panel = AddNew<TGUI_SURFACE>(root, &root, MakeRect(20, 30, 60, 70));
    auto* cover = AddNew<TGUI_SURFACE>(*panel, panel);
    // The cover's bounds count from the panel's corner, so it must start at 0,0. Taking over the
    // panel's 20,30 unchanged would put it at 40,60.
    EXPECT_EQ(cover->ScreenRect(), panel->ScreenRect());
}

TEST(GuiTree, SurfaceStyleSetsTheBackgroundAndClearsTheFrame)
{
    GuiStyle style = DefaultGuiStyle;
    style[gsSurfaceBackground] = SolidPaint(0x02ABCDEF);
    TGUI_SURFACE s(nullptr, MakeRect(0, 0, 9, 9));
    s.SetFrame(SolidPaint(0x02FF0000));
    // Setting a style replaces the background and drops the frame, so a frame of one's own has to
    // be set after the style.
    s.SetStyle(&style);
    EXPECT_EQ(s.GetBackground(), SolidPaint(0x02ABCDEF));
    EXPECT_EQ(s.GetFrame(), PaintRecord{});
}

// ---- canvas and painting ----

TEST(GuiCanvas, ChildrenDrawOnTheNearestCanvas)
{
    TIMAGE a(20, 20), b(20, 20);
    TGUI root(&a);
    auto* panel = AddNew<TGUI_SURFACE>(root, &root);
    auto* inner = AddNew<TGUI_SURFACE>(*panel, panel);
    EXPECT_EQ(inner->GetCanvas(), &a);
    EXPECT_EQ(root.CanvasFlags & cfVideoSurface, 0u);
    // A canvas set on an element in between hides the root's canvas from everything below it.
    panel->SetCanvas(&b);
    EXPECT_EQ(inner->GetCanvas(), &b);
    auto owned = std::make_unique<TIMAGE>(5, 5);
    // Kept before the move, which leaves owned empty.
    TIMAGE* raw = owned.get();
    panel->SetOwnedCanvas(std::move(owned));
    EXPECT_TRUE(panel->HasState(esOwnsCanvas));
    EXPECT_EQ(inner->GetCanvas(), raw);
    panel->SetCanvas(raw); // naming its own canvas again keeps it
    EXPECT_TRUE(panel->HasState(esOwnsCanvas));
    // Draws on the canvas to show that it was not freed when it was named again.
    raw->Clear(0x02000000);
    // A different canvas ends the ownership, so raw is not used from here on.
    panel->SetCanvas(&a);
    EXPECT_FALSE(panel->HasState(esOwnsCanvas));
    TGUI_ELEMENT lone({}, nullptr);
    EXPECT_EQ(lone.GetCanvas(), nullptr); // no video is running
}

// Paints its whole canvas, far past its own rectangle.
class TGREEDYELEMENT : public TGUI_ELEMENT {
public:
    using TGUI_ELEMENT::TGUI_ELEMENT;
    void Paint() override
    {
        TGUI_ELEMENT::Paint();
        // Reaches past the canvas on every side on purpose, so that only the clip set around Paint
        // can hold it back.
        GetCanvas()->FillRect(-100, -100, 1000, 1000, 0x02FFFFFF);
        // Thrown after drawing, while the element's narrowed clip is still in force.
        if (Throw)
            throw std::runtime_error("painter failed");
    }
    bool Throw = false;
};

TEST(GuiCanvas, AnElementPaintsOnlyInsideItsRectangleAndTheClipComesBack)
{
    TIMAGE canvas(40, 40);
    canvas.Clear(0x02000000);
    canvas.SetClip(0, 0, 30, 39);
    TGUI root(&canvas);
    auto* greedy = AddNew<TGREEDYELEMENT>(root, MakeRect(25, 5, 35, 10), &root);
    root.Update();
    // The clip ends at x 30 and the element covers 25..35, so x 25..30 and y 5..10 become white,
    // both ends included: the element's clip narrows the caller's and never widens it.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(RgbAt(canvas, x, y), x >= 25 && x <= 30 && y >= 5 && y <= 10 ? 0xFFFFFFu : 0u)
                << x << "," << y;
    EXPECT_EQ(canvas.GetClip().X2, 30);
    greedy->Throw = true;
    greedy->MarkForRepaint();
    // The caller's clip must also come back when a painter throws, or later drawing would stay cut
    // to the failed element's rectangle.
    EXPECT_THROW(root.Update(), std::runtime_error);
    const TCLIPRECT clip = canvas.GetClip();
    EXPECT_EQ(clip.X1, 0);
    EXPECT_EQ(clip.Y1, 0);
    EXPECT_EQ(clip.X2, 30);
    EXPECT_EQ(clip.Y2, 39);
}

// The frame has to come second, since the background fills the whole rectangle, edge included. The
// frame is one pixel wide: 5,5 is red and 6,6 is already blue.
TEST(GuiCanvas, ASurfacePaintsItsBackgroundThenItsFrame)
{
    TIMAGE canvas(30, 30);
    canvas.Clear(0x02000000);
    TGUI root(&canvas);
    auto* s = AddNew<TGUI_SURFACE>(root, &root, MakeRect(5, 5, 15, 12));
    s->SetBackground(SolidPaint(0x020000FF));
    s->SetFrame(SolidPaint(0x02FF0000));
    root.Update();
    EXPECT_EQ(RgbAt(canvas, 4, 5), 0u);
    EXPECT_EQ(RgbAt(canvas, 5, 5), 0xFF0000u);
    EXPECT_EQ(RgbAt(canvas, 15, 12), 0xFF0000u); // x2 and y2 are painted
    EXPECT_EQ(RgbAt(canvas, 6, 6), 0x0000FFu);
    EXPECT_EQ(RgbAt(canvas, 16, 12), 0u);
}

// ---- the focus moved and pressed by keys ----

// A root over a 200 x 60 picture holding, in tree order: button A, a label
// (not focusable), edit box E and a panel of its own with button B.
class KeyFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The picture outlives the tree when a test calls SetUp again, so an outline left from the
        // case before is wiped here.
        Canvas.Clear(0x02204020);
        Root = NewGui(&Canvas);
        A = NewButton(*Root, 10, 10, 50, 30, "A");
        NewLabel(*Root, 55, 10, 60, 30, "-");
        E = NewEditBox(*Root, 60, 10, 100, 30, "");
        Panel = NewGui(*Root, &Canvas);
        B = NewButton(*Panel, 110, 10, 150, 30, "B");
        Root->Update();
    }
    // FocusKey gets each key first, and only a key it does not use goes on to KeyPress. That is
    // why Tab never reaches the edit box as text.
    void Keys(const std::vector<int32_t>& keys)
    {
        for (int32_t key : keys)
            if (!Root->FocusKey(key))
                Root->KeyPress(key);
    }
    // The outline's two colours at an element's top-left corner.
    bool Outlined(TGUI_ELEMENT* e)
    {
        const TGUIRECT r = e->ScreenRect();
        // Follows the corner's diagonal inwards: one black pixel, then two of gold. It reads the
        // picture, so Update must have run after the last change.
        return RgbAt(Canvas, r.X1, r.Y1) == 0 && RgbAt(Canvas, r.X1 + 1, r.Y1 + 1) == 0xDDAA33 &&
               RgbAt(Canvas, r.X1 + 2, r.Y1 + 2) == 0xDDAA33;
    }

    TIMAGE Canvas{200, 60};
    std::unique_ptr<TGUI> Root;
    TGUI_BUTTON* A = nullptr;
    TGUI_EDITBOX* E = nullptr;
    TGUI* Panel = nullptr;
    TGUI_BUTTON* B = nullptr;
};

TEST_F(KeyFocusTest, ArrowsAndTabWalkTheFocusableElementsInTreeOrderRoundAndRound)
{
    // The order is A, E, B and then A again. With no focus yet, a forward key starts at A and a
    // backward key at B; four Tabs give A, E, B, A.
    const struct {
        const char* Name;
        std::vector<int32_t> Keys;
        const char* Focused; // "A", "E" or "B"
    } cases[] = {
        {"Tab from none", {9}, "A"},
        {"Down from none", {KeyDown}, "A"},
        {"Up from none", {KeyUp}, "B"},
        {"Left from none", {KeyLeft}, "B"},
        {"Tab skips the label", {9, 9}, "E"},
        {"into the inner panel", {9, KeyRight, KeyDown}, "B"},
        {"round again", {9, 9, 9, 9}, "A"},
        {"back round", {9, KeyUp}, "B"},
        {"there and back", {9, 9, KeyLeft}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Keys(c.Keys);
        const std::string name = Root->FocusedElement() == A   ? "A"
                                 : Root->FocusedElement() == E ? "E"
                                 : Root->FocusedElement() == B ? "B"
                                                               : "none";
        EXPECT_EQ(name, c.Focused);
        EXPECT_TRUE(Root->KeyFocusShown());
    }
}

TEST_F(KeyFocusTest, AnInnerPanelMovesTheFocusOnlyAmongItsOwnElements)
{
    NewButton(*Panel, 160, 10, 190, 30, "C");
    // The panel now holds B and C. Three Tabs give B, C and B again, where a walk over the whole
    // tree would have gone on to A.
    Panel->FocusKey(9);
    EXPECT_EQ(Root->FocusedElement(), B);
    Panel->FocusKey(9);
    Panel->FocusKey(9);
    EXPECT_EQ(Root->FocusedElement(), B);
    TGUI empty(&Canvas);
    // With nothing to focus, MoveFocus reports false and no outline is turned on.
    EXPECT_FALSE(empty.MoveFocus(true));
    EXPECT_FALSE(empty.KeyFocusShown());
}

TEST_F(KeyFocusTest, EnterOrSpacePressesAButtonOnlyOnceItsOutlineShows)
{
    // Focused by the mouse, the button keeps the old keys: Space does nothing
    // and Enter latches the Enter event alone.
    Root->MouseEvent(20, 20, 1);
    Root->MouseEvent(20, 20, 0);
    // Taken, not just looked at, so that the check after the keys can see only a release made by
    // Space or Enter.
    ASSERT_TRUE(A->TakeEvent(evReleased));
    Keys({' ', 13});
    EXPECT_FALSE(A->HasEvent(evReleased));
    EXPECT_TRUE(A->TakeEvent(evEnter));

    Keys({9, 9, 9}); // round to A by keys
    ASSERT_EQ(Root->FocusedElement(), A);
    Keys({' '});
    EXPECT_TRUE(A->TakeEvent(evReleased));
    Keys({13});
    // With the outline showing, Enter does both: it presses the button and latches evEnter. Both
    // bits had been taken before, so both are new.
    EXPECT_TRUE(A->HasEvent(evReleased | evEnter));
    // KeyPress alone is the old rule: Tab does not move the focus.
    Root->KeyPress(9);
    EXPECT_EQ(Root->FocusedElement(), A);

    // Space in an edit box is a character, and Enter there is its own event.
    Keys({9, ' ', 'x', 13});
    // Tab went from A to E, and the space was then typed as text, though the outline is showing.
    EXPECT_EQ(E->GetCaption(), " x");
    EXPECT_TRUE(E->TakeEvent(evEnter));
    EXPECT_FALSE(E->HasEvent(evReleased));
}

TEST_F(KeyFocusTest, TheOutlineComesWithTheKeysAndGoesWithAPressOfTheMouse)
{
    TIMAGE before(200, 60);
    Canvas.Draw(before, 0, 0);
    // The mouse alone never draws it.
    Root->MouseEvent(20, 20, 1);
    Root->MouseEvent(20, 20, 0);
    // Moves the pointer off A, so that its hovered look does not get into the pictures compared.
    Root->MouseEvent(0, 0, 0);
    Root->Update();
    EXPECT_FALSE(Outlined(A));

    Keys({9});
    // From no focus Tab would have gone to A. It goes to E because the click had already focused
    // A, only without an outline.
    EXPECT_EQ(Root->FocusedElement(), E);
    Root->Update();
    EXPECT_TRUE(Outlined(E));
    EXPECT_FALSE(Outlined(A));
    Keys({9});
    Root->Update();
    EXPECT_TRUE(Outlined(B));
    EXPECT_FALSE(Outlined(E));

    Root->MouseEvent(20, 20, 1);
    // The press itself hides the outline, before the button is let go.
    EXPECT_FALSE(Root->KeyFocusShown());
    Root->MouseEvent(20, 20, 0);
    Root->MouseEvent(0, 0, 0);
    Root->Update();
    EXPECT_FALSE(Outlined(A));
    EXPECT_FALSE(Outlined(B));
    // A single pixel left over from any outline, hover or press would show up here.
    EXPECT_TRUE(ChangedPixels(before, Canvas).empty());
}

} // namespace
} // namespace qz7::test
