#pragma once
// The keyboard: key codes in a small ring buffer, filled by the window shell
// and read by the program's loops.
//
// Key codes: 1-255 the character a key types (code page 437 above 127),
// 0x100 + PC scan code for a key that types nothing, 0x201-0x20C F1-F12 and
// 0x301-0x30C the cursor block (scan codes 0x47-0x52).

#include <array>
#include <cstdint>

#include "lib/core/Qz7Class.h"

namespace qz7 {

inline constexpr int32_t KeyF1 = 0x201;
inline constexpr int32_t KeyF12 = 0x20C;
inline constexpr int32_t KeyHome = 0x301;
inline constexpr int32_t KeyUp = 0x302;
inline constexpr int32_t KeyPageUp = 0x303;
inline constexpr int32_t KeyPadMinus = 0x304;
inline constexpr int32_t KeyLeft = 0x305;
inline constexpr int32_t KeyPad5 = 0x306;
inline constexpr int32_t KeyRight = 0x307;
inline constexpr int32_t KeyPadPlus = 0x308;
inline constexpr int32_t KeyEnd = 0x309;
inline constexpr int32_t KeyDown = 0x30A;
inline constexpr int32_t KeyPageDown = 0x30B;
inline constexpr int32_t KeyInsert = 0x30C;
inline constexpr int32_t KeyDelete = 0x153;

class TKEYBD : public TQZCLASS {
public:
    virtual void FlushKeys();
    virtual int32_t ReadKey() = 0;
    virtual void PushKey(int32_t code) = 0;
    virtual bool KeyPressed() = 0;
    virtual int32_t TranslateKey(int32_t code);

    // Called while the keyboard waits for a key; the window shell sets it to
    // its message pump.
    void (*WaitHook)() = nullptr;
};

class TKEYBD_BUFFERED : public TKEYBD {
public:
    ~TKEYBD_BUFFERED() override;

    int32_t ReadKey() override;
    void PushKey(int32_t code) override;
    bool KeyPressed() override;

    static constexpr int RingSize = 32; // holds at most RingSize - 1 codes

private:
    std::array<int32_t, RingSize> Ring{};
    int WriteIndex = 0;
    int ReadIndex = 0;
};

// The program's keyboard, created on first use and registered for automatic release.
TKEYBD& GetKeyboard();
// The keyboard when it has been created, else null (for shutdown paths that
// must not create one).
TKEYBD* ExistingKeyboard();

bool KeyPressed();
int32_t ReadKey();
void FlushKeys();
void PushKey(int32_t code);
int32_t TranslateKey(int32_t code);

// The code page 437 character of a Unicode code point, or 0 where the code
// page has none. ASCII maps to itself.
uint8_t UnicodeToCodePage437(uint32_t codePoint);

} // namespace qz7
