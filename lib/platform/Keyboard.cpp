/*
 * Queues key codes in a ring buffer and hands them out in order of arrival. The free functions for
 * keys forward to one shared keyboard obtained through GetKeyboard. Finding the queue empty runs
 * WaitHook, if set, so that new keys can be pushed.
 */
#include "lib/platform/Keyboard.h"

#include <algorithm>

#include "lib/core/CodePage437.h"

namespace qz7 {
namespace {

TSINGLETON<TKEYBD> Keyboard;

} // namespace

void TKEYBD::FlushKeys()
{
    // KeyPressed runs WaitHook once the ring is empty, so keys pushed by the hook are discarded
    // too.
    while (KeyPressed())
        ReadKey();
}

int32_t TKEYBD::TranslateKey(int32_t code)
{
    // Bits above the low 16 pass through unchanged: 0x1013C becomes 0x10202.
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
    // Compared afresh because the hook may have pushed a key.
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
    // One slot stays empty, since equal indices mean an empty ring; when full, the new key is
    // dropped.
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
    // A character missing from the table gives 0; one at index 5 gives 0x85.
    const auto found = std::find(CodePage437High.begin(), CodePage437High.end(), codePoint);
    return found == CodePage437High.end() ? 0
                                          : static_cast<uint8_t>(0x80 + (found - CodePage437High.begin()));
}

} // namespace qz7
