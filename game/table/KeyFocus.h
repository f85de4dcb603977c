#pragma once
// The keyboard's focus over a screen the table draws itself: stone buttons,
// marker fields, thumbnails, each one a control the screen knows by its own
// number (its mouse zone, as a rule). Tab moves the focus to the next
// control in the order the screen gave them, the arrows to the nearest one
// that way; Enter or Space then presses the focused control, as a click on
// it would. The lit outline appears only once such a key has been used, so
// that a player who only clicks sees the screen as it always was.
//
// A screen's loop: after each key, Move (the focus moved: nothing else to
// do) or Pressed (the control to act on); after a redraw of the whole
// screen, Redrawn and Draw.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/table/TableLayout.h"
#include "lib/image/Image.h"

namespace carrowby {

class TGRAPHICS;

inline constexpr int32_t NoControl = -1;

class TKEYFOCUS {
public:
    explicit TKEYFOCUS(TGRAPHICS& table) : Table(table) {}

    // A control, inclusive at both corners; controls are visited by Tab in
    // the order they are added. A control added again with the same number
    // moves or takes the new label (a screen that lays itself out again on
    // every redraw). The label is said aloud when the focus comes to it
    // (with speech on), so that a player who cannot see the outline hears
    // where it is.
    void Add(int32_t id, const TableRect& r, const std::string& label = "");
    void Remove(int32_t id);
    // Tab, Shift-less, goes to the next control (round to the first); Down,
    // Up, Left and Right to the nearest control that way, or when there is
    // none, to the next (Down, Right) or the one before (Up, Left). The
    // first such key shows the focus where it starts: the first control, or
    // the one given to Start. True when the key was one of these.
    bool Move(int32_t key);
    // Enter or Space while the focus shows: the focused control; NoControl
    // for any other key or while the focus is not shown.
    int32_t Pressed(int32_t key) const;
    // Says the focused control's label again (after pressing it changed what
    // the label tells).
    void SayFocused() const;
    // The focused control while the outline shows, else NoControl.
    int32_t Focused() const { return Shown ? Current : NoControl; }
    // Where the first key puts the focus (the screen's default control).
    void Start(int32_t id) { Current = id; }
    // Draws the outline round the focused control, keeping what lay under
    // it; nothing while the focus is not shown.
    void Draw();
    // Puts back what the outline covered.
    void Erase();
    // The mouse is in use: the outline goes until the next key moves the
    // focus again (from where it was).
    void Hide()
    {
        Erase();
        Shown = false;
    }
    // The screen was drawn anew, outline and all gone: nothing to put back.
    void Redrawn() { Under.reset(); }

private:
    struct TCONTROL {
        int32_t Id;
        TableRect Rect;
        std::string Label;
    };
    int32_t IndexOf(int32_t id) const;
    int32_t Nearest(int32_t from, int32_t key) const;
    void MoveTo(int32_t id);

    TGRAPHICS& Table;
    std::vector<TCONTROL> Controls;
    int32_t Current = NoControl;
    bool Shown = false;
    // What the outline covers, and where: the rectangle grown by its three pixels.
    std::unique_ptr<qz7::TIMAGE> Under;
    TableRect UnderRect{};
};

} // namespace carrowby
