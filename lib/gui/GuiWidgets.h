#pragma once
// The widgets: surfaces that draw one line of text.
//
// The label fits its caption to its width (dropping characters from the end),
// centres it or starts it near the left edge, and draws it with a shadow in
// the colours of its style. On it stand the title bar, the push button, the
// edit box with its numeric variant, and the progress bar. A widget draws its
// text only when the style's text record is a solid colour.

#include <cstdint>
#include <string>

#include "lib/gui/GuiElement.h"

namespace qz7 {

struct TGUIPOINT {
    int32_t X = 0, Y = 0;

    bool operator==(const TGUIPOINT&) const = default;
};

class TGUI_LABEL : public TGUI_SURFACE {
public:
    TGUI_LABEL(TGUI_ELEMENT* parent, const TGUIRECT& bounds, const std::string& text);

    void Paint() override;
    void SetStyle(const GuiStyle* style) override;

    // Stores the caption; marks for repainting only when it differs.
    void SetCaption(const std::string& text);
    const std::string& GetCaption() const { return Caption; }

    // ---- fields, in this order ----
    std::string Caption;
    bool Centred = true;
    TGUIPOINT TextOffset; // added to the text position
    PaintRecord Shadow, Text, TextFocused, TextHovered;

protected:
    // The record the text is drawn with in the element's present state.
    const PaintRecord& TextRecord() const;
};

// A white strip across the top of its parent with black text, not centred,
// and a black line along its bottom row.
class TGUI_TITLEBAR : public TGUI_LABEL {
public:
    TGUI_TITLEBAR(TGUI_ELEMENT* parent, const std::string& caption);

    void Paint() override;
    void SetStyle(const GuiStyle* style) override;
};

// A focusable, hover-sensitive label that looks sunken, with its caption one
// pixel right and down, while the left button is held over it.
class TGUI_BUTTON : public TGUI_LABEL {
public:
    TGUI_BUTTON(TGUI_ELEMENT* parent, const TGUIRECT& bounds, const std::string& caption);

    void Paint() override;
    void SetStyle(const GuiStyle* style) override;
    // A press by the keyboard is a click: the released event, as the mouse
    // gives it.
    bool Activate() override;

    // Marks for repainting when the button is pressed (the records show now).
    void SetPressedRecords(const PaintRecord& face, const PaintRecord& frame);

    // ---- fields, in this order ----
    PaintRecord FacePressed, FramePressed;
};

// A line of text typed while the box has the focus, shown with a caret, or
// as asterisks in password mode.
class TGUI_EDITBOX : public TGUI_LABEL {
public:
    TGUI_EDITBOX(TGUI_ELEMENT* parent, const TGUIRECT& bounds, const std::string& text);

    void Paint() override;
    void KeyPress(int32_t key) override;
    void SetStyle(const GuiStyle* style) override;

    // Marks for repainting when the mode changes and there is text to show.
    void SetPasswordMode(bool on);

    // ---- fields, in this order ----
    int32_t MaxLength = 255;
    bool PasswordMode = false;
    PaintRecord BoxBackground, BoxBackgroundFocused;
};

// An edit box that holds a whole number between a minimum and a maximum:
// every key that leaves its text invalid or out of range is corrected at once.
class TGUI_NUMBERBOX : public TGUI_EDITBOX {
public:
    TGUI_NUMBERBOX(TGUI_ELEMENT* parent, const TGUIRECT& bounds, int32_t minimum, int32_t maximum,
                   int32_t value);

    void KeyPress(int32_t key) override;

    // ---- fields, in this order ----
    int32_t Minimum = 0, Maximum = 0, Value = 0;
};

// A bar filled in proportion to a position out of a maximum, with the
// percentage centred over it.
class TGUI_PROGRESSBAR : public TGUI_LABEL {
public:
    TGUI_PROGRESSBAR(TGUI_ELEMENT* parent, const TGUIRECT& bounds, int32_t position, int32_t maximum);

    void Paint() override;
    void SetStyle(const GuiStyle* style) override;

    // Clamped to 0 ... maximum; marks for repainting when it changes.
    void SetPosition(int32_t position);
    // Below 0 taken as 0; marks for repainting when it changes.
    void SetMaximum(int32_t maximum);
    void SetFill(const PaintRecord& record);
    // The whole percentage shown: position x 100 div maximum, 0 when the maximum is 0.
    int32_t Percent() const;

    // ---- fields, in this order ----
    int32_t Position = 0, Maximum = 0;
    PaintRecord Fill;
};

} // namespace qz7
