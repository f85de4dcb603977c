// Key-down events into the library's key codes: F1-F12 by position, the
// character the key types where it types one, and otherwise 0x100 plus the
// key's scan code on the PC keyboard, whatever the machine's own codes are.

#include <cstring>

#include "lib/platform/Keyboard.h"
#include "lib/platform/ShellInternal.h"

namespace qz7 {
namespace {

struct TSCANPAIR {
    SDL_Scancode Sdl;
    uint8_t Pc;
};

// PC scan codes (set 1, the extended prefix dropped as the key-down message
// drops it) of the keys the PC keyboard has.
constexpr TSCANPAIR ScanPairs[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_KP_ENTER, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_RCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_PRINTSCREEN, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_RALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_PAUSE, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_HOME, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_PAGEUP, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_PAGEDOWN, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_DELETE, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D},
};

// The character a US keyboard types for an ASCII key with shift held.
char ShiftedAscii(char c)
{
    constexpr const char* plain = "`1234567890-=[]\\;',./";
    constexpr const char* shifted = "~!@#$%^&*()_+{}|:\"<>?";
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (const char* p = std::strchr(plain, c); p && c != '\0')
        return shifted[p - plain];
    return c;
}

// The first code point of UTF-8 text when the text is exactly one code
// point; 0 otherwise.
uint32_t SingleCodePoint(const char* text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = s[0];
    int length = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
        length = 1;
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    return s[length] == 0 ? cp : 0;
}

// The character of a keypad key, or 0 when it acts as a cursor key.
int32_t KeypadCharacter(SDL_Scancode code, bool numLock, bool ctrl)
{
    switch (code) {
    case SDL_SCANCODE_KP_DIVIDE:
        return '/';
    case SDL_SCANCODE_KP_MULTIPLY:
        return '*';
    case SDL_SCANCODE_KP_MINUS:
        return '-';
    case SDL_SCANCODE_KP_PLUS:
        return '+';
    case SDL_SCANCODE_KP_ENTER:
        return ctrl ? 10 : 13;
    case SDL_SCANCODE_KP_PERIOD:
        return numLock ? '.' : 0;
    case SDL_SCANCODE_KP_0:
        return numLock ? '0' : 0;
    default:
        if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9 && numLock)
            return '1' + (code - SDL_SCANCODE_KP_1);
        return 0;
    }
}

bool IsKeypad(SDL_Scancode code)
{
    return code >= SDL_SCANCODE_KP_DIVIDE && code <= SDL_SCANCODE_KP_PERIOD;
}

// The character a key types with Control held, or 0.
int32_t ControlCharacter(SDL_Keycode sym)
{
    if (sym >= 'a' && sym <= 'z')
        return sym - 'a' + 1;
    switch (sym) {
    case '[':
        return 27;
    case '\\':
        return 28;
    case ']':
        return 29;
    case ' ':
        return ' ';
    case SDLK_BACKSPACE:
        return 0x7F;
    case SDLK_RETURN:
        return 10;
    case SDLK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

// The character the key types under the modifiers held, worked out from the
// key itself as a US keyboard types it; 0 when it types none.
int32_t CharacterOfKey(const SDL_Keysym& keysym)
{
    const SDL_Keycode sym = keysym.sym;
    const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
    const bool caps = (keysym.mod & KMOD_CAPS) != 0;
    const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
    if (IsKeypad(keysym.scancode))
        return KeypadCharacter(keysym.scancode, (keysym.mod & KMOD_NUM) != 0 && !shift, ctrl);
    if ((sym & SDLK_SCANCODE_MASK) != 0 || sym == SDLK_DELETE || sym <= 0)
        return 0;
    if (ctrl)
        return ControlCharacter(sym);
    if (sym == SDLK_BACKSPACE || sym == SDLK_TAB || sym == SDLK_RETURN || sym == SDLK_ESCAPE)
        return sym;
    if (sym < 0x20)
        return 0;
    if (sym < 0x80) {
        const char c = static_cast<char>(sym);
        const bool isLetter = c >= 'a' && c <= 'z';
        const bool upper = isLetter ? (shift != caps) : shift;
        return static_cast<unsigned char>(upper ? ShiftedAscii(c) : c);
    }
    uint32_t cp = static_cast<uint32_t>(sym);
    if ((shift != caps) && cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        cp -= 0x20;
    return UnicodeToCodePage437(cp);
}

} // namespace

int32_t PcScanCode(SDL_Scancode code)
{
    for (const TSCANPAIR& pair : ScanPairs)
        if (pair.Sdl == code)
            return pair.Pc;
    return 0;
}

int32_t KeyCodeFromEvent(const SDL_KeyboardEvent& key, const char* text)
{
    const SDL_Keysym& keysym = key.keysym;
    // A key pressed with the left Alt key is a system key: it reaches the
    // window system's own handling, never the program.
    if ((keysym.mod & KMOD_LALT) != 0 && (keysym.mod & (KMOD_RALT | KMOD_MODE)) == 0)
        return -1;
    if (keysym.scancode >= SDL_SCANCODE_F1 && keysym.scancode <= SDL_SCANCODE_F12)
        return 0x201 + (keysym.scancode - SDL_SCANCODE_F1);
    int32_t character = 0;
    if (text && *text) {
        const uint8_t typed = UnicodeToCodePage437(SingleCodePoint(text));
        if (typed >= 0x20)
            character = typed;
    }
    if (character == 0)
        character = CharacterOfKey(keysym);
    if (character > 0)
        return character;
    const int32_t scan = PcScanCode(keysym.scancode);
    return scan == 0 ? -1 : 0x100 + scan;
}

} // namespace qz7
