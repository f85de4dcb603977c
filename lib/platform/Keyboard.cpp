#include "lib/platform/Keyboard.h"

#include <algorithm>

namespace qz7 {
namespace {

TSINGLETON<TKEYBD> Keyboard;

// The upper half of code page 437 as Unicode code points, from 0x80 to 0xFF.
constexpr uint16_t UpperHalf437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

void TKEYBD::FlushKeys()
{
    while (KeyPressed())
        ReadKey();
}

int32_t TKEYBD::TranslateKey(int32_t code)
{
    const int32_t low = code & 0xFFFF;
    const int32_t high = code & ~0xFFFF;
    if (low >= 0x13B && low <= 0x144)
        return high | (low - 0x13B + 0x201);
    if (low == 0x185 || low == 0x186)
        return high | (low - 0x185 + 0x20B);
    if (low >= 0x147 && low <= 0x152)
        return high | (low - 0x147 + 0x301);
    return code;
}

TKEYBD_BUFFERED::~TKEYBD_BUFFERED()
{
    Keyboard.Forget(this);
}

bool TKEYBD_BUFFERED::KeyPressed()
{
    if (WriteIndex == ReadIndex && WaitHook)
        WaitHook();
    return WriteIndex != ReadIndex;
}

int32_t TKEYBD_BUFFERED::ReadKey()
{
    while (!KeyPressed()) {
        // Without a pump nothing can ever arrive; returning 0 beats hanging.
        if (!WaitHook)
            return 0;
    }
    const int32_t code = Ring[ReadIndex];
    ReadIndex = (ReadIndex + 1) % RingSize;
    return code;
}

void TKEYBD_BUFFERED::PushKey(int32_t code)
{
    const int next = (WriteIndex + 1) % RingSize;
    if (next == ReadIndex)
        return;
    Ring[WriteIndex] = code;
    WriteIndex = next;
}

TKEYBD& GetKeyboard()
{
    return Keyboard.Get<TKEYBD_BUFFERED>();
}

TKEYBD* ExistingKeyboard()
{
    return Keyboard.Existing();
}

bool KeyPressed()
{
    return GetKeyboard().KeyPressed();
}

int32_t ReadKey()
{
    return GetKeyboard().ReadKey();
}

void FlushKeys()
{
    GetKeyboard().FlushKeys();
}

void PushKey(int32_t code)
{
    GetKeyboard().PushKey(code);
}

int32_t TranslateKey(int32_t code)
{
    return GetKeyboard().TranslateKey(code);
}

uint8_t UnicodeToCodePage437(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<uint8_t>(codePoint);
    const auto* end = UpperHalf437 + 128;
    const auto* found = std::find(UpperHalf437, end, codePoint);
    return found == end ? 0 : static_cast<uint8_t>(0x80 + (found - UpperHalf437));
}

} // namespace qz7
